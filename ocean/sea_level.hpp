// The sea-level equation: the equilibrium response of an ocean of fixed coastlines to a
// forcing potential, with the ocean's own attraction and the loading of its floor, mass
// conserved (Farrell and Clark 1976).
//
// Given the ocean function O (cells: 1 ocean, 0 land; ocean_function.hpp), the forcing
// F as the harmonics of the height (1 + k − h) Ψ/g that the sea surface would take over
// the floor without the ocean's own load (Ψ the forcing potential, k and h the body's
// tidal Love numbers at its degrees), the load Love numbers h'_l, k'_l of degrees 0 …
// lmax (any frame of degree 1: only k'_1 − h'_1 enters) and the ratio 3ρ_w/ρ̄ of the
// water's density to the Earth's mean density, solves
//
//   S = O · ( F + Σ_l γ_l S_l + c ),   γ_l = (1 + k'_l − h'_l) (3ρ_w/ρ̄)/(2l + 1),
//   c such that ∫ S dΩ = 0 (the ocean's mass kept),
//
// for the change S of the ocean's thickness (in the units of F), by the iteration
// S ← O·(F + Σ γ_l S_l + c) from S = 0 (each step contracts by about max γ_l · (the
// ocean's share), 0.13 for the Earth), with the products O·(…) formed at the cells'
// centres (where the ocean function classified them) and analysed as samples there
// (sh_transform.hpp, Samples::points), all to degree lmax; c comes from the same
// analysis, so that S_00 = 0 to rounding. Over a global ocean (O = 1) the products are of
// degree lmax and the solution is exact.
//
// Returns S's harmonics, the constant c and the iterations taken; the iteration stops
// when no coefficient changes by more than `tolerance` times the largest. rec::Failure
// when it has not settled in 200 steps (a γ_l of 1 or more has no equilibrium), or
// without the transforms (built without FFTW).
//
// Watch for: the coasts are those of the cells, so that S is a sum of harmonics to
// degree lmax of a field with edges: its low degrees, which the pole tide takes, settle
// as lmax grows (docs/ocean.md gives the convergence), its synthesis rings at the coasts.
#pragma once

#include <vector>

#include "grid.hpp"
#include "sh_transform.hpp"

namespace ocean {

struct LoadEarth {
  std::vector<double> hp, kp;  // h'_l, k'_l for l = 0 … lmax
  double density_ratio = 0.0;  // 3 ρ_w / ρ̄
};

struct SeaLevel {
  Harmonics thickness;  // S
  double constant = 0.0;  // c
  int iterations = 0;
};

SeaLevel sea_level(const Grid& ocean_function, const Harmonics& forcing, const LoadEarth& earth, int threads,
                   double tolerance = 1e-14);

}  // namespace ocean

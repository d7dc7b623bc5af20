// The ocean pole tide: the equilibrium response of the real ocean to the centrifugal
// potential of the wobble, and the increment of k₂ that it gives (Dahlen 1976).
//
// The wobble m = (m₁, m₂) changes the centrifugal potential at the surface r = a by
//   ψ = −Ω² a² sin θ cos θ (m₁ cos λ + m₂ sin λ) = −(Ω² a²/√15) P̄₂₁(cos θ)(m₁ cos λ + m₂ sin λ).
// The solid Earth (the model without its ocean) yields to it with its tidal k₂, h₂, and
// the ocean, held by its coastlines, takes the thickness S of the sea-level equation
// (ocean/sea_level.hpp) for the forcing (1 + k₂ − h₂) ψ/g, with the model's load Love
// numbers to degree lmax, water of density ρ_w and the model's mean density ρ̄. The
// ocean's degree-2 order-1 potential at the surface, with the loading of the floor by it,
// is (1 + k'₂)(3ρ_w/(5ρ̄)) g S₂₁; per unit ψ₂₁ that is the ocean's increment of k₂ for
// the wobble. Its response to m₁ in the cos λ and sin λ harmonics, and to m₂, makes the
// symmetric 2×2 matrix ΔK (ΔK₁₂ and ΔK₂₁ agree to the truncation: the equation is
// self-adjoint), at the model's surface.
//
// Given the solid model, ρ_w, the ocean function (its cells, ocean_function.hpp), lmax
// (at most exact_degree of its grid) and the solver's options (its threads also run the
// transforms). Returns the matrix, its isotropic part (ΔK₁₁ + ΔK₂₂)/2 and the
// iterations of the two solutions. rec::Failure from the solver or the sea-level equation.
#pragma once

#include "grid.hpp"
#include "love_solver.hpp"

namespace love {

struct PoleTide {
  int lmax = 0;
  double density_ratio = 0.0;       // 3 ρ_w/ρ̄
  double k11 = 0.0, k12 = 0.0, k21 = 0.0, k22 = 0.0;  // ΔK at the model's surface
  double isotropic = 0.0;           // (k11 + k22)/2
  int iterations = 0;               // of the slower of the two solutions
};

PoleTide pole_tide(const Model& solid, double water_density, const ocean::Grid& ocean_function, int lmax,
                   const Options& options);

}  // namespace love

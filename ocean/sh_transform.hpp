// Spherical harmonic analysis and synthesis of a field on a regular grid (grid.hpp).
//
// The real, fully normalised harmonics (normalized_legendre_order of
// love/green/legendre.hpp, no Condon-Shortley phase):
//   f(θ, λ) = Σ_l Σ_{m≤l} (C_lm cos mλ + S_lm sin mλ) P̄_lm(cos θ),
//   C_lm = (1/4π) ∫ f P̄_lm cos mλ dΩ,  S_lm = (1/4π) ∫ f P̄_lm sin mλ dΩ
// (θ the colatitude, λ the longitude; C_00 is the mean of f over the sphere).
//
// analysis(grid, lmax, samples, threads): the coefficients to degree lmax of
//   Samples::points  a field whose values are its values at the cells' centres: exact
//                    for a field of degree ≤ exact_degree(grid) (Fejér's first rule in
//                    the colatitude, the discrete Fourier transform in the longitude);
//   Samples::cells   a field that is constant on each cell (the ocean function, a
//                    load on the cells): the exact integrals over the cells, eight
//                    Gauss-Legendre nodes across each row (exact to rounding for
//                    lmax ≤ exact_degree) and the cell's own integral of cos mλ, sin mλ.
// synthesis(h, grid, threads): the field's values at the centres of grid's cells
// (grid.values replaced).
//
// Given lmax from 0 to exact_degree(grid) = min((nlat − 1)/2, nlon/2 − 1) and threads
// ≥ 1. The coefficients are stored by (l, m) at index(l, m) = l(l+1)/2 + m; S_l0 is 0.
// The results are the same bits for every thread count (each order's sum over the rows,
// and each row's synthesis, are made by one thread in one order).
//
// Watch for: built without FFTW (libfftw3-dev) there are no transforms: available()
// is false and analysis and synthesis throw rec::Failure that says so.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "grid.hpp"

namespace ocean {

struct Harmonics {
  int lmax = 0;
  std::vector<double> c, s;  // (lmax+1)(lmax+2)/2 each

  static std::size_t index(int l, int m) {
    return static_cast<std::size_t>(l) * static_cast<std::size_t>(l + 1) / 2 + static_cast<std::size_t>(m);
  }
  explicit Harmonics(int degree = 0)
      : lmax(degree), c(index(degree, degree) + 1, 0.0), s(index(degree, degree) + 1, 0.0) {}
  double& C(int l, int m) { return c[index(l, m)]; }
  double& S(int l, int m) { return s[index(l, m)]; }
  double C(int l, int m) const { return c[index(l, m)]; }
  double S(int l, int m) const { return s[index(l, m)]; }
};

enum class Samples { points, cells };

// Whether the transforms are built in; why_not says in one line why not.
bool transforms_available(std::string* why_not = nullptr);

int exact_degree(const Grid& grid);

Harmonics analysis(const Grid& grid, int lmax, Samples samples, int threads);

void synthesis(const Harmonics& h, Grid& grid, int threads);

}  // namespace ocean

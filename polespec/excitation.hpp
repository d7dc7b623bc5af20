// The excitation of the polar motion: the Liouville equation of the wobble inverted on
// the pole series by Wilson's (1985) discrete filter.
//
// The pole p = x - i y (mas) and the excitation chi = chi1 + i chi2 (mas) obey
//   (i / sigma_c) dp/dt + p = chi,   sigma_c = (2 pi / T_c) (1 + i / (2 Q)),
// so that a free wobble p = exp(i sigma_c t) turns prograde (counter-clockwise) at the
// Chandler period T_c and decays with the quality factor Q (Munk and MacDonald 1960);
// chi1 is along the Greenwich meridian, chi2 along 90 degrees east, as x and -y.
// docs/chandler-measured.md derives the filter.
#pragma once

#include <complex>
#include <vector>

#include "analysis.hpp"

namespace polespec {

// wilson_excitation(p, n, dt, period, q): chi at the samples j = 1 .. n-2 of the pole
// p (n samples dt years apart), from the two on either side,
//   chi_j = i exp(-i sigma D / 2) / (sigma D) (p_{j+1} - exp(i sigma D) p_{j-1}),  D = 2 dt,
// the excitation taken constant over the 2 dt about sample j; period in days, q the
// quality factor. Returns n - 2 values (none when n < 3).
// Watch for: chi keeps the mean and drift of p (the filter's gain at frequency 0 is
// sin(x) / x, x = sigma D / 2: 1 - 3.5e-5 for daily data, since Wilson's sigma D stands
// for the exact 2 sin(sigma D / 2)); the ends, j = 0 and n-1, have no value.
std::vector<std::complex<double>> wilson_excitation(const std::complex<double>* p, int n, double dt, double period,
                                                    double q);

// The excitation of a run: chi at the grid's dates but its two ends, and its spectrum
// as the pole's is formed (the run's detrending, window and padding).
struct Excitation {
  double period = 0.0, q = 0.0;  // days; the values the filter took
  bool measured = false;         // both from the fit (else one or both as asked)
  std::vector<double> t;         // days, JD - 2400000
  std::vector<std::complex<double>> chi;  // mas
  Spectrum spectrum;
};

// excitation_of(a, options, period, q): Wilson's filter on the grid of the analysis.
// Watch for: rec::Failure for a grid of fewer than 10 points.
Excitation excitation_of(const Analysis& a, const Options& options, double period, double q);

}  // namespace polespec

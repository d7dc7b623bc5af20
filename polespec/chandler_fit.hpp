// The measured Chandler wobble: the wobbles of a stretch of the pole by least squares,
// with confidence intervals from the colour of the residual, and the period and Q of the
// Chandler resonance by a likelihood on the spectrum of a damped oscillator driven by a
// broadband excitation. docs/chandler-measured.md derives both.
//
// The pole is the complex z = x - i y in mas (prograde motion at positive frequencies),
// n samples dt years apart; times are taken about the centre sample, so that phases are
// those at the centre of the stretch.
#pragma once

#include <complex>
#include <string>
#include <vector>

namespace polespec {

// A measured value with its 95 % confidence interval [low, high]; edge is set when the
// value lies on a bound of the search (then the interval is not one: the truth may lie
// beyond the bound).
struct Estimate {
  double value = 0.0, low = 0.0, high = 0.0;
  bool edge = false;
};

// One term of the least-squares fit: a circle of fixed frequency (annual and semi-annual
// at the tropical year) or of fitted frequency (Chandler); the phase is the argument of
// its coefficient at the centre of the stretch, degrees in (-180, 180].
struct Term {
  std::string name;  // Chandler, annual-prograde, annual-retrograde, semi-annual-prograde, semi-annual-retrograde
  double frequency = 0.0;  // cycles per year, negative for retrograde
  Estimate amplitude, phase;  // mas, degrees
  double noise = 0.0;  // the residual's power density about the frequency, mas^2 per cycle per year
};

struct ChandlerFit {
  // The least squares: the mean, a drift, the five circles; the Chandler circle's
  // frequency is the one between 400 and 470 days at which the fit explains the most.
  std::vector<Term> terms;  // in the order of the names above
  Estimate circle_period;   // days: the Chandler circle's period, its interval from the residual
  Estimate drift_x, drift_y;  // mas per year
  double rms = 0.0;           // mas: the rms of the residual
  // The oscillator: the spectrum a |sigma|^2 / |sigma - 2 pi f|^2 + b fitted to the
  // periodogram of the pole without the Chandler circle between MIN_F and MAX_F.
  Estimate period;  // days
  Estimate q;       // the quality factor
  double excitation_level = 0.0;  // a: the excitation's power density, mas^2 per cycle per year
  double background = 0.0;        // b: mas^2 per cycle per year
  int bins = 0;                   // periodogram ordinates in the likelihood
  std::string no_oscillator;      // why the oscillator was not fitted (too few ordinates), else empty
  int iterations = 0;
};

// The band of the likelihood, cycles per year (prograde), and the bounds of Q.
constexpr double OSCILLATOR_MIN_F = 0.55, OSCILLATOR_MAX_F = 1.25;
constexpr double Q_LOWEST = 2.0, Q_HIGHEST = 5000.0;

// fit_chandler(z, n, dt): both fits on the n samples of z, dt years apart.
// Watch for: rec::Failure when the stretch is too short to separate the terms (fewer
// than 2 years); no oscillator (no_oscillator says why) when the band holds fewer than
// 8 ordinates of the periodogram (a stretch shorter than about 12 years); an estimate on
// a bound of its search is marked edge, and its interval does not hold then.
ChandlerFit fit_chandler(const std::complex<double>* z, int n, double dt);

// The warnings of a fit: one line (without the tool's name) for each estimate on the
// edge of its search, `where` naming the stretch.
std::vector<std::string> edge_warnings(const ChandlerFit& fit, const std::string& where);

// chandler_rows(fit): the rows of chandler.txt, "quantity value low high edge" (the
// oscillator's two rows only when it was fitted).
std::string chandler_rows(const ChandlerFit& fit);

namespace detail {
// The expected periodogram of n samples dt years apart of the oscillator (f_c cycles
// per year, Q, level a) plus white noise of density b, at the Fourier frequencies
// k / (n dt) of the ordinates k given (0 .. n-1; above n/2 the negative ones): dt sum_m (1 - |m|/n) R_m exp(-2 pi i k m / n), with the
// autocovariance R_m = a |sigma|^2 / (2 gamma) exp(i omega_c m dt - gamma |m| dt)
// + (b / dt) [m = 0], gamma = omega_c / (2 Q).
std::vector<double> expected_periodogram(int n, double dt, double fc, double q, double a, double b,
                                         const std::vector<int>& ordinates);
}  // namespace detail

}  // namespace polespec

// The measured Chandler wobble on synthetic poles of known period, Q and excitation: a
// damped oscillator driven by random excitation, as the Liouville equation makes it.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <algorithm>
#include <random>
#include <vector>

#include "chandler_fit.hpp"
#include "constants.hpp"
#include "excitation.hpp"

namespace {

using Complex = std::complex<double>;

// A pole of n samples dt years apart: the oscillator of the period (days) and Q driven by
// white complex excitation of rms `drive` mas, held constant over each step (the exact
// solution of (i / sigma) dp/dt + p = chi across it: p_{j+1} = E p_j + (1 - E) chi_j,
// E = exp(i sigma dt)), started in its stationary state by a spin-up of 20 Q periods,
// plus an annual circle (90 mas unless asked) and white noise of rms `noise` mas.
struct Synthetic {
  std::vector<Complex> pole, chi;
};
Synthetic oscillator(unsigned seed, int n, double dt, double period, double q, double drive, double noise,
                     double annual = 90.0) {
  std::mt19937_64 random(seed);
  std::normal_distribution<double> normal(0.0, 1.0);
  const double wc = 2.0 * suite::PI * suite::YEAR_LENGTH / period;
  const Complex sigma(wc, wc / (2.0 * q));
  const Complex e = std::exp(Complex(0.0, 1.0) * sigma * dt);
  const double s = drive / std::sqrt(2.0);
  const int spin = static_cast<int>(20.0 * q * period / suite::YEAR_LENGTH / dt);
  Synthetic out;
  Complex p(0.0, 0.0);
  const double fa = suite::YEAR_LENGTH / suite::TROPICAL_YEAR;
  for (int j = -spin; j < n; ++j) {
    const Complex chi(s * normal(random), s * normal(random));
    if (j >= 0) {
      const double phase = 2.0 * suite::PI * fa * j * dt;
      out.pole.push_back(p + annual * Complex(std::cos(phase + 1.0), std::sin(phase + 1.0)) +
                         noise / std::sqrt(2.0) * Complex(normal(random), normal(random)));
      out.chi.push_back(chi);
    }
    p = e * p + (1.0 - e) * chi;
  }
  return out;
}

// The period and Q of the oscillator and their 95 % intervals over 40 seeds of 60 years
// sampled every 5 days, Q 60 (the peak narrower than a bin, as in the real pole): each
// interval holds the truth in at least 34 of the 40 (the binomial chance of fewer than 34
// at a true coverage of 95 % is 1.4 %), the annual amplitude's too (its interval from the
// residual's colour about the annual line, where the oscillator's tail lies), and the
// period's intervals are as wide as the spread of the estimates over the seeds makes them
// (not merely wide enough).
TEST(ChandlerFit, IntervalsCoverTheTruthOverSeeds) {
  const double period = 433.0, q = 60.0, dt = 5.0 / suite::YEAR_LENGTH;
  const int n = static_cast<int>(60.0 / dt);
  const unsigned seeds = 40;
  int period_in = 0, q_in = 0, annual_in = 0;
  double half = 0.0, mean = 0.0, spread = 0.0;
  std::vector<double> periods, qs;
  for (unsigned seed = 1; seed <= seeds; ++seed) {
    const Synthetic s = oscillator(seed, n, dt, period, q, 50.0, 1.0);
    const polespec::ChandlerFit f = polespec::fit_chandler(s.pole.data(), n, dt);
    EXPECT_FALSE(f.period.edge) << "seed " << seed;
    annual_in += f.terms[1].amplitude.low <= 90.0 && 90.0 <= f.terms[1].amplitude.high;
    period_in += f.period.low <= period && period <= f.period.high;
    q_in += f.q.low <= q && q <= f.q.high;
    half += 0.5 * (f.period.high - f.period.low) / 1.96 / seeds;
    periods.push_back(f.period.value);
    qs.push_back(f.q.value);
    mean += f.period.value / seeds;
  }
  for (double p : periods) spread += (p - mean) * (p - mean) / (seeds - 1);
  EXPECT_GE(period_in, 34);
  EXPECT_GE(q_in, 34);
  EXPECT_GE(annual_in, 34);
  EXPECT_GT(half, 0.7 * std::sqrt(spread));
  EXPECT_LT(half, 1.6 * std::sqrt(spread));
  std::sort(qs.begin(), qs.end());
  EXPECT_GT(qs[seeds / 2], q / 1.5);
  EXPECT_LT(qs[seeds / 2], q * 1.5);
}

// The excitation recovered by Wilson's filter from a pole that the oscillator made from
// a known excitation, daily for 3000 days: the filter takes the excitation constant over
// the two days about each date, so what it recovers is the mean of the two steps'
// excitations there, to the order of sigma dt (0.015 at a day), and without bias in the
// period or Q (a wrong Q leaves a residue that the same comparison sees).
TEST(ChandlerFit, ExcitationRecoveredByWilsonsFilter) {
  const double period = 433.0, q = 60.0, dt = 1.0 / suite::YEAR_LENGTH;
  const int n = 3000;
  const Synthetic s = oscillator(7, n, dt, period, q, 50.0, 0.0, 0.0);
  auto misfit = [&](double p, double qq) {
    const std::vector<Complex> chi = polespec::wilson_excitation(s.pole.data(), n, dt, p, qq);
    EXPECT_EQ(chi.size(), static_cast<std::size_t>(n - 2));
    double e = 0.0, t = 0.0;
    for (int j = 1; j + 1 < n; ++j) {
      const Complex truth = 0.5 * (s.chi[j - 1] + s.chi[j]);
      e += std::norm(chi[j - 1] - truth);
      t += std::norm(truth);
    }
    return std::sqrt(e / t);
  };
  EXPECT_LT(misfit(period, q), 0.02);
  EXPECT_GT(misfit(period * 1.05, q), 0.05);
  EXPECT_GT(misfit(period, q / 3.0), 1.5 * misfit(period, q));
  // A constant pole: the excitation the filter gives is the pole times its gain at
  // frequency 0, sin(x) / x with x = sigma dt (sigma D / 2), which Wilson's sigma D in
  // place of 2 sin(sigma D / 2) leaves (1 - 3.5e-5 at a day).
  const std::vector<Complex> still(5, Complex(3.0, -2.0));
  const double wc = 2.0 * suite::PI * suite::YEAR_LENGTH / period;
  const Complex x = Complex(wc, wc / (2.0 * q)) * dt, gain = std::sin(x) / x;
  for (const Complex& c : polespec::wilson_excitation(still.data(), 5, dt, period, q)) {
    EXPECT_NEAR(c.real(), (gain * still[0]).real(), 1e-12);
    EXPECT_NEAR(c.imag(), (gain * still[0]).imag(), 1e-12);
  }
}

}  // namespace

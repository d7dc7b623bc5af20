// The analysis of polespec on series of known content, the transform of any length
// against a direct sum, the chain's spectrum bit for bit, and the real C04 series.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <filesystem>
#include <random>
#include <vector>

#include "analysis.hpp"
#include "constants.hpp"
#include "failure.hpp"
#include "input.hpp"
#include "chain.hpp"
#include "test_support.hpp"
#include "transform.hpp"

namespace {

using Complex = std::complex<double>;
using polespec::Analysis;
using polespec::Options;
using polespec::Series;

// The forward transform's coefficient k by a direct sum in long double.
std::complex<long double> direct(const std::vector<Complex>& x, long long k) {
  const long long n = static_cast<long long>(x.size());
  std::complex<long double> s = 0;
  for (long long j = 0; j < n; ++j) {
    const long double phi = -2.0L * 3.141592653589793238462643383279502884L * static_cast<long double>((j * k) % n) / n;
    s += std::complex<long double>(x[j].real(), x[j].imag()) * std::complex<long double>(std::cos(phi), std::sin(phi));
  }
  return s;
}

// Every route of the transform: powers of two, the chain's length, primes below and
// above the length that fftn takes, compared at a sample of coefficients (all of them
// for the short ones) with the direct sum, and the inverse restoring the data.
TEST(Transform, AnyLengthAgreesWithTheDirectSum) {
  for (int n : {1, 2, 3, 7, 64, 1024, 3513, 4099, 46349, 65536, 100003}) {
    std::mt19937_64 rng(n);
    std::normal_distribution<double> g;
    std::vector<Complex> x(n);
    for (Complex& v : x) v = Complex(g(rng), g(rng));
    std::vector<Complex> X = x;
    fft_any(n, X, -1);
    std::vector<long long> ks;
    if (n <= 1024) {
      for (long long k = 0; k < n; ++k) ks.push_back(k);
    } else {
      for (long long k : {0LL, 1LL, 2LL, static_cast<long long>(n / 2), static_cast<long long>(n - 1)}) ks.push_back(k);
      for (int r = 0; r < 5; ++r) ks.push_back(static_cast<long long>(rng() % n));
    }
    const double tol = 1e-11 * std::sqrt(static_cast<double>(n)) * std::log2(2.0 * n);
    for (long long k : ks) {
      const auto d = direct(x, k);
      EXPECT_NEAR(X[k].real(), static_cast<double>(d.real()), tol * std::sqrt(n)) << "n " << n << " k " << k;
      EXPECT_NEAR(X[k].imag(), static_cast<double>(d.imag()), tol * std::sqrt(n)) << "n " << n << " k " << k;
    }
    fft_any(n, X, 1);
    double worst = 0.0;
    for (int j = 0; j < n; ++j) worst = std::max(worst, std::abs(X[j] - x[j]));
    EXPECT_LT(worst, 1e-12 * std::log2(2.0 * n)) << "n " << n;
  }
}

// A series of known content: a prograde circle of 433 days (amplitude ac), a retrograde
// annual circle at the tropical year (amplitude ar), a trend of `drift` mas per year in
// x, and complex white noise of standard deviation sigma in x and y each, daily from MJD
// 40000.
Series synthetic(int days, double ac, double ar, double drift, double sigma, unsigned seed = 1) {
  std::mt19937_64 rng(seed);
  std::normal_distribution<double> g(0.0, sigma);
  Series s;
  const double fc = 1.0 / 433.0, fa = 1.0 / suite::TROPICAL_YEAR;
  for (int d = 0; d < days; ++d) {
    // z = x - i y
    const Complex z = ac * std::exp(Complex(0.0, 2.0 * suite::PI * fc * d)) +
                      ar * std::exp(Complex(0.0, -2.0 * suite::PI * fa * d)) + Complex(drift * d / 365.25, 0.0);
    s.t.push_back(40000.5 + d);
    s.x.push_back(z.real() + g(rng));
    s.y.push_back(-z.imag() + g(rng));
    s.line.push_back(d + 1);
  }
  return s;
}

const polespec::Peak* named(const Analysis& a, const std::string& name) {
  for (const auto& p : a.peaks)
    if (p.name == name) return &p;
  return nullptr;
}

// Periods, senses and amplitudes recovered to the resolution that the span allows, for
// a prime number of days, a power of two, and a span with a bridged gap; with and
// without the window and with padding.
TEST(Synthetic, WobblesRecoveredAtAnyLength) {
  struct Case {
    int days;
    int pad;
    polespec::Taper taper;
    bool gap;
  };
  for (const Case c : {Case{7919, 1, polespec::Taper::Parzen, false}, Case{8192, 1, polespec::Taper::Parzen, false},
                       Case{8192, 4, polespec::Taper::None, false}, Case{6007, 3, polespec::Taper::Parzen, true}}) {
    Series s = synthetic(c.days, 100.0, 30.0, 0.0, 2.0);
    if (c.gap) {  // twenty days missing in the middle
      const int a = c.days / 2, b = a + 20;
      for (auto* v : {&s.t, &s.x, &s.y}) v->erase(v->begin() + a, v->begin() + b);
      s.line.erase(s.line.begin() + a, s.line.begin() + b);
    }
    Options o;
    o.pad = c.pad;
    o.taper = c.taper;
    o.bridge_gaps = c.gap;
    const Analysis a = polespec::polar_spectrum(s, o);
    SCOPED_TRACE("days " + std::to_string(c.days) + " pad " + std::to_string(c.pad));
    EXPECT_EQ(a.gaps.size(), c.gap ? 1u : 0u);
    EXPECT_EQ(static_cast<int>(a.gx.size()), c.days);
    EXPECT_EQ(a.spectrum.length, c.days * c.pad);
    const auto* ch = named(a, "Chandler");
    const auto* an = named(a, "annual-retrograde");
    ASSERT_TRUE(ch && an);
    EXPECT_EQ(ch->rank, 1);
    EXPECT_EQ(an->rank, 2);
    EXPECT_EQ(ch->sense, 1);
    EXPECT_EQ(an->sense, -1);
    // The bin of the peak lies within half a resolution bin (plus the sampling of the
    // padded spectrum) of the true frequency.
    const double df = a.spectrum.resolution() / 2 + a.spectrum.resolution() / c.pad;
    EXPECT_NEAR(ch->freq, suite::YEAR_LENGTH / 433.0, df);
    EXPECT_NEAR(an->freq, -suite::YEAR_LENGTH / suite::TROPICAL_YEAR, df);
    EXPECT_LE(std::abs(ch->period - 433.0), 2 * ch->half_bin);
    // The peak's amplitude: within the loss of a peak between two bins.
    EXPECT_NEAR(ch->amplitude, 100.0, c.pad > 1 ? 5.0 : 20.0);
    EXPECT_NEAR(an->amplitude, 30.0, c.pad > 1 ? 2.0 : 6.0);
    // The fitted wobbles: the amplitudes to the noise, the period to a fraction of a bin.
    EXPECT_NEAR(a.wobbles.chandler_amplitude, 100.0, 1.0);
    EXPECT_NEAR(a.wobbles.annual_retrograde, 30.0, 1.0);
    EXPECT_NEAR(a.wobbles.annual_prograde, 0.0, 1.0);
    EXPECT_NEAR(a.wobbles.chandler_period, 433.0, a.wobbles.chandler_half_bin / 4);
  }
}

// The level of the spectrum: for white noise of variance s2 (x and y together) the power
// averages s2 dt over all frequencies, with the window (its mean square made up for) and
// without it, and padding does not change it.
TEST(Synthetic, NoiseLevelIsVarianceTimesStep) {
  const Series s = synthetic(4000, 0.0, 0.0, 0.0, 3.0, 7);
  for (const auto taper : {polespec::Taper::Parzen, polespec::Taper::None})
    for (int pad : {1, 2}) {
      Options o;
      o.taper = taper;
      o.pad = pad;
      const Analysis a = polespec::polar_spectrum(s, o);
      double mean = 0.0;
      for (double p : a.spectrum.power) mean += p;
      mean /= a.spectrum.power.size();
      EXPECT_NEAR(mean / (18.0 * a.spectrum.dt), 1.0, 0.08) << "pad " << pad;
    }
}

// A trend leaks into the lowest bins with the mean removed; with the line removed they
// are those of the same series without the trend (the window's leakage from the
// circles and the noise), a thousandth of the leaked power.
TEST(Synthetic, LinearDetrendRemovesDriftLeakage) {
  auto lowest = [&](double drift, polespec::Detrend d, Analysis* keep = nullptr) {
    Options o;
    o.detrend = d;
    const Analysis a = polespec::polar_spectrum(synthetic(6000, 100.0, 30.0, drift, 1.0), o);
    double top = 0.0;
    for (std::size_t i = 0; i < a.spectrum.freq.size(); ++i)
      if (std::abs(a.spectrum.freq[i]) <= 2.0 * a.spectrum.resolution()) top = std::max(top, a.spectrum.power[i]);
    if (keep) *keep = a;
    return top;
  };
  Analysis am, al;
  const double clean = lowest(0.0, polespec::Detrend::Linear);
  const double with_mean = lowest(40.0, polespec::Detrend::Mean, &am);
  const double with_line = lowest(40.0, polespec::Detrend::Linear, &al);
  ASSERT_NE(named(am, "drift"), nullptr);
  EXPECT_GT(with_mean, 1e3 * clean);
  EXPECT_NEAR(with_line, clean, 1e-6 * clean);
  EXPECT_NEAR(al.wobbles.chandler_amplitude, 100.0, 1.0);
}

TEST(Synthetic, SpanGapsAndRefusals) {
  Series s = synthetic(3000, 100.0, 30.0, 0.0, 1.0);
  Options o;
  o.from = 40100.5;
  o.to = 41100.5;
  const Analysis a = polespec::polar_spectrum(s, o);
  EXPECT_EQ(a.first, 100);
  EXPECT_EQ(a.last, 1100);
  EXPECT_EQ(a.gx.size(), 1001u);
  // The grid reproduces the records where they lie on it.
  EXPECT_NEAR(a.gx[500], s.x[600], 1e-9);

  for (auto* v : {&s.t, &s.x, &s.y}) v->erase(v->begin() + 1500, v->begin() + 1510);
  s.line.erase(s.line.begin() + 1500, s.line.begin() + 1510);
  try {
    polespec::polar_spectrum(s, Options{});
    FAIL() << "a gap was not refused";
  } catch (const rec::Failure& f) {
    EXPECT_STREQ(f.what(),
                 "the span has a gap: 11 days from 1972-07-01 (line 1500) to 1972-07-12 (line 1511), where "
                 "the median step is 1 days; choose a span without it with --from and --to, or bridge it with --bridge-gaps");
  }
  Series bad = synthetic(100, 1.0, 1.0, 0.0, 0.0);
  bad.y[40] = NAN;
  EXPECT_THROW(polespec::polar_spectrum(bad, Options{}), rec::Failure);
  Series few = synthetic(3, 1.0, 1.0, 0.0, 0.0);
  EXPECT_THROW(polespec::polar_spectrum(few, Options{}), rec::Failure);
  // Times a hundred billion days apart (arrays in another unit): the Chandler band
  // would be tried at more frequencies than an int counts.
  Series wide = synthetic(10, 1.0, 1.0, 0.0, 0.0);
  for (std::size_t i = 0; i < wide.t.size(); ++i) wide.t[i] = 1e11 * static_cast<double>(i);
  try {
    polespec::polar_spectrum(wide, Options{});
    FAIL() << "a span of 2.7e9 years was not refused";
  } catch (const rec::Failure& f) {
    EXPECT_STREQ(f.what(), "the stretch of 2.7378e+09 years is too long for the fit of the Chandler wobble: its band "
                           "would be tried at 5957446809 frequencies, more than 4194304 (are the times in days?)");
  }
}

// The sliding analysis follows a Chandler amplitude that falls from 150 to 30 mas.
TEST(Synthetic, SlidingFollowsTheAmplitude) {
  Series s = synthetic(365 * 40, 0.0, 80.0, 0.0, 1.0);
  for (std::size_t d = 0; d < s.t.size(); ++d) {
    const double amp = d < 365 * 20 ? 150.0 : 30.0;
    const Complex c = amp * std::exp(Complex(0.0, 2.0 * suite::PI * d / 433.0));
    s.x[d] += c.real();
    s.y[d] -= c.imag();
  }
  const Analysis a = polespec::polar_spectrum(s, Options{});
  const auto w = polespec::polar_sliding(a, Options{}, 6.0, 1.0);
  ASSERT_GE(w.size(), 30u);
  EXPECT_NEAR(w.front().wobbles.chandler_amplitude, 150.0, 3.0);
  EXPECT_NEAR(w.back().wobbles.chandler_amplitude, 30.0, 3.0);
  EXPECT_NEAR(w.back().wobbles.chandler_period, 433.0, w.back().wobbles.chandler_half_bin);
  EXPECT_NEAR(w.front().wobbles.annual_retrograde, 80.0, 3.0);
}

// One truth with the chain: the bundled series through the chain's run functions and
// polespec's spectrum gives gannix.dat as the main job stores it, byte for byte.
TEST(Chain, GannixReproducedBitForBit) {
  testing_support::TempDir scratch;
  const std::string made = polespec::chain_spectrum(
      testing_support::read_file(testing_support::data_dir() / "2009a.eops"), scratch.path());
  const std::string stored = testing_support::read_file(testing_support::source_path("e2e/expected/gannix.dat"));
  EXPECT_EQ(made.size(), stored.size());
  EXPECT_TRUE(made == stored);
}

// The real series: the C04 file that Debian's astropy package ships, where installed.
TEST(RealData, ChandlerAndAnnualAndTheDecline) {
  const std::filesystem::path c04 = "/usr/lib/python3/dist-packages/astropy/utils/iers/data/eopc04_IAU2000.62-now";
  if (!std::filesystem::exists(c04)) GTEST_SKIP() << c04 << " is not installed";
  const Series s = polespec::read_series(c04.string(), polespec::Layout::Auto);
  const Analysis a = polespec::polar_spectrum(s, Options{});
  const auto* ch = named(a, "Chandler");
  const auto* an = named(a, "annual-prograde");
  ASSERT_TRUE(ch && an);
  EXPECT_EQ(ch->rank, 1);
  EXPECT_EQ(ch->sense, 1);
  EXPECT_NEAR(ch->period, 433.0, 2 * ch->half_bin);
  EXPECT_NEAR(an->period, 365.25, 2 * an->half_bin);
  EXPECT_NEAR(a.wobbles.chandler_period, 433.0, 2 * a.wobbles.chandler_half_bin);
  // The Chandler amplitude of the 2010s windows against that of the 1990s.
  const auto w = polespec::polar_sliding(a, Options{}, 6.0, 0.5);
  double before = 0.0, after = 0.0;
  int nb = 0, na = 0;
  for (const auto& x : w) {
    const double c = 0.5 * (x.start + x.end);
    if (c > 47892 && c < 51544) before += x.wobbles.chandler_amplitude, ++nb;  // 1990 to 2000
    if (c > 57023 && c < 58849) after += x.wobbles.chandler_amplitude, ++na;   // 2015 to 2020
  }
  ASSERT_GT(nb, 0);
  ASSERT_GT(na, 0);
  EXPECT_LT(after / na, 0.3 * (before / nb));
}

}  // namespace

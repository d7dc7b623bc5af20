#include "gannix.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "constants.hpp"
#include "gannix_reference.hpp"
#include "inputs.hpp"
#include "test_support.hpp"
#include "window.hpp"

namespace {

namespace ts = testing_support;
using Complex = std::complex<double>;

constexpr int N = 3513;
constexpr int NH = 1756;
constexpr double TL = 26.25;
constexpr double DT = TL / N;
const double two_pi = 2.0 * suite::PI;

// The grid time of sample n (from 0): the midpoint of cell n + 1 of the 3513 equal
// cells from 4.0 to 30.25.
double grid_time(int n) { return 4.0 + (n + 0.5) * DT; }

// An interpolated pole file of `records` records whose sample n is sample(n).
std::string veltrop_file(const std::function<Complex(int)>& sample, int records = N,
                         int date_offset = 0) {
  std::string text;
  for (int n = 0; n < records; ++n) {
    const Complex z = sample(n);
    text += ts::interpolated_record(n + 1, 1983 + date_offset + n / 134, 1 + (n + date_offset) % 12, 1 + n % 28,
                                    grid_time(n), z.real(), z.imag()) +
            "\n";
  }
  return text;
}

struct Spectrum {
  std::vector<double> f, P;
};

// Runs gannix on the given veltrop.dat and reads gannix.dat back.
Spectrum run_gannix_on(const std::string& input) {
  ts::TempDir dir;
  ts::write_file(dir / "veltrop.dat", input);
  const ts::RunResult r = ts::run_in("gannix", run_gannix, dir.path());
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "");
  Spectrum s;
  for (const std::string& rec : ts::read_lines(dir / "gannix.dat")) {
    EXPECT_EQ(rec.size(), 42u) << rec;
    EXPECT_EQ(rec[0], ' ');
    s.f.push_back(ts::column(rec, 2, 16));
    s.P.push_back(ts::column(rec, 17, 42));
  }
  EXPECT_EQ(s.P.size(), static_cast<std::size_t>(N));
  return s;
}

// The peak power of A exp(+-i 2 pi k0 n / N): DT^2 (A sum of the weights)^2 divided by
// the window's mean square 151/560 and by TL.
double circular_peak(double A) {
  double sw = 0.0;
  for (int n = 0; n < N; ++n) {
    double w = 0.0;
    window(grid_time(n), 17.125, TL, w);
    sw += w;
  }
  return DT * DT * (A * sw) * (A * sw) * 560.0 / (151.0 * TL);
}

TEST(Gannix, FrequencyColumnRunsFromMinusToPlusNHOverTL) {
  const Spectrum s = run_gannix_on(veltrop_file([](int n) { return Complex(0.01 * (n % 7), 0.0); }));
  ASSERT_EQ(s.f.size(), static_cast<std::size_t>(N));
  for (int j = 1; j <= N; ++j) {
    const double f = (j - NH - 1) / TL;
    EXPECT_NEAR(s.f[j - 1], f, 5e-5 * std::abs(f)) << "record " << j;
  }
  EXPECT_EQ(s.f[NH], 0.0);
  EXPECT_NEAR(s.f.front(), -66.895, 1e-12);
  EXPECT_NEAR(s.f.back(), 66.895, 1e-12);
}

TEST(Gannix, CircularMotionPeaksOnItsSideOfZeroFrequency) {
  // z = A exp(i 2 pi k0 n / N) turns counter-clockwise for k0 > 0 and clockwise for
  // k0 < 0; it peaks in record NH + 1 + k0 at the level of circular_peak(A).
  const struct {
    int k0;
    double A;
  } cases[] = {{38, 2.0}, {-100, 1.0}, {5, 0.5}, {-1700, 3.0}};
  for (const auto& c : cases) {
    const Spectrum s = run_gannix_on(veltrop_file([&](int n) {
      return std::polar(c.A, two_pi * static_cast<double>((static_cast<long long>(c.k0) * n) % N) / N);
    }));
    ASSERT_EQ(s.P.size(), static_cast<std::size_t>(N));
    const int peak = static_cast<int>(std::max_element(s.P.begin(), s.P.end()) - s.P.begin()) + 1;
    EXPECT_EQ(peak, NH + 1 + c.k0) << "k0 = " << c.k0;
    EXPECT_NEAR(s.P[peak - 1] / circular_peak(c.A), 1.0, 1e-5) << "k0 = " << c.k0;
    // The opposite sense of motion, 2 |k0| records away, holds next to nothing.
    EXPECT_LT(s.P[NH - c.k0], 1e-6 * s.P[peak - 1]) << "k0 = " << c.k0;
  }
}

TEST(Gannix, TwoMotionsKeepTheirRelativePower) {
  // Counter-clockwise at k0 = 38 with amplitude 2 and clockwise at k0 = 100 with
  // amplitude 1: the peaks stand 4 to 1.
  const Spectrum s = run_gannix_on(veltrop_file([](int n) {
    return std::polar(2.0, two_pi * ((38LL * n) % N) / N) +
           std::polar(1.0, -two_pi * ((100LL * n) % N) / N);
  }));
  ASSERT_EQ(s.P.size(), static_cast<std::size_t>(N));
  EXPECT_NEAR(s.P[NH + 38] / s.P[NH - 100], 4.0, 1e-5);
  EXPECT_NEAR(s.P[NH - 100] / circular_peak(1.0), 1.0, 1e-5);
}

TEST(Gannix, ConstantSeriesHasNoPower) {
  const Spectrum s = run_gannix_on(veltrop_file([](int) { return Complex(12.345678, -3.217001); }));
  ASSERT_EQ(s.P.size(), static_cast<std::size_t>(N));
  EXPECT_LT(*std::max_element(s.P.begin(), s.P.end()), 1e-15);
}

TEST(Gannix, ComplexNoiseHasMeanPowerSigmaSquaredTimesDT) {
  // x and y independent with variance 1.5 each: sigma^2 = 3.
  std::mt19937_64 gen(20091);
  std::normal_distribution<double> g(0.0, std::sqrt(1.5));
  std::vector<Complex> z(N);
  for (Complex& v : z) v = Complex(g(gen), g(gen));
  const Spectrum s = run_gannix_on(veltrop_file([&](int n) { return z[n]; }));
  ASSERT_EQ(s.P.size(), static_cast<std::size_t>(N));
  double mean = 0.0;
  for (double p : s.P) mean += p;
  mean /= N;
  EXPECT_NEAR(mean / (3.0 * DT), 1.0, 0.1);
}

TEST(Gannix, WritesTheSpectrumOfTheStepByStepTranscription) {
  // gannix.dat text for text as the separately written program gives it, on noise with
  // an offset, on a wobble with a trend, and on samples spread over many magnitudes.
  std::mt19937_64 gen(4711);
  std::normal_distribution<double> g(0.0, 30.0);
  std::vector<Complex> noise(N);
  for (Complex& v : noise) v = Complex(150.0 + g(gen), -250.0 + g(gen));
  const std::function<Complex(int)> samples[] = {
      [&](int n) { return noise[n]; },
      [](int n) {
        const double t = grid_time(n);
        return Complex(20.0 * std::cos(two_pi * t / 1.18) + 3.0 * t, 35.0 * std::sin(two_pi * t) - 0.5 * t);
      },
      [](int n) { return Complex(std::ldexp(1.25, n % 24 - 12), -std::ldexp(0.75, (7 * n) % 24 - 12)); },
  };
  for (std::size_t c = 0; c < std::size(samples); ++c) {
    ts::TempDir a, b;
    const std::string input = veltrop_file(samples[c]);
    ts::write_file(a / "veltrop.dat", input);
    ts::write_file(b / "veltrop.dat", input);
    ASSERT_EQ(ts::run_in("gannix", run_gannix, a.path()).status, 0);
    ASSERT_EQ(ts::run_in("gannix", gannix_reference::run, b.path()).status, 0);
    const std::vector<std::string> got = ts::read_lines(a / "gannix.dat");
    const std::vector<std::string> want = ts::read_lines(b / "gannix.dat");
    ASSERT_EQ(got.size(), want.size()) << "case " << c;
    int differ = 0;
    for (std::size_t j = 0; j < got.size(); ++j) {
      if (got[j] != want[j] && differ++ < 3) {
        ADD_FAILURE() << "case " << c << ", record " << j + 1 << ":\n" << got[j] << "\n" << want[j];
      }
    }
    EXPECT_EQ(differ, 0) << "case " << c;
  }
}

TEST(Gannix, IgnoresTheIntegerFieldsAndRecordsAfterTheLast) {
  const auto sample = [](int n) { return Complex(std::sin(0.01 * n), 0.001 * n - 1.0); };
  ts::TempDir a, b;
  ts::write_file(a / "veltrop.dat", veltrop_file(sample));
  ts::write_file(b / "veltrop.dat", veltrop_file(sample, N + 5, 7));
  ASSERT_EQ(ts::run_in("gannix", run_gannix, a.path()).status, 0);
  ASSERT_EQ(ts::run_in("gannix", run_gannix, b.path()).status, 0);
  EXPECT_EQ(ts::read_file(a / "gannix.dat"), ts::read_file(b / "gannix.dat"));
}

TEST(Gannix, RefusedInputLeavesNoSpectrum) {
  const auto sample = [](int n) { return Complex(0.5 * n / N, 1.0); };
  std::string bad_field = veltrop_file(sample);
  bad_field[(2000 - 1) * 58 + 40] = 'x';  // inside the x field (columns 34-45) of record 2000
  const struct {
    const char* what;
    bool present;
    std::string input;
  } cases[] = {
      {"missing veltrop.dat", false, ""},
      {"one record short", true, veltrop_file(sample, N - 1)},
      {"empty file", true, ""},
      {"letter in a field", true, bad_field},
  };
  for (const auto& c : cases) {
    ts::TempDir dir;
    if (c.present) ts::write_file(dir / "veltrop.dat", c.input);
    const ts::RunResult r = ts::run_in("gannix", run_gannix, dir.path());
    EXPECT_EQ(r.status, 2) << c.what;
    EXPECT_EQ(r.err.rfind("gannix: ", 0), 0u) << c.what << ": " << r.err;
    EXPECT_NE(r.err.find("veltrop.dat"), std::string::npos) << c.what << ": " << r.err;
    if (c.present) {
      EXPECT_EQ(ts::read_file(dir / "gannix.dat"), "") << c.what;
    } else {
      EXPECT_FALSE(std::filesystem::exists(dir / "gannix.dat")) << c.what;
    }
  }
}

TEST(Gannix, ExecutableReportsAMissingInput) {
  ts::TempDir dir;
  const ts::RunResult r = ts::run_executable("gannix", dir.path());
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err.rfind("gannix: ", 0), 0u) << r.err;
  EXPECT_FALSE(std::filesystem::exists(dir / "gannix.dat"));
}

}  // namespace

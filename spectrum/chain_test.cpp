// The polar motion chain from a generated EOP series to the spectrum: oskarn, marlune
// and veltrop as their real executables, then gannix.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "constants.hpp"
#include "gannix.hpp"
#include "gannix_reference.hpp"
#include "inputs.hpp"
#include "test_support.hpp"
#include "window.hpp"

namespace {

namespace ts = testing_support;

TEST(GannixChain, CircularPoleMotionPeaksInTheSpectrum) {
  // A pole turning counter-clockwise in (x, y) at k0 / TL cycles per year with
  // radius 0.2. The dated pole file holds 100 x and -100 y, so gannix sees a clockwise
  // motion of radius 20 and peaks at -k0 / TL.
  const int N = 3513, NH = 1756, k0 = 22;
  const double TL = 26.25, DT = TL / N, year = suite::YEAR_LENGTH, origin = suite::ORIGIN_EPOCH;
  const double two_pi = 2.0 * suite::PI, f0 = k0 / TL, radius = 0.2;

  // Records 48 to 3560 (the ones veltrop uses) at the grid midpoints from 4.0 to 30.25
  // years, 47 before them and the rest after.
  std::string eops;
  for (int r = 1; r <= 4443; ++r) {
    const double years = 4.0 + (r - 47.5) * DT;
    const double phase = two_pi * f0 * years;
    eops += ts::eop_record(origin + years * year, radius * std::cos(phase), radius * std::sin(phase), 0.0001,
                           0.0002, r) +
            "\n";
  }

  ts::TempDir dir;
  ts::write_file(dir / "2009a.eops", eops);
  for (const char* program : {"oskarn", "marlune", "veltrop"}) {
    const ts::RunResult r = ts::run_executable(program, dir.path());
    ASSERT_EQ(r.status, 0) << program << ": " << r.err;
  }
  ASSERT_EQ(ts::read_lines(dir / "veltrop.dat").size(), static_cast<std::size_t>(N));
  const ts::RunResult r = ts::run_in("gannix", run_gannix, dir.path());
  ASSERT_EQ(r.status, 0) << r.err;

  std::vector<double> P;
  for (const std::string& rec : ts::read_lines(dir / "gannix.dat")) P.push_back(ts::column(rec, 17, 42));
  ASSERT_EQ(P.size(), static_cast<std::size_t>(N));

  const int peak = static_cast<int>(std::max_element(P.begin(), P.end()) - P.begin()) + 1;
  EXPECT_EQ(peak, NH + 1 - k0);
  double sw = 0.0;
  for (int n = 0; n < N; ++n) {
    double w = 0.0;
    window(4.0 + (n + 0.5) * DT, 17.125, TL, w);
    sw += w;
  }
  const double expected = DT * DT * (100.0 * radius * sw) * (100.0 * radius * sw) * 560.0 / (151.0 * TL);
  EXPECT_NEAR(P[peak - 1] / expected, 1.0, 1e-4);
  EXPECT_LT(P[NH + k0], 1e-6 * P[peak - 1]);
}

TEST(GannixChain, BundledSeriesGivesTheSpectrumOfTheStepByStepTranscription) {
  // The real pole series through the chain: gannix.dat text for text as the separately
  // written program gives it from the same veltrop.dat.
  ts::TempDir dir, ref;
  ts::write_file(dir / "2009a.eops", ts::read_file(ts::data_dir() / "2009a.eops"));
  for (const char* program : {"oskarn", "marlune", "veltrop"}) {
    const ts::RunResult r = ts::run_executable(program, dir.path());
    ASSERT_EQ(r.status, 0) << program << ": " << r.err;
  }
  ts::write_file(ref / "veltrop.dat", ts::read_file(dir / "veltrop.dat"));
  ASSERT_EQ(ts::run_in("gannix", run_gannix, dir.path()).status, 0);
  ASSERT_EQ(ts::run_in("gannix", gannix_reference::run, ref.path()).status, 0);
  const std::vector<std::string> got = ts::read_lines(dir / "gannix.dat");
  const std::vector<std::string> want = ts::read_lines(ref / "gannix.dat");
  ASSERT_EQ(got.size(), 3513u);
  ASSERT_EQ(want.size(), 3513u);
  int differ = 0;
  for (std::size_t j = 0; j < got.size(); ++j) {
    if (got[j] != want[j] && differ++ < 3) {
      ADD_FAILURE() << "record " << j + 1 << ":\n" << got[j] << "\n" << want[j];
    }
  }
  EXPECT_EQ(differ, 0);
}

}  // namespace

// The bundled inputs of data/: each file reads back under the formats of the program
// that reads it, holds the records that program needs, and agrees with how it was made.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "c04eops.hpp"
#include "constants.hpp"
#include "model_files.hpp"
#include "sampling.hpp"
#include "test_support.hpp"

namespace {

namespace ts = testing_support;

// The folder of the bundled data, fixed at build time.
const std::filesystem::path DATA = ts::data_dir();

struct Reader {
  std::istringstream in;
  std::ostringstream out;
  rec::Units units{in, out, DATA};
};

TEST(BundledData, EopsSeriesFollowsTheSampling) {
  Reader r;
  r.units.open_unit(1, "2009a.eops", rec::Status::OLD);
  const std::vector<int> days = eops_days();
  for (int k = 0; k < pole::EOP_RECORDS; ++k) {
    double f[29];
    std::int32_t f17 = 0;
    std::string a7(7, ' '), a3[4] = {"   ", "   ", "   ", "   "}, a33[2] = {std::string(33, ' '), std::string(33, ' ')};
    r.units.read_formatted(1, pole::EOP_FORMAT,
                           {f[1], f[2], f[3], f[4], f[5], f[6], f[7], f[8], f[9], f[10], f[11], f[12], f[13],
                            f[14], f[15], f[16], f17, a7, f[19], f[20], f[21], f[22], a3[0], a3[1], f[25],
                            f[26], f[27], a3[2], a3[3], a33[0], a33[1]});
    ASSERT_EQ(f[1], days[k] + 0.5) << "record " << k + 1;
    ASSERT_EQ(f17, days[k]) << "record " << k + 1;
    // Pole coordinates within half an arcsecond, their uncertainties positive.
    ASSERT_LT(std::abs(f[2]), 0.5) << "record " << k + 1;
    ASSERT_LT(std::abs(f[3]), 0.7) << "record " << k + 1;
    ASSERT_GT(f[7], 0.0) << "record " << k + 1;
    ASSERT_GT(f[8], 0.0) << "record " << k + 1;
  }
  EXPECT_EQ(ts::read_lines(DATA / "2009a.eops").size(), static_cast<std::size_t>(pole::EOP_RECORDS));
}

TEST(BundledData, NutationSeriesIsRegular) {
  Reader r;
  r.units.open_unit(1, "nut.dat", rec::Status::OLD);
  double first = 0.0, step = 0.0, previous = 0.0;
  for (int k = 1; k <= nutation::SERIES_RECORDS; ++k) {
    std::int32_t label = 0;
    double tau = 0, u = 0, eu = 0, v = 0, ev = 0;
    r.units.read_formatted(1, nutation::SERIES_FORMAT, {label, tau, u, eu, v, ev});
    ASSERT_EQ(label, k);
    if (k == 1) first = tau;
    if (k == 2) step = tau - first;
    if (k > 2) {
      ASSERT_NEAR(tau - previous, step, 1e-6) << "record " << k;
    }
    previous = tau;
    ASSERT_LT(std::abs(u), 50.0) << "record " << k;  // milliarcseconds
    ASSERT_LT(std::abs(v), 50.0) << "record " << k;
    ASSERT_GT(eu, 0.0) << "record " << k;
    ASSERT_GT(ev, 0.0) << "record " << k;
  }
  EXPECT_NEAR(step, 4.0, 1e-6);
  EXPECT_GT(first, 0.0);
}

// An Earth model file read under its formats; returns its rows (radius km, density,
// lambda, mu, gravity).
std::vector<std::vector<double>> model_rows(const std::string& name) {
  const rec::Format &title = earth::MODEL_TITLE, &one = earth::MODEL_RECORD2, &eight = earth::MODEL_RECORD3,
                    &row = earth::MODEL_ROW;
  Reader r;
  r.units.open_unit(1, name, rec::Status::OLD);
  std::vector<std::string> t(10, std::string(7, ' '));
  std::int32_t unused = 0;
  std::vector<std::int32_t> counts(8);
  r.units.read_formatted(1, title, {t});
  r.units.read_formatted(1, one, {unused});
  r.units.read_formatted(1, eight, {counts});
  EXPECT_TRUE(counts[0] >= 4 && counts[0] <= 100) << name;
  std::vector<std::vector<double>> rows(counts[0], std::vector<double>(5));
  for (auto& v : rows) r.units.read_formatted(1, row, {v});
  for (std::size_t i = 1; i < rows.size(); ++i) EXPECT_GT(rows[i][0], rows[i - 1][0]) << name;
  EXPECT_GT(rows[1][0], 1.2) << name;
  return rows;
}

TEST(BundledData, EarthModelsFollowTheirFormulas) {
  const double G = suite::GCONST * 1000.0, pi = suite::PI;  // G in cgs units
  const auto homogeneous = model_rows("homogeneous.mod");
  EXPECT_EQ(homogeneous.back()[0], 6371.0);
  for (const auto& v : homogeneous) {
    EXPECT_EQ(v[1], 5.5);
    EXPECT_EQ(v[3], 1460.0);
    EXPECT_EQ(v[2], 146000.0);
    EXPECT_NEAR(v[4], 4.0 / 3.0 * pi * G * 5.5 * v[0] * 1e5, 0.05);
  }
  const auto core = model_rows("prem_ic.mod");
  EXPECT_EQ(core.front()[0], 0.0);
  EXPECT_EQ(core.back()[0], 1221.5);
  // Gravity from the density: the attraction of the mass inside r, summed here by the
  // trapezoid rule over thin shells of the density polynomial.
  for (const auto& v : core) {
    const double x = v[0] / 6371.0, rho = 13.0885 - 8.8381 * x * x;
    const double vp = 11.2622 - 6.3640 * x * x, vs = 3.6678 - 4.4475 * x * x;
    EXPECT_NEAR(v[1], rho, 0.005 + 1e-9);
    EXPECT_NEAR(v[3], 10 * rho * vs * vs, 0.05 + 1e-9);
    EXPECT_NEAR(v[2], 10 * rho * vp * vp - 20 * rho * vs * vs, 0.05 + 1e-9);
    double mass = 0.0;
    const int n = 20000;
    const double r = v[0] * 1e5, h = r / n;
    for (int i = 0; i < n; ++i) {
      const double a = i * h, b = a + h;
      const auto f = [](double s) { const double y = s / 6.371e8; return (13.0885 - 8.8381 * y * y) * s * s; };
      mass += 0.5 * h * (f(a) + f(b));
    }
    EXPECT_NEAR(v[4], r > 0 ? 4 * pi * G * mass / (r * r) : 0.0, 0.05 + 1e-6) << "radius " << v[0];
  }
  EXPECT_NEAR(core.back()[4], 440.3, 0.05);  // gravity at the inner-core boundary, cm/s^2
}

TEST(BundledData, AnswerFilesNameBundledOrMadeFiles) {
  const std::vector<std::string> q = ts::read_lines(DATA / "quaskel.answers");
  ASSERT_GE(q.size(), 5u);
  EXPECT_EQ(q[0], "ppy2009a.dat");
  EXPECT_LE(q[1].size(), 20u);
  EXPECT_FALSE(q[1].empty());
  // The segment lies inside the dated pole file, an odd number of points, and SL and
  // TMID span it: SL is NPTS mean sample spacings, TMID halfway between its ends.
  double SL = 0, TMID = 0;
  int N1 = 0, N2 = 0;
  std::istringstream(q[2]) >> SL >> TMID;
  std::istringstream(q[3]) >> N1 >> N2;
  ASSERT_TRUE(N1 >= 1 && N2 <= 3560 && N2 > N1);
  const int NPTS = N2 - N1 + 1;
  EXPECT_EQ(NPTS % 2, 1);
  EXPECT_LE(NPTS, 1000);  // the decomposition stays a matter of seconds
  const std::vector<int> days = eops_days();
  const double t1 = years_of(days[N1 - 1]), t2 = years_of(days[N2 - 1]);
  EXPECT_NEAR(TMID, 0.5 * (t1 + t2), 1e-5);
  EXPECT_NEAR(SL, (t2 - t1) * NPTS / (NPTS - 1), 1e-5);

  const std::vector<std::string> b = ts::read_lines(DATA / "brindor.answers");
  ASSERT_EQ(b.size(), 3u);
  EXPECT_LE(b[0].size(), 20u);
  EXPECT_TRUE(std::ifstream(DATA / b[0]).good()) << b[0];
}

}  // namespace

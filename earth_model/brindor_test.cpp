// brindor end to end: the Love numbers of a homogeneous sphere from the three
// fundamental solutions, the records of fsolns.dat and the fs files, and the refusals.
#include "brindor.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "constants.hpp"
#include "driver.hpp"
#include "inputs.hpp"
#include "model_files.hpp"
#include "series.hpp"
#include "test_support.hpp"

namespace {

namespace ts = testing_support;

const double kPI = suite::PI;
const double kG = suite::GCONST;

// One model row in file units: km, g/cm^3, kbar, kbar, cm/s^2.
using Row = ts::ModelRow;

// An Earth model file: title, the unused integer, the row count (and seven unused
// integers), the rows under "(1X,F10.1,F10.2,F10.1,F10.1,F10.1)". count defaults to
// the number of rows.
std::string model_file(const std::vector<Row>& rows, int count = -1) {
  return ts::earth_model_file("Homogeneous test sphere                                               ", rows, count,
                              1, {7, -3, 0, 0, 0, 0, 12345});
}

// A homogeneous sphere of radius a km with linear gravity (4/3) pi G rho r, rows every
// 100 km and at the surface.
std::vector<Row> homogeneous(double a_km, double rho_gcc, double lambda_kbar, double mu_kbar) {
  std::vector<Row> rows;
  auto row = [&](double r_km) {
    const double g = 4.0 / 3.0 * kPI * kG * (rho_gcc * 1000.0) * (r_km * 1000.0) * 100.0;
    rows.push_back({r_km, rho_gcc, lambda_kbar, mu_kbar, g});
  };
  for (double r = 0.0; r < a_km; r += 100.0) row(r);
  row(a_km);
  return rows;
}

// A record of fs1.dat, fs2.dat or fs3.dat: "(F7.2,6D14.6)".
struct SolutionRecord {
  double km;
  double z[6];
};

SolutionRecord solution_record(const std::string& line) {
  SolutionRecord s{};
  EXPECT_EQ(line.size(), 7u + 6u * 14u) << line;
  s.km = ts::column(line, 1, 7);
  for (int i = 0; i < 6; ++i) s.z[i] = ts::column(line, 8 + 14 * i, 21 + 14 * i);
  return s;
}

struct Folder {
  ts::TempDir dir;
  ts::RunResult result;
  std::vector<std::string> lines(const std::string& name) const { return ts::read_lines(dir / name); }
};

// brindor in-process on a model file with the dialogue answers.
void run(Folder& r, const std::string& model, const std::string& answers, const std::string& name = "model.dat") {
  ts::write_file(r.dir / name, model);
  r.result = ts::run_in("brindor", run_brindor, r.dir.path(), answers);
}

// h2 and k2 of a stress-free surface under an external potential of degree n and
// amplitude 1 at the surface, from the values of the three solutions at the surface
// radius a. With y_i = r^p z_i the combination sum_j c_j a^K_j z(.,j) must satisfy
//   y2 = 0, y4 = 0 and y6 + (n+1)/a y5 = (2n+1)/a.
// The last: rows 5 and 6 of the system are Poisson's equation with the potential taken
// positive, lap y5 = -4 pi G (density change), so the surface mass layer rho y1 makes
// dy5/dr drop by 4 pi G rho y1 across the surface, exactly what y6 = dy5/dr -
// 4 pi G rho y1 subtracts inside: y6 is continuous and equals dy5/dr just outside.
// There y5 = (r/a)^n + k (a/r)^(n+1) (external plus induced potential, 1 + k at a), so
// y6 + (n+1)/a y5 = n/a - (n+1)k/a + (n+1)(1 + k)/a = (2n+1)/a.
// Then h = g y1 and k = y5 - 1.
// z[j][i] is component i+1 of solution j+1 at the surface.
void love_numbers(const double z[3][6], double n, double a, double g, double& h, double& k) {
  long double M[3][4];
  for (int j = 0; j < 3; ++j) {
    M[0][j] = z[j][1];
    M[1][j] = z[j][3];
    M[2][j] = z[j][5] + (n + 1.0) * z[j][4];
  }
  M[0][3] = 0.0L;
  M[1][3] = 0.0L;
  M[2][3] = (2.0 * n + 1.0) / a;
  // Gaussian elimination with partial pivoting on the 3 x 3 system.
  for (int c = 0; c < 3; ++c) {
    int p = c;
    for (int i = c + 1; i < 3; ++i)
      if (std::fabs(M[i][c]) > std::fabs(M[p][c])) p = i;
    for (int j = 0; j < 4; ++j) std::swap(M[c][j], M[p][j]);
    for (int i = 0; i < 3; ++i) {
      if (i == c) continue;
      const long double f = M[i][c] / M[c][c];
      for (int j = 0; j < 4; ++j) M[i][j] -= f * M[c][j];
    }
  }
  long double y1 = 0.0L, y5 = 0.0L;
  for (int j = 0; j < 3; ++j) {
    const long double cj = M[j][3] / M[j][j];
    y1 += cj * z[j][0];
    y5 += cj * z[j][4] * a;
  }
  h = static_cast<double>(g * y1);
  k = static_cast<double>(y5 - 1.0L);
}

// The physical check. A homogeneous sphere (a = 6371 km, rho = 5.5 g/cm^3, mu = 1460
// kbar, lambda = 100 mu, linear gravity), 1000 hours, both switches 0, degree 2, against
// the homogeneous incompressible self-gravitating sphere:
//   h2 = (5/2) / (1 + 19 mu / (2 rho g a)),  k2 = (3/2) / (1 + 19 mu / (2 rho g a)),
// 0.49598 and 0.29759 here. What separates the run from the closed form:
// - the centrifugal terms, always present (central gravity reduced by 2 Omega^2 / 3,
//   the term -2 rho Omega^2 of the system; Omega^2 a / g is 0.35 %): they raise both
//   numbers by 0.095 %;
// - lambda = 100 mu, a slightly compressible sphere: h2 up by 0.12 %, k2 by 0.02 %;
// - the inertial term is switched off (at 1000 hours it would be 6e-7 of 4 pi G rho);
// - the fs records carry seven digits and the model rounds gravity to 0.1 cm/s^2,
//   both below 0.001 %.
// Together h2 is 0.21 % and k2 0.11 % above the closed form; the test allows 0.4 %.
// RotationlessIncompressibleLimit below removes the first two and agrees to 1e-5.
TEST(Brindor, LoveNumbersOfAHomogeneousSphere) {
  const double a_km = 6371.0, rho = 5.5, mu = 1460.0;
  Folder r;
  run(r, model_file(homogeneous(a_km, rho, 100.0 * mu, mu)), "model.dat\n1000.0 0 0 0\n2\n");
  ASSERT_EQ(r.result.status, 0) << r.result.err;

  double z[3][6];
  const char* const* files = earth::SOLUTION_FILES;
  for (int j = 0; j < 3; ++j) {
    const std::vector<std::string> lines = r.lines(files[j]);
    ASSERT_GE(lines.size(), 10u);
    const SolutionRecord last = solution_record(lines.back());
    EXPECT_EQ(last.km, a_km) << files[j];
    for (int i = 0; i < 6; ++i) z[j][i] = last.z[i];
  }
  const double a = a_km * 1000.0, density = rho * 1000.0;
  const double g = 4.0 / 3.0 * kPI * kG * density * a;
  double h2, k2;
  love_numbers(z, 2.0, a, g, h2, k2);
  const double q = 1.0 + 19.0 * (mu * 1e8) / (2.0 * density * g * a);
  EXPECT_NEAR(h2, 2.5 / q, 0.004 * 2.5 / q) << "closed form " << 2.5 / q;
  EXPECT_NEAR(k2, 1.5 / q, 0.004 * 1.5 / q) << "closed form " << 1.5 / q;
}

// The same sphere in memory without rotation (OMEGA = 0) and with lambda = 1e5 mu,
// gravity unrounded: only the compressibility of order mu / lambda, about 1e-6, is left.
TEST(Brindor, RotationlessIncompressibleLimit) {
  const double a = 6371e3, rho = 5500.0, mu = 1.46e11;
  earth::RunData run;
  run.OMEGA = 0.0;
  earth::set_period(run, 1000.0, 0, 0, 0);
  int n = 0;
  auto row = [&](double r) {
    earth::set_row(run, ++n, r / 1000.0, 5.5, 1e5 * 1460.0, 1460.0, 4.0 / 3.0 * kPI * kG * rho * r * 100.0);
  };
  for (double r = 0.0; r < a; r += 1e5) row(r);
  row(a);
  run.NKNOT = n;
  earth::set_tables(run);
  run.NDEG = 2;
  earth::Mat63 Y0, Y2, Y4, last;
  earth::series(run, Y0, Y2, Y4);
  double r_last = 0.0;
  earth::integrate(run, Y0, Y2, Y4, [&](double r, const earth::Mat63& Y) {
    EXPECT_GT(r, r_last);
    r_last = r;
    last = Y;
  });
  EXPECT_NEAR(r_last, a, 1e-9 * a);
  double z[3][6];
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 6; ++i) z[j][i] = last(i + 1, j + 1);
  const double g = 4.0 / 3.0 * kPI * kG * rho * a;
  double h2, k2;
  love_numbers(z, 2.0, a, g, h2, k2);
  const double q = 1.0 + 19.0 * mu / (2.0 * rho * g * a);
  EXPECT_NEAR(h2, 2.5 / q, 1e-5 * 2.5 / q);
  EXPECT_NEAR(k2, 1.5 / q, 1e-5 * 1.5 / q);
}

// One record as the record layer writes it.
std::string formatted(const rec::Format& format, const std::vector<double>& values) {
  std::istringstream in;
  std::ostringstream out;
  ts::TempDir dir;
  rec::Units units(in, out, dir.path());
  units.write_formatted(6, format, {values});
  std::string s = out.str();
  s.pop_back();
  return s;
}

std::string testdata(const std::string& name) { return ts::read_file(ts::source_path("earth_model/testdata") / name); }

// The run data of a model file as brindor reads it, for the expected values.
earth::RunData run_data_of(const std::string& model, const std::string& answers) {
  ts::TempDir dir;
  ts::write_file(dir / "m.dat", model);
  std::istringstream in("m.dat\n" + answers);
  std::ostringstream out;
  rec::Units units(in, out, dir.path());
  earth::RunData run = earth::read_run(units);
  units.close_all();
  return run;
}

// A smooth layered model with every switch on, under a file name of exactly 20
// characters: the console, fsolns.dat as listed, and the fs files from the leading
// coefficients at 1.20 km to the surface.
TEST(Brindor, RecordsOfARun) {
  const std::string model = testdata("smooth_earth.dat");
  const std::string answers = "24.0, 2, 1 1\n2\n";
  Folder r;
  run(r, model, "smooth_earth_200.dat\n" + answers, "smooth_earth_200.dat");
  ASSERT_EQ(r.result.status, 0) << r.result.err;
  EXPECT_EQ(r.result.err, "");

  const std::string& out = r.result.out;
  EXPECT_EQ(out.substr(0, out.find("     Radius")),
            " Type in Earth model file name.\n"
            " Enter period in hours, azimuthal number and inertial and Coriolis switches\n"
            "(1 for in, 0 for out).\n"
            "     Smooth solid Earth, quadratic density 13.0 - 8.5 (r/a)**2 g/cm3       \n\n\n");
  // The first row is echoed as read, not as replaced.
  EXPECT_NE(out.find("     Radius      Rho    Lambda       Mu      Gzero\n"
                     "      (km)     (gm/cc)  (kbars)    (kbars)  (cm/sec/sec)\n\n"
                     "        0.0     13.00   13000.0    1760.0       0.0\n"
                     "      200.0     12.99   12990.1    1768.3      72.7\n"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("     6371.0      4.50    3000.0     960.0"), std::string::npos);
  EXPECT_TRUE(out.ends_with(" Enter degree N of fundamental solutions to be computed\n")) << out;

  const earth::RunData run = run_data_of(model, answers);
  EXPECT_EQ(run.PERIOD, 86400.0);
  earth::Mat63 Y0, Y2, Y4;
  earth::series(run, Y0, Y2, Y4);

  const std::vector<std::string> f = r.lines("fsolns.dat");
  ASSERT_EQ(f.size(), 37u);
  EXPECT_EQ(f[0], "     Smooth solid Earth, quadratic density 13.0 - 8.5 (r/a)**2 g/cm3       ");
  EXPECT_EQ(f[1], "");
  EXPECT_EQ(f[2], "     Degree of computed fundamental solutions =  2");
  EXPECT_EQ(f[4], "     Period (sec.) of computed fundamental solutions =  86400.0");
  EXPECT_EQ(f[6], "     Azimuthal number of computed fundamental solutions =  2");
  const double r2 = 1200.0 * 1200.0, r4 = r2 * r2;
  for (int j = 1; j <= 3; ++j) {
    const std::size_t b = 7 + (j - 1) * 10;
    EXPECT_EQ(f[b], "");
    EXPECT_EQ(f[b + 1], "     Fundamental solution number   " + std::to_string(j));
    EXPECT_EQ(f[b + 2], "");
    EXPECT_EQ(f[b + 3], "      first term          second term         third term");
    for (int i = 1; i <= 6; ++i) {
      EXPECT_EQ(f[b + 3 + i], formatted(earth::SOLUTIONS_TERMS, {Y0(i, j), Y2(i, j) * r2, Y4(i, j) * r4}))
          << "solution " << j << " row " << i;
    }
  }
  // Solution 2 starts in the potential alone: (0, 0, 0, 0, 1/N, 1).
  EXPECT_EQ(f[21].substr(0, 20), "      0.00000000D+00");
  EXPECT_EQ(f[25].substr(0, 20), "      0.50000000D+00");
  EXPECT_EQ(f[26].substr(0, 20), "      0.10000000D+01");

  const char* const* files = earth::SOLUTION_FILES;
  std::size_t count = 0;
  for (int j = 1; j <= 3; ++j) {
    const std::vector<std::string> lines = r.lines(files[j - 1]);
    ASSERT_GE(lines.size(), 10u);
    if (j == 1) count = lines.size();
    EXPECT_EQ(lines.size(), count) << files[j - 1];
    // The leading coefficients, not the sum of the series at 1.2 km.
    EXPECT_EQ(lines.front(), formatted(earth::SOLUTION_RECORD, {1.2, Y0(1, j), Y0(2, j), Y0(3, j), Y0(4, j), Y0(5, j), Y0(6, j)}));
    EXPECT_EQ(lines.front().substr(0, 7), "   1.20");
    double km = 0.0;
    for (const std::string& line : lines) {
      const SolutionRecord s = solution_record(line);
      EXPECT_GE(s.km, km);
      km = s.km;
    }
    EXPECT_EQ(lines.back().substr(0, 7), "6371.00") << files[j - 1];
  }
}

// Degree 0: only the third solution exists; the first two stay zero in every record.
TEST(Brindor, DegreeZero) {
  Folder r;
  run(r, testdata("homogeneous.dat"), "model.dat\n12 0 1 1\n0\n");
  ASSERT_EQ(r.result.status, 0) << r.result.err;
  const std::vector<std::string> f = r.lines("fsolns.dat");
  ASSERT_EQ(f.size(), 37u);
  for (std::size_t k : {11u, 12u, 13u, 14u, 15u, 16u, 21u, 22u, 23u, 24u, 25u, 26u})
    EXPECT_EQ(f[k], "      0.00000000D+00      0.00000000D+00      0.00000000D+00") << k;
  EXPECT_EQ(f[31].substr(0, 20), "      0.10000000D+01");
  const std::string zeros = "  0.000000D+00  0.000000D+00  0.000000D+00  0.000000D+00  0.000000D+00  0.000000D+00";
  for (const char* name : {"fs1.dat", "fs2.dat"}) {
    const std::vector<std::string> lines = r.lines(name);
    ASSERT_GE(lines.size(), 2u);
    for (const std::string& line : lines) EXPECT_EQ(line.substr(7), zeros) << name;
  }
  const std::vector<std::string> third = r.lines("fs3.dat");
  EXPECT_EQ(third.size(), r.lines("fs1.dat").size());
  EXPECT_EQ(third.back().substr(0, 7), "6371.00");
}

// One hundred rows fill the tables exactly; degree 1 runs to the surface.
TEST(Brindor, HundredRowsAndDegreeOne) {
  std::vector<Row> rows;
  for (int k = 0; k < 99; ++k) {
    const double r = k * 64.4;
    rows.push_back({r, 5.5, 3000.0, 1460.0, 4.0 / 3.0 * kPI * kG * 5500.0 * r * 1e5});
  }
  rows.push_back({6371.0, 5.5, 3000.0, 1460.0, 979.6});
  ASSERT_EQ(rows.size(), 100u);
  Folder r;
  run(r, model_file(rows), "model.dat\n48 1 1 1\n1\n");
  ASSERT_EQ(r.result.status, 0) << r.result.err;
  EXPECT_NE(r.result.out.find("     6311.2      5.50    3000.0    1460.0"), std::string::npos);
  const std::vector<std::string> f = r.lines("fsolns.dat");
  ASSERT_EQ(f.size(), 37u);
  EXPECT_EQ(f[4], "     Period (sec.) of computed fundamental solutions = 172800.0");
  // Degree 1: rows 2 and 4 of the first solution start at zero.
  EXPECT_EQ(f[12].substr(0, 20), "      0.00000000D+00");
  EXPECT_EQ(f[14].substr(0, 20), "      0.00000000D+00");
  EXPECT_EQ(r.lines("fs2.dat").back().substr(0, 7), "6371.00");
}

// The refusals, each with the answer or record it names; the output files exist after
// every refusal that comes after the file name.
TEST(Brindor, Refusals) {
  std::vector<Row> good = {{0.0, 5.5, 3000.0, 1460.0, 0.0},
                           {1000.0, 5.5, 3000.0, 1460.0, 150.0},
                           {3000.0, 5.5, 3000.0, 1460.0, 460.0},
                           {6371.0, 5.5, 3000.0, 1460.0, 980.0}};
  struct Case {
    const char* what;
    std::string model;
    std::string answers;
    const char* report;
    bool files;
  };
  std::vector<Row> low = good, equal = good, empty_centre = good;
  low[1].radius = 1.2;
  equal[2].radius = 1000.0;
  empty_centre[0].rho = 0.0;
  std::vector<Row> fluid = good, negative_mu = good;
  fluid[2].mu = 0.0;
  negative_mu[1].mu = -1.0;
  // A boundary given as two rows 0.1 km apart: the spline through them swings far below
  // zero on the intervals around them, though every row is positive.
  const std::vector<Row> density_jump = {{0.0, 5.5, 3000.0, 1460.0, 0.0},
                                         {1000.0, 5.5, 3000.0, 1460.0, 150.0},
                                         {2999.9, 5.5, 3000.0, 1460.0, 460.0},
                                         {3000.0, 11.0, 3000.0, 1460.0, 460.0},
                                         {6371.0, 11.0, 3000.0, 1460.0, 980.0}};
  std::vector<Row> mu_jump = density_jump;
  for (Row& row : mu_jump) row.rho = 5.5;
  mu_jump[3].mu = mu_jump[4].mu = 2920.0;
  const std::string ok = "1000 0 0 0\n2\n";
  const std::vector<Case> cases = {
      {"long name", model_file(good), "a_name_of_21_chars.dt\n" + ok, "has 21 characters; at most 20", false},
      {"missing file", "", "absent.dat\n" + ok, "absent.dat", false},
      {"three rows", model_file(std::vector<Row>(good.begin(), good.begin() + 3)), "model.dat\n" + ok,
       "record 3, columns 1-10: the number of model rows 3 is outside 4 .. 100", true},
      {"101 rows", model_file(good, 101), "model.dat\n" + ok, "the number of model rows 101 is outside", true},
      {"row 2 at 1.2 km", model_file(low), "model.dat\n" + ok,
       "record 5 (model row 2), columns 2-11: the radius 1.2000 km does not exceed the 1.2000 km", true},
      {"equal radii", model_file(equal), "model.dat\n" + ok,
       "record 6 (model row 3), columns 2-11: the radius 1000.0000 km does not exceed 1000.0000 km of row 2",
       true},
      {"zero period", model_file(good), "model.dat\n0.0 0 0 0\n2\n", "period typed", true},
      {"zero central density", model_file(empty_centre), "model.dat\n" + ok,
       "record 4 (model row 1), columns 12-21: the central density is zero", true},
      {"fluid row", model_file(fluid), "model.dat\n" + ok,
       "record 6 (model row 3), columns 32-41: the shear modulus 0.000000 kbar is not positive", true},
      {"negative shear modulus", model_file(negative_mu), "model.dat\n" + ok,
       "record 5 (model row 2), columns 32-41: the shear modulus -1.000000 kbar is not positive", true},
      {"density spline below zero", model_file(density_jump), "model.dat\n" + ok,
       "Earth model file 'model.dat': the cubic spline through the model rows that brindor integrates gives a "
       "density of -",
       true},
      {"shear modulus spline below zero", model_file(mu_jump), "model.dat\n" + ok,
       "gives a shear modulus mu of -", true},
      {"negative degree", model_file(good), "model.dat\n1000 0 0 0\n-1\n", "degree N typed", true},
      {"short file", model_file(good).substr(0, 200), "model.dat\n" + ok, "model.dat", true},
  };
  for (const Case& k : cases) {
    Folder r;
    ts::write_file(r.dir / "model.dat", k.model);
    if (k.what == std::string("missing file")) std::filesystem::remove(r.dir / "model.dat");
    r.result = ts::run_in("brindor", run_brindor, r.dir.path(), k.answers);
    EXPECT_EQ(r.result.status, 2) << k.what;
    EXPECT_TRUE(r.result.err.starts_with("brindor: ")) << k.what << ": " << r.result.err;
    EXPECT_NE(r.result.err.find(k.report), std::string::npos) << k.what << ": " << r.result.err;
    EXPECT_EQ(std::filesystem::exists(r.dir / "fs3.dat"), k.files) << k.what;
  }
}

// A Lame parameter of 1e300 kbar in one row overflows the products of the differential
// system near that radius: the error estimate of the step there is not a number. The
// run stops with a report naming the radius, status 2, and the records of the steps
// before it stay; without the check it went on with NaN values.
TEST(Brindor, ErrorEstimateNotANumberEndsTheRun) {
  std::string model = model_file(homogeneous(6371.0, 5.5, 146000.0, 1460.0));
  std::size_t row2 = 0;
  for (int line = 0; line < 4; ++line) row2 = model.find('\n', row2) + 1;  // record 5: the row at 100 km
  model.replace(row2 + 21, 10, "   1.0D300");
  Folder r;
  run(r, model, "model.dat\n12.0 0 1 1\n2\n");
  EXPECT_EQ(r.result.status, 2);
  EXPECT_TRUE(r.result.err.starts_with("brindor: the error estimate of the integration step from radius "))
      << r.result.err;
  EXPECT_NE(r.result.err.find(" km (step of "), std::string::npos) << r.result.err;
  EXPECT_NE(r.result.err.find("is not a number"), std::string::npos) << r.result.err;
  // A cubic spline through one huge value is huge everywhere, so the first step from
  // 1.2 km already fails: every fs file holds its first record, none of them NaN.
  const double at = std::stod(r.result.err.substr(r.result.err.find("radius ") + 7));
  EXPECT_EQ(at, 1.2);
  for (const char* name : {"fs1.dat", "fs2.dat", "fs3.dat"}) {
    const auto lines = r.lines(name);
    ASSERT_EQ(lines.size(), 1u) << name;
    EXPECT_EQ(lines[0].find("NaN"), std::string::npos) << lines[0];
  }
}

// The two bounds of the work of one integration, each lowered to 2000 steps so that it
// ends the run soon: the step count, which an inertial switch of -2147483648 meets
// (the solutions oscillate so fast that the surface would take some billions of tiny
// steps), and the floor of the mean step over a stretch, which degree 2147483647 meets
// (it creeps on at about 1e-6 m a step). Each report says where the run is and its
// step, after the records of the steps taken.
TEST(Brindor, BoundsOfTheWorkEndTheRun) {
  const struct {
    const char* what;
    const char* answers;
    long earth::RunData::*bound;
    std::vector<std::string> report;  // the report's start, then parts it holds
  } cases[] = {
      {"too many steps", "12.4206012 2 -2147483648 1\n2\n", &earth::RunData::MAXSTEPS,
       {"the integration has taken 2000 steps and is at radius 1.2",
        "km of the surface's 6371.000000 km, with a step of "}},
      {"steps staying below the floor", "12.4206012 2 1 1\n2147483647\n", &earth::RunData::FLOOR_STEPS,
       {"the integration step at radius 1.2",
        " km has stayed below the floor of 1.2e-05 m (1e-08 of the radius) for 2000 steps, which took it ",
        " m from 1.200000 km (a mean step of "}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    earth::RunData run = run_data_of(testdata("homogeneous.dat"), c.answers);
    run.*c.bound = 2000;
    earth::Mat63 Y0, Y2, Y4;
    earth::series(run, Y0, Y2, Y4);
    long steps = 0;
    try {
      earth::integrate(run, Y0, Y2, Y4, [&](double, const earth::Mat63&) { ++steps; });
      ADD_FAILURE() << "the integration reached the surface";
    } catch (const rec::Failure& e) {
      const std::string text = e.what();
      EXPECT_TRUE(text.starts_with(c.report[0])) << text;
      for (std::size_t i = 1; i < c.report.size(); ++i) EXPECT_NE(text.find(c.report[i]), std::string::npos) << text;
    }
    EXPECT_EQ(steps, 2000);
  }
}

// The bounds of the work stay far from sound runs: the bundled models, with the
// switches the docs mention (in, out, a doubled term, a reversed one), integrate to the
// surface at degrees 0, 1, 2 and 1000 with a floor five times higher and half the step
// count. Degree 1 in homogeneous.mod with both switches on is the hardest: 349984 steps,
// single steps down to 1.4e-17 of the radius, and 300000 steps at a mean of about 1.3e-7
// of the radius before it recovers.
TEST(Brindor, SoundRunsStayFarFromTheBoundsOfTheWork) {
  for (const char* model : {"homogeneous.mod", "prem_ic.mod"}) {
    for (const char* switches : {"2 1 1", "2 0 0", "2 2 -1", "2 -1 2", "0 1 1"}) {
      for (const char* degree : {"0", "1", "2", "1000"}) {
        // An azimuthal number beyond the degree has no harmonic: the degree's own largest.
        std::string sw = switches;
        if (std::stoi(sw) > std::stoi(degree)) sw[0] = degree[0];
        SCOPED_TRACE(std::string(model) + ", switches " + sw + ", degree " + degree);
        earth::RunData run = run_data_of(ts::read_file(ts::data_dir() / model),
                                         std::string("12.4206012 ") + sw + "\n" + degree + "\n");
        run.STEP_FLOOR *= 5;
        run.MAXSTEPS /= 2;
        earth::Mat63 Y0, Y2, Y4;
        earth::series(run, Y0, Y2, Y4);
        double last = 0.0;
        EXPECT_NO_THROW(earth::integrate(run, Y0, Y2, Y4, [&](double r, const earth::Mat63&) { last = r; }));
        EXPECT_NEAR(last, run.RSURF, 1e-9 * run.RSURF);
      }
    }
  }
}

// The bundled Earth models run through scripted dialogues: every run ends normally,
// fsolns.dat holds its 37 records and each solution table runs from 1.20 km to the
// model's surface radius.
TEST(Brindor, BundledModels) {
  struct Case {
    const char* model;
    const char* answers;
    const char* surface;
  };
  const std::vector<Case> cases = {
      {"homogeneous.mod", "12.4206012 2 1 1\n2\n", "6371.00"},
      {"prem_ic.mod", "12.4206012 2 1 1\n2\n", "1221.50"},
      {"prem_ic.mod", "24.0 0 0 0\n0\n", "1221.50"},
      {"prem_ic.mod", "1000.0 1 1 1\n1\n", "1221.50"},
  };
  for (const Case& c : cases) {
    Folder r;
    run(r, ts::read_file(ts::data_dir() / c.model), std::string(c.model) + "\n" + c.answers, c.model);
    ASSERT_EQ(r.result.status, 0) << c.model << " " << c.answers << r.result.err;
    EXPECT_EQ(r.lines("fsolns.dat").size(), 37u) << c.model;
    for (const char* name : {"fs1.dat", "fs2.dat", "fs3.dat"}) {
      const auto lines = r.lines(name);
      ASSERT_GE(lines.size(), 2u) << c.model << " " << name;
      EXPECT_EQ(lines.front().substr(0, 7), "   1.20") << c.model << " " << name;
      EXPECT_EQ(lines.back().substr(0, 7), std::string(7 - std::string(c.surface).size(), ' ') + c.surface)
          << c.model << " " << name;
    }
  }
}

// The real executable: a normal end is silent with status 0, a refusal reports on the
// error stream with status 2.
TEST(Brindor, Executable) {
  ts::TempDir dir;
  ts::write_file(dir / "homogeneous.dat", testdata("homogeneous.dat"));
  ts::RunResult ok = ts::run_executable("brindor", dir.path(), "homogeneous.dat\n1000 2 1 1\n2\n");
  EXPECT_EQ(ok.status, 0) << ok.err;
  EXPECT_EQ(ok.err, "");
  EXPECT_EQ(ts::read_lines(dir / "fs1.dat").back().substr(0, 7), "6371.00");
  ts::RunResult bad = ts::run_executable("brindor", dir.path(), "homogeneous.dat\n1000 2 1 1\n-2\n");
  EXPECT_EQ(bad.status, 2);
  EXPECT_NE(bad.err.find("brindor: the degree N typed"), std::string::npos) << bad.err;
}

}  // namespace

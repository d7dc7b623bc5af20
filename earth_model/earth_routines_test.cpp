// The numerical routines of brindor on their own: linsol, the series at the centre
// against the differential system, yprime, rel and the adaptive step.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "linsol.hpp"
#include "record.hpp"
#include "rk4.hpp"
#include "run_data.hpp"
#include "series.hpp"
#include "yprime.hpp"

namespace {

using earth::Mat63;
using earth::RunData;

// ---------------------------------------------------------------- linsol

struct Solved {
  std::vector<double> A, b;
  double det = 0.0;
};

// linsol on an n x n matrix given by rows.
Solved solve_rows(int n, const std::vector<double>& rows, const std::vector<double>& b) {
  Solved s;
  s.A.resize(n * n);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) s.A[j * n + i] = rows[i * n + j];
  s.b = b;
  std::vector<double> W(n * (2 * n + 1));
  earth::linsol(s.A.data(), s.b.data(), n, W.data(), s.det, n, 2 * n + 1);
  return s;
}

TEST(Linsol, IdentityGivesRightHandSideAndItself) {
  std::vector<double> I(36, 0.0), b = {1.5, -2.0, 3.25, 0.0, -7.0, 1e-300};
  for (int i = 0; i < 6; ++i) I[i * 6 + i] = 1.0;
  const Solved s = solve_rows(6, I, b);
  EXPECT_EQ(s.b, b);
  EXPECT_EQ(s.A, I);
  EXPECT_EQ(s.det, 1.0);
}

TEST(Linsol, OffDiagonalPivotsKeepTheSignOfTheDeterminant) {
  // Rows (0, 2) and (3, 0): pivots 3 at (2,1), then 2 at (1,2).
  const Solved s = solve_rows(2, {0.0, 2.0, 3.0, 0.0}, {4.0, 9.0});
  EXPECT_EQ(s.det, -6.0);
  EXPECT_EQ(s.b, (std::vector<double>{3.0, 2.0}));
  EXPECT_EQ(s.A, (std::vector<double>{0.0, 0.5, 1.0 / 3.0, 0.0}));  // by columns
}

TEST(Linsol, EqualMagnitudesPivotOnTheFirstInScanOrder) {
  // Both cases give different last bits with the other pivot; the expected values are
  // the elimination with the first of the equal elements as pivot.
  {  // Rows (1, x) and (1, y): the 1 of row 1 wins over the 1 of row 2.
    const double x = -0.658, y = 0.625, b1 = 0.528, b2 = -0.49;
    const double x2 = (b2 - b1) / (y - x);
    const double other = b2 - y * x2;
    ASSERT_NE(b1 - x * x2, other);
    const Solved s = solve_rows(2, {1.0, x, 1.0, y}, {b1, b2});
    EXPECT_EQ(s.b[0], b1 - x * x2);
    EXPECT_EQ(s.b[1], x2);
    EXPECT_EQ(s.det, y - x);
  }
  {  // Rows (1, 1) and (x, y): column 1 wins over column 2 within row 1.
    const double x = 0.472, y = -0.896, b1 = -0.109, b2 = 0.443;
    const double x2 = (b2 - x * b1) / (y - x);
    const double other = (b2 - y * b1) / (x - y);
    ASSERT_NE(b1 - x2, other);
    const Solved s = solve_rows(2, {1.0, 1.0, x, y}, {b1, b2});
    EXPECT_EQ(s.b[0], b1 - x2);
    EXPECT_EQ(s.b[1], x2);
  }
}

TEST(Linsol, SingularMatrixIsReported) {
  try {
    solve_rows(3, {1.0, 2.0, 3.0, 2.0, 4.0, 6.0, 0.0, 1.0, 5.0}, {1.0, 1.0, 1.0});
    FAIL() << "no report";
  } catch (const rec::Failure& f) {
    EXPECT_NE(std::string(f.what()).find("singular"), std::string::npos) << f.what();
    EXPECT_NE(std::string(f.what()).find("step 3"), std::string::npos) << f.what();
  }
}

// ---------------------------------------------------------------- series and yprime

// A run whose central values are the model everywhere up to R0 (no spline is used
// there), with the period, switches and degree given.
RunData central_run(double rho, double lam, double mu, double hours, int m, int inert, int coriol,
                    int N, double R0 = 1200.0) {
  RunData run;
  run.R0 = R0;
  earth::set_period(run, hours, m, inert, coriol);
  run.NKNOT = 4;
  run.RHO[0] = rho;
  run.LAMBDA[0] = lam;
  run.MU[0] = mu;
  run.GAMMA0 = (4.0 * run.PI * run.GCONST * rho - 2.0 * run.OMEGA2) / 3.0;
  run.NDEG = N;
  return run;
}

// The residual dz/dr - yprime(r, z) of the truncated series
// z = Y0 + Y2 r^2 + Y4 r^4, element by element, with a noise floor for each element of
// 1e-9 of |z| / r + |dz/dr| (elements below it are solved to rounding and are zero).
Mat63 series_residual(const RunData& run, double r, const Mat63& Y0, const Mat63& Y2, const Mat63& Y4,
                      Mat63* floor = nullptr) {
  Mat63 Z, DZ, F, E;
  for (int n = 0; n < 18; ++n) {
    Z.v[n] = Y0.v[n] + Y2.v[n] * r * r + Y4.v[n] * r * r * r * r;
    DZ.v[n] = 2.0 * Y2.v[n] * r + 4.0 * Y4.v[n] * r * r * r;
  }
  earth::yprime(r, Z, F, run);
  for (int n = 0; n < 18; ++n) {
    E.v[n] = std::abs(DZ.v[n] - F.v[n]);
    if (floor) floor->v[n] = 1e-9 * (std::abs(Z.v[n]) / r + std::abs(DZ.v[n]));
  }
  return E;
}

// The smallest factor by which the residual falls when r halves from 4e5 m, over the
// elements whose residual lies above the noise floor there.
double residual_order(const RunData& run, const Mat63& Y0, const Mat63& Y2, const Mat63& Y4) {
  Mat63 floor;
  const Mat63 e1 = series_residual(run, 4e5, Y0, Y2, Y4, &floor);
  const Mat63 e2 = series_residual(run, 2e5, Y0, Y2, Y4);
  double worst = std::numeric_limits<double>::infinity();
  for (int n = 0; n < 18; ++n)
    if (e1.v[n] > floor.v[n]) worst = std::min(worst, e1.v[n] / e2.v[n]);
  return worst;
}

// The series solves the differential system near the centre: it is exact to the r^4
// terms, so every element of the residual falls at least as r^5 (32 times when r
// halves); a wrong r^4 coefficient would leave r^3 (8 times), a wrong r^2 coefficient
// r^1. Every kind of degree, with the inertial and Coriolis terms on and off.
TEST(Series, SolvesTheCentralSystemToFourthOrder) {
  struct Case {
    int N, m, inert, coriol;
    double hours;
  };
  for (const Case k : {Case{0, 0, 0, 0, 1000.0}, Case{1, 1, 1, 1, 12.0}, Case{2, 0, 0, 0, 1000.0},
                       Case{2, 2, 1, 1, 12.0}, Case{2, -1, 1, 1, 30.0}, Case{5, 3, 1, 0, 6.0}}) {
    // Large R0, so that yprime takes the central values throughout.
    const RunData run = central_run(12000.0, 13e11, 1.7e11, k.hours, k.m, k.inert, k.coriol, k.N, 3e6);
    Mat63 Y0, Y2, Y4;
    earth::series(run, Y0, Y2, Y4);
    const double f = residual_order(run, Y0, Y2, Y4);
    EXPECT_GT(f, 28.0) << "N = " << k.N << " m = " << k.m;
    ASSERT_LT(f, 1e300) << "no element above the noise floor";
    // The measure sees slightly wrong r^4 coefficients.
    for (double& y : Y4.v) y = y * 1.01;
    EXPECT_LT(residual_order(run, Y0, Y2, Y4), 10.0) << "N = " << k.N;
  }
}

TEST(Series, DegreeZeroHasOnlyTheThirdSolution) {
  const double rho = 13000.0, lam = 14e11, mu = 1.6e11;
  const RunData run = central_run(rho, lam, mu, 24.0, 1, 1, 1, 0);
  Mat63 Y0, Y2, Y4;
  earth::series(run, Y0, Y2, Y4);
  for (int i = 1; i <= 6; ++i)
    for (int j = 1; j <= 2; ++j) {
      EXPECT_EQ(Y0(i, j), 0.0);
      EXPECT_EQ(Y2(i, j), 0.0);
      EXPECT_EQ(Y4(i, j), 0.0);
    }
  const double H0 = 2.0 * run.PI * run.GCONST * rho;
  const double col3[6] = {1.0, 3.0 * lam + 2.0 * mu, 0.0, 0.0, H0, 0.0};
  for (int i = 1; i <= 6; ++i) EXPECT_EQ(Y0(i, 3), col3[i - 1]) << i;
  EXPECT_EQ(Y2(3, 3), 0.0);
  EXPECT_EQ(Y4(4, 3), 0.0);
  EXPECT_LT(Y2(1, 3), 0.0);  // compression towards the centre under self-gravitation
}

TEST(Series, DegreeOneLeadingTermsAndTheInitialErrorMeasure) {
  const RunData run = central_run(13000.0, 14e11, 1.6e11, 24.0, 0, 0, 0, 1);
  Mat63 Y0, Y2, Y4;
  earth::series(run, Y0, Y2, Y4);
  EXPECT_EQ(Y0(1, 1), 1.0);
  EXPECT_EQ(Y0(2, 1), 0.0);
  EXPECT_EQ(Y0(4, 1), 0.0);
  EXPECT_EQ(Y0(3, 1), 1.0);
  EXPECT_EQ(Y0(6, 1), 0.0);
  const double col2[6] = {0.0, 0.0, 0.0, 0.0, 1.0, 1.0};
  for (int i = 1; i <= 6; ++i) EXPECT_EQ(Y0(i, 2), col2[i - 1]) << i;
  EXPECT_EQ(Y0(4, 3), 1.0);
  // The zero leading coefficients are skipped by the initial error measure.
  const double e0 = earth::rel(Y2, Y0, 1);
  EXPECT_TRUE(std::isfinite(e0));
  EXPECT_GT(e0, 0.0);
}

TEST(Series, PolynomialFactors) {
  // N = 2, lam0 = 3, mu0 = 2: hand values.
  EXPECT_EQ(earth::p1(2.0, 3.0, 2.0), 4.0 * (8.0 * 3.0 + 7.0 * 2.0));
  EXPECT_EQ(earth::p2(2.0, 3.0, 2.0), 2.0 * (7.0 + 7.5));
  EXPECT_EQ(earth::q1(2.0, 3.0, 2.0), 4.0 * (12.0 + 6.0));
  EXPECT_EQ(earth::q2(2.0, 3.0, 2.0), 6.0 + 7.5);
}

TEST(Yprime, CentralValuesAtTheStartingRadius) {
  // Four-row models whose outer rows differ from the centre: at R0 none of them counts.
  // GZERO(1) is the same law as the central gravity, GAMMA0 * R0, rounded in the
  // other order: equal for 13 g/cm^3, one unit in the last place apart for 5.5.
  const double inf = std::numeric_limits<double>::infinity();
  for (const double centre : {13.0, 5.5}) {
    RunData run;
    earth::set_period(run, 24.0, 2, 1, 1);
    run.NKNOT = 4;
    const double rows[4][5] = {{0.0, centre, 13000.0, 1700.0, 0.0},
                               {1000.0, 12.0, 12000.0, 1600.0, 300.0},
                               {3000.0, 5.0, 6000.0, 1200.0, 1000.0},
                               {6371.0, 3.0, 1000.0, 500.0, 982.0}};
    for (int i = 0; i < 4; ++i) earth::set_row(run, i + 1, rows[i][0], rows[i][1], rows[i][2], rows[i][3], rows[i][4]);
    earth::set_tables(run);
    EXPECT_EQ(run.RSURF, 6371000.0);
    EXPECT_EQ(run.RADIUS[0], 1200.0);
    double rho, mu, lam, g;
    earth::model_at(run.R0, run, rho, mu, lam, g);
    EXPECT_EQ(rho, centre * 1000.0);
    EXPECT_EQ(mu, 1700.0e8);
    EXPECT_EQ(lam, 13000.0e8);
    EXPECT_EQ(g, (4.0 * run.PI * run.GCONST * rho - 2.0 * run.OMEGA2) * run.R0 / 3.0);
    if (centre == 13.0) {
      EXPECT_EQ(g, run.GZERO[0]);
    } else {
      EXPECT_NE(g, run.GZERO[0]);
    }
    EXPECT_TRUE(g == run.GZERO[0] || g == std::nextafter(run.GZERO[0], inf) ||
                g == std::nextafter(run.GZERO[0], -inf));
    // Just beyond R0 the spline takes over and still starts from the central values.
    earth::model_at(run.R0 * (1.0 + 1e-12), run, rho, mu, lam, g);
    EXPECT_NEAR(rho, centre * 1000.0, 1e-6);
    EXPECT_NEAR(g, run.GZERO[0], 1e-9);
  }
}

TEST(Yprime, DegreeZeroLeavesTangentialRowsAndAZeroColumnAlone) {
  RunData run = central_run(13000.0, 14e11, 1.6e11, 24.0, 1, 1, 1, 0);
  Mat63 Y, DY;
  for (int i = 1; i <= 6; ++i) Y(i, 3) = (i == 3 || i == 4) ? 0.0 : 0.1 * i + 1.0;
  for (int i = 1; i <= 6; ++i) Y(i, 2) = 0.5 + i;  // does not leak into the zero column 1
  const double r = 1000.0;
  earth::yprime(r, Y, DY, run);
  for (int i = 1; i <= 6; ++i) EXPECT_EQ(DY(i, 1), 0.0) << i;
  EXPECT_EQ(DY(3, 3), 0.0);
  EXPECT_EQ(DY(4, 3), 0.0);
  // Row 6 holds only -2/r; the scaling subtracts K Y6 / r with K = 1 for solution 3.
  EXPECT_EQ(DY(6, 3), (0.0 + (-2.0 / r) * Y(6, 3)) - 1.0 * Y(6, 3) / r);
}

// The largest degree that can be typed: the scaling exponents N + 1 (solution 3) and
// N - 1 (solutions 1, 2) are formed without integer overflow. The two columns see the
// same system, so their difference in a row is the difference of the exponents.
TEST(Yprime, LargestDegreeFormsItsExponentsWithoutOverflow) {
  const RunData run = central_run(13000.0, 14e11, 1.6e11, 24.0, 1, 1, 1, 2147483647);
  Mat63 Y, DY;
  Y(6, 2) = 1.0;
  Y(6, 3) = 1.0;
  const double r = 1000.0;
  earth::yprime(r, Y, DY, run);
  EXPECT_NEAR(DY(6, 3) - DY(6, 2), -2.0 / r, 1e-6);
  EXPECT_LT(DY(6, 3), -2.1e6);
}

// ---------------------------------------------------------------- rel and the step

TEST(Rel, SkipsZeroReferencesAndTheRowsOfDegreeZero) {
  Mat63 D, REF;
  for (int n = 0; n < 18; ++n) {
    D.v[n] = 1.0;
    REF.v[n] = 4.0;
  }
  REF(2, 1) = 0.0;
  D(2, 1) = 1e30;  // zero reference: ignored
  D(5, 2) = 3.0;   // 0.75, the largest counted for N != 0
  D(4, 3) = 2.0;   // 0.5, not counted for N = 0
  D(6, 3) = -2.0;  // 0.5
  EXPECT_EQ(earth::rel(D, REF, 2), 0.75);
  EXPECT_EQ(earth::rel(D, REF, 0), 0.5);
  D(6, 3) = 1.0;
  EXPECT_EQ(earth::rel(D, REF, 0), 0.25);
  EXPECT_EQ(earth::rel(D, Mat63{}, 2), 0.0);
}

TEST(AdaptiveStep, ShrinksByTheRuleAndAcceptsBelowTolerance) {
  EXPECT_EQ(earth::shrunk_step(1000.0, 16.0), 1000.0 * 0.45);
  EXPECT_EQ(earth::shrunk_step(1.0, 16.0), 0.45);

  const RunData run = central_run(12000.0, 13e11, 1.7e11, 1000.0, 0, 0, 0, 2, 3e6);
  Mat63 Y0, Y2, Y4;
  earth::series(run, Y0, Y2, Y4);
  Mat63 Y = Y0;
  const Mat63 start = Y;
  double r = 1200.0, HSTEP = 2e6;  // far too long: rejected first
  std::vector<earth::Attempt> log;
  earth::adaptive_step(r, Y, HSTEP, run, &log);
  ASSERT_GE(log.size(), 2u);
  for (std::size_t k = 0; k + 1 < log.size(); ++k) {
    EXPECT_GE(log[k].ERRS, 1.0);
    EXPECT_EQ(log[k + 1].HSTEP, earth::shrunk_step(log[k].HSTEP, log[k].ERRS));
  }
  EXPECT_LT(log.back().ERRS, 1.0);
  EXPECT_EQ(HSTEP, earth::next_step(log.back().HSTEP, log.back().ERRS));
  EXPECT_NEAR(r, 1200.0 + log.back().HSTEP, 1e-9 * r);
  EXPECT_NE(Y.v, start.v);

  // Zero solutions: no error, accepted at once, and the proposed step is infinite.
  Mat63 Z;
  r = 1200.0;
  HSTEP = 100.0;
  log.clear();
  earth::adaptive_step(r, Z, HSTEP, run, &log);
  EXPECT_EQ(log.size(), 1u);
  EXPECT_EQ(HSTEP, std::numeric_limits<double>::infinity());
  EXPECT_EQ(Z.v, Mat63{}.v);
}

}  // namespace

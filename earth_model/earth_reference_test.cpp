// The routines of brindor bit for bit against plain transcriptions written here, one
// expression at a time in the form and order of the formulas: the derived run
// quantities, the system matrix of yprime, linsol, the series at the centre, and the
// whole integration record by record. Users compare output files field by field, so a
// reassociated product, a reciprocal in place of a division or a sum taken in another
// order is a fault even when every physical check still passes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "driver.hpp"
#include "linsol.hpp"
#include "rk4.hpp"
#include "run_data.hpp"
#include "series.hpp"
#include "spline.hpp"
#include "yprime.hpp"

namespace {

using earth::Mat63;
using earth::RunData;

// Deterministic values in [-1, 1) from a 64-bit linear congruential sequence.
struct Draw {
  std::uint64_t s;
  double operator()() {
    // Unsigned arithmetic wraps modulo 2^64, which the sequence relies on. Each call moves the
    // state on, so adding a draw anywhere changes all later values of that test.
    s = s * 6364136223846793005ULL + 1442695040888963407ULL;
    // The shift keeps 53 bits, which a double holds exactly. Scaling gives [0, 2) and the
    // subtraction [-1, 1): a shifted value of 2^52 becomes 0.
    return static_cast<double>(s >> 11) * 0x1p-52 - 1.0;
  }
};

// Stricter than ==, because +0 and -0 count as different, while two NaNs with the same bits count
// as equal.
bool same_bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// A layered model of n rows with a little noise on every value, the period and switches
// given; rows in km, g/cm^3, kbar, kbar, cm/s^2 as a model file holds them.
RunData model(Draw& d, int n, double hours, int m, int inert, int coriol, int N) {
  RunData run;
  earth::set_period(run, hours, m, inert, coriol);
  run.NKNOT = n;
  for (int i = 1; i <= n; ++i) {
    // Needs n of at least 2. For n = 4 the fractions are 0, 1/3, 2/3 and 1, so the first row lies
    // at the centre and the last at 6371 km.
    const double x = (i - 1) / static_cast<double>(n - 1);
    earth::set_row(run, i, 6371.0 * x, 13.0 - 8.5 * x * x + 0.05 * d(), 13000.0 - 10000.0 * x + 50.0 * d(),
                   1760.0 - 800.0 * x + 20.0 * d(), 982.0 * x + 3.0 * d());
  }
  // Comes after the period and the rows, because the central gravity depends on both OMEGA2 and
  // RHO[0].
  earth::set_tables(run);
  run.NDEG = N;
  return run;
}

// yprime and the series are pure functions of the run data: in half the cases the
// inertial, Coriolis and centrifugal quantities (and the central gravity ratio) are
// drawn over many magnitudes instead, so that each term dominates its entry somewhere
// and the last bits of its form reach the result.
void scramble(Draw& d, RunData& run) {
  // The exponent lies in [-9, -1), so no magnitude exceeds 0.1. Quantities that are squares in a
  // real run get their sign removed below.
  auto some = [&] { return d() * std::pow(10.0, 4.0 * d() - 5.0); };
  run.SIGI2 = std::abs(some());
  run.CORF = some();
  run.OMEGA2 = std::abs(some());
  run.GAMMA0 = std::abs(some());
  // Drawn apart from OMEGA2, so the two no longer agree. A routine that takes one where the
  // reference takes the other then gives different bits, which an ordinary run would hide.
  run.OMEGA = std::abs(some());  // matrix squares it itself
}

// ------------------------------------------------------------------ run quantities

TEST(Reference, PeriodSwitchesAndCentre) {
  Draw d{1};
  for (int k = 0; k < 60; ++k) {
    const double hours = 1.0 + 500.0 * (d() + 1.0);
    // The cast truncates towards zero, so m is mostly within -3 to 3. The switches also take -1
    // and, for coriol, 2, to show that they enter as factors and not as flags.
    const int m = static_cast<int>(4.0 * d()), inert = k % 3 - 1, coriol = (k / 3) % 4 - 1;
    const RunData run = model(d, 4 + k % 9, hours, m, inert, coriol, 2);
    const double PERIOD = hours * 3600.0;
    const double sig = ((2.0 * run.PI) * static_cast<double>(inert)) / PERIOD;
    const double fac = (2.0 * static_cast<double>(m)) * static_cast<double>(coriol);
    EXPECT_TRUE(same_bits(run.PERIOD, PERIOD));
    EXPECT_TRUE(same_bits(run.OMEGA2, run.OMEGA * run.OMEGA));
    EXPECT_TRUE(same_bits(run.SIGI2, sig * sig));
    // The sign of zero counts too: m = 0 with coriol = -1 makes fac -0, and CORF must then be -0
    // as well.
    EXPECT_TRUE(same_bits(run.CORF, ((((2.0 * run.PI) * fac) * run.OMEGA) / PERIOD)));
    const double GAMMA0 = ((((4.0 * run.PI) * run.GCONST) * run.RHO[0]) - 2.0 * run.OMEGA2) / 3.0;
    EXPECT_TRUE(same_bits(run.GAMMA0, GAMMA0));
    // Row 1 was given at 0 km, but set_tables leaves the first knot at R0 = 1200 m, with the
    // gravity of that radius in place of the row's value.
    EXPECT_TRUE(same_bits(run.GZERO[0], GAMMA0 * 1200.0));
    EXPECT_EQ(run.RADIUS[0], 1200.0);
    // Up to R0 the central values and the linear gravity, product before quotient.
    const double r = 1200.0 * (d() + 1.0) / 2.0;
    double rho, mu, lam, g;
    earth::model_at(r, run, rho, mu, lam, g);
    EXPECT_TRUE(same_bits(g, (((((4.0 * run.PI) * run.GCONST) * run.RHO[0]) - 2.0 * run.OMEGA2) * r) / 3.0)) << r;
    EXPECT_TRUE(rho == run.RHO[0] && mu == run.MU[0] && lam == run.LAMBDA[0]);
  }
}

// ------------------------------------------------------------------ yprime

// The system of the differential equations, entry by entry as tabulated, then scaled.
void yprime_ref(double r, const double Y[7][4], double DY[7][4], const RunData& run) {
  // Indices run from 1 as in the formulas, so row and column 0 are unused. Entries not assigned
  // below must stay zero, since the sums run over all six columns.
  double A[7][7] = {};
  double rho, mu, lam, g;
  // The boundary belongs to the central branch: at exactly R0 no spline is evaluated.
  if (r <= run.R0) {
    rho = run.RHO[0];
    mu = run.MU[0];
    lam = run.LAMBDA[0];
    g = ((((4.0 * run.PI) * run.GCONST) * rho - 2.0 * run.OMEGA2) * r) / 3.0;
  } else {
    const double* t = run.RADIUS.data();
    intpl(r, rho, run.NKNOT, run.C.data(), t, run.RHO.data(), 100);
    intpl(r, mu, run.NKNOT, run.C.data(), t, run.MU.data(), 100);
    intpl(r, lam, run.NKNOT, run.C.data(), t, run.LAMBDA.data(), 100);
    intpl(r, g, run.NKNOT, run.C.data(), t, run.GZERO.data(), 100);
  }
  // N is a double here, so N * (N + 1) cannot overflow an integer.
  const double N = run.NDEG, be = lam + 2.0 * mu, ka = 3.0 * lam + 2.0 * mu, L = N * (N + 1.0);
  const double GR = ((4.0 * run.PI) * run.GCONST) * rho, S = run.SIGI2, F = run.CORF, W = run.OMEGA2;
  const double rb = r * be, mk = (mu * ka) / rb, mk2 = ((2.0 * mu) * ka) / rb;
  A[1][1] = (-2.0 * lam) / rb;
  A[1][2] = 1.0 / be;
  A[1][3] = (L * lam) / rb;
  A[2][1] = ((4.0 * (mk - rho * g)) / r - (2.0 * rho) * W) - S * rho;
  A[2][2] = (-4.0 * mu) / rb;
  A[2][3] = (L * (rho * g - mk2)) / r + F * rho;
  A[2][4] = L / r;
  A[2][6] = -rho;
  // With N = 0, L is zero and the terms divided by L would be infinite or NaN. Rows 3 and 4
  // therefore stay empty, and the two entries of row 6 would vanish anyway.
  if (run.NDEG != 0) {
    A[3][1] = -1.0 / r;
    A[3][3] = 1.0 / r;
    A[3][4] = 1.0 / mu;
    A[4][1] = (rho * g - mk2) / r + (F * rho) / L;
    A[4][2] = -lam / rb;
    A[4][3] = ((((2.0 * mu) * ((2.0 * L - 1.0) * lam + (2.0 * L - 2.0) * mu)) / (rb * r)) - S * rho) + (F * rho) / L;
    A[4][4] = -3.0 / r;
    A[4][5] = -rho / r;
    A[6][3] = (-GR * L) / r;
    A[6][5] = L / (r * r);
  }
  A[5][1] = GR;
  A[5][6] = 1.0;
  A[6][6] = -2.0 / r;
  // Entry (i,k) times r^(o_k - o_i), o = (0, -1, 0, -1, 1, 0).
  const int o[7] = {0, 0, -1, 0, -1, 1, 0};
  // The power is applied one factor of r at a time, because each step rounds. Entry (4,5) has e =
  // 1 - (-1) = 2, so -rho / r is multiplied by r twice; entry (3,4) has e = -1 and is divided
  // once.
  for (int i = 1; i <= 6; ++i)
    for (int k = 1; k <= 6; ++k)
      for (int e = o[k] - o[i]; e != 0; e += (e > 0 ? -1 : 1)) A[i][k] = e > 0 ? A[i][k] * r : A[i][k] / r;
  for (int j = 1; j <= 3; ++j) {
    // Component i of a solution is r^(K + o_i) times its scaled value. Differentiating that factor
    // gives the term (K + o_i) * Y / r subtracted below.
    const double K = j == 3 ? N + 1.0 : N - 1.0;
    for (int i = 1; i <= 6; ++i) {
      // Starting from +0 and adding all six products, zeros included, fixes both the rounding
      // order and the sign of a zero sum.
      double s = 0.0;
      for (int k = 1; k <= 6; ++k) s = s + A[i][k] * Y[k][j];
      DY[i][j] = s - ((K + o[i]) * Y[i][j]) / r;
    }
  }
}

TEST(Reference, YprimeBitForBit) {
  Draw d{2};
  for (int k = 0; k < 120; ++k) {
    // Periods from 36 seconds to 1000 hours: at the short ones the inertial and Coriolis
    // terms dominate their entries, so the last bits of their forms reach DY.
    const double hours = std::pow(10.0, 2.5 * d() + 0.5);
    // The cycle lengths 17, 5, 3 and 7 share no factor, so row count, order, inertial switch and
    // degree keep meeting in new combinations. Degree 0 comes up every seventh case.
    RunData run = model(d, 4 + k % 17, hours, k % 5 - 2, k % 3 - 1, (k / 2) % 3 - 1, k % 7);
    if (k % 2 == 1) scramble(d, run);
    for (int s = 0; s < 12; ++s) {
      // The first two radii test the central branch, one of them exactly on its boundary; the
      // other ten are spread outwards from R0 over the spline.
      const double r = s == 0 ? 1200.0 : s == 1 ? 700.0 : 1200.0 + 6.37e6 * (d() + 1.0) / 2.0;
      double Y[7][4] = {}, DY[7][4] = {};
      Mat63 M, DM;
      for (int i = 1; i <= 6; ++i)
        for (int j = 1; j <= 3; ++j) M(i, j) = Y[i][j] = d() * std::pow(10.0, 4.0 * d());
      yprime_ref(r, Y, DY, run);
      earth::yprime(r, M, DM, run);
      for (int i = 1; i <= 6; ++i)
        for (int j = 1; j <= 3; ++j)
          ASSERT_TRUE(same_bits(DM(i, j), DY[i][j]))
              << "N " << run.NDEG << " r " << r << " (" << i << "," << j << ") " << DM(i, j) << " vs " << DY[i][j];
    }
  }
}

// ------------------------------------------------------------------ linsol

// Gauss-Jordan with complete pivoting on [A | b | I], rows and columns from 0.
void linsol_ref(double A[6][6], double b[6], double& det) {
  // The 13 columns are the matrix in 0 to 5, the right-hand side in 6 and the identity in 7 to 12,
  // so one elimination yields solution and inverse together.
  const int n = 6, nc = 2 * n + 1;
  double W[6][13], T[6][13];
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) W[i][j] = A[i][j];
    W[i][n] = b[i];
    for (int j = 0; j < n; ++j) W[i][n + 1 + j] = i == j ? 1.0 : 0.0;
  }
  det = 1.0;
  int pr[6], pc[6], perm[6];
  bool ru[6] = {}, cu[6] = {};
  for (int k = 0; k < n; ++k) {
    double big = 0.0;
    int p = 0, q = 0;
    // The strict comparison keeps the first of equal magnitudes, scanning along each row in turn.
    // Another choice among ties would change the last bits.
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j)
        if (!ru[i] && !cu[j] && std::abs(W[i][j]) > big) {
          big = std::abs(W[i][j]);
          p = i;
          q = j;
        }
    pr[k] = p;
    pc[k] = q;
    ru[p] = cu[q] = true;
    const double v = W[p][q];
    det = det * v;
    // Each element is divided by the pivot, not multiplied by its reciprocal, which would round
    // twice. The pivot's own element becomes exactly 1.
    for (int c = 0; c < nc; ++c) W[p][c] = W[p][c] / v;
    for (int l = p + 1; l < n + p; ++l) {  // rows p+1 .. n-1, then 0 .. p-1
      const int row = l % n;
      // Saved first, because the loop overwrites W[row][q] when c reaches q. The order of the rows
      // does not affect the result, since each update reads only its own row and row p.
      const double f = W[row][q];
      for (int c = 0; c < nc; ++c) W[row][c] = W[row][c] - f * W[p][c];
    }
  }
  for (int k = 0; k < n; ++k) {
    // The row that supplied pivot k holds the unknown of that pivot's column, so it moves to
    // position pc[k].
    for (int c = 0; c < nc; ++c) T[pc[k]][c] = W[pr[k]][c];
    perm[pr[k]] = pc[k];
  }
  // The parity of the pivot permutation gives the determinant its sign. Rows (0, 2) and (3, 0)
  // pivot on 3, then 2: perm is {1, 0}, one exchange sorts it, and the product 6 becomes -6.
  int swaps = 0;
  for (int i = 0; i < n - 1; ++i)
    for (int j = i + 1; j < n; ++j)
      if (perm[j] < perm[i]) {
        std::swap(perm[i], perm[j]);
        ++swaps;
      }
  if (swaps % 2 != 0) det = -det;
  for (int i = 0; i < n; ++i) {
    b[i] = T[i][n];
    for (int j = 0; j < n; ++j) A[i][j] = T[i][n + 1 + j];
  }
}

TEST(Reference, LinsolBitForBit) {
  Draw d{3};
  for (int k = 0; k < 200; ++k) {
    double A[6][6], b[6], Ac[36], bc[6], W[6 * 13], det, det_ref;
    for (int i = 0; i < 6; ++i) {
      b[i] = bc[i] = d() * 100.0;
      // linsol takes its matrix by columns, the reference by rows, so the same value goes to Ac[j
      // * 6 + i] and A[i][j].
      for (int j = 0; j < 6; ++j) Ac[j * 6 + i] = A[i][j] = (k % 4 == 0 ? std::round(4.0 * d()) : d() * std::pow(10.0, 3.0 * d()));
    }
    // The other entries are at most 4 in magnitude, so 9 settles the first pivot at the top left.
    if (k % 4 == 0) A[0][0] = Ac[0] = 9.0;  // small integers: many ties of magnitude
    linsol_ref(A, b, det_ref);
    bool singular = false;
    try {
      earth::linsol(Ac, bc, 6, W, det, 6, 13);
    } catch (const std::exception&) {
      singular = true;
    }
    // The reference has no test for singularity, so its figures mean nothing for a matrix that
    // linsol refuses.
    if (singular) continue;
    EXPECT_TRUE(same_bits(det, det_ref)) << k;
    for (int i = 0; i < 6; ++i) {
      EXPECT_TRUE(same_bits(bc[i], b[i])) << k << " b " << i;
      for (int j = 0; j < 6; ++j) EXPECT_TRUE(same_bits(Ac[j * 6 + i], A[i][j])) << k << " A " << i << j;
    }
  }
}

// ------------------------------------------------------------------ series

void series_ref(const RunData& run, double Y0[7][4], double Y2[7][4], double Y4[7][4]) {
  // Elements the formulas leave out are compared too, and must be +0.
  for (int i = 0; i < 7; ++i)
    for (int j = 0; j < 4; ++j) Y0[i][j] = Y2[i][j] = Y4[i][j] = 0.0;
  const double N = run.NDEG, L = N * (N + 1.0), r0 = run.RHO[0], l0 = run.LAMBDA[0], m0 = run.MU[0];
  const double PI = run.PI, G = run.GCONST, GR0 = ((4.0 * PI) * G) * r0, H0 = ((2.0 * PI) * G) * r0;
  const double ga = run.GAMMA0, W = run.OMEGA2, S = run.SIGI2, F = run.CORF;
  const double f4 = ((4.0 * ga + S) + 2.0 * W);
  // A branch of its own, because the general formulas divide by N and by p1, both zero here. Only
  // the third solution exists, and its components 3, 4 and 6 stay zero.
  if (run.NDEG == 0) {
    Y0[1][3] = 1.0;
    Y0[2][3] = 3.0 * l0 + 2.0 * m0;
    Y0[5][3] = H0;
    const double c = (f4 * r0) / ((2.0 * m0 + l0) * (-10.0));
    Y2[1][3] = c;
    Y2[2][3] = (5.0 * l0 + 6.0 * m0) * c;
    Y2[5][3] = ((PI * G) * r0) * c;
    const double dd = ((f4 * r0) * c) / ((7.0 * l0 + 14.0 * m0) * (-4.0));
    Y4[1][3] = dd;
    Y4[2][3] = (7.0 * l0 + 10.0 * m0) * dd;
    Y4[5][3] = (H0 * dd) / 3.0;
    return;
  }
  // Fills components 5 and 6 from 1 and 3, so those must be set before the call. For N = 2,
  // component 5 is H0 * (5 * X1 - 6 * X3) / 7 and component 6 is 4 * X5 - GR0 * X1.
  auto rule = [&](double X[7][4], int j) {
    X[5][j] = (H0 * ((N + 3.0) * X[1][j] - (N * (N + 1.0)) * X[3][j])) / (2.0 * N + 3.0);
    X[6][j] = (N + 2.0) * X[5][j] - GR0 * X[1][j];
  };
  const double p1 = (2.0 * N) * ((N * (N + 2.0)) * l0 + ((N * (N + 2.0)) - 1.0) * m0);
  const double p2 = N * ((N + 5.0) + ((N + 3.0) * l0) / m0);
  const double q1 = (2.0 * N) * ((N + 2.0) * l0 + (N + 1.0) * m0);
  const double q2 = 2.0 * (N + 1.0) + ((N + 3.0) * l0) / m0;
  const double col1[7] = {0.0, 1.0, (2.0 * (N - 1.0)) * m0, 1.0 / N, ((2.0 * (N - 1.0)) * m0) / N, GR0 / N, 0.0};
  for (int i = 1; i <= 6; ++i) Y0[i][1] = col1[i];
  Y0[5][2] = 1.0 / N;
  Y0[6][2] = 1.0;
  // With N = 2, l0 = 3 and m0 = 2, p1 = 152 and p2 = 29, so a is about 0.191 and Y0(1,3) = 0.5 -
  // 2a, about 0.118.
  const double a = p2 / p1;
  Y0[3][3] = a;
  Y0[1][3] = 1.0 / m0 - a * N;
  Y0[2][3] = q2 - q1 * a;
  Y0[4][3] = 1.0;
  rule(Y0, 3);
  const double c1 = ((((3.0 - N) * ga + S) + 2.0 * W - F / N) * r0) / p1, c2 = r0 / p1;
  // Both solutions have the same r^2 shape and differ only in the factor c; component 4 stays
  // zero.
  for (const auto& [j, c] : {std::pair{1, c1}, std::pair{2, c2}}) {
    Y2[3][j] = c;
    Y2[1][j] = -N * c;
    Y2[2][j] = -q1 * c;
    rule(Y2, j);
  }
  // Squared afresh instead of read from OMEGA2, and gm below likewise repeats the central gravity
  // ratio without using GAMMA0. After scramble these are different numbers, so the source of each
  // term matters.
  const double Om2 = run.OMEGA * run.OMEGA, b = 1.0 / (2.0 * m0 + l0);
  const double e = ((2.0 * m0) * (3.0 * l0 + 2.0 * m0)) * b;
  const double gm = (((4.0 * PI) * G) * r0 - 2.0 * Om2) / 3.0;
  const double t = (((4.0 * L) * m0) * (l0 + m0)) * b - 2.0 * m0;
  const double A0[6][6] = {{(N + 3.0) + (2.0 * l0) * b, -b, (-l0 * L) * b, 0, 0, 0},
                           {-2.0 * e, (N + 2.0) + (4.0 * m0) * b, L * e, -L, 0, 0},
                           {1.0, 0, N + 2.0, -1.0 / m0, 0, 0},
                           {e, l0 * b, -t, N + 5.0, 0, 0},
                           {-3.0 * gm - 2.0 * Om2, 0, 0, 0, N + 4.0, -1.0},
                           {0, 0, (3.0 * gm + 2.0 * Om2) * L, 0, -L, N + 5.0}};
  // Finds the next coefficients of one solution from the previous ones. A0 is copied each time
  // because linsol_ref replaces its matrix by the inverse.
  auto solve = [&](double X[7][4], int jin, double Xo[7][4], int jout, double shift) {
    double A[6][6], det;
    std::memcpy(A, A0, sizeof A);
    for (int i = 0; i < 6; ++i) A[i][i] = A[i][i] + shift;
    double rhs[6] = {0.0, ((L * ga + F) * X[3][jin] - f4 * X[1][jin] - X[6][jin]) * r0, 0.0,
                     ((F / L + ga) * X[1][jin] - (S - F / L) * X[3][jin] - X[5][jin]) * r0, 0.0, 0.0};
    linsol_ref(A, rhs, det);
    for (int i = 1; i <= 6; ++i) Xo[i][jout] = rhs[i - 1];
  };
  // The diagonal of A0 fits a total power N + 3: r^2 with K = N + 1 for solution 3, or r^4 with K
  // = N - 1 for solutions 1 and 2. The r^4 term of solution 3 has power N + 5, hence the shift of
  // 2. It must come last, as it needs the Y2 column solved here.
  solve(Y0, 3, Y2, 3, 0.0);
  solve(Y2, 1, Y4, 1, 0.0);
  solve(Y2, 2, Y4, 2, 0.0);
  solve(Y2, 3, Y4, 3, 2.0);
}

TEST(Reference, SeriesBitForBit) {
  Draw d{4};
  for (int k = 0; k < 150; ++k) {
    const double hours = std::pow(10.0, 2.5 * d() + 0.5);  // 36 seconds to 1000 hours, as above
    RunData run = model(d, 4 + k % 13, hours, k % 7 - 3, k % 3 - 1, (k / 3) % 3 - 1, k % 9);
    if (k % 2 == 1) scramble(d, run);
    double R0[7][4], R2[7][4], R4[7][4];
    Mat63 Y0, Y2, Y4;
    series_ref(run, R0, R2, R4);
    earth::series(run, Y0, Y2, Y4);
    for (int i = 1; i <= 6; ++i)
      for (int j = 1; j <= 3; ++j) {
        ASSERT_TRUE(same_bits(Y0(i, j), R0[i][j])) << "N " << run.NDEG << " Y0(" << i << "," << j << ")";
        ASSERT_TRUE(same_bits(Y2(i, j), R2[i][j])) << "N " << run.NDEG << " Y2(" << i << "," << j << ")";
        ASSERT_TRUE(same_bits(Y4(i, j), R4[i][j])) << "N " << run.NDEG << " Y4(" << i << "," << j << ")";
      }
  }
}

// ------------------------------------------------------------------ the integration

void rk4_ref(double& r, Mat63& Y, const Mat63& D, double h, const RunData& run) {
  // The slope D at the start is passed in, so the full step and the first half step can share one
  // evaluation.
  const double h2 = h * 0.5, h6 = h / 6.0;
  Mat63 T, K2, K3, K4;
  for (int n = 0; n < 18; ++n) T.v[n] = D.v[n] * h2 + Y.v[n];
  // The radius advances by two halves, here and before K4, and is left at the end of the step for
  // the caller. Adding h once could round differently.
  r = r + h2;
  earth::yprime(r, T, K2, run);
  for (int n = 0; n < 18; ++n) T.v[n] = Y.v[n] + h2 * K2.v[n];
  earth::yprime(r, T, K3, run);
  for (int n = 0; n < 18; ++n) T.v[n] = Y.v[n] + h * K3.v[n];
  r = r + h2;
  earth::yprime(r, T, K4, run);
  for (int n = 0; n < 18; ++n)
    Y.v[n] = ((((K2.v[n] + K3.v[n]) + (K2.v[n] + K3.v[n])) + D.v[n]) + K4.v[n]) * h6 + Y.v[n];
}

double rel_ref(const Mat63& D, const Mat63& R, int N) {
  double e = 0.0;
  for (int i = 1; i <= 6; ++i)
    for (int j = 1; j <= 3; ++j) {
      // For degree 0 only components 1, 2, 5 and 6 of the third solution count.
      if (N == 0 && (i == 3 || i == 4 || j != 3)) continue;
      if (R(i, j) == 0.0) continue;
      const double v = std::abs(D(i, j) / R(i, j));
      if (v > e) e = v;
    }
  return e;
}

// The records of integrate (radius, then the 18 elements of Y) and the same run written
// out step by step: initial step, starting state, step doubling, correction and clamp.
TEST(Reference, IntegrationRecordByRecord) {
  Draw d{5};
  for (int k = 0; k < 6; ++k) {
    // The six runs have 6 to 21 rows and degrees 0 to 3, with the inertial and Coriolis switches
    // on in turn, never together.
    const RunData run = model(d, 6 + 3 * k, 12.0 + 100.0 * k, k - 2, k % 2, (k + 1) % 2, k % 4);
    Mat63 Y0, Y2, Y4;
    earth::series(run, Y0, Y2, Y4);
    std::vector<double> got, want;
    earth::integrate(run, Y0, Y2, Y4, [&](double r, const Mat63& Y) {
      got.push_back(r);
      got.insert(got.end(), Y.v.begin(), Y.v.end());
    });

    double r = run.R0;
    const double r2 = r * r, r4 = r2 * r2;
    double H = std::pow(run.TOL / rel_ref(Y2, Y0, run.NDEG), 0.2);
    Mat63 Y;
    for (int n = 0; n < 18; ++n) Y.v[n] = (Y2.v[n] * r2 + Y0.v[n]) + Y4.v[n] * r4;
    for (;;) {
      for (;;) {
        Mat63 D, YF = Y, YH = Y, DIF;
        earth::yprime(r, Y, D, run);
        rk4_ref(r, YF, D, H, run);
        // The radius is taken back by subtraction and not from a saved copy, so any rounding stays
        // in r and reaches the records.
        r = r - H;
        rk4_ref(r, YH, D, H * 0.5, run);
        earth::yprime(r, YH, D, run);
        rk4_ref(r, YH, D, H * 0.5, run);
        for (int n = 0; n < 18; ++n) DIF.v[n] = YF.v[n] - YH.v[n];
        const double ERRS = rel_ref(DIF, YH, run.NDEG) / run.TOL;
        // Written as a negation so that a NaN error is rejected instead of accepted.
        if (!(ERRS < 1.0)) {
          r = r - H;
          H = (H * 0.9) * std::pow(ERRS, -0.25);
          continue;
        }
        for (int n = 0; n < 18; ++n) Y.v[n] = DIF.v[n] / 15.0 + YH.v[n];
        // ERRS = 1/32 gives a factor 0.9 * 2 = 1.8 for the next step. A rejected step uses the
        // power -0.25 instead, so ERRS = 16 gives 0.9 * 0.5 = 0.45.
        H = (H * 0.9) * std::pow(ERRS, -0.2);
        break;
      }
      want.push_back(r);
      want.insert(want.end(), Y.v.begin(), Y.v.end());
      // The record is stored before the step is clamped, so the last step to the surface is
      // recorded like the others.
      if (run.RSURF > r + H) continue;
      H = run.RSURF - r;
      if (H / run.RSURF > 1e-09) continue;
      break;
    }
    ASSERT_EQ(got.size(), want.size()) << "N " << run.NDEG;
    // A record is 19 numbers, so this asks for more than ten records and keeps a very short run
    // from passing for a comparison.
    ASSERT_GT(got.size(), 19u * 10u);
    for (std::size_t n = 0; n < got.size(); ++n)
      ASSERT_TRUE(same_bits(got[n], want[n])) << "N " << run.NDEG << " record " << n / 19 << " item " << n % 19;
  }
}

}  // namespace

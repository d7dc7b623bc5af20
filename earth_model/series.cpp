// The power series at the centre.
#include "series.hpp"

#include <string>

#include "linsol.hpp"
#include "failure.hpp"

namespace earth {

// Computes the r^0, r^2 and r^4 coefficients of the three solutions from the central model values.
// series copies those values into one Centre, which row_rule, rhs and solve share. Degree 0 is
// finished in closed form. For other degrees the leading terms and the r^2 terms of solutions 1
// and 2 are also closed form, and solve finds the rest, turning a column of one order into the
// next through rhs. A column must therefore have its rows 5 and 6 filled before solve reads it.
double p1(double N, double lam0, double mu0) {
  return 2.0 * N * (N * (N + 2.0) * lam0 + (N * (N + 2.0) - 1.0) * mu0);
}

double p2(double N, double lam0, double mu0) { return N * ((N + 5.0) + (N + 3.0) * lam0 / mu0); }

double q1(double N, double lam0, double mu0) {
  return 2.0 * N * ((N + 2.0) * lam0 + (N + 1.0) * mu0);
}

double q2(double N, double lam0, double mu0) { return 2.0 * (N + 1.0) + (N + 3.0) * lam0 / mu0; }

// Diagonal entry i is the power of r that row i carries in the r^2 term of solution 3, less the
// matching entry of yprime's scaled matrix: row 6 gives (N + 3) + 2 = N + 5.
void matrix(double* A0, double rho0, double lam0, double mu0, double PI, double GCONST, double N,
            double OMEGA) {
  auto a = [&](int i, int j) -> double& { return A0[(j - 1) * 6 + (i - 1)]; };
  for (int n = 0; n < 36; ++n) A0[n] = 0.0;
  const double L = N * (N + 1.0);
  const double om2 = OMEGA * OMEGA;
  const double b = 1.0 / (2.0 * mu0 + lam0);
  const double e = 2.0 * mu0 * (3.0 * lam0 + 2.0 * mu0) * b;
  const double gm = (4.0 * PI * GCONST * rho0 - 2.0 * om2) / 3.0;
  const double t = 4.0 * L * mu0 * (lam0 + mu0) * b - 2.0 * mu0;

  a(1, 1) = N + 3.0 + 2.0 * lam0 * b;
  a(1, 2) = -b;
  a(1, 3) = -lam0 * L * b;
  a(2, 1) = -2.0 * e;
  a(2, 2) = N + 2.0 + 4.0 * mu0 * b;
  a(2, 3) = L * e;
  a(2, 4) = -L;
  a(3, 1) = 1.0;
  a(3, 3) = N + 2.0;
  a(3, 4) = -1.0 / mu0;
  a(4, 1) = e;
  a(4, 2) = lam0 * b;
  a(4, 3) = -t;
  a(4, 4) = N + 5.0;
  // gm is the slope of central gravity, so 3 gm + 2 om2 gives back 4 PI GCONST rho0.
  a(5, 1) = -3.0 * gm - 2.0 * om2;
  a(5, 5) = N + 4.0;
  a(5, 6) = -1.0;
  a(6, 3) = (3.0 * gm + 2.0 * om2) * L;
  a(6, 5) = -L;
  a(6, 6) = N + 5.0;
}

namespace {

// Central quantities shared by the steps of the series.
struct Centre {
  double N, L, rho0, lam0, mu0, GR0, H0, gamma, W, S, F;
};

// Rows 5 and 6 of column j of X from its rows 1 and 3.
void row_rule(const Centre& c, Mat63& X, int j) {
  // Rows 5 and 6 of the system solved together for a fifth component in r^(N + 2). The leading
  // term of solution 3 and the r^2 terms of solutions 1 and 2 share that power, so one rule serves
  // both.
  X(5, j) = c.H0 * ((c.N + 3.0) * X(1, j) - c.N * (c.N + 1.0) * X(3, j)) / (2.0 * c.N + 3.0);
  X(6, j) = (c.N + 2.0) * X(5, j) - c.GR0 * X(1, j);
}

// Right-hand side of the recursion for column j of X.
void rhs(const Centre& c, const Mat63& X, int j, double* RHS) {
  RHS[0] = 0.0;
  RHS[1] = ((c.L * c.gamma + c.F) * X(3, j) - (4.0 * c.gamma + c.S + 2.0 * c.W) * X(1, j) - X(6, j)) *
           c.rho0;
  RHS[2] = 0.0;
  // Divides by L, so degree 0 must not reach this.
  RHS[3] = ((c.F / c.L + c.gamma) * X(1, j) - (c.S - c.F / c.L) * X(3, j) - X(5, j)) * c.rho0;
  RHS[4] = 0.0;
  RHS[5] = 0.0;
}

// Column jout of Xout = solution of (A0 + shift I) x = RHS(column jin of Xin), on a fresh
// copy of A0.
void solve(const Centre& c, const double* A0, double shift, const Mat63& Xin, int jin, Mat63& Xout,
           int jout) {
  double A[36], RHS[6], W[6 * 13], det;
  for (int n = 0; n < 36; ++n) A[n] = A0[n];
  if (shift != 0.0)
    for (int i = 0; i < 6; ++i) A[i * 6 + i] = A[i * 6 + i] + shift;
  rhs(c, Xin, jin, RHS);
  linsol(A, RHS, 6, W, det, 6, 13);
  for (int i = 1; i <= 6; ++i) Xout(i, jout) = RHS[i - 1];
}

}  // namespace

void series(const RunData& run, Mat63& Y0, Mat63& Y2, Mat63& Y4) {
  Y0 = Mat63{};
  Y2 = Mat63{};
  Y4 = Mat63{};
  Centre c;
  c.N = static_cast<double>(run.NDEG);
  c.L = c.N * (c.N + 1.0);
  c.rho0 = run.RHO[0];
  c.lam0 = run.LAMBDA[0];
  c.mu0 = run.MU[0];
  c.GR0 = 4.0 * run.PI * run.GCONST * c.rho0;
  c.H0 = 2.0 * run.PI * run.GCONST * c.rho0;
  c.gamma = run.GAMMA0;
  c.W = run.OMEGA2;
  c.S = run.SIGI2;
  c.F = run.CORF;
  const double N = c.N, rho0 = c.rho0, lam0 = c.lam0, mu0 = c.mu0;

  if (run.NDEG == 0) {
    Y0(1, 3) = 1.0;
    Y0(2, 3) = 3.0 * lam0 + 2.0 * mu0;
    Y0(5, 3) = c.H0;
    const double f = (4.0 * c.gamma + c.S + 2.0 * c.W) * rho0;
    // Row 1 gives Y2(2,3) = (5 lam0 + 6 mu0) cc; put into row 2, it leaves -10 (lam0 + 2 mu0) cc =
    // f.
    const double cc = f / ((2.0 * mu0 + lam0) * (-10.0));
    Y2(1, 3) = cc;
    Y2(2, 3) = (5.0 * lam0 + 6.0 * mu0) * cc;
    Y2(5, 3) = run.PI * run.GCONST * rho0 * cc;
    const double d = f * cc / ((7.0 * lam0 + 14.0 * mu0) * (-4.0));
    Y4(1, 3) = d;
    Y4(2, 3) = (7.0 * lam0 + 10.0 * mu0) * d;
    Y4(5, 3) = c.H0 * d / 3.0;
    return;
  }

  // Leading terms.
  Y0(1, 1) = 1.0;
  Y0(2, 1) = 2.0 * (N - 1.0) * mu0;
  Y0(3, 1) = 1.0 / N;
  Y0(4, 1) = 2.0 * (N - 1.0) * mu0 / N;
  Y0(5, 1) = c.GR0 / N;
  Y0(6, 1) = 0.0;
  Y0(5, 2) = 1.0 / N;
  Y0(6, 2) = 1.0;
  const double P1 = p1(N, lam0, mu0);
  const double a = p2(N, lam0, mu0) / P1;
  Y0(3, 3) = a;
  // Follows from row 3 with Y0(4,3) = 1. For N = 2 and lam0 = mu0 = 1, a = 24 / 60 = 0.4 and this
  // is 1 - 0.8 = 0.2.
  Y0(1, 3) = 1.0 / mu0 - a * N;
  Y0(2, 3) = q2(N, lam0, mu0) - q1(N, lam0, mu0) * a;
  Y0(4, 3) = 1.0;
  row_rule(c, Y0, 3);

  // Second-order terms of solutions 1 and 2.
  const double Q1 = q1(N, lam0, mu0);
  const double c1 = ((3.0 - N) * c.gamma + c.S + 2.0 * c.W - c.F / N) * rho0 / P1;
  // Not left to solve: these terms have the same powers of r as the leading term of solution 3, so
  // their matrix, A0 - 2 I, is singular. Setting row 4 to zero picks one answer.
  Y2(3, 1) = c1;
  Y2(1, 1) = -N * c1;
  Y2(2, 1) = -Q1 * c1;
  Y2(4, 1) = 0.0;
  row_rule(c, Y2, 1);
  const double c2 = rho0 / P1;
  Y2(3, 2) = c2;
  Y2(1, 2) = -N * c2;
  Y2(2, 2) = -Q1 * c2;
  Y2(4, 2) = 0.0;
  row_rule(c, Y2, 2);

  double A0[36];
  matrix(A0, rho0, lam0, mu0, run.PI, run.GCONST, N, run.OMEGA);
  try {
    solve(c, A0, 0.0, Y0, 3, Y2, 3);
    solve(c, A0, 0.0, Y2, 1, Y4, 1);
    solve(c, A0, 0.0, Y2, 2, Y4, 2);
    // Solution 3 starts two powers of r above the others, so its r^4 term needs 2 more on the
    // diagonal.
    solve(c, A0, 2.0, Y2, 3, Y4, 3);
  } catch (const rec::Failure& f) {
    throw rec::Failure("power series at the centre for degree " + std::to_string(run.NDEG) +
                       " (central density, lambda and mu of model row 1): " + f.what());
  }
}

}  // namespace earth

// The differential system of the three fundamental solutions.
#include "yprime.hpp"

#include "spline.hpp"

namespace earth {

void model_at(double r, const RunData& run, double& rho, double& mu, double& lam, double& g) {
  if (r <= run.R0) {
    rho = run.RHO[0];
    mu = run.MU[0];
    lam = run.LAMBDA[0];
    g = (4.0 * run.PI * run.GCONST * rho - 2.0 * run.OMEGA2) * r / 3.0;
    return;
  }
  const int n = run.NKNOT;
  const double* C = run.C.data();
  const double* t = run.RADIUS.data();
  intpl(r, rho, n, C, t, run.RHO.data(), RunData::LDC);
  intpl(r, mu, n, C, t, run.MU.data(), RunData::LDC);
  intpl(r, lam, n, C, t, run.LAMBDA.data(), RunData::LDC);
  intpl(r, g, n, C, t, run.GZERO.data(), RunData::LDC);
}

void yprime(double r, const Mat63& Y, Mat63& DY, const RunData& run) {
  double A[7][7] = {};  // A[i][k], i and k from 1
  DY = Mat63{};

  double rho, mu, lam, g;
  model_at(r, run, rho, mu, lam, g);

  const int N = run.NDEG;
  const double beta = lam + 2.0 * mu;
  const double kappa = 3.0 * lam + 2.0 * mu;
  const double L = static_cast<double>(N) * (static_cast<double>(N) + 1.0);
  const double GR = 4.0 * run.PI * run.GCONST * rho;
  const double S = run.SIGI2;
  const double F = run.CORF;
  const double W = run.OMEGA2;

  A[1][1] = -2.0 * lam / (r * beta);
  A[1][2] = 1.0 / beta;
  A[1][3] = L * lam / (r * beta);
  A[2][1] = 4.0 * (mu * kappa / (r * beta) - rho * g) / r - 2.0 * rho * W - S * rho;
  A[2][2] = -4.0 * mu / (r * beta);
  A[2][3] = L * (rho * g - 2.0 * mu * kappa / (r * beta)) / r + F * rho;
  A[2][4] = L / r;
  A[2][6] = -rho;
  if (N != 0) {
    A[3][1] = -1.0 / r;
    A[3][3] = 1.0 / r;
    A[3][4] = 1.0 / mu;
    A[4][1] = (rho * g - 2.0 * mu * kappa / (r * beta)) / r;
    A[4][1] = A[4][1] + F * rho / L;
    A[4][2] = -lam / (r * beta);
    A[4][3] = 2.0 * mu * ((2.0 * L - 1.0) * lam + (2.0 * L - 2.0) * mu) / (r * beta * r) - S * rho;
    A[4][3] = A[4][3] + F * rho / L;
    A[4][4] = -3.0 / r;
    A[4][5] = -rho / r;
  }
  A[5][1] = GR;
  A[5][6] = 1.0;
  if (N != 0) {
    A[6][3] = -GR * L / r;
    A[6][5] = L / (r * r);
  }
  A[6][6] = -2.0 / r;

  // To the z variables: entry (i,k) times r^(o_k - o_i), o = (0,-1,0,-1,1,0).
  A[1][2] = A[1][2] / r;
  A[2][1] = A[2][1] * r;
  A[2][3] = A[2][3] * r;
  A[2][6] = A[2][6] * r;
  A[3][4] = A[3][4] / r;
  A[4][1] = A[4][1] * r;
  A[4][3] = A[4][3] * r;
  // Twice on purpose: (4,5) is scaled by r^2 (o_5 - o_4 = 1 - (-1) = 2), as two
  // multiplications by r, each rounded. One multiplication by r * r may differ in the
  // last bit, and the outputs are those of the two products.
  A[4][5] = A[4][5] * r;
  A[4][5] = A[4][5] * r;
  A[5][1] = A[5][1] / r;
  A[5][6] = A[5][6] / r;
  A[6][5] = A[6][5] * r;

  for (int i = 1; i <= 6; ++i) {
    for (int j = 1; j <= 3; ++j) {
      double s = 0.0;
      for (int k = 1; k <= 6; ++k) s = s + A[i][k] * Y(k, j);
      DY(i, j) = s;
    }
  }

  // Exponent of each scaled component: K + (0, -1, 0, -1, 1, 0) by row. Formed in Reals,
  // exactly the integers they stand for, so that a degree typed near the top of the
  // integer range cannot overflow N + 1.
  static const double offset[7] = {0.0, 0.0, -1.0, 0.0, -1.0, 1.0, 0.0};
  for (int j = 1; j <= 3; ++j) {
    const double K = (j == 3) ? static_cast<double>(N) + 1.0 : static_cast<double>(N) - 1.0;
    for (int i = 1; i <= 6; ++i) {
      const double p = K + offset[i];
      DY(i, j) = DY(i, j) - p * Y(i, j) / r;
    }
  }
}

}  // namespace earth

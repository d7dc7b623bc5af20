// The surface conditions of tidal forcing and of surface loading.
#include "love_numbers.hpp"

#include <cmath>
#include <string>

#include "linsol.hpp"
#include "record.hpp"

namespace earth {

namespace {

// c = the weights of the three solutions for the right-hand side b of the rows
// (y2, y4, y6 + (n+1)/a y5), each row scaled as S holds it.
void weights(const double A[9], const double S[3], const double b[3], double c[3]) {
  double M[9], x[3], W[3 * 7], det = 0.0;
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) M[j * 3 + i] = A[j * 3 + i] * S[i];
    x[i] = b[i] * S[i];
  }
  linsol(M, x, 3, W, det, 3, 7);
  for (int j = 0; j < 3; ++j) c[j] = x[j];
}

}  // namespace

LoveNumbers love_numbers(const Mat63& Z, int n, double a, double g, double GCONST, double PI) {
  const double N = n;
  // Rows of the system, columns the solutions; stored by columns.
  double A[9];
  for (int j = 1; j <= 3; ++j) {
    A[(j - 1) * 3 + 0] = Z(2, j);
    A[(j - 1) * 3 + 1] = Z(4, j);
    A[(j - 1) * 3 + 2] = Z(6, j) + (N + 1.0) * Z(5, j);
  }
  double S[3];
  for (int i = 0; i < 3; ++i) {
    double big = 0.0;
    for (int j = 0; j < 3; ++j) {
      const double v = A[j * 3 + i];
      if (!std::isfinite(v))
        throw rec::Failure("surface conditions of degree " + std::to_string(n) +
                           ": the solutions at the surface are not finite");
      big = std::fmax(big, std::fabs(v));
    }
    int e = 0;
    std::frexp(big, &e);
    S[i] = std::ldexp(1.0, -e);
  }

  const double potential = (2.0 * N + 1.0) / a;
  const double tide[3] = {0.0, 0.0, potential};
  // y2 = -(2n+1) g / (4 PI G a) is a^-1 times the sum over the solutions' z2.
  const double load[3] = {-(2.0 * N + 1.0) * g / (4.0 * PI * GCONST), 0.0, potential};
  double ct[3], cl[3];
  try {
    weights(A, S, tide, ct);
    weights(A, S, load, cl);
  } catch (const rec::Failure& f) {
    throw rec::Failure("surface conditions of degree " + std::to_string(n) +
                       " (y2, y4 and the potential condition on the three solutions at the surface): " +
                       f.what());
  }

  // y1, y3 and y5 / a of the combination: each sum in the order of the solutions.
  auto sum = [&](const double c[3], int i) {
    double s = 0.0;
    for (int j = 1; j <= 3; ++j) s = s + c[j - 1] * Z(i, j);
    return s;
  };
  LoveNumbers L;
  L.h = g * sum(ct, 1);
  L.l = g * sum(ct, 3);
  L.k = a * sum(ct, 5) - 1.0;
  L.hp = g * sum(cl, 1);
  L.lp = g * sum(cl, 3);
  L.kp = a * sum(cl, 5) - 1.0;
  const double all[6] = {L.h, L.k, L.l, L.hp, L.kp, L.lp};
  for (double v : all)
    if (!std::isfinite(v))
      throw rec::Failure("surface conditions of degree " + std::to_string(n) +
                         ": the system is singular to working precision (the Love numbers are not finite)");
  return L;
}

}  // namespace earth

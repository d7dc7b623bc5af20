/*
 * Sums column 1 of A and all of B from phases computed once per sample, then fills the other
 * columns by copying, so column 1 must be complete first.
 */
#include "normal_equations.hpp"

#include <cmath>
#include <vector>

#include "constants.hpp"

void normal_equations(std::span<const Real> T, std::span<const Real> VAR, std::span<const Complex> G,
                      int NPTS, int M, Real SL, std::span<Complex> A, std::span<Complex> B) {
  constexpr Real PI = suite::PI;
  const int MH = (M - 1) / 2;
  auto a = [&](int I, int J) -> Complex& { return el(A, M, I, J); };

  // The first column of A and the right-hand side.
  std::vector<Real> TH(NPTS);
  for (int n = 1; n <= NPTS; ++n) TH[n - 1] = ((PI * (-2.0)) * T[n - 1]) / SL;
  for (int K = 1; K <= M; ++K) {
    Complex sa(0.0, 0.0), sb(0.0, 0.0);
    for (int n = 1; n <= NPTS; ++n) {
      const Real pa = TH[n - 1] * static_cast<Real>(K - 1);
      sa = cadd(sa, rdiv(Complex(std::cos(pa), std::sin(pa)), VAR[n - 1]));
      // Centres the frequencies on zero: with M = 5, MH = 2 and K = 1 to 5 gives multipliers -2 to
      // 2.
      const Real pb = TH[n - 1] * static_cast<Real>(K - MH - 1);
      sb = cadd(sb, rdiv(cmul(Complex(std::cos(pb), std::sin(pb)), G[n - 1]), VAR[n - 1]));
    }
    a(K, 1) = sa;
    B[K - 1] = rmul(SL, sb);
  }

  // The rest of the Hermitian Toeplitz matrix from its first column.
  for (int K = 2; K <= M; ++K) {
    // Reads column 1 only, which K from 2 never overwrites; A(1,3) becomes conj(A(3,1)).
    for (int I = 1; I <= M; ++I) a(I, K) = I >= K ? a(I - K + 1, 1) : cconj(a(K - I + 1, 1));
  }
}

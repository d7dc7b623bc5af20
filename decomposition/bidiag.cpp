/*
 * Reduces the matrix in two stages. The first alternates a left reflection, which clears column K
 * below the diagonal, with a right one, which clears row K beyond the superdiagonal; hholder
 * supplies the vector w and leaves the reflected column or row in x, while U and V collect the
 * same operations. The second stage turns the remaining elements real, and relies on only two
 * diagonals being left, since in A it rewrites nothing else.
 */
#include "bidiag.hpp"

#include <cmath>
#include <vector>

#include "hholder.hpp"

void bidiag(std::span<Complex> U, std::span<Complex> A, std::span<Complex> V, int N, int NP) {
  std::vector<Complex> x(NP), w(NP), p(NP), q(NP);
  auto u = [&](int I, int J) -> Complex& { return el(U, NP, I, J); };
  auto a = [&](int I, int J) -> Complex& { return el(A, NP, I, J); };
  auto v = [&](int I, int J) -> Complex& { return el(V, NP, I, J); };

  for (int J = 1; J <= N; ++J) {
    for (int I = 1; I <= N; ++I) {
      u(I, J) = Complex(0.0, 0.0);
      v(I, J) = Complex(0.0, 0.0);
    }
  }
  for (int I = 1; I <= N; ++I) {
    u(I, I) = Complex(1.0, 0.0);
    v(I, I) = Complex(1.0, 0.0);
  }

  for (int K = 1; K <= N - 1; ++K) {
    // Left reflection of column K: U := H U, A := H A.
    for (int I = 1; I <= N; ++I) x[I - 1] = a(I, K);
    hholder(x, w, K, N, NP);
    for (int J = 1; J <= N; ++J) {
      Complex pj(0.0, 0.0), qj(0.0, 0.0);
      // Sums start at K because w is zero before it. Both must be complete before the update below
      // overwrites the elements they are formed from.
      for (int I = K; I <= N; ++I) {
        pj = cadd(pj, cjmul(w[I - 1], u(I, J)));
        qj = cadd(qj, cjmul(w[I - 1], a(I, J)));
      }
      p[J - 1] = pj;
      q[J - 1] = qj;
    }
    for (int J = 1; J <= N; ++J) {
      for (int I = K; I <= N; ++I) {
        const Complex w2 = rmul(2.0, w[I - 1]);
        u(I, J) = csub(u(I, J), cmul(w2, p[J - 1]));
        a(I, J) = csub(a(I, J), cmul(w2, q[J - 1]));
      }
    }
    // The image from hholder replaces the computed column, so the elements below the diagonal are
    // exact zeros instead of rounding residues.
    for (int I = 1; I <= N; ++I) a(I, K) = x[I - 1];

    // Row N - 1 has nothing beyond its superdiagonal element, so no right reflection is needed.
    if (K == N - 1) continue;

    // Right reflection of row K: V := V R, A := A R with R = I - 2 conj(w) w^T.
    for (int J = 1; J <= N; ++J) x[J - 1] = a(K, J);
    hholder(x, w, K + 1, N, NP);
    for (int I = 1; I <= N; ++I) {
      p[I - 1] = Complex(0.0, 0.0);
      q[I - 1] = Complex(0.0, 0.0);
    }
    for (int J = K + 1; J <= N; ++J) {
      for (int I = 1; I <= N; ++I) {
        p[I - 1] = cadd(p[I - 1], cmulj(v(I, J), w[J - 1]));
        q[I - 1] = cadd(q[I - 1], cmulj(a(I, J), w[J - 1]));
      }
    }
    for (int J = K + 1; J <= N; ++J) {
      for (int I = 1; I <= N; ++I) {
        v(I, J) = csub(v(I, J), cmul(rmul(2.0, p[I - 1]), w[J - 1]));
        a(I, J) = csub(a(I, J), cmul(rmul(2.0, q[I - 1]), w[J - 1]));
      }
    }
    for (int J = 1; J <= N; ++J) a(K, J) = x[J - 1];
  }

  // Phase normalisation: each left phase carries the preceding right one and each
  // right phase the preceding left one, so that every element becomes |element|.
  Complex ph(1.0, 0.0);
  for (int K = 1;; ++K) {
    Real r = std::sqrt(abs2(a(K, K)));
    // The element still lacks the preceding phase, hence conj(ph). With a(1,1) = 3 - 4i, r is 5
    // and ph is 0.6 + 0.8i; a superdiagonal 2i then gives ph = -0.8 - 0.6i, and the product of 2i
    // and both phases is 2.
    ph = (r == 0.0) ? Complex(1.0, 0.0) : rdiv(cmul(cconj(ph), cconj(a(K, K))), r);
    for (int J = 1; J <= N; ++J) u(K, J) = cmul(u(K, J), ph);
    a(K, K) = Complex(r, 0.0);
    // The last row has no superdiagonal element, so the loop ends halfway; N must be at least 1.
    if (K == N) break;
    r = std::sqrt(abs2(a(K, K + 1)));
    ph = (r == 0.0) ? Complex(1.0, 0.0) : rdiv(cmul(cconj(ph), cconj(a(K, K + 1))), r);
    for (int I = 1; I <= N; ++I) v(I, K + 1) = cmul(v(I, K + 1), ph);
    a(K, K + 1) = Complex(r, 0.0);
  }
}

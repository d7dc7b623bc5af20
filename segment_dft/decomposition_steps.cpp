/*
 * Decomposes a complex N by N matrix into U, S and VH. bidiag clears columns and rows in turn with
 * reflections from hholder, gathers these in U and V, and makes the two remaining diagonals real.
 * svd then iterates on copies of those diagonals, applying each rotation to U or VH too, until the
 * superdiagonal is negligible. Only at the end are U and VH conjugate-transposed and ordered by S;
 * A is overwritten on the way.
 */
#include "decomposition_steps.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <utility>

namespace steps {
namespace {


struct Cx {
  double re, im;
};
Cx get(const std::vector<Complex>& v, std::size_t k) { return {v[k].real(), v[k].imag()}; }
void put(std::vector<Complex>& v, std::size_t k, Cx z) { v[k] = Complex(z.re, z.im); }
Cx mul(Cx a, Cx b) { return {a.re * b.re - a.im * b.im, a.re * b.im + a.im * b.re}; }
Cx conj(Cx a) { return {a.re, -a.im}; }
Cx add(Cx a, Cx b) { return {a.re + b.re, a.im + b.im}; }
Cx sub(Cx a, Cx b) { return {a.re - b.re, a.im - b.im}; }

}  // namespace

// X and W indexed from 1 through x(I), w(I).
void hholder(Matrix& X, Matrix& W, int P, int Q, int NP) {
  // A single element leaves nothing to clear. W keeps its old contents here, so callers must not
  // apply it; bidiag always passes P < Q.
  if (P == Q) return;
  auto x = [&](int I) { return get(X, I - 1); };
  double sum = 0.0;
  for (int I = P; I <= Q; ++I) sum = sum + (x(I).re * x(I).re + x(I).im * x(I).im);
  const double sigma = std::sqrt(sum);
  if (sigma == 0.0) {  // no reflection
    for (int I = 1; I <= Q; ++I) put(W, I - 1, {0.0, 0.0});
    return;
  }
  const double a = std::abs(X[P - 1]);
  const double xr = x(P).re, xi = x(P).im;
  // beta is the length of w before scaling. For x = (3, 4), sigma = 5 and a = 3, the unscaled w is
  // (8, 4), beta is sqrt(80), and x becomes (-5, 0).
  const double beta = std::sqrt((sigma + sigma) * (sigma + a));
  // sigma is added along the phase of x(P), so the two cannot cancel; a zero x(P) takes phase 1.
  const Cx ph = a == 0.0 ? Cx{1.0, 0.0} : Cx{xr / a, xi / a};
  for (int I = 1; I <= Q; ++I) put(W, I - 1, {0.0, 0.0});
  put(W, P - 1, {sigma * ph.re + xr, sigma * ph.im + xi});
  for (int I = P + 1; I <= Q; ++I) put(W, I - 1, x(I));
  for (int I = 1; I <= Q; ++I) {
    const Cx wi = get(W, I - 1);
    put(W, I - 1, {wi.re / beta, wi.im / beta});
  }
  std::vector<Complex> copy(NP);
  for (int I = 1; I <= Q; ++I) copy[I - 1] = X[I - 1];
  const Cx wp = get(W, P - 1);
  put(copy, P - 1, {xr - beta * wp.re, xi - beta * wp.im});
  for (int I = P + 1; I <= Q; ++I) put(copy, I - 1, {0.0, 0.0});
  for (int I = 1; I <= Q; ++I) X[I - 1] = copy[I - 1];
}

void bidiag(Matrix& U, Matrix& A, Matrix& V, int N, int NP) {
  auto k = [&](int I, int J) { return static_cast<std::size_t>(I - 1) + static_cast<std::size_t>(J - 1) * NP; };
  for (int J = 1; J <= N; ++J)
    for (int I = 1; I <= N; ++I) {
      put(U, k(I, J), {0.0, 0.0});
      put(V, k(I, J), {0.0, 0.0});
    }
  for (int I = 1; I <= N; ++I) {
    put(U, k(I, I), {1.0, 0.0});
    put(V, k(I, I), {1.0, 0.0});
  }
  std::vector<Complex> x(NP), w(NP), p(NP), q(NP);
  for (int K = 1; K <= N - 1; ++K) {
    for (int I = 1; I <= N; ++I) x[I - 1] = A[k(I, K)];
    hholder(x, w, K, N, NP);
    // All sums are formed before any row changes, because the update below overwrites the elements
    // they read.
    for (int J = 1; J <= N; ++J) {
      Cx pj{0.0, 0.0}, qj{0.0, 0.0};
      for (int I = K; I <= N; ++I) {
        pj = add(pj, mul(conj(get(w, I - 1)), get(U, k(I, J))));
        qj = add(qj, mul(conj(get(w, I - 1)), get(A, k(I, J))));
      }
      put(p, J - 1, pj);
      put(q, J - 1, qj);
    }
    for (int I = K; I <= N; ++I)
      for (int J = 1; J <= N; ++J) {
        const Cx w2{2.0 * get(w, I - 1).re, 2.0 * get(w, I - 1).im};
        put(U, k(I, J), sub(get(U, k(I, J)), mul(w2, get(p, J - 1))));
        put(A, k(I, J), sub(get(A, k(I, J)), mul(w2, get(q, J - 1))));
      }
    // Taking the column from hholder puts exact zeros below the diagonal instead of rounding
    // residue.
    for (int I = 1; I <= N; ++I) A[k(I, K)] = x[I - 1];
    if (K == N - 1) continue;
    for (int J = 1; J <= N; ++J) x[J - 1] = A[k(K, J)];
    hholder(x, w, K + 1, N, NP);
    for (int I = 1; I <= N; ++I) {
      Cx pi{0.0, 0.0}, qi{0.0, 0.0};
      // The row went to hholder unconjugated, so the reflection from the right has conj(w) in the
      // sums and plain w in the update.
      for (int J = K + 1; J <= N; ++J) {
        pi = add(pi, mul(get(V, k(I, J)), conj(get(w, J - 1))));
        qi = add(qi, mul(get(A, k(I, J)), conj(get(w, J - 1))));
      }
      put(p, I - 1, pi);
      put(q, I - 1, qi);
    }
    for (int I = 1; I <= N; ++I)
      for (int J = K + 1; J <= N; ++J) {
        const Cx p2{2.0 * get(p, I - 1).re, 2.0 * get(p, I - 1).im};
        const Cx q2{2.0 * get(q, I - 1).re, 2.0 * get(q, I - 1).im};
        put(V, k(I, J), sub(get(V, k(I, J)), mul(p2, get(w, J - 1))));
        put(A, k(I, J), sub(get(A, k(I, J)), mul(q2, get(w, J - 1))));
      }
    for (int J = 1; J <= N; ++J) A[k(K, J)] = x[J - 1];
  }
  // Scaling row K to make its diagonal real also turns the next superdiagonal element, so ph is
  // carried along and undone in the next factor. With ph = 1, d = -5 gives ph = -1; a following
  // element 2 has become -2, and column K + 1 is negated too.
  Cx ph{1.0, 0.0};
  for (int K = 1;; ++K) {
    Cx d = get(A, k(K, K));
    double r = std::sqrt(d.re * d.re + d.im * d.im);
    if (r == 0.0) {
      ph = {1.0, 0.0};
    } else {
      const Cx t = mul(conj(ph), conj(d));
      ph = {t.re / r, t.im / r};
    }
    for (int J = 1; J <= N; ++J) put(U, k(K, J), mul(get(U, k(K, J)), ph));
    put(A, k(K, K), {r, 0.0});
    if (K == N) break;
    d = get(A, k(K, K + 1));
    r = std::sqrt(d.re * d.re + d.im * d.im);
    if (r == 0.0) {
      ph = {1.0, 0.0};
    } else {
      const Cx t = mul(conj(ph), conj(d));
      ph = {t.re / r, t.im / r};
    }
    for (int I = 1; I <= N; ++I) put(V, k(I, K + 1), mul(get(V, k(I, K + 1)), ph));
    put(A, k(K, K + 1), {r, 0.0});
  }
}

void svd(Matrix& A, Matrix& U, std::vector<double>& S, Matrix& VH, int N, int NP,
         const PauseFn& pause) {
  auto k = [&](int I, int J) { return static_cast<std::size_t>(I - 1) + static_cast<std::size_t>(J - 1) * NP; };
  bidiag(U, A, VH, N, NP);
  std::vector<double> E(NP);
  auto s = [&](int I) -> double& { return S[I - 1]; };
  auto e = [&](int I) -> double& { return E[I - 1]; };
  for (int I = 1; I <= N; ++I) s(I) = A[k(I, I)].real();
  for (int I = 1; I <= N - 1; ++I) e(I) = A[k(I, I + 1)].real();
  double c = 0.0, sn = 0.0, r = 0.0;
  // Chooses c and sn so that rotate takes (f, g) to (r, 0): (3, 4) gives c = 0.6, sn = -0.8, r =
  // 5. Each call replaces the values rotate uses.
  auto rot = [&](double f, double g) {
    r = std::sqrt(f * f + g * g);
    if (r == 0.0) {
      c = 1.0;
      sn = 0.0;
    } else {
      c = f / r;
      sn = -g / r;
    }
  };
  // (x, y) := (c x - s y, s x + c y), c x meaning c times both parts.
  auto rotate = [&](Matrix& M, std::size_t kx, std::size_t ky) {
    const Cx x = get(M, kx), y = get(M, ky);
    put(M, kx, {c * x.re - sn * y.re, c * x.im - sn * y.im});
    put(M, ky, {sn * x.re + c * y.re, sn * x.im + c * y.im});
  };
  int ITER = 0, L = 1, K = N;
  // Negligible: adding |E(I)| to the smaller neighbour changes nothing; on a block of
  // more than 50 sweeps, also |E(I)| at most the unit roundoff of that neighbour.
  auto negligible = [&](int I) {
    const double m = std::min(std::fabs(s(I)), std::fabs(s(I + 1)));
    if (std::fabs(e(I)) + m == m) return true;
    return ITER > 50 && std::fabs(e(I)) <= std::numeric_limits<double>::epsilon() * m;
  };
  while (N > 1) {
    ITER = ITER + 1;
    const int L0 = L, K0 = K;
    // mu estimates a singular value from the block's last two rows: diagonal 2, 2 with
    // superdiagonal 3 gives r1 = 5, r2 = 3, mu = 1, the smaller of that block's values 4 and 1.
    const double sum = s(K) + s(K - 1), dif = s(K) - s(K - 1);
    const double r1 = std::sqrt(sum * sum + e(K - 1) * e(K - 1));
    const double r2 = std::sqrt(dif * dif + e(K - 1) * e(K - 1));
    const double mu = (r1 - r2) / 2.0;
    rot((s(L) - mu) * (s(L) + mu), s(L) * e(L));
    for (int I = 1; I <= N; ++I) rotate(VH, k(I, L), k(I, L + 1));
    double sl = s(L), el = e(L);
    s(L) = sl * c - el * sn;
    e(L) = el * c + sl * sn;
    double b = -(s(L + 1) * sn);
    s(L + 1) = s(L + 1) * c;
    // b is the one element outside the bidiagonal form. The row rotation removes it below the
    // diagonal and creates one right of the superdiagonal; the column rotation moves that one row
    // further down, until I = K - 1 creates none.
    for (int I = L; I <= K - 1; ++I) {
      rot(s(I), b);
      for (int J = 1; J <= N; ++J) rotate(U, k(I, J), k(I + 1, J));
      s(I) = r;
      const double ei = e(I), si1 = s(I + 1);
      e(I) = ei * c - si1 * sn;
      s(I + 1) = si1 * c + ei * sn;
      if (I + 2 <= K) {
        b = -(e(I + 1) * sn);
        e(I + 1) = e(I + 1) * c;
        rot(e(I), b);
        for (int J = 1; J <= N; ++J) rotate(VH, k(J, I + 1), k(J, I + 2));
        e(I) = r;
        const double s1 = s(I + 1), e1 = e(I + 1);
        s(I + 1) = s1 * c - e1 * sn;
        e(I + 1) = e1 * c + s1 * sn;
        b = -(s(I + 2) * sn);
        s(I + 2) = s(I + 2) * c;
      }
    }
    // Picks the topmost unfinished block. With N = 4 and e(1) and e(3) negligible, L = 2 and K =
    // 3; reaching N means every superdiagonal element is negligible.
    int newL = L;
    while (newL <= N - 1 && negligible(newL)) newL = newL + 1;
    if (newL == N) break;
    int newK = N;
    for (int I = newL + 1; I <= N - 1; ++I)
      if (negligible(I)) {
        newK = I;
        break;
      }
    L = newL;
    K = newK;
    if (L != L0 || K != K0) ITER = 0;
    // Called at every 50th sweep on an unchanged block; if pause returns, the iteration goes on,
    // with the looser test of negligible from sweep 51.
    if (ITER > 0 && ITER % 50 == 0) pause("Maximum iterations reached.");
  }
  for (Matrix* M : {&U, &VH})
    for (int I = 1; I <= N; ++I)
      for (int J = 1; J <= I; ++J) {
        const Cx ij = get(*M, k(I, J)), ji = get(*M, k(J, I));
        put(*M, k(I, J), conj(ji));
        put(*M, k(J, I), conj(ij));
      }
  for (int KK = 1; KK <= N; ++KK) {
    int IMAX = KK;
    // With >= the last of equal values is chosen, so S = (2, 2) still swaps its columns of U and
    // rows of VH.
    for (int I = KK; I <= N; ++I)
      if (s(I) >= s(IMAX)) IMAX = I;
    std::swap(s(KK), s(IMAX));
    for (int I = 1; I <= N; ++I) std::swap(U[k(I, KK)], U[k(I, IMAX)]);
    for (int J = 1; J <= N; ++J) std::swap(VH[k(KK, J)], VH[k(IMAX, J)]);
  }
}

}  // namespace steps

#include "svd.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include "bidiag.hpp"

namespace {

constexpr int MAXIT = 50;

// A plane rotation (c, s) that maps (f, g) to (r, 0) under (x, y) -> (c x - s y, s x + c y).
struct Rotation {
  Real c, s, r;
};

Rotation rotation(Real f, Real g) {
  const Real r = std::sqrt(f * f + g * g);
  if (r == 0.0) return {1.0, 0.0, r};
  return {f / r, -g / r, r};
}

// (x, y) := (c x - s y, s x + c y) for Complex x and y.
inline void rotate(Complex& x, Complex& y, Real c, Real s) {
  const Complex nx = csub(rmul(c, x), rmul(s, y));
  const Complex ny = cadd(rmul(s, x), rmul(c, y));
  x = nx;
  y = ny;
}

}  // namespace

void svd(std::span<Complex> A, std::span<Complex> U, std::span<Real> S, std::span<Complex> VH,
         int N, int NP, const PauseFn& pause) {
  auto u = [&](int I, int J) -> Complex& { return el(U, NP, I, J); };
  auto vh = [&](int I, int J) -> Complex& { return el(VH, NP, I, J); };
  auto s_ = [&](int I) -> Real& { return S[I - 1]; };

  bidiag(U, A, VH, N, NP);

  std::vector<Real> Ework(NP);
  auto e = [&](int I) -> Real& { return Ework[I - 1]; };
  for (int I = 1; I <= N; ++I) s_(I) = el(A, NP, I, I).real();
  for (int I = 1; I <= N - 1; ++I) e(I) = el(A, NP, I, I + 1).real();

  // E(I) is negligible when adding it to the smaller neighbouring diagonal element
  // changes nothing. A block that has been paused on (more than MAXIT sweeps) also
  // counts an E(I) no larger than the unit roundoff of that element as negligible:
  // without it, a 2 x 2 block of two equal diagonal values and a superdiagonal of half
  // a unit in their last place never splits (the addition rounds the tie to even, and
  // each sweep only flips the sign of E), and the iteration would never end.
  int ITER = 0, L = 1, K = N;
  auto negligible = [&](int I) {
    const Real m = std::min(std::fabs(s_(I)), std::fabs(s_(I + 1)));
    if (std::fabs(e(I)) + m == m) return true;
    return ITER > MAXIT && std::fabs(e(I)) <= std::numeric_limits<Real>::epsilon() * m;
  };

  while (N > 1) {
    ++ITER;
    const int L0 = L, K0 = K;

    // Shift: the smaller singular value of the trailing 2 x 2 block.
    const Real r1 = std::sqrt((s_(K) + s_(K - 1)) * (s_(K) + s_(K - 1)) + e(K - 1) * e(K - 1));
    const Real r2 = std::sqrt((s_(K) - s_(K - 1)) * (s_(K) - s_(K - 1)) + e(K - 1) * e(K - 1));
    const Real mu = (r1 - r2) / 2.0;

    // First rotation, on columns L and L + 1.
    Rotation g = rotation((s_(L) - mu) * (s_(L) + mu), s_(L) * e(L));
    for (int I = 1; I <= N; ++I) rotate(vh(I, L), vh(I, L + 1), g.c, g.s);
    {
      const Real sl = s_(L), el_ = e(L);
      s_(L) = sl * g.c - el_ * g.s;
      e(L) = el_ * g.c + sl * g.s;
    }
    Real b = -s_(L + 1) * g.s;
    s_(L + 1) = s_(L + 1) * g.c;

    // Chase the bulge down the block.
    for (int I = L; I <= K - 1; ++I) {
      g = rotation(s_(I), b);
      for (int J = 1; J <= N; ++J) rotate(u(I, J), u(I + 1, J), g.c, g.s);
      s_(I) = g.r;
      {
        const Real ei = e(I), si1 = s_(I + 1);
        e(I) = ei * g.c - si1 * g.s;
        s_(I + 1) = si1 * g.c + ei * g.s;
      }
      if (I + 2 <= K) {
        b = -e(I + 1) * g.s;
        e(I + 1) = e(I + 1) * g.c;
        g = rotation(e(I), b);
        for (int J = 1; J <= N; ++J) rotate(vh(J, I + 1), vh(J, I + 2), g.c, g.s);
        e(I) = g.r;
        const Real si1 = s_(I + 1), ei1 = e(I + 1);
        s_(I + 1) = si1 * g.c - ei1 * g.s;
        e(I + 1) = ei1 * g.c + si1 * g.s;
        b = -s_(I + 2) * g.s;
        s_(I + 2) = s_(I + 2) * g.c;
      }
    }

    // Splitting: the new active block.
    while (L <= N - 1 && negligible(L)) ++L;
    if (L == N) break;
    K = L + 1;
    while (K <= N - 1 && !negligible(K)) ++K;
    if (L != L0 || K != K0) ITER = 0;
    // The pause comes again after every further MAXIT sweeps on the same block, so a
    // block that still does not split leaves the user the choice to end the run.
    if (ITER > 0 && ITER % MAXIT == 0) pause("Maximum iterations reached.");
  }

  // U := U^H and VH := VH^H in place.
  for (int I = 1; I <= N; ++I) {
    for (int J = 1; J <= I; ++J) {
      const Complex uij = u(I, J), uji = u(J, I);
      u(I, J) = cconj(uji);
      u(J, I) = cconj(uij);
      const Complex vij = vh(I, J), vji = vh(J, I);
      vh(I, J) = cconj(vji);
      vh(J, I) = cconj(vij);
    }
  }

  // Selection sort, descending; among equal largest values the last one is taken.
  for (int Kk = 1; Kk <= N; ++Kk) {
    int IMAX = Kk;
    for (int I = Kk; I <= N; ++I) {
      if (s_(I) >= s_(IMAX)) IMAX = I;
    }
    std::swap(s_(Kk), s_(IMAX));
    for (int I = 1; I <= N; ++I) std::swap(u(I, Kk), u(I, IMAX));
    for (int J = 1; J <= N; ++J) std::swap(vh(Kk, J), vh(IMAX, J));
  }
}

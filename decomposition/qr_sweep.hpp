// The QR iteration of svd on a real bidiagonal form: implicitly shifted sweeps of plane
// rotations on the active block, the splitting test and the pause. svd and svd_fast
// both run it; they differ only in what becomes of each rotation (svd applies it to U
// or VH at once, svd_fast records it and replays it later).
#pragma once

#include <algorithm>
#include <cmath>
#include <limits>

#include "svd.hpp"

namespace qr {

// The sweep count on one block at which the iteration pauses (and again after every
// further MAXIT sweeps on that block).
constexpr int MAXIT = 50;

// A plane rotation (c, s) that maps (f, g) to (r, 0) under (x, y) -> (c x - s y, s x + c y).
struct Rotation {
  Real c, s, r;
};

// The rotation of (f, g); two zeros give the identity (c = 1, s = 0).
inline Rotation rotation(Real f, Real g) {
  const Real r = std::sqrt(f * f + g * g);
  if (r == 0.0) return {1.0, 0.0, r};
  return {f / r, -g / r, r};
}

// iterate(S, E, N, pause, on): diagonalises the bidiagonal form with diagonal S(1..N) and
// superdiagonal E(1..N-1), given as S[0..N-1] and E[0..N-2]; on return S holds the
// diagonal of the result (unsorted, of either sign).
//
// Each rotation goes to the caller in the order of the sweep:
//   on.sweep(L, K)  a sweep on the block L..K begins;
//   on.right(I, g)  g acts on columns I and I+1 of VH (every row);
//   on.left(I, g)   g acts on rows I and I+1 of U (every column).
//
// E(I) is negligible when adding it to the smaller neighbouring diagonal element changes
// nothing. A block that has been paused on (more than MAXIT sweeps) also counts an E(I) no
// larger than the unit roundoff of that element as negligible: without it, a 2 x 2 block
// of two equal diagonal values and a superdiagonal of half a unit in their last place
// never splits (the addition rounds the tie to even, and each sweep only flips the sign
// of E), and the iteration would never end. pause("Maximum iterations reached.") comes
// after every MAXIT sweeps on the same block; N = 1 makes no sweep.
template <class On>
void iterate(Real* S, Real* E, int N, const PauseFn& pause, On& on) {
  auto s_ = [&](int I) -> Real& { return S[I - 1]; };
  auto e = [&](int I) -> Real& { return E[I - 1]; };

  int ITER = 0, L = 1, K = N;
  auto negligible = [&](int I) {
    const Real m = std::min(std::fabs(s_(I)), std::fabs(s_(I + 1)));
    if (std::fabs(e(I)) + m == m) return true;
    return ITER > MAXIT && std::fabs(e(I)) <= std::numeric_limits<Real>::epsilon() * m;
  };

  while (N > 1) {
    ++ITER;
    const int L0 = L, K0 = K;
    on.sweep(L, K);

    // Shift: the smaller singular value of the trailing 2 x 2 block.
    const Real r1 = std::sqrt((s_(K) + s_(K - 1)) * (s_(K) + s_(K - 1)) + e(K - 1) * e(K - 1));
    const Real r2 = std::sqrt((s_(K) - s_(K - 1)) * (s_(K) - s_(K - 1)) + e(K - 1) * e(K - 1));
    const Real mu = (r1 - r2) / 2.0;

    // First rotation, on columns L and L + 1.
    Rotation g = rotation((s_(L) - mu) * (s_(L) + mu), s_(L) * e(L));
    on.right(L, g);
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
      on.left(I, g);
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
        on.right(I + 1, g);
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
}

}  // namespace qr

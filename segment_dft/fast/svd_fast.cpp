#include "svd_fast.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include "fast_kernels.hpp"
#include "hholder.hpp"

namespace {

using svdfast::Planes;
using svdfast::Replay;

constexpr int MAXIT = 50;

// The reduction of A to bidiagonal form, as in bidiag, recording the reflections and
// phases in RU (left, for U) and RV (right, for V). Returns the diagonal D and the
// superdiagonal F of the reduced matrix (real, after the phases).
//
// Step K updates only rows and columns K.. of A. bidiag also updates the rest, but
// that is either overwritten by the image of the reflection right after, or lies in
// rows and columns already reduced: there the update subtracts products with zeros
// (which may flip the sign of a zero) and its results enter no later sum, reflection
// or diagonal element, so leaving it out changes no bit of S, U and VH. Two passes over the matrix per step: the sums of the right
// reflection of step K (reading only), then column by column the right update of
// step K, the sums of the left reflection of step K + 1 and its left update.
void reduce(const svdfast::Kernels& kern, std::span<const Complex> A0, int N, int NP,
            Replay& RU, Replay& RV, std::vector<Real>& D, std::vector<Real>& F) {
  const long LD = ((N + 3 + 3) / 4) * 4;
  const int NC = N + 8;
  std::vector<double> pre(LD * NC, 0.0), pim(LD * NC, 0.0);
  Planes A{pre.data(), pim.data(), LD};
  for (int j = 0; j < N; ++j) {
    for (int i = 0; i < N; ++i) {
      const Complex z = A0[i + static_cast<std::size_t>(j) * NP];
      pre[i + j * LD] = z.real();
      pim[i + j * LD] = z.imag();
    }
  }
  auto are = [&](int i, int j) -> double& { return pre[i + j * LD]; };
  auto aim = [&](int i, int j) -> double& { return pim[i + j * LD]; };

  // Row-indexed and column-indexed work arrays, indexed from 0, with spare ends.
  const std::size_t W = LD + 16;
  std::vector<double> w2r(W, 0.0), w2i(W, 0.0), vlr(W, 0.0), vli(W, 0.0);
  std::vector<double> pr(W, 0.0), pi(W, 0.0), t2r(W, 0.0), t2i(W, 0.0);
  std::vector<double> qlr(W, 0.0), qli(W, 0.0), wrr(W, 0.0), wri(W, 0.0);
  std::vector<Complex> x(N), w(N);
  std::vector<Complex> diag(N), sup(N);

  RU = Replay{};
  RV = Replay{};
  RU.n = RV.n = N;
  RU.first = 0;
  RU.left = true;
  RV.first = 1;
  RV.left = false;
  auto record = [&](Replay& R, int from) {
    R.off.push_back(static_cast<long>(R.wr.size()));
    for (int e = from; e < N; ++e) {
      R.wr.push_back(w[e].real());
      R.wi.push_back(w[e].imag());
    }
  };
  // Left reflection of column k (from 0), rows k..N-1, of the current A.
  auto left_reflector = [&](int k) {
    for (int i = 0; i < N; ++i) x[i] = (i < k) ? Complex(0.0, 0.0) : Complex(are(i, k), aim(i, k));
    hholder(x, w, k + 1, N, NP);
    record(RU, k);
    for (int i = k; i < N; ++i) {
      vlr[i] = w[i].real();
      vli[i] = w[i].imag();
    }
    diag[k] = x[k];
  };

  auto twice = [&](int from) {
    for (int i = from; i < N; ++i) {
      w2r[i] = 2.0 * vlr[i];
      w2i[i] = 2.0 * vli[i];
    }
  };

  if (N == 1) diag[0] = A0[0];
  if (N >= 2) {
    // Step 1: the sums and the left update of the first reflection.
    left_reflector(0);
    twice(0);
    kern.column_pass(A, 0, N, 1, N, t2r.data(), t2i.data(), wrr.data(), wri.data(), false,
                         vlr.data(), vli.data(), qlr.data(), qli.data(), w2r.data(), w2i.data());
  }
  for (int k = 0; k <= N - 2; ++k) {
    // Here the left update of step k is done on rows k.. and columns k+1..
    if (k == N - 2) {
      sup[k] = Complex(are(k, N - 1), aim(k, N - 1));
      diag[N - 1] = Complex(are(N - 1, N - 1), aim(N - 1, N - 1));
      break;
    }
    // Right reflection of row k and its sums over rows k+1..
    for (int j = 0; j < N; ++j) x[j] = (j <= k) ? Complex(0.0, 0.0) : Complex(are(k, j), aim(k, j));
    hholder(x, w, k + 2, N, NP);
    record(RV, k + 1);
    for (int j = k + 1; j < N; ++j) {
      wrr[j] = w[j].real();
      wri[j] = w[j].imag();
    }
    sup[k] = x[k + 1];
    kern.row_sums(A, k + 1, N, k + 1, N, wrr.data(), wri.data(), pr.data(), pi.data());
    // Right update of step k: column k+1 first, which the next left reflection needs
    // whole; then the other columns, each with the sums and the left update of step
    // k+1.
    for (int i = k + 1; i < N; ++i) {
      t2r[i] = 2.0 * pr[i];
      t2i[i] = 2.0 * pi[i];
    }
    for (int i = k + 1; i < N; ++i) {
      const double tr = t2r[i] * wrr[k + 1] - t2i[i] * wri[k + 1];
      const double ti = t2r[i] * wri[k + 1] + t2i[i] * wrr[k + 1];
      are(i, k + 1) = are(i, k + 1) - tr;
      aim(i, k + 1) = aim(i, k + 1) - ti;
    }
    left_reflector(k + 1);
    twice(k + 1);
    kern.column_pass(A, k + 1, N, k + 2, N, t2r.data(), t2i.data(), wrr.data(), wri.data(),
                         true, vlr.data(), vli.data(), qlr.data(), qli.data(), w2r.data(),
                         w2i.data());
  }

  // Phase normalisation, as in bidiag.
  RU.phase_first = 0;
  RV.phase_first = 1;
  RU.phr.assign(N, 0.0);
  RU.phi.assign(N, 0.0);
  RV.phr.assign(N, 0.0);
  RV.phi.assign(N, 0.0);
  D.assign(N, 0.0);
  F.assign(N, 0.0);
  Complex ph(1.0, 0.0);
  for (int k = 0;; ++k) {
    Real r = std::sqrt(abs2(diag[k]));
    ph = (r == 0.0) ? Complex(1.0, 0.0) : rdiv(cmul(cconj(ph), cconj(diag[k])), r);
    RU.phr[k] = ph.real();
    RU.phi[k] = ph.imag();
    D[k] = r;
    if (k == N - 1) break;
    r = std::sqrt(abs2(sup[k]));
    ph = (r == 0.0) ? Complex(1.0, 0.0) : rdiv(cmul(cconj(ph), cconj(sup[k])), r);
    RV.phr[k + 1] = ph.real();
    RV.phi[k + 1] = ph.imag();
    F[k] = r;
  }
}

// A plane rotation (c, s) that maps (f, g) to (r, 0), as in svd.
struct Rotation {
  Real c, s, r;
};
Rotation rotation(Real f, Real g) {
  const Real r = std::sqrt(f * f + g * g);
  if (r == 0.0) return {1.0, 0.0, r};
  return {f / r, -g / r, r};
}

// The iteration of svd on the diagonal S and superdiagonal E (indexed from 1 through
// the accessors), recording the rotations of U in RU and those of VH in RV.
void iterate(std::vector<Real>& Sv, std::vector<Real>& Ev, int N, Replay& RU, Replay& RV,
             const PauseFn& pause) {
  auto s_ = [&](int I) -> Real& { return Sv[I - 1]; };
  auto e = [&](int I) -> Real& { return Ev[I - 1]; };
  // As in svd: on a block paused on (more than MAXIT sweeps) an E(I) no larger than the
  // unit roundoff of the smaller neighbour is negligible too.
  int ITER = 0, L = 1, K = N;
  auto negligible = [&](int I) {
    const Real m = std::min(std::fabs(s_(I)), std::fabs(s_(I + 1)));
    if (std::fabs(e(I)) + m == m) return true;
    return ITER > MAXIT && std::fabs(e(I)) <= std::numeric_limits<Real>::epsilon() * m;
  };
  auto sweep = [&](Replay& R, int L, int K) {
    R.sw_first.push_back(L - 1);
    R.sw_count.push_back(K - L);
    R.sw_off.push_back(static_cast<long>(R.c.size()));
  };
  auto put = [](Replay& R, const Rotation& g) {
    R.c.push_back(g.c);
    R.s.push_back(g.s);
  };

  while (N > 1) {
    ++ITER;
    const int L0 = L, K0 = K;
    sweep(RU, L, K);
    sweep(RV, L, K);

    const Real r1 = std::sqrt((s_(K) + s_(K - 1)) * (s_(K) + s_(K - 1)) + e(K - 1) * e(K - 1));
    const Real r2 = std::sqrt((s_(K) - s_(K - 1)) * (s_(K) - s_(K - 1)) + e(K - 1) * e(K - 1));
    const Real mu = (r1 - r2) / 2.0;

    Rotation g = rotation((s_(L) - mu) * (s_(L) + mu), s_(L) * e(L));
    put(RV, g);
    {
      const Real sl = s_(L), el_ = e(L);
      s_(L) = sl * g.c - el_ * g.s;
      e(L) = el_ * g.c + sl * g.s;
    }
    Real b = -s_(L + 1) * g.s;
    s_(L + 1) = s_(L + 1) * g.c;

    for (int I = L; I <= K - 1; ++I) {
      g = rotation(s_(I), b);
      put(RU, g);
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
        put(RV, g);
        e(I) = g.r;
        const Real si1 = s_(I + 1), ei1 = e(I + 1);
        s_(I + 1) = si1 * g.c - ei1 * g.s;
        e(I + 1) = ei1 * g.c + si1 * g.s;
        b = -s_(I + 2) * g.s;
        s_(I + 2) = s_(I + 2) * g.c;
      }
    }

    while (L <= N - 1 && negligible(L)) ++L;
    if (L == N) break;
    K = L + 1;
    while (K <= N - 1 && !negligible(K)) ++K;
    if (L != L0 || K != K0) ITER = 0;
    // The pause comes again after every further MAXIT sweeps on the same block.
    if (ITER > 0 && ITER % MAXIT == 0) pause("Maximum iterations reached.");
  }
}

// Replays R on every group of vectors, starting each from the unit vector, and hands
// each finished group to put(first, buf).
template <class Put>
void replay_all(const svdfast::Kernels& kern, const Replay& R, int N, Put put) {
  constexpr int G = svdfast::GROUP;
  std::vector<double> buf(static_cast<std::size_t>(N + 1) * 2 * G);
  for (int j0 = 0; j0 < N; j0 += G) {
    std::fill(buf.begin(), buf.end(), 0.0);
    for (int l = 0; l < G && j0 + l < N; ++l) buf[static_cast<std::size_t>(j0 + l) * 2 * G + l] = 1.0;
    kern.replay_group(buf.data(), R);
    put(j0, buf.data());
  }
}

}  // namespace

void svd_fast(std::span<Complex> A, std::span<Complex> U, std::span<Real> S,
              std::span<Complex> VH, int N, int NP, const PauseFn& pause) {
  svd_fast(svdfast::best_variant(), A, U, S, VH, N, NP, pause);
}

void svd_fast(svdfast::Variant variant, std::span<Complex> A, std::span<Complex> U,
              std::span<Real> S, std::span<Complex> VH, int N, int NP, const PauseFn& pause) {
  const svdfast::Kernels& kern = svdfast::kernels(variant);
  Replay RU, RV;
  std::vector<Real> Sv, Ev;
  reduce(kern, A, N, NP, RU, RV, Sv, Ev);

  // A as svd leaves it: the bidiagonal form.
  for (int j = 0; j < N; ++j) {
    for (int i = 0; i < N; ++i) A[i + static_cast<std::size_t>(j) * NP] = Complex(0.0, 0.0);
  }
  for (int j = 0; j < N; ++j) {
    A[j + static_cast<std::size_t>(j) * NP] = Complex(Sv[j], 0.0);
    if (j + 1 < N) A[j + static_cast<std::size_t>(j + 1) * NP] = Complex(Ev[j], 0.0);
  }

  iterate(Sv, Ev, N, RU, RV, pause);

  // The order of the selection sort of svd: position k receives column idx[k].
  std::vector<int> idx(N);
  for (int k = 0; k < N; ++k) idx[k] = k;
  for (int k = 0; k < N; ++k) {
    int imax = k;
    for (int i = k; i < N; ++i) {
      if (Sv[i] >= Sv[imax]) imax = i;
    }
    std::swap(Sv[k], Sv[imax]);
    std::swap(idx[k], idx[imax]);
  }
  for (int k = 0; k < N; ++k) S[k] = Sv[k];

  constexpr int G = svdfast::GROUP;
  // Column j of the left transformation is row j of U = its conjugate transpose;
  // after the sort, U(j, k) = conj(element idx[k] of column j).
  replay_all(kern, RU, N, [&](int j0, const double* buf) {
    const int nl = std::min(G, N - j0);
    for (int k = 0; k < N; ++k) {
      const double* el = buf + static_cast<std::size_t>(idx[k]) * 2 * G;
      Complex* out = U.data() + j0 + static_cast<std::size_t>(k) * NP;
      for (int l = 0; l < nl; ++l) out[l] = Complex(el[l], -el[G + l]);
    }
  });
  // Row i of the right transformation is column i of VH = its conjugate transpose;
  // after the sort, VH(k, i) = conj(element idx[k] of row i).
  replay_all(kern, RV, N, [&](int i0, const double* buf) {
    const int nl = std::min(G, N - i0);
    for (int l = 0; l < nl; ++l) {
      Complex* out = VH.data() + static_cast<std::size_t>(i0 + l) * NP;
      for (int k = 0; k < N; ++k) {
        const double* el = buf + static_cast<std::size_t>(idx[k]) * 2 * G;
        out[k] = Complex(el[l], -el[G + l]);
      }
    }
  });
}

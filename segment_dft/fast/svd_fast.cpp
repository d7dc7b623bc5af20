#include "svd_fast.hpp"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "fast_kernels.hpp"
#include "hholder.hpp"
#include "qr_sweep.hpp"

namespace {

using svdfast::Planes;
using svdfast::Replay;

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
            Replay& RU, Replay& RV, std::vector<Real>& D, std::vector<Real>& F,
            const SvdProgressFn& progress) {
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
    if (progress) progress({SvdProgress::Reduction, k + 2, N});
  }
  if (progress) progress({SvdProgress::Reduction, N, N});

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

// The iteration of svd, recording the rotations of U in RU and those of VH in RV.
void iterate(std::vector<Real>& Sv, std::vector<Real>& Ev, int N, Replay& RU, Replay& RV,
             const PauseFn& pause, const SvdProgressFn& progress) {
  struct Record {
    Replay& RU;
    Replay& RV;
    const SvdProgressFn& progress;
    int N;
    int settled;
    static void begin(Replay& R, int L, int K) {
      R.sw_first.push_back(L - 1);
      R.sw_count.push_back(K - L);
      R.sw_off.push_back(static_cast<long>(R.c.size()));
    }
    static void put(Replay& R, const qr::Rotation& g) {
      R.c.push_back(g.c);
      R.s.push_back(g.s);
    }
    void sweep(int L, int K) {
      begin(RU, L, K);
      begin(RV, L, K);
      // The values before the active block L..K have settled.
      if (progress && L - 1 > settled) progress({SvdProgress::Iteration, settled = L - 1, N});
    }
    void right(int, const qr::Rotation& g) { put(RV, g); }
    void left(int, const qr::Rotation& g) { put(RU, g); }
  } record{RU, RV, progress, N, 0};
  qr::iterate(Sv.data(), Ev.data(), N, pause, record);
  if (progress) progress({SvdProgress::Iteration, N, N});
}

// Replays R on every group of vectors, starting each from the unit vector, and hands
// each finished group to put(first, buf).
// progress is told of every group as done of total, counting from done0.
template <class Put>
void replay_all(const svdfast::Kernels& kern, const Replay& R, int N, Put put,
                const SvdProgressFn& progress, int done0, int total) {
  constexpr int G = svdfast::GROUP;
  std::vector<double> buf(static_cast<std::size_t>(N + 1) * 2 * G);
  for (int j0 = 0; j0 < N; j0 += G) {
    std::fill(buf.begin(), buf.end(), 0.0);
    for (int l = 0; l < G && j0 + l < N; ++l) buf[static_cast<std::size_t>(j0 + l) * 2 * G + l] = 1.0;
    kern.replay_group(buf.data(), R);
    put(j0, buf.data());
    if (progress) progress({SvdProgress::Vectors, ++done0, total});
  }
}

}  // namespace

void svd_fast(std::span<Complex> A, std::span<Complex> U, std::span<Real> S,
              std::span<Complex> VH, int N, int NP, const PauseFn& pause,
              const SvdProgressFn& progress) {
  svd_fast(svdfast::best_variant(), A, U, S, VH, N, NP, pause, progress);
}

void svd_fast(svdfast::Variant variant, std::span<Complex> A, std::span<Complex> U,
              std::span<Real> S, std::span<Complex> VH, int N, int NP, const PauseFn& pause,
              const SvdProgressFn& progress) {
  const svdfast::Kernels& kern = svdfast::kernels(variant);
  Replay RU, RV;
  std::vector<Real> Sv, Ev;
  reduce(kern, A, N, NP, RU, RV, Sv, Ev, progress);

  // A as svd leaves it: the bidiagonal form.
  for (int j = 0; j < N; ++j) {
    for (int i = 0; i < N; ++i) A[i + static_cast<std::size_t>(j) * NP] = Complex(0.0, 0.0);
  }
  for (int j = 0; j < N; ++j) {
    A[j + static_cast<std::size_t>(j) * NP] = Complex(Sv[j], 0.0);
    if (j + 1 < N) A[j + static_cast<std::size_t>(j + 1) * NP] = Complex(Ev[j], 0.0);
  }

  iterate(Sv, Ev, N, RU, RV, pause, progress);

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
  const int groups = (N + G - 1) / G;
  // Column j of the left transformation is row j of U = its conjugate transpose;
  // after the sort, U(j, k) = conj(element idx[k] of column j).
  replay_all(kern, RU, N, [&](int j0, const double* buf) {
    const int nl = std::min(G, N - j0);
    for (int k = 0; k < N; ++k) {
      const double* el = buf + static_cast<std::size_t>(idx[k]) * 2 * G;
      Complex* out = U.data() + j0 + static_cast<std::size_t>(k) * NP;
      for (int l = 0; l < nl; ++l) out[l] = Complex(el[l], -el[G + l]);
    }
  }, progress, 0, 2 * groups);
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
  }, progress, groups, 2 * groups);
}

// The kernels of the bidiagonal reduction of A (row_sums and column_pass of
// fast_kernels.hpp), in every version.
//
// Both are written for a vector type V of four or eight doubles (VecOps below): the
// AVX-512 version uses eight lanes, the others four. A product with a conjugate,
// cmul(a, conj(b)) = (ar*br - ai*(-bi), ar*(-bi) + ai*br), is formed here as
// (ar*br + ai*bi, ai*br - ar*bi): with rounding to nearest, x * (-y) is -(x * y),
// x - (-y) is x + y and (-x) + y is y - x exactly, zeros of either sign included, so the
// bits are those of the plain routines while no negated copy of b is needed.
#include <algorithm>
#include <cstdint>

#include "fast_vectors.hpp"
#include "kernel_variants.hpp"

namespace svdfast {
namespace {


// Loads, stores, broadcasts and the transposition of a square block, for each width.
template <class V>
struct VecOps;

template <>
struct VecOps<v4d> {
  static constexpr int L = 4;
  static INL v4d load(const double* p) { return ld(p); }
  static INL void store(double* p, v4d v) { st(p, v); }
  static INL v4d bcast(const double* p) { return bc(*p); }
  static INL void transpose(v4d* x) { svdfast::transpose(x[0], x[1], x[2], x[3]); }
};

template <>
struct VecOps<v8d> {
  static constexpr int L = 8;
  static INL v8d load(const double* p) {
    v8d v;
    std::memcpy(&v, p, sizeof v);
    return v;
  }
  static INL void store(double* p, v8d v) { std::memcpy(p, &v, sizeof v); }
  // One broadcast from memory. gcc builds a vector of eight equal elements lane by
  // lane, so it is given the instruction (used only in the AVX-512 version); clang
  // makes the broadcast of the plain form itself.
  static INL v8d bcast(const double* p) {
#if defined(__clang__)
    const double x = *p;
    return v8d{x, x, x, x, x, x, x, x};
#else
    v8d v;
    asm("vbroadcastsd %1, %0" : "=v"(v) : "m"(*p));
    return v;
#endif
  }
  // Rows of an 8 x 8 block given as its eight columns.
  static INL void transpose(v8d* x) {
    v8d t[8], u[8];
    for (int k = 0; k < 4; ++k) {
      t[2 * k] = __builtin_shufflevector(x[2 * k], x[2 * k + 1], 0, 8, 2, 10, 4, 12, 6, 14);
      t[2 * k + 1] = __builtin_shufflevector(x[2 * k], x[2 * k + 1], 1, 9, 3, 11, 5, 13, 7, 15);
    }
    for (int k = 0; k < 2; ++k) {
      for (int h = 0; h < 2; ++h) {
        const v8d a = t[4 * k + h], b = t[4 * k + h + 2];
        u[4 * k + h] = __builtin_shufflevector(a, b, 0, 1, 8, 9, 4, 5, 12, 13);
        u[4 * k + h + 2] = __builtin_shufflevector(a, b, 2, 3, 10, 11, 6, 7, 14, 15);
      }
    }
    for (int r = 0; r < 4; ++r) {
      x[r] = __builtin_shufflevector(u[r], u[r + 4], 0, 1, 2, 3, 8, 9, 10, 11);
      x[r + 4] = __builtin_shufflevector(u[r], u[r + 4], 4, 5, 6, 7, 12, 13, 14, 15);
    }
  }
};

// Software prefetch, in doubles: a cache line, and how far ahead in a column each pass
// fetches. The hardware alone keeps neither pass at the speed of memory once the
// trailing matrix outgrows the caches (measured on a Zen 5 core: the prefetch ahead
// saves about a tenth of the sums and a fifth of the column pass, the fetch of the next
// block of columns during the left update a quarter of the column pass more).
constexpr int LINE = 8;
constexpr int AHEAD_SUMS = 64;
constexpr int AHEAD_PASS = 32;

// The number of rows from row i of A before one whose vector of L lanes starts on a
// boundary of its size (the same row in every column when LD is a multiple of L): vectors
// that straddle two cache lines load and store slower.
template <int L>
INL int rows_to_boundary(Planes A, int i) {
  const auto addr = reinterpret_cast<std::uintptr_t>(A.re + i) / sizeof(double);
  return static_cast<int>((L - addr % L) % L);
}

// The pending updates of fast_kernels.hpp, NPRE of them, in locals of the kernel (which
// no store to A can change, so that they stay in registers).
template <int NPRE>
struct Pend {
  const double *ar[NPRE + 1], *ai[NPRE + 1], *br[NPRE + 1], *bi[NPRE + 1];
};
template <int NPRE>
INL Pend<NPRE> pend(const Pending& p) {
  Pend<NPRE> q{};
  for (int u = 0; u < NPRE; ++u) {
    q.ar[u] = p.u[u].ar;
    q.ai[u] = p.u[u].ai;
    q.br[u] = p.u[u].br;
    q.bi[u] = p.u[u].bi;
  }
  return q;
}
// x - cmul(a(i), b(j)) for each pending update in turn: x holds rows i.. of column j
// (vectors) or element (i, j).
template <class V, int NPRE>
INL void apply(const Pend<NPRE>& P, int i, int j, V& xr, V& xi) {
  using O = VecOps<V>;
  for (int u = 0; u < NPRE; ++u) {
    const V cr = O::load(P.ar[u] + i), ci = O::load(P.ai[u] + i);
    const V br = O::bcast(P.br[u] + j), bi = O::bcast(P.bi[u] + j);
    const V tr = cr * br - ci * bi;
    const V ti = cr * bi + ci * br;
    xr = xr - tr;
    xi = xi - ti;
  }
}
template <int NPRE>
INL void apply(const Pend<NPRE>& P, int i, int j, double& xr, double& xi) {
  for (int u = 0; u < NPRE; ++u) {
    const double cr = P.ar[u][i], ci = P.ai[u][i], br = P.br[u][j], bi = P.bi[u][j];
    const double tr = cr * br - ci * bi;
    const double ti = cr * bi + ci * br;
    xr = xr - tr;
    xi = xi - ti;
  }
}

// ---- row_sums -----------------------------------------------------------------

// Rows i0..i1-1 one by one, columns j0..j1-1.
template <int NPRE>
INL void sums_rows(Planes A, int i0, int i1, int j0, int j1, const Pend<NPRE>& P,
                   const double* wr, const double* wi, double* pr, double* pi) {
  for (int i = i0; i < i1; ++i) {
    double sr = pr[i], si = pi[i];
    for (int j = j0; j < j1; ++j) {
      double ar = A.re[i + j * A.LD], ai = A.im[i + j * A.LD];
      apply<NPRE>(P, i, j, ar, ai);
      sr = sr + (ar * wr[j] + ai * wi[j]);
      si = si + (ai * wr[j] - ar * wi[j]);
    }
    pr[i] = sr;
    pi[i] = si;
  }
}

// NV vectors of rows starting at row i, columns j0..j1-1.
template <class V, int NV, int NPRE>
INL void sums_block(Planes A, int i, int j0, int j1, const Pend<NPRE>& P, const double* wr,
                    const double* wi, double* pr, double* pi) {
  using O = VecOps<V>;
  constexpr int L = O::L;
  V sr[NV], si[NV];
  for (int v = 0; v < NV; ++v) {
    sr[v] = O::load(pr + i + L * v);
    si[v] = O::load(pi + i + L * v);
  }
  for (int j = j0; j < j1; ++j) {
    const double* colr = A.re + i + j * A.LD;
    const double* coli = A.im + i + j * A.LD;
    // p + cmul(A, conj(w))
    const V xr = O::bcast(wr + j), xi = O::bcast(wi + j);
    for (int v = 0; v < NV * L; v += LINE) {
      __builtin_prefetch(colr + AHEAD_SUMS + v, 0, 3);
      __builtin_prefetch(coli + AHEAD_SUMS + v, 0, 3);
    }
    for (int v = 0; v < NV; ++v) {
      V ar = O::load(colr + L * v), ai = O::load(coli + L * v);
      apply<V, NPRE>(P, i + L * v, j, ar, ai);
      sr[v] = sr[v] + (ar * xr + ai * xi);
      si[v] = si[v] + (ai * xr - ar * xi);
    }
  }
  for (int v = 0; v < NV; ++v) {
    O::store(pr + i + L * v, sr[v]);
    O::store(pi + i + L * v, si[v]);
  }
}

template <class V, int NPRE>
INL void row_sums_all(Planes A, int i0, int i1, int j0, int j1, const Pending& pre,
                      const RowSumArrays& x) {
  const double *wr = x.w.re, *wi = x.w.im;
  double *pr = x.p.re, *pi = x.p.im;
  constexpr int L = VecOps<V>::L;
  // Four vectors of rows at a time, two when pending updates take registers.
  constexpr int NV = NPRE == 0 ? 4 : 2;
  const Pend<NPRE> P = pend<NPRE>(pre);
  // The first rows one by one up to a boundary, then vectors.
  const int ia = std::min(i1, i0 + rows_to_boundary<L>(A, i0));
  const int iend = ia + ((i1 - ia + 3) / 4) * 4;
  for (int i = i0; i < iend; ++i) pr[i] = pi[i] = 0.0;
  constexpr int CB = 8;  // columns per block
  for (int jb = j0; jb < j1; jb += CB) {
    const int je = jb + CB < j1 ? jb + CB : j1;
    sums_rows<NPRE>(A, i0, ia, jb, je, P, wr, wi, pr, pi);
    int i = ia;
    for (; i + NV * L <= iend; i += NV * L) sums_block<V, NV, NPRE>(A, i, jb, je, P, wr, wi, pr, pi);
    for (; i + L <= iend; i += L) sums_block<V, 1, NPRE>(A, i, jb, je, P, wr, wi, pr, pi);
    for (; i < iend; i += 4) sums_block<v4d, 1, NPRE>(A, i, jb, je, P, wr, wi, pr, pi);
  }
}

// ---- column_pass --------------------------------------------------------------

// Row i of columns j..j+L-1 alone: the pending updates (written back if STORE) and its
// terms of the sums.
template <class V, int NPRE, bool STORE>
INL void column_row(Planes A, int i, int j, const Pend<NPRE>& P, ConstVec v, V& sr, V& si) {
  using O = VecOps<V>;
  constexpr int L = O::L;
  alignas(64) double yr[L], yi[L];
  for (int c = 0; c < L; ++c) {
    double& ar = A.re[i + (j + c) * A.LD];
    double& ai = A.im[i + (j + c) * A.LD];
    yr[c] = ar;
    yi[c] = ai;
    apply<NPRE>(P, i, j + c, yr[c], yi[c]);
    if (STORE) {
      ar = yr[c];
      ai = yi[c];
    }
  }
  const V ur = O::bcast(v.re + i), ui = O::bcast(v.im + i);
  const V zr = O::load(yr), zi = O::load(yi);
  sr = sr + (ur * zr + ui * zi);
  si = si + (ur * zi - ui * zr);
}

// The left update of rows i0..i1-1 of column j, element by element.
INL void left_rows(Planes A, int i0, int i1, int j, const ColumnPassArrays& x) {
  double* colr = A.re + j * A.LD;
  double* coli = A.im + j * A.LD;
  const double qcr = x.q.re[j], qci = x.q.im[j];
  for (int k = i0; k < i1; ++k) {
    const double tr = x.w2.re[k] * qcr - x.w2.im[k] * qci;
    const double ti = x.w2.re[k] * qci + x.w2.im[k] * qcr;
    colr[k] = colr[k] - tr;
    coli[k] = coli[k] - ti;
  }
}

// Columns j..j+L-1, rows i0..i1-1, with vectors of L lanes from row ia (rows before it
// one by one); next: whether the columns after them come next, which are then fetched
// while this block is finished in cache.
template <class V, int NPRE, bool STORE>
INL void column_block(Planes A, int i0, int ia, int i1, int j, bool next, const Pend<NPRE>& P,
                      const ColumnPassArrays& x) {
  using O = VecOps<V>;
  const double *vr = x.v.re, *vi = x.v.im, *w2r = x.w2.re, *w2i = x.w2.im;
  double *qr = x.q.re, *qi = x.q.im, *row0r = x.row0.re, *row0i = x.row0.im;
  constexpr int L = O::L;
  V sr = V{}, si = V{};
  for (int i = i0; i < ia; ++i) column_row<V, NPRE, STORE>(A, i, j, P, x.v, sr, si);
  int i = ia;
  for (; i + L <= i1; i += L) {
    V xr[L], xi[L];
    for (int c = 0; c < L; ++c) {
      double* colr = A.re + i + (j + c) * A.LD;
      double* coli = A.im + i + (j + c) * A.LD;
      __builtin_prefetch(colr + AHEAD_PASS, STORE, 3);
      __builtin_prefetch(coli + AHEAD_PASS, STORE, 3);
      xr[c] = O::load(colr);
      xi[c] = O::load(coli);
      if (NPRE > 0) {
        apply<V, NPRE>(P, i, j + c, xr[c], xi[c]);
        if (STORE) {
          O::store(colr, xr[c]);
          O::store(coli, xi[c]);
        }
      }
    }
    // Now lanes run along the columns: xr[r] is row i + r of columns j ...
    O::transpose(xr);
    O::transpose(xi);
    for (int r = 0; r < L; ++r) {
      // q + cmul(conj(v), A)
      const V ur = O::bcast(vr + i + r), ui = O::bcast(vi + i + r);
      sr = sr + (ur * xr[r] + ui * xi[r]);
      si = si + (ur * xi[r] - ui * xr[r]);
    }
  }
  const int ivec = i;
  for (; i < i1; ++i) column_row<V, NPRE, STORE>(A, i, j, P, x.v, sr, si);
  O::store(qr + j, sr);
  O::store(qi + j, si);
  if (!STORE) {
    // Only the first row after the left update, formed as the update would form it.
    for (int c = 0; c < L; ++c) {
      double xr0 = A.re[i0 + (j + c) * A.LD], xi0 = A.im[i0 + (j + c) * A.LD];
      apply<NPRE>(P, i0, j + c, xr0, xi0);
      const double tr = w2r[i0] * qr[j + c] - w2i[i0] * qi[j + c];
      const double ti = w2r[i0] * qi[j + c] + w2i[i0] * qr[j + c];
      row0r[j + c] = xr0 - tr;
      row0i[j + c] = xi0 - ti;
    }
    return;
  }
  // The left update with the sums just formed, while the columns are in cache.
  for (int c = 0; c < L; ++c) {
    double* colr = A.re + (j + c) * A.LD;
    double* coli = A.im + (j + c) * A.LD;
    const V br = O::bcast(qr + j + c), bi = O::bcast(qi + j + c);
    left_rows(A, i0, ia, j + c, x);
    int k = ia;
    for (; k < ivec; k += L) {
      if (next) {
        __builtin_prefetch(colr + k + L * A.LD, 1, 3);
        __builtin_prefetch(coli + k + L * A.LD, 1, 3);
      }
      // A - cmul(2w, q)
      const V cr = O::load(w2r + k), ci = O::load(w2i + k);
      const V tr = cr * br - ci * bi;
      const V ti = cr * bi + ci * br;
      O::store(colr + k, O::load(colr + k) - tr);
      O::store(coli + k, O::load(coli + k) - ti);
    }
    left_rows(A, ivec, i1, j + c, x);
    row0r[j + c] = colr[i0];
    row0i[j + c] = coli[i0];
  }
}

template <class V, int NPRE, bool STORE>
INL void column_pass_all(Planes A, int i0, int i1, int j0, int j1, const Pending& pre,
                         const ColumnPassArrays& x) {
  constexpr int L = VecOps<V>::L;
  const Pend<NPRE> P = pend<NPRE>(pre);
  const int ia = std::min(i1, i0 + rows_to_boundary<L>(A, i0));
  for (int j = j0; j < j1; j += L) column_block<V, NPRE, STORE>(A, i0, ia, i1, j, j + L < j1, P, x);
}

// The reduction reads the matrix as it is (no update pending) or as the two updates
// of the step before make it.
template <class V>
INL void row_sums_any(Planes A, int i0, int i1, int j0, int j1, const Pending& pre,
                      const RowSumArrays& x) {
  if (pre.count == 0) return row_sums_all<V, 0>(A, i0, i1, j0, j1, pre, x);
  row_sums_all<V, 2>(A, i0, i1, j0, j1, pre, x);
}

// The column passes of the reduction: the first step's (nothing pending, storing), a
// step's right update alone (stored, or left pending with the step's left update),
// and after a step left pending, its two updates and the right update of the next
// (storing).
template <class V>
INL void column_pass_any(Planes A, int i0, int i1, int j0, int j1, const Pending& pre,
                         bool store, const ColumnPassArrays& x) {
  if (pre.count == 0) return column_pass_all<V, 0, true>(A, i0, i1, j0, j1, pre, x);
  if (pre.count == 1 && store) return column_pass_all<V, 1, true>(A, i0, i1, j0, j1, pre, x);
  if (pre.count == 1) return column_pass_all<V, 1, false>(A, i0, i1, j0, j1, pre, x);
  column_pass_all<V, 3, true>(A, i0, i1, j0, j1, pre, x);
}

}  // namespace

// REDUCTION_KERNELS(NS, ATTR, V): the entry points of namespace NS, built with ATTR for
// vectors V.
#define REDUCTION_KERNELS(NS, ATTR, V)                                                  \
  namespace NS {                                                                       \
  ATTR void row_sums(Planes A, int i0, int i1, int j0, int j1, const Pending& pre,     \
                     const RowSumArrays& x) {                                          \
    row_sums_any<V>(A, i0, i1, j0, j1, pre, x);                                        \
  }                                                                                    \
  ATTR void column_pass(Planes A, int i0, int i1, int j0, int j1, const Pending& pre,  \
                        bool store, const ColumnPassArrays& x) {                       \
    column_pass_any<V>(A, i0, i1, j0, j1, pre, store, x);                              \
  }                                                                                    \
  }

REDUCTION_KERNELS(baseline, , v4d)
#if SVDFAST_X86
REDUCTION_KERNELS(avx2, SVDFAST_AVX2, v4d)
REDUCTION_KERNELS(avx512, SVDFAST_AVX512, v8d)
#endif

}  // namespace svdfast

// The kernels of fast_kernels.hpp. A vector of four doubles
// holds four independent elements; all arithmetic on it is lane by lane, so each lane
// does exactly the Real operations of the scalar code.
#include "fast_kernels.hpp"

#include <algorithm>
#include <cstring>

// The versions for wider vectors exist on x86 processors only; elsewhere the baseline
// version is the only one.
#if defined(__x86_64__) || defined(__i386__)
#define SVDFAST_X86 1
#else
#define SVDFAST_X86 0
#endif

namespace svdfast {
namespace {

typedef double v4d __attribute__((vector_size(32)));

#define INL inline __attribute__((always_inline))

INL v4d ld(const double* p) {
  v4d v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
INL void st(double* p, v4d v) { std::memcpy(p, &v, sizeof v); }
INL v4d bc(double x) { return v4d{x, x, x, x}; }

// Rows of a 4 x 4 block given as its four columns (and back).
INL void transpose(v4d& a, v4d& b, v4d& c, v4d& d) {
  const v4d t0 = __builtin_shufflevector(a, b, 0, 4, 2, 6);
  const v4d t1 = __builtin_shufflevector(a, b, 1, 5, 3, 7);
  const v4d t2 = __builtin_shufflevector(c, d, 0, 4, 2, 6);
  const v4d t3 = __builtin_shufflevector(c, d, 1, 5, 3, 7);
  a = __builtin_shufflevector(t0, t2, 0, 1, 4, 5);
  b = __builtin_shufflevector(t1, t3, 0, 1, 4, 5);
  c = __builtin_shufflevector(t0, t2, 2, 3, 6, 7);
  d = __builtin_shufflevector(t1, t3, 2, 3, 6, 7);
}

// ---- row_sums -----------------------------------------------------------------

// NV vectors of rows starting at row i, columns j0..j1-1.
template <int NV>
INL void sums_block(Planes A, int i, int j0, int j1, const double* wr, const double* wi,
                    double* pr, double* pi) {
  v4d sr[NV], si[NV];
  for (int v = 0; v < NV; ++v) {
    sr[v] = ld(pr + i + 4 * v);
    si[v] = ld(pi + i + 4 * v);
  }
  for (int j = j0; j < j1; ++j) {
    const double* colr = A.re + i + j * A.LD;
    const double* coli = A.im + i + j * A.LD;
    // p + cmul(A, conj(w))
    const v4d xr = bc(wr[j]), xi = bc(-wi[j]);
    for (int v = 0; v < NV; ++v) {
      const v4d ar = ld(colr + 4 * v), ai = ld(coli + 4 * v);
      sr[v] = sr[v] + (ar * xr - ai * xi);
      si[v] = si[v] + (ar * xi + ai * xr);
    }
  }
  for (int v = 0; v < NV; ++v) {
    st(pr + i + 4 * v, sr[v]);
    st(pi + i + 4 * v, si[v]);
  }
}

// ---- column_pass --------------------------------------------------------------

// Columns j..j+NC-1, rows i0..i1-1.
template <int NC>
INL void column_block(Planes A, int i0, int i1, int j, const double* t2r, const double* t2i,
                      const double* wr, const double* wi, bool right, const double* vr,
                      const double* vi, double* qr, double* qi, const double* w2r,
                      const double* w2i) {
  constexpr int NH = NC / 4;
  v4d sr[NH], si[NH];
  for (int h = 0; h < NH; ++h) sr[h] = si[h] = v4d{0.0, 0.0, 0.0, 0.0};
  double bwr[NC], bwi[NC];
  for (int c = 0; c < NC; ++c) {
    bwr[c] = wr[j + c];
    bwi[c] = wi[j + c];
  }
  int i = i0;
  for (; i + 4 <= i1; i += 4) {
    v4d xr[NC], xi[NC];
    const v4d cr = ld(t2r + i), ci = ld(t2i + i);
    for (int c = 0; c < NC; ++c) {
      double* colr = A.re + i + (j + c) * A.LD;
      double* coli = A.im + i + (j + c) * A.LD;
      xr[c] = ld(colr);
      xi[c] = ld(coli);
      if (right) {
        // A - cmul(2p, w)
        const v4d br = bc(bwr[c]), bi = bc(bwi[c]);
        const v4d tr = cr * br - ci * bi;
        const v4d ti = cr * bi + ci * br;
        xr[c] = xr[c] - tr;
        xi[c] = xi[c] - ti;
        st(colr, xr[c]);
        st(coli, xi[c]);
      }
    }
    // Now lanes run along the columns: xr[4h + r] is row i + r of columns j + 4h ...
    for (int h = 0; h < NH; ++h) {
      transpose(xr[4 * h], xr[4 * h + 1], xr[4 * h + 2], xr[4 * h + 3]);
      transpose(xi[4 * h], xi[4 * h + 1], xi[4 * h + 2], xi[4 * h + 3]);
    }
    for (int r = 0; r < 4; ++r) {
      // q + cmul(conj(v), A)
      const v4d ur = bc(vr[i + r]), ui = bc(-vi[i + r]);
      for (int h = 0; h < NH; ++h) {
        const v4d yr = xr[4 * h + r], yi = xi[4 * h + r];
        sr[h] = sr[h] + (ur * yr - ui * yi);
        si[h] = si[h] + (ur * yi + ui * yr);
      }
    }
  }
  const int ivec = i;
  for (; i < i1; ++i) {
    double yr[NC], yi[NC];
    for (int c = 0; c < NC; ++c) {
      double& ar = A.re[i + (j + c) * A.LD];
      double& ai = A.im[i + (j + c) * A.LD];
      if (right) {
        const double tr = t2r[i] * bwr[c] - t2i[i] * bwi[c];
        const double ti = t2r[i] * bwi[c] + t2i[i] * bwr[c];
        ar = ar - tr;
        ai = ai - ti;
      }
      yr[c] = ar;
      yi[c] = ai;
    }
    const v4d ur = bc(vr[i]), ui = bc(-vi[i]);
    for (int h = 0; h < NH; ++h) {
      const v4d zr = ld(yr + 4 * h), zi = ld(yi + 4 * h);
      sr[h] = sr[h] + (ur * zr - ui * zi);
      si[h] = si[h] + (ur * zi + ui * zr);
    }
  }
  for (int h = 0; h < NH; ++h) {
    st(qr + j + 4 * h, sr[h]);
    st(qi + j + 4 * h, si[h]);
  }
  // The left update with the sums just formed, while the columns are in cache.
  for (int c = 0; c < NC; ++c) {
    double* colr = A.re + (j + c) * A.LD;
    double* coli = A.im + (j + c) * A.LD;
    const double qcr = qr[j + c], qci = qi[j + c];
    const v4d br = bc(qcr), bi = bc(qci);
    int k = i0;
    for (; k < ivec; k += 4) {
      // A - cmul(2w, q)
      const v4d cr = ld(w2r + k), ci = ld(w2i + k);
      const v4d tr = cr * br - ci * bi;
      const v4d ti = cr * bi + ci * br;
      st(colr + k, ld(colr + k) - tr);
      st(coli + k, ld(coli + k) - ti);
    }
    for (; k < i1; ++k) {
      const double tr = w2r[k] * qcr - w2i[k] * qci;
      const double ti = w2r[k] * qci + w2i[k] * qcr;
      colr[k] = colr[k] - tr;
      coli[k] = coli[k] - ti;
    }
  }
}

// ---- replay_group -------------------------------------------------------------

constexpr int G = GROUP;
constexpr int ES = 2 * G;  // doubles per element

// The replay is written for a vector type V of doubles. Four lanes: vectors of eight
// built by this compiler came out slower (their broadcasts go lane by lane).
template <class V>
constexpr int LANES = static_cast<int>(sizeof(V) / sizeof(double));

template <class V>
INL V ldv(const double* p) {
  V v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
template <class V>
INL void stv(double* p, V v) {
  std::memcpy(p, &v, sizeof v);
}
template <class V>
INL V bcv(double x);
template <>
INL v4d bcv<v4d>(double x) {
  return v4d{x, x, x, x};
}

template <class V>
struct Elem {
  static constexpr int NV = G / LANES<V>;  // vectors per part of one element
  V r[NV], i[NV];
};
template <class V>
INL Elem<V> lde(const double* p) {
  Elem<V> e;
  for (int v = 0; v < Elem<V>::NV; ++v) {
    e.r[v] = ldv<V>(p + LANES<V> * v);
    e.i[v] = ldv<V>(p + G + LANES<V> * v);
  }
  return e;
}
template <class V>
INL void ste(double* p, const Elem<V>& e) {
  for (int v = 0; v < Elem<V>::NV; ++v) {
    stv<V>(p + LANES<V> * v, e.r[v]);
    stv<V>(p + G + LANES<V> * v, e.i[v]);
  }
}
template <class V>
INL Elem<V> zero() {
  Elem<V> e;
  for (int v = 0; v < Elem<V>::NV; ++v) e.r[v] = e.i[v] = bcv<V>(0.0);
  return e;
}
// s + cmul(conj(w), x)
template <class V>
INL void acc_conj(Elem<V>& s, double wr, double wi, const Elem<V>& x) {
  const V ar = bcv<V>(wr), ai = bcv<V>(-wi);
  for (int v = 0; v < Elem<V>::NV; ++v) {
    s.r[v] = s.r[v] + (ar * x.r[v] - ai * x.i[v]);
    s.i[v] = s.i[v] + (ar * x.i[v] + ai * x.r[v]);
  }
}

template <bool LEFT, class V>
INL void reflect(Elem<V>& x, double wr, double wi, const Elem<V>& p) {
  for (int v = 0; v < Elem<V>::NV; ++v) {
    V tr, ti;
    if (LEFT) {
      // cmul(2w, p)
      const V ar = bcv<V>(2.0 * wr), ai = bcv<V>(2.0 * wi);
      tr = ar * p.r[v] - ai * p.i[v];
      ti = ar * p.i[v] + ai * p.r[v];
    } else {
      // cmul(2p, w)
      const V ar = 2.0 * p.r[v], ai = 2.0 * p.i[v];
      const V br = bcv<V>(wr), bi = bcv<V>(wi);
      tr = ar * br - ai * bi;
      ti = ar * bi + ai * br;
    }
    x.r[v] = x.r[v] - tr;
    x.i[v] = x.i[v] - ti;
  }
}

template <bool LEFT, class V>
INL void reflections(double* buf, const Reflections& R) {
  const int n = R.n;
  const int nk = static_cast<int>(R.off.size());
  if (nk == 0) return;
  Elem<V> p = zero<V>();
  {
    const double* wr = R.w + R.off[0];
    const double* wi = wr + (n - R.first);
    for (int e = R.first; e < n; ++e) acc_conj(p, wr[e - R.first], wi[e - R.first], lde<V>(buf + e * ES));
  }
  for (int k = 0; k < nk; ++k) {
    // Reflection k on elements f..n-1, fused with the sums of reflection k+1, which
    // starts one element later.
    const int f = R.first + k;
    const double* wr = R.w + R.off[k];
    const double* wi = wr + (n - f);
    const bool more = k + 1 < nk;
    const double* nwr = more ? R.w + R.off[k + 1] : nullptr;
    const double* nwi = more ? nwr + (n - f - 1) : nullptr;
    Elem<V> q = zero<V>();
    {
      Elem<V> x = lde<V>(buf + f * ES);
      reflect<LEFT>(x, wr[0], wi[0], p);
      ste(buf + f * ES, x);
    }
    if (more) {
      for (int e = f + 1; e < n; ++e) {
        Elem<V> x = lde<V>(buf + e * ES);
        reflect<LEFT>(x, wr[e - f], wi[e - f], p);
        ste(buf + e * ES, x);
        acc_conj(q, nwr[e - f - 1], nwi[e - f - 1], x);
      }
    } else {
      for (int e = f + 1; e < n; ++e) {
        Elem<V> x = lde<V>(buf + e * ES);
        reflect<LEFT>(x, wr[e - f], wi[e - f], p);
        ste(buf + e * ES, x);
      }
    }
    p = q;
  }
}

template <class V>
INL void phases(double* buf, const Reflections& R) {
  for (int e = R.phase_first; e < R.n; ++e) {
    Elem<V> x = lde<V>(buf + e * ES);
    const V br = bcv<V>(R.phr[e]), bi = bcv<V>(R.phi[e]);
    for (int v = 0; v < Elem<V>::NV; ++v) {
      // cmul(x, ph)
      const V xr = x.r[v], xi = x.i[v];
      x.r[v] = xr * br - xi * bi;
      x.i[v] = xr * bi + xi * br;
    }
    ste(buf + e * ES, x);
  }
}

// W consecutive sweeps m0 .. m0 + W - 1 of R on the NV LANES lanes from l0, as a wave:
// at time t sweep j rotates the pair (t - 2j, t - 2j + 1). A rotation thus comes after
// the one before it in its sweep and after every rotation of an earlier sweep that
// touches either of its elements, and before those of later sweeps: each element goes
// through its rotations in the order of the plain routine. The W sweeps touch disjoint
// pairs at any time and each keeps the element it carries to its next rotation in
// registers; the elements between the sweeps stay in the first-level cache.
template <class V, int W, int NV>
INL void rotation_wave(double* buf, const Rotations& R, int m0, int l0) {
  constexpr int L = LANES<V>;
  int f[W], end[W];
  const double* cc[W];
  const double* ss[W];
  V xr[W][NV], xi[W][NV];
  int t0 = 0, t1 = 0;
  for (int j = 0; j < W; ++j) {
    f[j] = R.sw_first[m0 + j];
    end[j] = f[j] + R.sw_count[m0 + j];
    cc[j] = R.c.data() + R.sw_off[m0 + j] - f[j];
    ss[j] = R.s.data() + R.sw_off[m0 + j] - f[j];
    for (int v = 0; v < NV; ++v) xr[j][v] = xi[j][v] = bcv<V>(0.0);
    const int first = f[j] + 2 * j, last = end[j] - 1 + 2 * j;
    if (j == 0 || first < t0) t0 = first;
    if (j == 0 || last > t1) t1 = last;
  }
  // Rotation e of sweep j: (x, y) := (c x - s y, s x + c y), x carried, y element e + 1.
  auto rotate = [&](int j, int e, double* pe) __attribute__((always_inline)) {
    const double c = cc[j][e], s = ss[j][e];
    for (int v = 0; v < NV; ++v) {
      const V yr = ldv<V>(pe + ES + L * v), yi = ldv<V>(pe + ES + G + L * v);
      stv<V>(pe + L * v, c * xr[j][v] - s * yr);
      stv<V>(pe + G + L * v, c * xi[j][v] - s * yi);
      xr[j][v] = s * xr[j][v] + c * yr;
      xi[j][v] = s * xi[j][v] + c * yi;
    }
  };
  // The general step of sweep j at time t, with its first and last rotation.
  auto step = [&](int t, int j) __attribute__((always_inline)) {
    const int e = t - 2 * j;
    if (e < f[j] || e >= end[j]) return;
    double* pe = buf + e * ES + l0;
    if (e == f[j]) {
      for (int v = 0; v < NV; ++v) {
        xr[j][v] = ldv<V>(pe + L * v);
        xi[j][v] = ldv<V>(pe + G + L * v);
      }
    }
    rotate(j, e, pe);
    if (e == end[j] - 1) {
      for (int v = 0; v < NV; ++v) {
        stv<V>(pe + ES + L * v, xr[j][v]);
        stv<V>(pe + ES + G + L * v, xi[j][v]);
      }
    }
  };
  // The times at which every sweep is past its first rotation and before its last.
  int a = t0, b = t1;
  for (int j = 0; j < W; ++j) {
    a = std::max(a, f[j] + 2 * j + 1);
    b = std::min(b, end[j] - 2 + 2 * j);
  }
  int t = t0;
  if (a <= b) {
    for (; t < a; ++t)
      for (int j = 0; j < W; ++j) step(t, j);
    for (; t <= b; ++t) {
#pragma GCC unroll 16
      for (int j = 0; j < W; ++j) rotate(j, t - 2 * j, buf + (t - 2 * j) * ES + l0);
    }
  }
  for (; t <= t1; ++t)
    for (int j = 0; j < W; ++j) step(t, j);
}

// All sweeps of R, W at a time (the rest one at a time), on every group of NV vectors of
// lanes.
template <class V, int W, int NV>
INL void rotations(double* buf, const Rotations& R) {
  const int ns = static_cast<int>(R.sw_first.size());
  for (int l0 = 0; l0 < G; l0 += NV * LANES<V>) {
    int m = 0;
    for (; m + W <= ns; m += W) rotation_wave<V, W, NV>(buf, R, m, l0);
    for (; m < ns; ++m) rotation_wave<V, 1, NV>(buf, R, m, l0);
  }
}

template <class V>
INL void replay_reflections_all(double* buf, const Reflections& R) {
  if (R.left)
    reflections<true, V>(buf, R);
  else
    reflections<false, V>(buf, R);
  phases<V>(buf, R);
}

// The entry points, each built for one instruction set. The helpers above are inlined
// into them and so compiled for that set; the arithmetic is the same in every version.
INL void row_sums_all(Planes A, int i0, int i1, int j0, int j1, const double* wr,
                      const double* wi, double* pr, double* pi) {
  const int iend = i0 + ((i1 - i0 + 3) / 4) * 4;
  for (int i = i0; i < iend; ++i) pr[i] = pi[i] = 0.0;
  constexpr int CB = 4;  // columns per block: few streams from memory at a time
  for (int jb = j0; jb < j1; jb += CB) {
    const int je = jb + CB < j1 ? jb + CB : j1;
    int i = i0;
    for (; i + 16 <= iend; i += 16) sums_block<4>(A, i, jb, je, wr, wi, pr, pi);
    for (; i < iend; i += 4) sums_block<1>(A, i, jb, je, wr, wi, pr, pi);
  }
}

INL void column_pass_all(Planes A, int i0, int i1, int j0, int j1, const double* t2r,
                         const double* t2i, const double* wr, const double* wi, bool right,
                         const double* vr, const double* vi, double* qr, double* qi,
                         const double* w2r, const double* w2i) {
  // Four columns at a time: fewer streams from memory than eight, and as fast.
  for (int j = j0; j < j1; j += 4)
    column_block<4>(A, i0, i1, j, t2r, t2i, wr, wi, right, vr, vi, qr, qi, w2r, w2i);
}

// SVDFAST_KERNELS(NS, ATTR, WAVE, WNV): the kernels in namespace NS, built with the
// attribute ATTR; the rotations go WAVE sweeps at a time over WNV vectors of lanes, as
// many as the registers of the instruction set hold.
#define SVDFAST_KERNELS(NS, ATTR, WAVE, WNV)                                                    \
  namespace NS {                                                                                \
  ATTR void row_sums(Planes A, int i0, int i1, int j0, int j1, const double* wr,                \
                     const double* wi, double* pr, double* pi) {                                \
    row_sums_all(A, i0, i1, j0, j1, wr, wi, pr, pi);                                            \
  }                                                                                             \
  ATTR void column_pass(Planes A, int i0, int i1, int j0, int j1, const double* t2r,            \
                        const double* t2i, const double* wr, const double* wi, bool right,      \
                        const double* vr, const double* vi, double* qr, double* qi,             \
                        const double* w2r, const double* w2i) {                                 \
    column_pass_all(A, i0, i1, j0, j1, t2r, t2i, wr, wi, right, vr, vi, qr, qi, w2r, w2i);      \
  }                                                                                             \
  ATTR void replay_reflections(double* buf, const Reflections& R) {                             \
    replay_reflections_all<v4d>(buf, R);                                                        \
  }                                                                                             \
  ATTR void replay_rotations(double* buf, const Rotations& R) {                                 \
    rotations<v4d, WAVE, WNV>(buf, R);                                                          \
  }                                                                                             \
  const Kernels kernels{row_sums, column_pass, replay_reflections, replay_rotations};           \
  }

SVDFAST_KERNELS(baseline, , 2, 1)
#if SVDFAST_X86
SVDFAST_KERNELS(avx2, __attribute__((target("avx2"))), 2, 2)
SVDFAST_KERNELS(avx512, __attribute__((target("avx512f,avx512vl,avx512dq,avx512bw"))), 2, 4)
#endif

}  // namespace

const char* variant_name(Variant v) {
  switch (v) {
    case Variant::avx512:
      return "avx512";
    case Variant::avx2:
      return "avx2";
    case Variant::baseline:
      break;
  }
  return "baseline";
}

bool can_run(Variant v) {
  switch (v) {
    case Variant::baseline:
      return true;
#if SVDFAST_X86
    case Variant::avx2:
      return __builtin_cpu_supports("avx2");
    case Variant::avx512:
      return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512vl") &&
             __builtin_cpu_supports("avx512dq") && __builtin_cpu_supports("avx512bw");
#else
    default:
      return false;
#endif
  }
  return false;
}

Variant best_variant() {
  for (Variant v : {Variant::avx512, Variant::avx2})
    if (can_run(v)) return v;
  return Variant::baseline;
}

const Kernels& kernels(Variant v) {
#if SVDFAST_X86
  if (v == Variant::avx512 && can_run(v)) return avx512::kernels;
  if (v == Variant::avx2 && can_run(v)) return avx2::kernels;
#else
  (void)v;
#endif
  return baseline::kernels;
}

}  // namespace svdfast

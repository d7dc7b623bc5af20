// The replay of the reflections and phases of the reduction on one or two blocks of
// vectors (replay_reflections of fast_kernels.hpp), in every version.
//
// Reflection k of a left factor is x := x - (2w) * p, of a right factor x := x - (2p) * w,
// with p the sum of reflection k. Both are replayed here as x := x - w * (2p): doubling
// is exact (w and p are bounded by the norms of unit vectors, far from overflow), so
// (2 wr) pr and wr (2 pr) are the same rounded product, and the two forms
// differ only in the order of the two terms of the imaginary part, whose sum does not
// depend on it. The sums s + conj(w) x are formed as (s.r + (wr xr + wi xi),
// s.i + (wr xi - wi xr)), which are the same operations as with the negated wi.
#include "fast_vectors.hpp"
#include "kernel_variants.hpp"

namespace svdfast {
namespace {


// One element of the blocks of the kernel, vector by vector: the reflection with
// vector (br, bi) and twice its sum P, x := x - w * P, stored back; then, with (ar, ai)
// of the next reflection when GATHER, its sum s := s + conj(w) * x. Going vector by
// vector keeps few parts of x live at once.
template <class V, bool GATHER>
INL void element(double* el, V br, V bi, const Elem<V>& P, V ar, V ai, Elem<V>& s) {
  for (int v = 0; v < Elem<V>::NV; ++v) {
    V xr = ldv<V>(el + LANES<V> * v), xi = ldv<V>(el + G + LANES<V> * v);
    const V tr = br * P.r[v] - bi * P.i[v];
    const V ti = br * P.i[v] + bi * P.r[v];
    xr = xr - tr;
    xi = xi - ti;
    stv<V>(el + LANES<V> * v, xr);
    stv<V>(el + G + LANES<V> * v, xi);
    if (GATHER) {
      s.r[v] = s.r[v] + (ar * xr + ai * xi);
      s.i[v] = s.i[v] + (ar * xi - ai * xr);
    }
  }
}

// s := s + conj(w) * x
template <class V>
INL void gather(Elem<V>& s, V ar, V ai, const Elem<V>& x) {
  for (int v = 0; v < Elem<V>::NV; ++v) {
    s.r[v] = s.r[v] + (ar * x.r[v] + ai * x.i[v]);
    s.i[v] = s.i[v] + (ar * x.i[v] - ai * x.r[v]);
  }
}

template <class V>
INL Elem<V> twice(const Elem<V>& p) {
  Elem<V> P;
  for (int v = 0; v < Elem<V>::NV; ++v) {
    P.r[v] = 2.0 * p.r[v];
    P.i[v] = 2.0 * p.i[v];
  }
  return P;
}

// The reflections of R on NB blocks at once: each element of the vectors of the
// reflections, read once, serves every block.
template <class V, int NB>
INL void reflections(double* const* bufs, const Reflections& R) {
  const int n = R.n;
  const int nk = static_cast<int>(R.off.size());
  if (nk == 0) return;
  Elem<V> p[NB];
  for (int b = 0; b < NB; ++b) p[b] = zero<V>();
  {
    const double* wr = R.w + R.off[0];
    const double* wi = wr + (n - R.first);
    for (int e = R.first; e < n; ++e) {
      const V ar = bcv<V>(wr[e - R.first]), ai = bcv<V>(wi[e - R.first]);
      for (int b = 0; b < NB; ++b) gather(p[b], ar, ai, lde<V>(bufs[b] + e * ES));
    }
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
    // Each element of the vectors of the reflections is read once, before the blocks
    // are written (which the compiler must otherwise assume may change it).
    Elem<V> P[NB], q[NB];
    const V br0 = bcv<V>(wr[0]), bi0 = bcv<V>(wi[0]);
    for (int b = 0; b < NB; ++b) {
      P[b] = twice(p[b]);
      q[b] = zero<V>();
      element<V, false>(bufs[b] + f * ES, br0, bi0, P[b], br0, bi0, q[b]);
    }
    if (more) {
      for (int e = f + 1; e < n; ++e) {
        const V br = bcv<V>(wr[e - f]), bi = bcv<V>(wi[e - f]);
        const V ar = bcv<V>(nwr[e - f - 1]), ai = bcv<V>(nwi[e - f - 1]);
        for (int b = 0; b < NB; ++b) element<V, true>(bufs[b] + e * ES, br, bi, P[b], ar, ai, q[b]);
      }
    } else {
      for (int e = f + 1; e < n; ++e) {
        const V br = bcv<V>(wr[e - f]), bi = bcv<V>(wi[e - f]);
        for (int b = 0; b < NB; ++b) element<V, false>(bufs[b] + e * ES, br, bi, P[b], br, bi, q[b]);
      }
    }
    for (int b = 0; b < NB; ++b) p[b] = q[b];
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

// The reflections and phases on blk and, if not null, blk2. Vectors of eight doubles
// leave registers for two blocks at once; with vectors of four, the blocks go one by one.
template <class V>
INL void replay_reflections_all(double* blk, double* blk2, const Reflections& R) {
  double* const bufs[2] = {blk, blk2};
  if constexpr (LANES<V> == 8) {
    if (blk2 != nullptr)
      reflections<V, 2>(bufs, R);
    else
      reflections<V, 1>(bufs, R);
  } else {
    reflections<V, 1>(bufs, R);
    if (blk2 != nullptr) reflections<V, 1>(bufs + 1, R);
  }
  phases<V>(blk, R);
  if (blk2 != nullptr) phases<V>(blk2, R);
}

}  // namespace

// The AVX-512 version works on vectors of eight doubles (two per part of an element),
// the AVX2 one on vectors of four, the baseline on the two of the oldest x86 and other
// processors (vectors of four it would split and spill).
#define REFLECTION_KERNELS(NS, ATTR, V)                               \
  namespace NS {                                                      \
  ATTR void replay_reflections(double* blk, double* blk2, const Reflections& R) { \
    replay_reflections_all<V>(blk, blk2, R);                          \
  }                                                                   \
  }

REFLECTION_KERNELS(baseline, , v2d)
#if SVDFAST_X86
REFLECTION_KERNELS(avx2, SVDFAST_AVX2, v4d)
REFLECTION_KERNELS(avx512, SVDFAST_AVX512, v8d)
#endif

}  // namespace svdfast

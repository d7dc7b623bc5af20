// The replay of the reflections and phases of the reduction on a block of vectors
// (replay_reflections of fast_kernels.hpp), in every version.
//
// Reflection k of a left factor is x := x - (2w) * p, of a right factor x := x - (2p) * w,
// with p the sum of reflection k. Both are replayed here as x := x - w * (2p): doubling
// is exact, so (2 wr) pr and wr (2 pr) are the same rounded product, and the two forms
// differ only in the order of the two terms of the imaginary part, whose sum does not
// depend on it. The sums s + conj(w) x are formed as (s.r + (wr xr + wi xi),
// s.i + (wr xi - wi xr)), which are the same operations as with the negated wi.
#include "fast_vectors.hpp"
#include "kernel_variants.hpp"

namespace svdfast {
namespace {

typedef double v8d __attribute__((vector_size(64)));
template <>
INL v8d bcv<v8d>(double x) {
  // A shuffle of lane 0, which the compiler turns into one broadcast (an initialiser of
  // eight equal lanes it builds lane by lane).
  const v8d z{x};
  return __builtin_shufflevector(z, z, 0, 0, 0, 0, 0, 0, 0, 0);
}

// x := x - w * P, where P is twice the sum of the reflection.
template <class V>
INL void reflect(Elem<V>& x, double wr, double wi, const Elem<V>& P) {
  const V br = bcv<V>(wr), bi = bcv<V>(wi);
  for (int v = 0; v < Elem<V>::NV; ++v) {
    const V tr = br * P.r[v] - bi * P.i[v];
    const V ti = br * P.i[v] + bi * P.r[v];
    x.r[v] = x.r[v] - tr;
    x.i[v] = x.i[v] - ti;
  }
}

// s := s + conj(w) * x
template <class V>
INL void gather(Elem<V>& s, double wr, double wi, const Elem<V>& x) {
  const V ar = bcv<V>(wr), ai = bcv<V>(wi);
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

template <class V>
INL void reflections(double* buf, const Reflections& R) {
  const int n = R.n;
  const int nk = static_cast<int>(R.off.size());
  if (nk == 0) return;
  Elem<V> p = zero<V>();
  {
    const double* wr = R.w + R.off[0];
    const double* wi = wr + (n - R.first);
    for (int e = R.first; e < n; ++e) gather(p, wr[e - R.first], wi[e - R.first], lde<V>(buf + e * ES));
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
    const Elem<V> P = twice(p);
    Elem<V> q = zero<V>();
    {
      Elem<V> x = lde<V>(buf + f * ES);
      reflect(x, wr[0], wi[0], P);
      ste(buf + f * ES, x);
    }
    if (more) {
      for (int e = f + 1; e < n; ++e) {
        Elem<V> x = lde<V>(buf + e * ES);
        reflect(x, wr[e - f], wi[e - f], P);
        ste(buf + e * ES, x);
        gather(q, nwr[e - f - 1], nwi[e - f - 1], x);
      }
    } else {
      for (int e = f + 1; e < n; ++e) {
        Elem<V> x = lde<V>(buf + e * ES);
        reflect(x, wr[e - f], wi[e - f], P);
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

template <class V>
INL void replay_reflections_all(double* buf, const Reflections& R) {
  reflections<V>(buf, R);
  phases<V>(buf, R);
}

}  // namespace

// The AVX-512 version works on vectors of eight doubles (two per part of an element),
// the others on vectors of four.
#define REFLECTION_KERNELS(NS, ATTR, V)                               \
  namespace NS {                                                      \
  ATTR void replay_reflections(double* buf, const Reflections& R) {   \
    replay_reflections_all<V>(buf, R);                                \
  }                                                                   \
  }

REFLECTION_KERNELS(baseline, , v4d)
#if SVDFAST_X86
REFLECTION_KERNELS(avx2, SVDFAST_AVX2, v4d)
REFLECTION_KERNELS(avx512, SVDFAST_AVX512, v8d)
#endif

}  // namespace svdfast

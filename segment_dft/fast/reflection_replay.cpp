// The replay of the reflections and phases of the reduction on a block of vectors
// (replay_reflections of fast_kernels.hpp), in every version.
#include "fast_vectors.hpp"
#include "kernel_variants.hpp"

namespace svdfast {
namespace {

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

template <class V>
INL void replay_reflections_all(double* buf, const Reflections& R) {
  if (R.left)
    reflections<true, V>(buf, R);
  else
    reflections<false, V>(buf, R);
  phases<V>(buf, R);
}

}  // namespace

#define REFLECTION_KERNELS(NS, ATTR)                                   \
  namespace NS {                                                      \
  ATTR void replay_reflections(double* buf, const Reflections& R) {   \
    replay_reflections_all<v4d>(buf, R);                              \
  }                                                                   \
  }

REFLECTION_KERNELS(baseline, )
#if SVDFAST_X86
REFLECTION_KERNELS(avx2, SVDFAST_AVX2)
REFLECTION_KERNELS(avx512, SVDFAST_AVX512)
#endif

}  // namespace svdfast

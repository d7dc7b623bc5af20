// The replay of the rotations of the iteration on a block of vectors (replay_rotations
// of fast_kernels.hpp), in every version.
#include <algorithm>

#include "fast_vectors.hpp"
#include "kernel_variants.hpp"

namespace svdfast {
namespace {

// A Real times a vector multiplies every lane by it (one broadcast).

// W consecutive sweeps m0 .. m0 + W - 1 of R on the NV vectors of lanes from l0 (of
// each part), as a wave: at time t sweep j rotates the pair (t - 2j, t - 2j + 1). A
// rotation thus comes after the one before it in its sweep and after every rotation of
// an earlier sweep that touches either of its elements, and before those of later
// sweeps: each element goes through its rotations in the order of the plain routine.
// The W sweeps touch disjoint pairs at any time and each keeps the element it carries to
// its next rotation in registers. While every sweep is inside its range, the element
// that sweep j leaves at time t is the one that sweep j + 1 takes at time t + 1, and it
// goes from one to the other in registers too: the wave loads one element and stores
// one per step.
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
    for (int v = 0; v < NV; ++v) xr[j][v] = xi[j][v] = V{};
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
    // yr[j], yi[j]: the element that sweep j left at the time before, which sweep j + 1
    // rotates now (at time a, from memory).
    V yr[W][NV], yi[W][NV];
    for (int j = 0; j + 1 < W; ++j) {
      const double* p = buf + (a - 1 - 2 * j) * ES + l0;
      for (int v = 0; v < NV; ++v) {
        yr[j][v] = ldv<V>(p + L * v);
        yi[j][v] = ldv<V>(p + G + L * v);
      }
    }
    for (; t <= b; ++t) {
      // The last sweep first, so that each sweep takes what the one before it left at
      // the time before.
#pragma GCC unroll 16
      for (int j = W - 1; j >= 0; --j) {
        const int e = t - 2 * j;
        double* pe = buf + e * ES + l0;
        const double c = cc[j][e], s = ss[j][e];
        // The cosines and sines are 2 W streams read one Real a step; asked for two
        // lines ahead, their misses stay off the multiplies (the processor's own
        // prefetch falls behind when other cores keep the memory busy).
        __builtin_prefetch(cc[j] + e + 16);
        __builtin_prefetch(ss[j] + e + 16);
#pragma GCC unroll 4
        for (int v = 0; v < NV; ++v) {
          V ur, ui;
          if (j == 0) {
            ur = ldv<V>(pe + ES + L * v);
            ui = ldv<V>(pe + ES + G + L * v);
          } else {
            ur = yr[j - 1][v];
            ui = yi[j - 1][v];
          }
          const V orr = c * xr[j][v] - s * ur, oi = c * xi[j][v] - s * ui;
          xr[j][v] = s * xr[j][v] + c * ur;
          xi[j][v] = s * xi[j][v] + c * ui;
          if (j == W - 1) {
            stv<V>(pe + L * v, orr);
            stv<V>(pe + G + L * v, oi);
          } else {
            yr[j][v] = orr;
            yi[j][v] = oi;
          }
        }
      }
    }
    for (int j = 0; j + 1 < W; ++j) {
      double* p = buf + (b - 2 * j) * ES + l0;
      for (int v = 0; v < NV; ++v) {
        stv<V>(p + L * v, yr[j][v]);
        stv<V>(p + G + L * v, yi[j][v]);
      }
    }
  }
  for (; t <= t1; ++t)
    for (int j = 0; j < W; ++j) step(t, j);
}

// The sweeps m .. ns - 1 (fewer than W) as one wave.
template <class V, int W, int NV>
INL void rest_wave(double* buf, const Rotations& R, int m, int ns, int l0) {
  if constexpr (W > 1) {
    if (ns - m == W - 1) return rotation_wave<V, W - 1, NV>(buf, R, m, l0);
    rest_wave<V, W - 1, NV>(buf, R, m, ns, l0);
  }
}

// All sweeps of R, W at a time (the rest in one shorter wave), on every group of NV
// vectors of lanes.
template <class V, int W, int NV>
INL void rotations(double* buf, const Rotations& R) {
  const int ns = static_cast<int>(R.sw_first.size());
  for (int l0 = 0; l0 < G; l0 += NV * LANES<V>) {
    int m = 0;
    for (; m + W <= ns; m += W) rotation_wave<V, W, NV>(buf, R, m, l0);
    if (m < ns) rest_wave<V, W, NV>(buf, R, m, ns, l0);
  }
}

}  // namespace

// ROTATION_KERNELS(NS, ATTR, V, WAVE, WNV): the rotations go WAVE sweeps at a time over
// WNV vectors V of lanes, as many as the registers of the instruction set hold: with
// AVX-512, three sweeps over a whole element (four vectors of eight) carry 12 vectors and
// pass 8 between them, of 32 registers.
#define ROTATION_KERNELS(NS, ATTR, V, WAVE, WNV)                  \
  namespace NS {                                                \
  ATTR void replay_rotations(double* buf, const Rotations& R) { \
    rotations<V, WAVE, WNV>(buf, R);                            \
  }                                                             \
  }

ROTATION_KERNELS(baseline, , v2d, 2, 2)
#if SVDFAST_X86
ROTATION_KERNELS(avx2, SVDFAST_AVX2, v4d, 2, 2)
ROTATION_KERNELS(avx512, SVDFAST_AVX512, v8d, 3, 2)
#endif

}  // namespace svdfast

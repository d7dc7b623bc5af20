// Vector helpers shared by the kernels of the fast decomposition (internal to them).
// A vector of doubles holds independent elements; all arithmetic on it is lane by lane,
// so each lane does exactly the Real operations of the scalar code.
#pragma once

#include <cstring>

#include "fast_kernels.hpp"

// The versions for wider vectors exist on x86 processors only; elsewhere the baseline
// version is the only one.
#if defined(__x86_64__) || defined(__i386__)
#define SVDFAST_X86 1
#else
#define SVDFAST_X86 0
#endif

// The attributes of the versions built for AVX2 and AVX-512.
#define SVDFAST_AVX2 __attribute__((target("avx2")))
#define SVDFAST_AVX512 __attribute__((target("avx512f,avx512vl,avx512dq,avx512bw")))

namespace svdfast {
namespace {

// Vectors of two, four and eight doubles: the baseline versions work on two (the
// vectors of every x86 processor and of others), AVX2 on four, AVX-512 on eight.
typedef double v2d __attribute__((vector_size(16)));
typedef double v4d __attribute__((vector_size(32)));
typedef double v8d __attribute__((vector_size(64)));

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

// ---- blocks of GROUP vectors (the replay kernels) ---------------------------------

constexpr int G = GROUP;
constexpr int ES = 2 * G;  // doubles per element

// The replay is written for a vector type V of doubles, of as many lanes as the
// instruction set's registers hold (two, four or eight); a broadcast must come out as
// one instruction (check the generated code: built lane by lane it is slower than the
// narrower vectors).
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
// x in every lane: a shuffle of lane 0, which the compiler turns into one broadcast
// (initialisers of equal lanes it may build lane by lane).
template <class V>
INL V bcv(double x) {
  const V z{x};
  if constexpr (LANES<V> == 8)
    return __builtin_shufflevector(z, z, 0, 0, 0, 0, 0, 0, 0, 0);
  else if constexpr (LANES<V> == 4)
    return __builtin_shufflevector(z, z, 0, 0, 0, 0);
  else
    return __builtin_shufflevector(z, z, 0, 0);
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

}  // namespace
}  // namespace svdfast

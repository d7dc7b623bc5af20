// The choice of the version of the kernels of fast_kernels.hpp. The kernels themselves
// are in reduction_kernels.cpp, reflection_replay.cpp and rotation_replay.cpp.
#include "fast_kernels.hpp"

#include "fast_vectors.hpp"
#include "kernel_variants.hpp"

namespace svdfast {
namespace {

const Kernels baseline_kernels{baseline::row_sums, baseline::column_pass,
                               baseline::replay_reflections, baseline::replay_rotations};
#if SVDFAST_X86
const Kernels avx2_kernels{avx2::row_sums, avx2::column_pass, avx2::replay_reflections,
                           avx2::replay_rotations};
const Kernels avx512_kernels{avx512::row_sums, avx512::column_pass, avx512::replay_reflections,
                             avx512::replay_rotations};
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
  if (v == Variant::avx512 && can_run(v)) return avx512_kernels;
  if (v == Variant::avx2 && can_run(v)) return avx2_kernels;
#else
  (void)v;
#endif
  return baseline_kernels;
}

}  // namespace svdfast
// The choice of the version of the kernels of fast_kernels.hpp. The kernels themselves
// are in reduction_kernels.cpp, reflection_replay.cpp and rotation_replay.cpp.
#include "fast_kernels.hpp"

#include "fast_vectors.hpp"
#include "kernel_variants.hpp"

namespace svdfast {
namespace {

#define SVDFAST_TABLE(NAME) \
  {NAME::row_sums, NAME::column_pass, NAME::replay_reflections, NAME::replay_rotations},
#if SVDFAST_X86
// The kernels of every version, in the order of the list.
const Kernels tables[] = {SVDFAST_VARIANTS(SVDFAST_TABLE)};
#else
// Only the baseline version is built.
const Kernels tables[] = {SVDFAST_TABLE(baseline)};
#endif
#undef SVDFAST_TABLE

}  // namespace

const char* variant_name(Variant v) {
#define SVDFAST_NAME(NAME) \
  if (v == Variant::NAME) return #NAME;
  SVDFAST_VARIANTS(SVDFAST_NAME)
#undef SVDFAST_NAME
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
  Variant best = Variant::baseline;
  for (Variant v : ALL_VARIANTS)
    if (can_run(v)) best = v;
  return best;
}

const Kernels& kernels(Variant v) {
  return can_run(v) ? tables[static_cast<int>(v)] : tables[0];
}

}  // namespace svdfast

// The entry points of every version of the kernels, one namespace per instruction set
// (internal to the kernels; fast_kernels.cpp gathers them into the Kernels tables).
#pragma once

#include "fast_kernels.hpp"

#define SVDFAST_DECLARE(NS)                                                              \
  namespace NS {                                                                         \
  void row_sums(Planes A, int i0, int i1, int j0, int j1, const Pending& pre,            \
                const RowSumArrays& x);                                                  \
  void column_pass(Planes A, int i0, int i1, int j0, int j1, const Pending& pre,         \
                   bool store, const ColumnPassArrays& x);                               \
  void replay_reflections(double* blk, double* blk2, const Reflections& R);              \
  void replay_rotations(double* buf, const Rotations& R);                                \
  }

namespace svdfast {
SVDFAST_VARIANTS(SVDFAST_DECLARE)
}  // namespace svdfast

#undef SVDFAST_DECLARE

// The choice of the kernels of the fast decomposition by measurement on this machine.
//
// Which version of a kernel (fast_kernels.hpp) is fastest depends on the processor, not
// only on its instruction set: AVX-512 carried out in two 256-bit halves, or a narrow
// vector unit with a wide memory path, can turn the order around, and differently for
// each kernel. So each of the four kernels is timed in every version that this processor
// runs, on a short synthetic sample of the shapes that a large decomposition gives it,
// and the table takes the fastest version of each. Every version of a kernel gives the
// same bits and the kernels share nothing but the arrays of fast_kernels.hpp, so a table
// that mixes versions gives the same results as any single version: the choice changes
// the time only.
//
// That every version gives the same bits is checked here too, where a build could break
// it (a compiler that fuses a multiply with an add in one version and not in another,
// a build without -ffp-contract=off): before the timing, each version runs every sample
// once from the same start, and a version whose results differ from those of the
// baseline (the reference: the plain order of operations on lanes of two doubles) in a
// single byte is dropped for that kernel, never chosen and named in the measurement's
// dropped text.
//
// The samples: for the two kernels of the reduction, a trailing matrix of order 384 read
// with no update pending and with the two of a deferred step (row sums), and passed with
// one update pending and not stored, and with three stored (column pass), the four forms
// that a step pair of a large reduction uses; for the replay of the reflections, two
// blocks of 16 vectors of 512 elements and 32 reflections with their phases; for the
// rotations, one block of 512 elements and 16 sweeps over it (8176 rotations). Each
// sample is timed 3 times, in turn across the versions, and the fastest time kept. The
// whole measurement runs on the calling thread; on an x86-64 processor with AVX-512 it
// takes 25 to 35 ms, most of it in the baseline version's column pass.
#pragma once

#include <cstddef>
#include <iterator>
#include <string>
#include <vector>

#include "fast_kernels.hpp"

namespace svdfast {

// From this order on, svd_fast without a version named takes the measured table; below,
// the widest version (best_variant()). At order 512 a decomposition on one thread takes
// about a third of a second, some ten times the measurement, so that a choice better by
// a tenth pays for the measurement at the first decomposition; at order 256 (60 ms) the
// measurement would cost about as much as the decomposition, more than a choice could
// gain there.
constexpr int CALIBRATE_FROM = 512;

// The kernels in the order of the entries of Kernels, by name.
constexpr int KERNEL_COUNT = 4;
extern const char* const KERNEL_NAMES[KERNEL_COUNT];
constexpr std::size_t VARIANT_COUNT = std::size(ALL_VARIANTS);

struct Calibration {
  // The fastest version of each kernel.
  Kernels kernels;
  Variant chosen[KERNEL_COUNT];
  // The fastest time in seconds of each kernel on its sample, by version in the order of
  // ALL_VARIANTS; negative for a version that cannot run here.
  double seconds[KERNEL_COUNT][VARIANT_COUNT];
  // Whether the version's results on the kernel's sample differ from the baseline's
  // (such a version is not timed, its seconds negative, and never chosen).
  bool differs[KERNEL_COUNT][VARIANT_COUNT];
  // The versions dropped so, as "kernel version" joined by ", " (e.g. "column_pass
  // avx2"); empty when none was.
  std::string dropped;
  // The whole measurement, in seconds.
  double total_seconds;
  // One line: the version chosen for each kernel, then the times, e.g.
  // "row_sums avx512, column_pass avx512, replay_reflections avx2, replay_rotations
  // avx512 (ms per sample, baseline/avx2/avx512: row_sums 0.61/0.50/0.41, ...; 38 ms in
  // all)".
  std::string description;
};

// The table measured for this process: at the first call (which takes the time of the
// measurement; concurrent first calls wait for the one that measures), then the same
// object for the rest of the run.
const Calibration& calibrated_kernels();

// How many times the measurement has run in this process: 0 before the first call of
// calibrated_kernels(), 1 after.
int calibrations_run();

namespace detail {

// A version of the kernels offered to the measurement, under a name of its own.
struct Candidate {
  const char* name;
  Variant variant;  // what Calibration::chosen names when this version is chosen
  Kernels kernels;
};

// The measurement of calibrated_kernels() on the given versions (1 to VARIANT_COUNT, each
// able to run here), the first the reference whose results the others must equal; the
// entries of seconds and differs follow their order. calibrated_kernels() passes the
// versions of ALL_VARIANTS that run here, the baseline first; a test passes one made to
// differ. Not counted by calibrations_run().
Calibration measure(const std::vector<Candidate>& versions);

}  // namespace detail

}  // namespace svdfast

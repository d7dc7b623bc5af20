// Kernels of the fast decomposition: the fused passes of the bidiagonal reduction of
// A and the replay of the recorded transformations on groups of columns of U (rows of
// V).
//
// Every kernel repeats, element by element, the Real operations of the plain routines
// bidiag and svd in their order: a complex product is (ar*br - ai*bi, ar*bi + ai*br),
// a sum starts at 0 and adds its terms in the plain order of its index. Vector lanes
// hold independent elements (rows, columns or whole columns of U), never parts of one
// sum, and no multiply is fused with an add. The kernels are compiled in versions for
// AVX-512, AVX2 (x86 processors only) and the baseline; every version gives the same bits,
// and the caller chooses one by name (best_variant() is the widest this processor runs)
// or takes the fastest of each kernel as measured here (calibration.hpp).
#pragma once

#include <cstddef>
#include <vector>

namespace svdfast {

// The matrix being reduced, as two planes (real and imaginary parts) stored column by
// column with leading dimension LD; element (i, j) counted from 0 is at i + j * LD.
// LD leaves at least three spare rows below the last one and the planes have at least
// seven spare columns, so that blocks of rows (four) and of columns (eight) may run
// past the end.
struct Planes {
  double* re;
  double* im;
  long LD;
};

// Updates of A not yet written into it: each element is read as
//   A(i,j) - (ar(i), ai(i)) * (br(j), bi(j))
// for each update in turn (row-indexed a, column-indexed b). The right update of a step
// has a = 2p and b = w, the left update a = 2w and b = q. A pass may so read the matrix
// as it was one step earlier and leave it unwritten: the reduction then writes the
// matrix every other step only, and a write costs memory more than a read.
struct Update {
  const double *ar, *ai, *br, *bi;
};
constexpr int MAX_PENDING = 3;
struct Pending {
  int count = 0;
  Update u[MAX_PENDING];
};

// A row-indexed or column-indexed array of complex numbers as its two planes, indexed
// from 0 like the rows and columns of A.
struct Vec {
  double *re, *im;
};
struct ConstVec {
  const double *re, *im;
};

// Sums of a right reflection over rows i0..i1-1, columns j0..j1-1:
//   p(i) := sum over j = j0..j1-1 of A(i,j) * conj(w(j))
// with A(i,j) as the pending updates pre make it (none, or the two of the step before).
// p is written up to i1 rounded up to a block of 4 from the first row i0 + r whose
// address in A is a multiple of 64 bytes (r < 8): on rows i0..i1-1 split at such rows,
// calls on the parts write disjoint elements.
struct RowSumArrays {
  ConstVec w;
  Vec p;
};
using RowSums = void (*)(Planes A, int i0, int i1, int j0, int j1, const Pending& pre,
                        const RowSumArrays& x);

// One column-by-column pass over rows i0..i1-1, columns j0..j1-1: for each column j
//   y(i) := A(i,j) as the pending updates pre make it (the right update of one step
//           is the last of them)
//   q(j) := sum over i = i0..i1-1 of conj(v(i)) * y(i)
//   A(i,j) := y(i) - w2(i) * q(j)           (if store)
// that is, the right update of one step, then the sums and the left update of the
// next, while the column sits in cache. The first row after the left update, written or
// not, goes to row0(j): the next right reflection reads it from there rather than
// across the columns in memory. Column-indexed arrays are read (and q, row0 written) up
// to j1 rounded up to a block of 8 from j0; when storing, those spare columns of A are
// updated too: on columns j0..j1-1 split at j0 + 8 m, calls on the parts write disjoint
// elements. The reduction passes one pending update (storing or not), or none or three
// (storing); no other combination is built.
struct ColumnPassArrays {
  ConstVec v;
  Vec q;
  ConstVec w2;
  Vec row0;
};
using ColumnPass = void (*)(Planes A, int i0, int i1, int j0, int j1, const Pending& pre,
                           bool store, const ColumnPassArrays& x);

// The reflections and phases of one factor, in the order in which the plain routines
// apply them to each column of U (each row of V).
struct Reflections {
  int n = 0;
  // Reflection k acts on elements first + k .. n-1; the real parts of its vector are at
  // w + off[k], the imaginary parts right after them.
  int first = 0;
  const double* w = nullptr;
  std::vector<long> off;
  // true: x := x - (2w) * p (left reflections); false: x := x - (2p) * w (right ones).
  bool left = true;
  // Phase ph(e) multiplies element e for e = phase_first .. n-1.
  int phase_first = 0;
  std::vector<double> phr, phi;
};

// Rotations of one factor, a run of sweeps in their order. Sweep m: rotations of the
// pairs (e, e+1) for e = sw_first[m] .. sw_first[m] + sw_count[m] - 1 in increasing e,
// with c, s starting at sw_off[m].
struct Rotations {
  std::vector<int> sw_first, sw_count;
  std::vector<long> sw_off;
  std::vector<double> c, s;
};

// Number of vectors that a block holds (and the replay kernels handle at once).
constexpr int GROUP = 16;

// The replay kernels act on a block of GROUP independent vectors of n elements, stored
// as blk[e * 2 * GROUP + lane] (real parts) and blk[e * 2 * GROUP + GROUP + lane]
// (imaginary parts).
//
// All reflections of R, then its phases, on blk and, unless it is null, on blk2 (two
// blocks share each read of the vectors of the reflections).
using ReplayReflections = void (*)(double* blk, double* blk2, const Reflections& R);
// All rotations of R.
using ReplayRotations = void (*)(double* blk, const Rotations& R);

// A table of the kernels: those of one version, or of several (calibration.hpp).
struct Kernels {
  RowSums row_sums;
  ColumnPass column_pass;
  ReplayReflections replay_reflections;
  ReplayRotations replay_rotations;
};

// The versions of the kernels, by the instruction set they are built for, from the
// narrowest: the one list of them, as X(name) for each.
#define SVDFAST_VARIANTS(X) X(baseline) X(avx2) X(avx512)

#define SVDFAST_ENUMERATOR(NAME) NAME,
enum class Variant { SVDFAST_VARIANTS(SVDFAST_ENUMERATOR) };
#undef SVDFAST_ENUMERATOR
#define SVDFAST_LISTED(NAME) Variant::NAME,
constexpr Variant ALL_VARIANTS[] = {SVDFAST_VARIANTS(SVDFAST_LISTED)};
#undef SVDFAST_LISTED

// The name of v as in the list above.
const char* variant_name(Variant v);
// Whether this processor (and this build: the wider versions exist on x86 only) runs v.
bool can_run(Variant v);
// The widest version that can run here.
Variant best_variant();
// The kernels of version v; the baseline ones if v cannot run here.
const Kernels& kernels(Variant v);

}  // namespace svdfast

// svd_fast: the singular value decomposition of svd, computed faster with results
// identical bit for bit.
#pragma once

#include <cstddef>
#include <functional>
#include <span>

#include "fast_kernels.hpp"
#include "svd.hpp"

// svd_fast(A, U, S, VH, N, NP, pause): the same arguments and results as svd: A0 = U *
// diag(S) * VH for the leading N x N block A0 of A (column by column, leading dimension
// NP); S, U and VH are equal bit for bit to those of svd for every finite A0, and the
// pause "Maximum iterations reached." comes at the same sweeps (every 50 sweeps on a
// block that does not split, with the splitting test of svd).
//
// How: the bidiagonal reduction updates only the elements of A that are not yet
// reduced (the plain routine also subtracts exact zeros from the reduced rows and
// columns, which changes nothing else), in two fused passes per step; the reflections
// and phases are recorded and replayed on blocks of 16 columns of U (rows of V), each
// block held in cache; the rotations of the iteration are recorded and replayed on the
// blocks in runs of about a million. Each element goes through the same operations in
// the same order as in svd.
//
// Watch for: on return A holds the bidiagonal form (diagonal and superdiagonal as svd
// leaves them, every other element of the leading block +0). When NP equals N the
// working storage is that of A, U and VH themselves (the reflection vectors in A, the
// blocks in U and VH) plus one Real N x N copy of the matrix being reduced (freed
// before the iteration) and a few N-sized buffers; when NP exceeds N, A, U and VH
// outside their leading block stay as they were and the working storage is three
// Complex N x N buffers more.
//
// Threads: the reduction's passes, the replay of the reflections and each run of
// rotations are shared among at most `threads` threads (a pool started for the call, the
// calling thread one of them), split by rows or columns: every element goes through
// the same operations in the same order whatever the count, so the results are the
// same bits for any count. threads below 1 is refused (std::invalid_argument). The
// count is cut to the blocks of 16 vectors and, from order 256 on and unless the
// environment variable ROTATION_SUITE_THREADS is set (the user's own count, taken as it
// is), to the processors that the machine leaves free as the call starts
// (suite::idle_processors()), but not below half the count asked: on a machine busier than its
// processors a thread more is one that the system keeps waiting while every step of the
// reduction waits for it, so that more threads than processors free would be slower
// than fewer. When it is so cut, the pool's waiting threads give their processor away
// (WorkerPool::Waiting::yield). The parts of each pass go to the threads as they come
// for them, none owned in advance: a thread that comes late finds the work of the step
// done by the others.
//
// Progress: when progress is not empty it is called on the calling thread at coarse
// points, with the phase and how much of it is done, the phases in this order:
// Reduction after every step of the bidiagonal reduction (done of N); Accumulation
// after every pair of blocks of 16 vectors of U and then of V into which its
// reflections are accumulated (done of 2 ceil(N / 16)); Iteration whenever the values
// settled in the iteration grow in number (done of N: those before the active block,
// and those after it that the iteration leaves alone); Vectors as the blocks of the last
// run of rotations are done (done of 2 ceil(N / 16)). At most a few N calls, each
// outside the inner loops; an empty progress costs one test per call point. The
// callback changes nothing of the results; an exception it throws ends the
// decomposition.
struct SvdProgress {
  enum Phase { Reduction, Accumulation, Iteration, Vectors } phase;
  int done, total;
};
using SvdProgressFn = std::function<void(const SvdProgress&)>;

void svd_fast(std::span<Complex> A, std::span<Complex> U, std::span<Real> S,
              std::span<Complex> VH, int N, int NP, const PauseFn& pause,
              const SvdProgressFn& progress = nullptr, int threads = 1);

// The same with the kernels of the given version (fast_kernels.hpp). The form above takes,
// from order svdfast::CALIBRATE_FROM (512) on, the version of each kernel measured fastest
// on this machine at the first such call of the process (calibration.hpp: some tens of
// milliseconds, once), and below it the widest version that this processor runs. A
// version that cannot run here falls back to the baseline kernels. Every version gives
// the same bits, so the choice changes the time only.
void svd_fast(svdfast::Variant variant, std::span<Complex> A, std::span<Complex> U,
              std::span<Real> S, std::span<Complex> VH, int N, int NP, const PauseFn& pause,
              const SvdProgressFn& progress = nullptr, int threads = 1);

// The same with a table of kernels, whose entries may come from different versions (each
// must be one that runs here), as the measured table may.
void svd_fast(const svdfast::Kernels& kernels, std::span<Complex> A, std::span<Complex> U,
              std::span<Real> S, std::span<Complex> VH, int N, int NP, const PauseFn& pause,
              const SvdProgressFn& progress = nullptr, int threads = 1);

namespace svdfast::detail {

// The number of rotations (of U and VH together) that the record of the iteration holds
// before it is replayed on the factors; 2^20 unless set. A small cap makes the replays in
// the middle of the iteration, and their joins with the sweeps, happen on a small matrix
// (the tests); the results are the same bits for any cap of 1 or more. The setting holds
// for decompositions that start after it (it is read once at the start of each).
constexpr std::size_t ROTATION_CAP = std::size_t{1} << 20;
void set_rotation_cap(std::size_t cap);
std::size_t rotation_cap();

// Whether the thread count follows the processors free (true unless set): with false,
// a call runs on as many threads as it is given (at most the blocks), as the tests of
// the splits among 2, 3 and 7 threads need on a busy machine. The threads that the last
// decomposition of the process started with, the caller among them: 0 before the first.
void set_threads_follow_load(bool on);
int last_threads();

}  // namespace svdfast::detail

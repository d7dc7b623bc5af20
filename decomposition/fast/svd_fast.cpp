#include "svd_fast.hpp"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "calibration.hpp"
#include "fast_kernels.hpp"
#include "hholder.hpp"
#include "qr_sweep.hpp"
#include "worker_pool.hpp"

namespace {

using svdfast::Planes;
using svdfast::Reflections;
using svdfast::Rotations;
using suite::WorkerPool;
constexpr int G = svdfast::GROUP;

// The doubles in a 64-byte cache line, and those from p to the next line boundary (0 if
// p is on one): vectors of eight doubles from there never straddle two cache lines.
constexpr std::size_t LINE = 64 / sizeof(double);
std::size_t to_line(const double* p) {
  const std::size_t past = (reinterpret_cast<std::uintptr_t>(p) / sizeof(double)) % LINE;
  return past == 0 ? 0 : LINE - past;
}

// The elements of A (rows times columns) that make a pass worth a part of its own: the
// pass over them takes some tens of microseconds, against a few for starting the part.
constexpr long PART_ELEMENTS = 32768;

// f(lo, hi) on parts of a .. b-1 (each of `width` elements more), as many as the
// elements allow and up to per_thread per thread of pool, so that the threads that come
// first take the parts of one that comes late. The row sums take one part per thread:
// a part of rows reads a short piece of every column, and at order 2000 on 8 threads
// the pieces of 32 parts took 0.77 ns an element against 0.61 for those of 8 (each
// piece starts on a page of its own). The inner bounds are multiples of 8 counted from
// origin: rows cut at multiples of 8 from 0 start on the cache line boundaries of the
// columns of the planes, columns cut at 8 m from the first leave no block of a kernel's
// columns divided. Every part makes the same operations on each of its rows or columns
// as the whole range would, so the split changes no bit.
template <class F>
void split(WorkerPool& pool, int a, int b, long width, int origin, const F& f, int per_thread = 4) {
  if (b <= a) return;
  const long per = std::max<long>(1, PART_ELEMENTS / std::max<long>(1, width));
  const int parts = static_cast<int>(std::min<long>(
      pool.size() == 1 ? 1 : static_cast<long>(per_thread) * pool.size(), (b - a + per - 1) / per));
  if (parts <= 1) {
    f(a, b);
    return;
  }
  auto cut = [&](int p) {
    if (p == 0) return a;
    if (p == parts) return b;
    const long x = a - origin + static_cast<long>(b - a) * p / parts;
    return static_cast<int>(std::min<long>(b, origin + (x + 7) / 8 * 8));
  };
  pool.run(parts, [&](int p) {
    const int lo = cut(p), hi = cut(p + 1);
    if (lo < hi) f(lo, hi);
  });
}

// f(i) for i = 0 .. n-1 shared among the threads of pool, one item a part; after each
// item done on the calling thread, report(items done so far by all threads) there.
template <class F, class Report>
void share(WorkerPool& pool, int n, const F& f, const Report& report) {
  const std::thread::id caller = std::this_thread::get_id();
  std::atomic<int> done{0};
  pool.run(n, [&](int i) {
    f(i);
    const int d = done.fetch_add(1, std::memory_order_relaxed) + 1;
    if (std::this_thread::get_id() == caller) report(d);
  });
}

// The reduction of A to bidiagonal form, as in bidiag, recording the reflections and
// phases in RU (left, for U) and RV (right, for V). The matrix is reduced in a copy of
// its own; the vectors of the reflections (2 N^2 - 4 Reals at most) go to store, which
// may be the storage of A itself once it is copied. Returns the diagonal D and the
// superdiagonal F of the reduced matrix (real, after the phases).
//
// Step K updates only rows and columns K.. of A. bidiag also updates the rest, but
// that is either overwritten by the image of the reflection right after, or lies in
// rows and columns already reduced: there the update subtracts products with zeros
// (which may flip the sign of a zero) and its results enter no later sum, reflection
// or diagonal element, so leaving it out changes no bit of S, U and VH. Two passes over
// the matrix per step: the sums of the right reflection of step K (reading only), then
// column by column the right update of step K, the sums of the left reflection of step
// K + 1 and its left update; on a large matrix, every other step leaves both updates to
// the passes of the next step, which apply them as they read (DEFER_FROM below).
void reduce(const svdfast::Kernels& kern, WorkerPool& pool, std::span<const Complex> A0, int N, int NP,
            double* store, Reflections& RU, Reflections& RV, std::vector<Real>& D,
            std::vector<Real>& F, const SvdProgressFn& progress) {
  // Columns start on 64-byte boundaries (LD a multiple of 8, the planes aligned), so that
  // the kernels' vectors of eight from an aligned row never straddle two cache lines.
  const long LD = ((N + 3 + 7) / 8) * 8;
  const int NC = N + 8;
  std::vector<double> planes_re(LD * NC + 8, 0.0), planes_im(LD * NC + 8, 0.0);
  double* const pre = planes_re.data() + to_line(planes_re.data());
  double* const pim = planes_im.data() + to_line(planes_im.data());
  Planes A{pre, pim, LD};
  for (int j = 0; j < N; ++j) {
    for (int i = 0; i < N; ++i) {
      const Complex z = A0[i + static_cast<std::size_t>(j) * NP];
      pre[i + j * LD] = z.real();
      pim[i + j * LD] = z.imag();
    }
  }
  auto are = [&](int i, int j) -> double& { return pre[i + j * LD]; };
  auto aim = [&](int i, int j) -> double& { return pim[i + j * LD]; };

  // Row-indexed and column-indexed work arrays, indexed from 0, with spare ends: those
  // of the reflections of a step (two sets, for consecutive steps) and the sums.
  const std::size_t W = LD + 16;
  struct StepArrays {
    // The right reflection w, twice its sums t2 = 2p, twice the next left reflection
    // w2 and its sums q.
    std::vector<double> wr, wi, t2r, t2i, w2r, w2i, qr, qi;
    explicit StepArrays(std::size_t n)
        : wr(n), wi(n), t2r(n), t2i(n), w2r(n), w2i(n), qr(n), qi(n) {}
    svdfast::Update right() const { return {t2r.data(), t2i.data(), wr.data(), wi.data()}; }
    svdfast::Update left() const { return {w2r.data(), w2i.data(), qr.data(), qi.data()}; }
  };
  StepArrays sets[2] = {StepArrays(W), StepArrays(W)};
  std::vector<double> vlr(W, 0.0), vli(W, 0.0), pr(W, 0.0), pi(W, 0.0);
  // Row k of A after the pass that updated it last (columns k+1..), from that pass.
  std::vector<double> rowr(W, 0.0), rowi(W, 0.0);
  std::vector<Complex> x(N), w(N);
  std::vector<Complex> diag(N), sup(N);
  // The arrays of a column pass: the left reflection of the step and its sums.
  auto pass_arrays = [&](StepArrays& S) {
    return svdfast::ColumnPassArrays{{vlr.data(), vli.data()},
                                     {S.qr.data(), S.qi.data()},
                                     {S.w2r.data(), S.w2i.data()},
                                     {rowr.data(), rowi.data()}};
  };

  long stored = 0;
  RU = Reflections{};
  RV = Reflections{};
  RU.n = RV.n = N;
  RU.first = 0;
  RU.left = true;
  RV.first = 1;
  RV.left = false;
  RU.w = RV.w = store;
  auto record = [&](Reflections& R, int from) {
    R.off.push_back(stored);
    for (int e = from; e < N; ++e) store[stored++] = w[e].real();
    for (int e = from; e < N; ++e) store[stored++] = w[e].imag();
  };
  // The updates not yet written into A, and element (i, j) as they make it.
  svdfast::Pending pending;
  auto element = [&](int i, int j) {
    double xr = are(i, j), xi = aim(i, j);
    for (int u = 0; u < pending.count; ++u) {
      const svdfast::Update& up = pending.u[u];
      const double tr = up.ar[i] * up.br[j] - up.ai[i] * up.bi[j];
      const double ti = up.ar[i] * up.bi[j] + up.ai[i] * up.br[j];
      xr = xr - tr;
      xi = xi - ti;
    }
    return Complex(xr, xi);
  };
  // Left reflection of column k (from 0), rows k..N-1, of A as stored; twice its vector
  // to S.
  auto left_reflector = [&](int k, StepArrays& S) {
    for (int i = 0; i < N; ++i) x[i] = (i < k) ? Complex(0.0, 0.0) : Complex(are(i, k), aim(i, k));
    hholder(x, w, k + 1, N, NP);
    record(RU, k);
    for (int i = k; i < N; ++i) {
      vlr[i] = w[i].real();
      vli[i] = w[i].imag();
      S.w2r[i] = 2.0 * vlr[i];
      S.w2i[i] = 2.0 * vli[i];
    }
    diag[k] = x[k];
  };

  // From this trailing order on, every other step leaves its updates unwritten and the
  // next step applies them as it reads: the passes then read the matrix twice per step
  // but write it once per two steps. Whether an update is written changes no operation
  // on any element. Measured on a loaded Zen 5 core, a pair of steps so takes 3 to 11 %
  // less from order 1000 on, where the passes wait for memory, and 2 to 8 % more below,
  // where the extra products count; the pairs start low enough for the orders of the
  // tests to reach them.
  constexpr int DEFER_FROM = 64;

  if (N == 1) diag[0] = A0[0];
  if (N >= 2) {
    // Step 1: the sums and the left update of the first reflection.
    StepArrays& S = sets[1];
    left_reflector(0, S);
    const svdfast::ColumnPassArrays arrays = pass_arrays(S);
    split(pool, 1, N, N, 1, [&](int j0, int j1) {
      kern.column_pass(A, 0, N, j0, j1, pending, true, arrays);
    });
  }
  for (int k = 0; k <= N - 2; ++k) {
    // Here the left update of step k is done on rows k.. and columns k+1.. (written to
    // A, or pending).
    if (k == N - 2) {
      sup[k] = Complex(are(k, N - 1), aim(k, N - 1));
      diag[N - 1] = Complex(are(N - 1, N - 1), aim(N - 1, N - 1));
      break;
    }
    StepArrays& S = sets[k % 2];
    // Right reflection of row k and its sums over rows k+1..
    for (int j = 0; j < N; ++j) x[j] = (j <= k) ? Complex(0.0, 0.0) : Complex(rowr[j], rowi[j]);
    hholder(x, w, k + 2, N, NP);
    record(RV, k + 1);
    for (int j = k + 1; j < N; ++j) {
      S.wr[j] = w[j].real();
      S.wi[j] = w[j].imag();
    }
    sup[k] = x[k + 1];
    const svdfast::RowSumArrays sums{{S.wr.data(), S.wi.data()}, {pr.data(), pi.data()}};
    split(
        pool, k + 1, N, N - k - 1, 0,
        [&](int i0, int i1) { kern.row_sums(A, i0, i1, k + 1, N, pending, sums); }, 1);
    // Right update of step k: column k+1 first, which the next left reflection needs
    // whole (written to A: no later pass reads it); then the other columns, each with
    // the sums and the left update of step k+1.
    for (int i = k + 1; i < N; ++i) {
      S.t2r[i] = 2.0 * pr[i];
      S.t2i[i] = 2.0 * pi[i];
    }
    pending.u[pending.count++] = S.right();
    for (int i = k + 1; i < N; ++i) {
      const Complex z = element(i, k + 1);
      are(i, k + 1) = z.real();
      aim(i, k + 1) = z.imag();
    }
    left_reflector(k + 1, S);
    // The updates of this step stay unwritten when none were pending, the matrix is
    // large enough, and the next step is a full one, which writes them.
    const bool write = pending.count > 1 || N - k < DEFER_FROM || k + 1 >= N - 2;
    const svdfast::ColumnPassArrays arrays = pass_arrays(S);
    split(pool, k + 2, N, N - k - 1, k + 2, [&](int j0, int j1) {
      kern.column_pass(A, k + 1, N, j0, j1, pending, write, arrays);
    });
    if (write)
      pending.count = 0;
    else
      pending.u[pending.count++] = S.left();
    if (progress) progress({SvdProgress::Reduction, k + 2, N});
  }
  if (progress) progress({SvdProgress::Reduction, N, N});

  // Phase normalisation, as in bidiag.
  RU.phase_first = 0;
  RV.phase_first = 1;
  RU.phr.assign(N, 0.0);
  RU.phi.assign(N, 0.0);
  RV.phr.assign(N, 0.0);
  RV.phi.assign(N, 0.0);
  D.assign(N, 0.0);
  F.assign(N, 0.0);
  Complex ph(1.0, 0.0);
  for (int k = 0;; ++k) {
    Real r = std::sqrt(abs2(diag[k]));
    ph = (r == 0.0) ? Complex(1.0, 0.0) : rdiv(cmul(cconj(ph), cconj(diag[k])), r);
    RU.phr[k] = ph.real();
    RU.phi[k] = ph.imag();
    D[k] = r;
    if (k == N - 1) break;
    r = std::sqrt(abs2(sup[k]));
    ph = (r == 0.0) ? Complex(1.0, 0.0) : rdiv(cmul(cconj(ph), cconj(sup[k])), r);
    RV.phr[k + 1] = ph.real();
    RV.phi[k + 1] = ph.imag();
    F[k] = r;
  }
}

// Working storage of n x n Complex: the matrix M itself when its leading dimension is
// its order (it is then all working storage until the results are written), else a
// buffer of its own, so that M outside its leading block stays as it was.
class Work {
 public:
  Work(std::span<Complex> M, int n, int NP) {
    if (NP == n) {
      base_ = reinterpret_cast<double*>(M.data());
    } else {
      own_.assign(static_cast<std::size_t>(n) * n * 2, 0.0);
      base_ = own_.data();
    }
  }
  double* data() const { return base_; }

 private:
  double* base_ = nullptr;
  std::vector<double> own_;
};

// The vectors of one factor (columns of U before its transposition, rows of V), held in
// blocks of G: block b holds vectors b G .. b G + G - 1 in the layout of the replay
// kernels, n x 2G Reals. The blocks live in work (n x n Complex) from its first 64-byte
// boundary on, so that vectors of eight doubles never straddle two cache lines; the last
// one lives in a buffer of its own when n is not a multiple of G or when that boundary
// leaves no room for it.
class Blocks {
 public:
  Blocks(const Work& work, int n) : n_(n), count_((n + G - 1) / G) {
    const std::size_t storage = static_cast<std::size_t>(n) * n * 2;
    const std::size_t shift = to_line(work.data());
    const std::size_t room = storage > shift ? storage - shift : 0;
    base_ = work.data() + (room > 0 ? shift : 0);
    // The blocks but the last always fit: (count - 1) G <= n - 1 leaves 2n Reals, more
    // than the shift, from order 3 on, and below that the only block is the last.
    if (static_cast<std::size_t>(count_) * size() > room) {
      last_.assign(size() + LINE, 0.0);
      last_base_ = last_.data() + to_line(last_.data());
    }
  }
  int count() const { return count_; }
  double* operator[](int b) {
    if (b == count_ - 1 && last_base_ != nullptr) return last_base_;
    return base_ + static_cast<std::size_t>(b) * size();
  }
  // Every vector set to its unit vector: vector j is 1 at element j.
  void identity() {
    for (int b = 0; b < count_; ++b) {
      double* blk = (*this)[b];
      std::fill(blk, blk + size(), 0.0);
      for (int l = 0; l < G && b * G + l < n_; ++l) blk[static_cast<std::size_t>(b * G + l) * 2 * G + l] = 1.0;
    }
  }

 private:
  std::size_t size() const { return static_cast<std::size_t>(n_) * 2 * G; }

  int n_, count_;
  double* base_;
  std::vector<double> last_;
  double* last_base_ = nullptr;
};

std::atomic<std::size_t> rotation_cap_setting{svdfast::detail::ROTATION_CAP};
std::atomic<bool> follow_load{true};
// From this order on the thread count follows the processors free: below it the look at
// them (some milliseconds) would cost more than it could save (a decomposition of
// order 256 takes some 60 ms on one thread).
constexpr int FOLLOW_LOAD_FROM = 256;
std::atomic<int> threads_started{0};

// The rotations of the iteration, recorded for U and for VH and replayed on their
// blocks whenever the record has grown to about cap rotations (detail::rotation_cap()
// at the start), and at the end.
class RotationRecord {
 public:

  // S and E: the diagonal and superdiagonal that the iteration works on, read for the
  // progress only.
  RotationRecord(const svdfast::Kernels& kern, WorkerPool& pool, Blocks& u, Blocks& v, int N,
                 const Real* S, const Real* E, const SvdProgressFn& progress)
      : kern_(kern), pool_(pool), u_(u), v_(v), N_(N), S_(S), E_(E), progress_(progress) {}

  void sweep(int L, int K) {
    if (RU_.c.size() + RV_.c.size() >= cap_) flush();
    begin(RU_, L, K);
    begin(RV_, L, K);
    if (progress_) {
      const int now = settled(L, K);
      if (now > settled_) progress_({SvdProgress::Iteration, settled_ = now, N_});
    }
  }
  void right(int, const qr::Rotation& g) { put(RV_, g); }
  void left(int, const qr::Rotation& g) { put(RU_, g); }

  // Replays the rotations recorded so far, the blocks of U and then those of V shared
  // among the threads; report(done, total) as the blocks are done.
  template <class Report>
  void flush(Report report) {
    const int nu = u_.count(), total = nu + v_.count();
    share(
        pool_, total,
        [&](int b) {
          if (b < nu)
            kern_.replay_rotations(u_[b], RU_);
          else
            kern_.replay_rotations(v_[b - nu], RV_);
        },
        [&](int done) { report(done, total); });
    report(total, total);
    RU_ = Rotations{};
    RV_ = Rotations{};
  }
  void flush() {
    flush([](int, int) {});
  }

 private:
  // The values that have settled as a sweep on L..K begins: those before L, and those
  // after K that both their superdiagonal neighbours leave alone (E negligible by the
  // plain test of the iteration). No sweep touches them again, so the count only grows.
  // A scan of the elements after K, done on every sweep only when progress is asked for:
  // some N^2 comparisons in all, far below the sweeps themselves.
  int settled(int L, int K) const {
    auto negligible = [&](int I) {  // E(I), from 1
      const Real m = std::min(std::fabs(S_[I - 1]), std::fabs(S_[I]));
      return std::fabs(E_[I - 1]) + m == m;
    };
    int n = L - 1;
    for (int I = K + 1; I <= N_; ++I)
      if (negligible(I - 1) && (I == N_ || negligible(I))) ++n;
    return n;
  }
  static void begin(Rotations& R, int L, int K) {
    R.sw_first.push_back(L - 1);
    R.sw_count.push_back(K - L);
    R.sw_off.push_back(static_cast<long>(R.c.size()));
  }
  static void put(Rotations& R, const qr::Rotation& g) {
    R.c.push_back(g.c);
    R.s.push_back(g.s);
  }

  const svdfast::Kernels& kern_;
  WorkerPool& pool_;
  Blocks& u_;
  Blocks& v_;
  int N_;
  const Real *S_, *E_;
  const SvdProgressFn& progress_;
  int settled_ = 0;
  const std::size_t cap_ = svdfast::detail::rotation_cap();
  Rotations RU_, RV_;
};

}  // namespace

void svdfast::detail::set_rotation_cap(std::size_t cap) {
  rotation_cap_setting.store(cap < 1 ? 1 : cap, std::memory_order_relaxed);
}
std::size_t svdfast::detail::rotation_cap() { return rotation_cap_setting.load(std::memory_order_relaxed); }
void svdfast::detail::set_threads_follow_load(bool on) { follow_load.store(on, std::memory_order_relaxed); }
int svdfast::detail::last_threads() { return threads_started.load(std::memory_order_relaxed); }

namespace {

void check_arguments(std::span<Complex> A, std::span<Complex> U, std::span<Real> S,
                     std::span<Complex> VH, int N, int NP, int threads) {
  check_svd_arguments("svd_fast", A, U, S, VH, N, NP);
  if (threads < 1)
    throw std::invalid_argument("svd_fast: " + std::to_string(threads) + " threads");
}

}  // namespace

void svd_fast(std::span<Complex> A, std::span<Complex> U, std::span<Real> S,
              std::span<Complex> VH, int N, int NP, const PauseFn& pause,
              const SvdProgressFn& progress, int threads) {
  check_arguments(A, U, S, VH, N, NP, threads);  // before anything is measured
  const svdfast::Kernels& kern = N >= svdfast::CALIBRATE_FROM
                                     ? svdfast::calibrated_kernels().kernels
                                     : svdfast::kernels(svdfast::best_variant());
  svd_fast(kern, A, U, S, VH, N, NP, pause, progress, threads);
}

void svd_fast(svdfast::Variant variant, std::span<Complex> A, std::span<Complex> U,
              std::span<Real> S, std::span<Complex> VH, int N, int NP, const PauseFn& pause,
              const SvdProgressFn& progress, int threads) {
  svd_fast(svdfast::kernels(variant), A, U, S, VH, N, NP, pause, progress, threads);
}

void svd_fast(const svdfast::Kernels& kern, std::span<Complex> A, std::span<Complex> U,
              std::span<Real> S, std::span<Complex> VH, int N, int NP, const PauseFn& pause,
              const SvdProgressFn& progress, int threads) {
  check_arguments(A, U, S, VH, N, NP, threads);
  Reflections RU, RV;
  std::vector<Real> Sv, Ev;
  // Working storage: the vectors of the reflections in A (or a buffer), the blocks of the
  // factors in U and VH (or buffers).
  const Work wa(A, N, NP), wu(U, N, NP), wv(VH, N, NP);
  const int nblocks = (N + G - 1) / G;
  // The threads, for the whole decomposition; no more than the blocks of a factor, the
  // largest number of parts that any step has, nor than the processors that the machine
  // leaves free as it starts (each step of the reduction waits for its slowest thread,
  // and a thread more than the free processors is a thread that the system keeps
  // waiting). On a machine with no processor to spare (by either count of the load),
  // the waiting threads give theirs away and soon sleep: at a load average of 30 to 45
  // on 15 processors, order 2001 on 8 threads took 5.6 and 3.5 s so, against 12.5 and
  // 6.2 s spinning, in runs one after the other.
  int count = std::min(threads, nblocks);
  bool busy = false;
  // A count that ROTATION_SUITE_THREADS gives is the user's own word, taken as it is.
  if (count > 1 && N >= FOLLOW_LOAD_FROM && follow_load.load(std::memory_order_relaxed) &&
      std::getenv(suite::THREADS_VARIABLE) == nullptr) {
    // No fewer than half the count asked: on a machine shared with builds, the tasks
    // that /proc/loadavg counts take less of the processors than their number says
    // (measured on a 15-processor machine at a load average of 35: order 2001 in 6.3 s
    // on one thread, 4.2 s on three, 4.7 s on eight), while one thread forgoes all gain.
    const int idle = suite::idle_processors();
    busy = idle < count || suite::crowded(count);
    count = std::min(count, std::max(idle, (count + 1) / 2));
  }
  WorkerPool pool(count, busy ? WorkerPool::Waiting::yield : WorkerPool::Waiting::spin);
  threads_started.store(count, std::memory_order_relaxed);
  reduce(kern, pool, A, N, NP, wa.data(), RU, RV, Sv, Ev, progress);
  const std::vector<Real> D = Sv, F = Ev;  // the bidiagonal form, which A returns

  // The reflections and phases, replayed on the unit vectors, block by block; the
  // vectors of the reflections are read from A.
  Blocks ub(wu, N), vb(wv, N);
  ub.identity();
  vb.identity();
  // Two blocks at a time, the pairs shared among the threads; the progress counts U's
  // blocks, then V's.
  auto replay = [&](Blocks& blocks, const Reflections& R, int counted) {
    auto report = [&](int pairs) {
      if (progress)
        progress({SvdProgress::Accumulation, counted + std::min(2 * pairs, nblocks), 2 * nblocks});
    };
    const int npairs = (nblocks + 1) / 2;
    share(
        pool, npairs,
        [&](int q) {
          const int b = 2 * q;
          kern.replay_reflections(blocks[b], b + 1 < nblocks ? blocks[b + 1] : nullptr, R);
        },
        report);
    report(npairs);
  };
  replay(ub, RU, 0);
  replay(vb, RV, nblocks);

  // The iteration; its rotations go to the blocks in runs, the last run after it.
  RotationRecord rotations(kern, pool, ub, vb, N, Sv.data(), Ev.data(), progress);
  qr::iterate(Sv.data(), Ev.data(), N, pause, rotations);
  if (progress) progress({SvdProgress::Iteration, N, N});
  rotations.flush([&](int done, int total) {
    if (progress) progress({SvdProgress::Vectors, done, total});
  });

  // The order of the selection sort of svd: position k receives column idx[k].
  std::vector<int> idx(N);
  for (int k = 0; k < N; ++k) idx[k] = k;
  for (int k = 0; k < N; ++k) {
    int imax = k;
    for (int i = k; i < N; ++i) {
      if (Sv[i] >= Sv[imax]) imax = i;
    }
    std::swap(Sv[k], Sv[imax]);
    std::swap(idx[k], idx[imax]);
  }
  for (int k = 0; k < N; ++k) S[k] = Sv[k];

  // The reflections are done with: the factors are written into the working storage of
  // the reflections (when that is A) in their final order and copied.
  std::vector<Complex> own;
  std::span<Complex> T = A;
  if (NP != N) {
    own.resize(static_cast<std::size_t>(N) * NP);
    T = own;
  }
  auto copy_from_t = [&](std::span<Complex> M) {
    for (int k = 0; k < N; ++k) {
      const std::size_t c = static_cast<std::size_t>(k) * NP;
      std::copy(T.begin() + c, T.begin() + c + N, M.begin() + c);
    }
  };
  // Vector j of the left transformation is row j of U = its conjugate transpose;
  // after the sort, U(j, k) = conj(element idx[k] of vector j).
  for (int b = 0; b < ub.count(); ++b) {
    const double* blk = ub[b];
    const int nl = std::min(G, N - b * G);
    for (int k = 0; k < N; ++k) {
      const double* el = blk + static_cast<std::size_t>(idx[k]) * 2 * G;
      Complex* out = T.data() + b * G + static_cast<std::size_t>(k) * NP;
      for (int l = 0; l < nl; ++l) out[l] = Complex(el[l], -el[G + l]);
    }
  }
  copy_from_t(U);
  // Vector i of the right transformation is column i of VH = its conjugate transpose;
  // after the sort, VH(k, i) = conj(element idx[k] of vector i).
  for (int b = 0; b < vb.count(); ++b) {
    const double* blk = vb[b];
    const int nl = std::min(G, N - b * G);
    for (int l = 0; l < nl; ++l) {
      Complex* out = T.data() + static_cast<std::size_t>(b * G + l) * NP;
      for (int k = 0; k < N; ++k) {
        const double* el = blk + static_cast<std::size_t>(idx[k]) * 2 * G;
        out[k] = Complex(el[l], -el[G + l]);
      }
    }
  }
  copy_from_t(VH);

  // A as svd leaves it: the bidiagonal form.
  for (int j = 0; j < N; ++j) {
    for (int i = 0; i < N; ++i) A[i + static_cast<std::size_t>(j) * NP] = Complex(0.0, 0.0);
  }
  for (int j = 0; j < N; ++j) {
    A[j + static_cast<std::size_t>(j) * NP] = Complex(D[j], 0.0);
    if (j + 1 < N) A[j + static_cast<std::size_t>(j + 1) * NP] = Complex(F[j], 0.0);
  }
}

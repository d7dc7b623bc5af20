// svd_fast against svd, the plain transcription of the steps, bit for bit: S, U and VH (and the pauses) must be
// identical on random matrices, on the Hermitian Toeplitz normal matrices of the DFT
// program, on a pole series segment and on matrices whose zeros test the skipped updates. Every test
// runs once for each version of the kernels, selected by name; a version that this
// processor cannot run is reported as skipped.
#include <gtest/gtest.h>
#include <sched.h>

#include <algorithm>
#include <atomic>

#include <cmath>
#include <complex>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "calibration.hpp"
#include "normal_matrix.hpp"
#include "svd.hpp"
#include "svd_fast.hpp"
#include "test_support.hpp"

namespace {

using Matrix = std::vector<Complex>;  // column by column, leading dimension NP
using svdfast::Planes;

// The tests of the splits run on exactly the threads that they name, however busy the
// machine; the test of a busy machine turns the following of the load on again.
const bool exact_threads = (svdfast::detail::set_threads_follow_load(false), true);


Matrix random_matrix(int n, int np, unsigned seed) {
  std::mt19937_64 gen(seed);
  std::uniform_real_distribution<double> d(-1.0, 1.0);
  Matrix m(static_cast<std::size_t>(np) * np, Complex(7.0, -7.0));  // junk outside n x n
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) m[i + j * np] = Complex(d(gen), d(gen));
  return m;
}

using testing_support::normal_matrix;

// The normal matrix of npts samples over a segment of length 10, of the odd order that
// quaskel fits to them.
Matrix toeplitz_matrix(int npts, unsigned seed) {
  return normal_matrix(testing_support::uneven_samples(npts, seed, 10.0), 10.0, npts % 2 ? npts : npts - 1);
}

// The dated pole file of the bundled EOP series, made once by the real oskarn and
// marlune of this build in a temporary folder.
const std::filesystem::path& bundled_dated_pole_file() {
  static testing_support::TempDir dir;
  static const std::filesystem::path file = [] {
    std::filesystem::copy_file(testing_support::data_dir() / "2009a.eops", dir / "2009a.eops");
    for (const char* program : {"oskarn", "marlune"}) {
      const testing_support::RunResult r = testing_support::run_executable(program, dir.path());
      if (r.status != 0) ADD_FAILURE() << program << ": " << r.err;
    }
    return dir / "ppy2009a.dat";
  }();
  return file;
}

// Times and variances of points first .. first + npts - 1 of the bundled dated pole file.
void pole_segment(int first, int npts, std::vector<double>& t, std::vector<double>& var) {
  t.clear();
  var.clear();
  std::ifstream in(bundled_dated_pole_file());
  std::string line;
  for (int rec = 1; std::getline(in, line) && static_cast<int>(t.size()) < npts; ++rec) {
    if (rec < first || line.size() < 75) continue;
    t.push_back(testing_support::column(line, 22, 31));
    const double sx = testing_support::column(line, 54, 64), sy = testing_support::column(line, 65, 75);
    var.push_back(sx * sx + sy * sy);
  }
}

struct Result {
  Matrix A, U, VH;
  std::vector<Real> S;
  int pauses = 0;
};

template <class F>
Result run(F f, const Matrix& a0, int n, int np) {
  Result r;
  r.A = a0;
  r.U.assign(a0.size(), Complex(-3.0, 3.0));
  r.VH.assign(a0.size(), Complex(5.0, -5.0));
  r.S.assign(n, -1.0);
  f(r.A, r.U, r.S, r.VH, n, np, [&](std::string_view msg) {
    EXPECT_EQ(msg, "Maximum iterations reached.");
    ++r.pauses;
  });
  return r;
}

bool same_bits(const void* a, const void* b, std::size_t bytes) {
  return std::memcmp(a, b, bytes) == 0;
}

// The first element (row, column from 1) where two matrices differ in a bit, for the
// failure report.
std::string first_difference(const Matrix& x, const Matrix& y, int np) {
  for (std::size_t k = 0; k < x.size(); ++k) {
    if (!same_bits(&x[k], &y[k], sizeof(Complex))) {
      std::ostringstream os;
      os.precision(17);
      os << "(" << k % np + 1 << "," << k / np + 1 << "): " << x[k] << " vs " << y[k];
      return os.str();
    }
  }
  return "none";
}

// The results of svd, made once for each input (named by what, n and np) and shared by
// the tests of every version of the kernels and thread count.
const Result& plain_result(const Matrix& a0, int n, int np, const std::string& what) {
  static std::map<std::string, Result> done;
  const std::string key = what + "/" + std::to_string(n) + "/" + std::to_string(np);
  auto it = done.find(key);
  if (it == done.end()) it = done.emplace(key, run(svd, a0, n, np)).first;
  return it->second;
}

// Each version of the kernels on 1, 2, 3 and 7 threads: the splits of the passes and
// of the replays into parts, with remainders of every size.
using Config = std::tuple<svdfast::Variant, int>;

class SvdFast : public testing::TestWithParam<Config> {
 protected:
  void SetUp() override {
    if (!svdfast::can_run(variant()))
      GTEST_SKIP() << "the " << svdfast::variant_name(variant())
                   << " kernels cannot run on this processor";
  }
  svdfast::Variant variant() const { return std::get<0>(GetParam()); }
  int threads() const { return std::get<1>(GetParam()); }

  // svd_fast with the kernels and the threads under test.
  void fast(std::span<Complex> A, std::span<Complex> U, std::span<Real> S, std::span<Complex> VH,
            int N, int NP, const PauseFn& pause) const {
    svd_fast(variant(), A, U, S, VH, N, NP, pause, nullptr, threads());
  }

  void expect_identical(const Matrix& a0, int n, int np, const std::string& what) const;
};

// The results of svd_fast against those of svd, bit for bit.
void expect_same(const Result& plain, const Result& fast, int n, int np) {
  EXPECT_TRUE(same_bits(plain.S.data(), fast.S.data(), n * sizeof(Real)));
  EXPECT_TRUE(same_bits(plain.U.data(), fast.U.data(), plain.U.size() * sizeof(Complex)))
      << "U differs first at " << first_difference(plain.U, fast.U, np);
  EXPECT_TRUE(same_bits(plain.VH.data(), fast.VH.data(), plain.VH.size() * sizeof(Complex)))
      << "VH differs first at " << first_difference(plain.VH, fast.VH, np);
  EXPECT_EQ(plain.pauses, fast.pauses);
  // The bidiagonal form left in A; the other elements are zeros of either sign.
  for (int j = 0; j < n; ++j) {
    for (int i = 0; i < n; ++i) {
      const Complex p = plain.A[i + j * np], f = fast.A[i + j * np];
      if (i == j || i + 1 == j)
        EXPECT_TRUE(same_bits(&p, &f, sizeof p))
            << "A(" << i + 1 << "," << j + 1 << "): " << p << " vs " << f;
      else
        EXPECT_TRUE(p == Complex(0.0, 0.0) && f == Complex(0.0, 0.0))
            << "A(" << i + 1 << "," << j + 1 << "): " << p << " vs " << f;
    }
  }
}

// svd_fast with the given kernels (a version or a table) and threads against svd on a0.
template <class K>
void expect_identical(const K& kern, const std::string& kernel_names, int threads, const Matrix& a0, int n,
                      int np, const std::string& what) {
  SCOPED_TRACE(what + ", order " + std::to_string(n) + ", " + kernel_names + " kernels, " +
               std::to_string(threads) + " threads");
  const Result fast = run(
      [&](std::span<Complex> A, std::span<Complex> U, std::span<Real> S, std::span<Complex> VH,
          int N, int NP, const PauseFn& pause) { svd_fast(kern, A, U, S, VH, N, NP, pause, nullptr, threads); },
      a0, n, np);
  expect_same(plain_result(a0, n, np, what), fast, n, np);
}
void expect_identical(svdfast::Variant variant, int threads, const Matrix& a0, int n, int np,
                      const std::string& what) {
  expect_identical(variant, svdfast::variant_name(variant), threads, a0, n, np, what);
}

// Orders on both sides of the blocks of rows (4, 8, 16, 32) and of columns (8) of the
// passes, of the 16 vectors of a block and of an odd number of blocks (pairs), of the
// order 64 from which the updates are deferred, primes, and orders whose passes are
// split among the threads (trailing orders above about 180).
void SvdFast::expect_identical(const Matrix& a0, int n, int np, const std::string& what) const {
  ::expect_identical(variant(), threads(), a0, n, np, what);
}

TEST_P(SvdFast, RandomMatricesOfSeveralOrders) {
  const int orders[] = {1, 2, 3, 4, 5, 7, 8, 9, 15, 16, 17, 31, 32, 33, 63, 64, 65, 97, 100, 300, 331};
  for (int n : orders) expect_identical(random_matrix(n, n, 100 + n), n, n, "random");
  // A leading dimension larger than the order, with junk outside the block.
  expect_identical(random_matrix(37, 45, 7), 37, 45, "random, NP = 45");
}

TEST_P(SvdFast, HermitianToeplitzNormalMatrices) {
  for (int npts : {3, 12, 31, 101, 200}) expect_identical(toeplitz_matrix(npts, npts), npts % 2 ? npts : npts - 1, npts % 2 ? npts : npts - 1, "Toeplitz");
}

// The normal matrices of two segments of the bundled polar motion series: the first
// points of the resampled span, and an odd segment in the middle of the series.
TEST_P(SvdFast, PoleSeriesSegment) {
  for (const auto& [first, npts] : {std::pair{48, 151}, std::pair{1001, 201}}) {
    std::vector<double> t, var;
    pole_segment(first, npts, t, var);
    ASSERT_EQ(t.size(), static_cast<std::size_t>(npts));
    const double SL = t.back() - t.front() + (t.back() - t.front()) / (npts - 1);
    expect_identical(normal_matrix(t, var, SL, npts), npts, npts, "pole segment");
  }
}

// The record of rotations replayed in the middle of the iteration, with caps that make
// it happen at every sweep, at runs of an odd length and a few times over the iteration
// of this prime order (about 10^4 rotations), as it happens every 2^20 rotations on a
// large matrix; every version of the kernels and thread count against one run of svd.
TEST(SvdFastReplay, RotationsReplayedInTheMiddleOfTheIteration) {
  struct Cap {
    explicit Cap(std::size_t n) { svdfast::detail::set_rotation_cap(n); }
    ~Cap() { svdfast::detail::set_rotation_cap(svdfast::detail::ROTATION_CAP); }
  };
  const int n = 101;
  const Matrix a0 = random_matrix(n, n, n);
  for (const std::size_t cap : {std::size_t{1}, std::size_t{333}, std::size_t{4096}}) {
    const Cap set(cap);
    ASSERT_EQ(svdfast::detail::rotation_cap(), cap);
    for (svdfast::Variant v : svdfast::ALL_VARIANTS) {
      if (!svdfast::can_run(v)) continue;
      for (int threads : {1, 2, 3, 7})
        expect_identical(v, threads, a0, n, n, "random, replayed every " + std::to_string(cap) + " rotations");
    }
  }
  EXPECT_EQ(svdfast::detail::rotation_cap(), svdfast::detail::ROTATION_CAP);
}

// The form of svd_fast without a version: from order CALIBRATE_FROM on it takes the
// kernels measured fastest here, measured once per process even when several threads
// ask first (a single run below that order measures nothing), and gives the bits of svd.
// Tables that mix the versions do too: each kernel in turn from each version that runs.
TEST(SvdFastCalibration, MeasuredOnceAndMixedTablesChangeNoBit) {
  const int before = svdfast::calibrations_run();
  {
    const Matrix a0 = random_matrix(7, 7, 3);
    run([](auto&&... args) { svd_fast(args...); }, a0, 7, 7);
    EXPECT_EQ(svdfast::calibrations_run(), before);
  }
  const int n = 520;
  static_assert(n >= svdfast::CALIBRATE_FROM);
  const Matrix a0 = random_matrix(n, n, n);
  const Result& plain = plain_result(a0, n, n, "random, calibrated");
  std::vector<Result> fast(3);
  std::vector<std::thread> callers;
  for (Result& r : fast)
    callers.emplace_back([&] { r = run([](auto&&... args) { svd_fast(args...); }, a0, n, n); });
  for (std::thread& t : callers) t.join();
  for (const Result& r : fast) expect_same(plain, r, n, n);
  EXPECT_EQ(svdfast::calibrations_run(), 1);

  const svdfast::Calibration& c = svdfast::calibrated_kernels();
  EXPECT_EQ(&c, &svdfast::calibrated_kernels());
  using Entry = const void*;
  auto entries = [](const svdfast::Kernels& k) {
    return std::vector<Entry>{reinterpret_cast<Entry>(k.row_sums), reinterpret_cast<Entry>(k.column_pass),
                              reinterpret_cast<Entry>(k.replay_reflections),
                              reinterpret_cast<Entry>(k.replay_rotations)};
  };
  for (int k = 0; k < svdfast::KERNEL_COUNT; ++k) {
    EXPECT_TRUE(svdfast::can_run(c.chosen[k])) << svdfast::KERNEL_NAMES[k];
    EXPECT_EQ(entries(c.kernels)[k], entries(svdfast::kernels(c.chosen[k]))[k]) << svdfast::KERNEL_NAMES[k];
  }
  std::cout << c.description << "\n";

  std::vector<svdfast::Variant> runnable;
  for (svdfast::Variant v : svdfast::ALL_VARIANTS)
    if (svdfast::can_run(v)) runnable.push_back(v);
  for (std::size_t shift = 0; shift < runnable.size(); ++shift) {
    svdfast::Kernels mixed{};
    std::string names;
    for (int k = 0; k < svdfast::KERNEL_COUNT; ++k) {
      const svdfast::Variant v = runnable[(k + shift) % runnable.size()];
      const svdfast::Kernels& from = svdfast::kernels(v);
      if (k == 0) mixed.row_sums = from.row_sums;
      if (k == 1) mixed.column_pass = from.column_pass;
      if (k == 2) mixed.replay_reflections = from.replay_reflections;
      if (k == 3) mixed.replay_rotations = from.replay_rotations;
      names += std::string(k ? "/" : "") + svdfast::variant_name(v);
    }
    expect_identical(mixed, names, 2, a0, n, n, "random, calibrated");
  }
}

// A version whose results differ from the baseline's in one bit (a column pass that
// rounds one of its sums up) is dropped for that kernel and named, and the kernel is
// chosen from the others; its other kernels, the baseline's own, are kept.
TEST(SvdFastCalibration, AVersionWithOtherBitsIsDroppedAndNamed) {
  const svdfast::Kernels& base = svdfast::kernels(svdfast::Variant::baseline);
  svdfast::Kernels odd = base;
  odd.column_pass = [](Planes A, int i0, int i1, int j0, int j1, const svdfast::Pending& pre, bool store,
                       const svdfast::ColumnPassArrays& x) {
    svdfast::kernels(svdfast::Variant::baseline).column_pass(A, i0, i1, j0, j1, pre, store, x);
    x.q.re[j0] = std::nextafter(x.q.re[j0], INFINITY);
  };
  const svdfast::Calibration c =
      svdfast::detail::measure({{"baseline", svdfast::Variant::baseline, base}, {"test", svdfast::Variant::avx2, odd}});
  EXPECT_EQ(c.dropped, "column_pass test");
  for (int k = 0; k < svdfast::KERNEL_COUNT; ++k) {
    SCOPED_TRACE(svdfast::KERNEL_NAMES[k]);
    EXPECT_FALSE(c.differs[k][0]);
    EXPECT_EQ(c.differs[k][1], k == 1);
    EXPECT_EQ(c.seconds[k][1] < 0.0, k == 1);
    EXPECT_EQ(c.seconds[k][2], -1.0);  // no third version
  }
  EXPECT_EQ(c.kernels.column_pass, base.column_pass);
  EXPECT_EQ(c.chosen[1], svdfast::Variant::baseline);
  const std::size_t timings = c.description.find("column_pass ", c.description.find("ms per sample"));
  EXPECT_EQ(c.description.find("differs"), c.description.find("/differs,", timings) + 1) << c.description;
  EXPECT_NE(c.description.find("baseline/test"), std::string::npos) << c.description;
  // The versions of this build agree on every sample.
  EXPECT_EQ(svdfast::calibrated_kernels().dropped, "");
}

// The threaded decomposition while other threads of the test keep every processor of
// the process busy: on the threads that it takes when it follows the load (fewer than
// asked, their waits yielding), and on 7 threads, more than the processors free, which
// the system keeps waiting in the middle of the steps: the bits of svd both times.
TEST(SvdFastBusy, SameBitsWhileOtherThreadsKeepTheProcessorsBusy) {
  ASSERT_TRUE(exact_threads);
  const int n = 263;
  const Matrix a0 = random_matrix(n, n, n);
  const Result& plain = plain_result(a0, n, n, "random, busy machine");
  cpu_set_t cpus;
  CPU_ZERO(&cpus);
  const int processors = sched_getaffinity(0, sizeof cpus, &cpus) == 0 ? CPU_COUNT(&cpus) : 2;
  std::atomic<bool> stop{false};
  std::vector<std::thread> busy;
  for (int k = 0; k < std::min(processors, 16); ++k)
    busy.emplace_back([&] {
      double x = 1.0;
      while (!stop.load(std::memory_order_relaxed)) x = x * 1.0000001 + 1e-9;
      volatile double sink = x;
      (void)sink;
    });
  for (const bool follow : {true, false}) {
    SCOPED_TRACE(follow ? "following the load" : "on 7 threads");
    svdfast::detail::set_threads_follow_load(follow);
    const Result fast = run(
        [](std::span<Complex> A, std::span<Complex> U, std::span<Real> S, std::span<Complex> VH, int N, int NP,
           const PauseFn& pause) { svd_fast(svdfast::best_variant(), A, U, S, VH, N, NP, pause, nullptr, 7); },
        a0, n, n);
    svdfast::detail::set_threads_follow_load(false);
    expect_same(plain, fast, n, n);
    EXPECT_GE(svdfast::detail::last_threads(), 1);
    EXPECT_LE(svdfast::detail::last_threads(), 7);
    if (!follow) {
      EXPECT_EQ(svdfast::detail::last_threads(), 7);
    }
  }
  stop = true;
  for (std::thread& t : busy) t.join();
}

// Matrices whose exact zeros, signed zeros and repeated values exercise the reflections
// of zero ranges, the rotations of two zeros, the phases of zero elements and the sort
// of equal values.
TEST_P(SvdFast, ZerosSignedZerosAndEqualValues) {
  const int n = 7;
  auto blank = [&] { return Matrix(n * n, Complex(0.0, 0.0)); };

  Matrix identity = blank();
  for (int i = 0; i < n; ++i) identity[i + i * n] = Complex(1.0, 0.0);
  expect_identical(identity, n, n, "identity");
  expect_identical(blank(), n, n, "zero matrix");

  Matrix negzero = random_matrix(n, n, 10);
  for (int j = 0; j < n; ++j)
    for (int i = j + 1; i < n; ++i) negzero[i + j * n] = Complex(-0.0, -0.0);
  expect_identical(negzero, n, n, "upper triangle, negative zeros below");

  Matrix zero_column = random_matrix(n, n, 11);
  for (int i = 0; i < n; ++i) zero_column[i + 2 * n] = Complex(-0.0, 0.0);
  expect_identical(zero_column, n, n, "zero column");

  Matrix zero_row = random_matrix(n, n, 12);
  for (int j = 0; j < n; ++j) zero_row[3 + j * n] = Complex(0.0, -0.0);
  expect_identical(zero_row, n, n, "zero row");

  Matrix bidiagonal = blank();
  for (int i = 0; i < n; ++i) {
    bidiagonal[i + i * n] = Complex(1.0 + i, 0.0);
    if (i + 1 < n) bidiagonal[i + (i + 1) * n] = Complex(i % 3 == 0 ? 0.0 : 0.5, 0.0);
  }
  expect_identical(bidiagonal, n, n, "real bidiagonal with zero superdiagonals");

  Matrix rank_one = blank();
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) rank_one[i + j * n] = Complex(i + 1.0, -1.0) * Complex(1.0, j);
  expect_identical(rank_one, n, n, "rank one");

  // A 2 x 2 block that settles only after the pause (50 sweeps).
  const double d = std::ldexp(0x1900000000000dp0, -46);
  expect_identical({Complex(d, 0), Complex(0, 0), Complex(std::ldexp(1.0, -47), 0), Complex(d, 0)},
                   2, 2, "slow 2 x 2 block");

  Matrix equal_values = blank();
  for (int i = 0; i < n; ++i) equal_values[i + ((i + 2) % n) * n] = Complex(0.0, i % 2 ? 2.0 : -2.0);
  expect_identical(equal_values, n, n, "permuted equal values");
}

}  // namespace

namespace {

// A block that never splits (zero diagonal, non-zero superdiagonal): the pause comes
// every 50 sweeps in both routines, and the user's stop at the third ends both.
TEST_P(SvdFast, RepeatedPauseOnABlockThatNeverSplits) {
  struct Stop {};
  for (const bool plain : {true, false}) {
    Matrix a{Complex(0, 0), Complex(0, 0), Complex(1, 0), Complex(1, 0)}, u(4), vh(4);
    std::vector<Real> s(2);
    int pauses = 0;
    const PauseFn third_ends = [&](std::string_view) {
      if (++pauses == 3) throw Stop{};
    };
    if (plain)
      EXPECT_THROW(svd(a, u, s, vh, 2, 2, third_ends), Stop);
    else
      EXPECT_THROW(fast(a, u, s, vh, 2, 2, third_ends), Stop);
    EXPECT_EQ(pauses, 3);
  }
}

// Orders below 1, leading dimensions below the order and arrays too small for the block
// are refused by both routines before they touch anything; svd_fast refuses fewer than
// one thread.
TEST(SvdArguments, BadOrdersAndSizesAreRefused) {
  struct Case {
    int n, np;
    std::size_t size, s_size;
  };
  const Case cases[] = {{0, 0, 0, 0}, {0, 4, 16, 4}, {-1, 4, 16, 4}, {4, 3, 16, 4},
                        {4, 4, 15, 4}, {4, 5, 18, 4}, {4, 4, 16, 3}};
  for (const Case& c : cases) {
    for (const bool plain : {true, false}) {
      Matrix a(c.size, Complex(1.0, 0.0)), u(c.size), vh(c.size);
      std::vector<Real> s(c.s_size);
      const PauseFn pause = [](std::string_view) {};
      if (plain)
        EXPECT_THROW(svd(a, u, s, vh, c.n, c.np, pause), std::invalid_argument) << c.n << " " << c.np;
      else
        EXPECT_THROW(svd_fast(a, u, s, vh, c.n, c.np, pause), std::invalid_argument) << c.n << " " << c.np;
      EXPECT_EQ(a, Matrix(c.size, Complex(1.0, 0.0)));
    }
  }  // And a thread count below 1.
  Matrix a(16, Complex(1.0, 0.0)), u(16), vh(16);
  std::vector<Real> s(4);
  for (int threads : {0, -3})
    EXPECT_THROW(svd_fast(a, u, s, vh, 4, 4, [](std::string_view) {}, nullptr, threads), std::invalid_argument);
}

// The progress callback: each phase reported in order, its count rising to its total,
// and the results bit for bit those of a run without it.
// On several threads too, the callback is called on the calling thread only.
TEST(SvdFastProgress, ReportsEveryPhaseAndChangesNoBit) {
  const int n = 101;
  const Matrix a0 = toeplitz_matrix(n, 5);
  for (const int threads : {1, 3}) {
    SCOPED_TRACE(std::to_string(threads) + " threads");
    std::vector<SvdProgress> calls;
    bool elsewhere = false;
    const Result plain = run(
        [](std::span<Complex> A, std::span<Complex> U, std::span<Real> S, std::span<Complex> VH, int N, int NP,
           const PauseFn& pause) { svd_fast(A, U, S, VH, N, NP, pause); },
        a0, n, n);
    const Result watched = run(
        [&](std::span<Complex> A, std::span<Complex> U, std::span<Real> S, std::span<Complex> VH, int N, int NP,
            const PauseFn& pause) {
          const std::thread::id caller = std::this_thread::get_id();
          svd_fast(
              A, U, S, VH, N, NP, pause,
              [&](const SvdProgress& p) {
                calls.push_back(p);
                if (std::this_thread::get_id() != caller) elsewhere = true;
              },
              threads);
        },
        a0, n, n);
    EXPECT_TRUE(same_bits(plain.S.data(), watched.S.data(), n * sizeof(Real)));
    EXPECT_TRUE(same_bits(plain.U.data(), watched.U.data(), plain.U.size() * sizeof(Complex)));
    EXPECT_TRUE(same_bits(plain.VH.data(), watched.VH.data(), plain.VH.size() * sizeof(Complex)));

    ASSERT_FALSE(calls.empty());
    int phase = SvdProgress::Reduction, done = 0;
    bool finished[4] = {false, false, false, false};
    for (const SvdProgress& p : calls) {
      ASSERT_GE(p.phase, phase);
      if (p.phase != phase) done = 0;
      phase = p.phase;
      EXPECT_GE(p.done, done);
      EXPECT_LE(p.done, p.total);
      done = p.done;
      if (p.done == p.total) finished[p.phase] = true;
    }
    EXPECT_TRUE(finished[0] && finished[1] && finished[2] && finished[3]);
    // The reduction counts its N steps, the accumulation the blocks of 16 vectors of
    // both factors; the values settle in more than a few jumps.
    const int blocks = 2 * ((n + svdfast::GROUP - 1) / svdfast::GROUP);
    int settled_reports = 0;
    for (const SvdProgress& p : calls) {
      const int total[] = {n, blocks, n, blocks};
      EXPECT_EQ(p.total, total[p.phase]);
      settled_reports += p.phase == SvdProgress::Iteration;
    }
    EXPECT_GT(settled_reports, n / 4);
    EXPECT_LT(calls.size(), static_cast<std::size_t>(3 * n));  // coarse: not per rotation
    EXPECT_FALSE(elsewhere);
  }
}

INSTANTIATE_TEST_SUITE_P(Kernels, SvdFast,
                         testing::Combine(testing::ValuesIn(svdfast::ALL_VARIANTS),
                                          testing::Values(1, 2, 3, 7)),
                         [](const testing::TestParamInfo<Config>& info) {
                           return std::string(svdfast::variant_name(std::get<0>(info.param))) +
                                  "_" + std::to_string(std::get<1>(info.param)) + "_threads";
                         });

}  // namespace

// Timing and peak memory of svd_fast against the divide-and-conquer driver zgesdd and
// the QR driver zgesvd of an optimised LAPACK (OpenBLAS, loaded at run time, one thread)
// on the Hermitian Toeplitz normal matrices of the DFT program, side by side in one run.
//
// Usage: svd_fast_bench [--kernels NAME] [--without-zgesvd] [--openblas LIB] [--repeat K]
//                       [--threads LIST] [ORDER...]
//        svd_fast_bench --ceiling --threads LIST
//   ORDER     orders to decompose (default 1000 2000 3513)
//   NAME      a version of the kernels, for every kernel (default: as svd_fast chooses
//             them, from order 512 the fastest version of each as measured here; the
//             measurement runs once, before the children, and its line is printed first)
//   LIB       the OpenBLAS library (default: Debian's, under openblas-pthread, which
//             `. scripts/deps.sh && need_bench_packages` installs)
//   K         rounds of svd_fast and zgesdd, one after the other, for each order (default
//             1); the fastest of each is printed, and the ratio of every round on its own,
//             since on a shared machine two runs of the same decomposition can differ by
//             more than the two methods. zgesvd runs in the first round only.
// Each decomposition runs in a child process of its own, so that its peak resident set
// is its own. For each order it prints the three times, the ratios svd_fast / zgesdd and
// svd_fast / zgesvd (lower is better), the peak resident sets, and the largest difference
// of the singular values from those of zgesdd relative to the largest; it fails (exit 1)
// if that exceeds 1e-10. OPENBLAS_NUM_THREADS is set to 1 before the library is loaded.
// Unless --kernels names a version, the first line gives the version that the measurement
// chose for each kernel of svd_fast, with its times (a version whose results on a sample
// differ from the baseline's is dropped, "differs" in place of its time, and named on
// standard error); the next names the kernels of
// svd_fast and those OpenBLAS runs (OPENBLAS_CORETYPE, when set, chooses them).
// Then, for each order, where the time of svd_fast went, timed at its progress calls:
// the reduction steps, the replay of the reflections, the iteration (its sweeps and the
// runs of rotations replayed during it) and the last run of rotations with the output.
//
// --threads LIST (thread counts, comma-separated, e.g. 1,2,4,8; "default" is the count
// that the programs take, suite::default_threads()): instead, for each order and each
// count T, svd_fast on T threads (at most: it takes no more than the processors free as
// it starts, and the row says when it started fewer) against zgesdd with OPENBLAS_NUM_THREADS=T (set
// in that child only, before it loads the library; zgesvd is left out), K rounds each, the
// fastest of each; the speed-up of each over its own time at the first count of LIST;
// and whether S, U and VH of svd_fast at T are bit for bit those at the first count
// (compared by a 64-bit FNV-1a hash of their bytes, made in the child); then where the time
// of each row went, as above.
// --ceiling --threads LIST: instead, what the machine allows T threads: the speed-up of T
// copies of a loop of arithmetic alone over one copy, and the read bandwidth of T threads.
#include <dlfcn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <chrono>
#include <cmath>
#include <complex>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "calibration.hpp"
#include "normal_matrix.hpp"
#include "svd_fast.hpp"
#include "worker_pool.hpp"

namespace {


// The normal matrix of a weighted fit of M exponentials to M unevenly spaced samples
// over 26.25 years from 4.0.
std::vector<Complex> normal_matrix(int M) {
  return testing_support::normal_matrix(testing_support::uneven_samples(M, M, 26.25, 4.0), 26.25, M);
}

double seconds_since(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

using Zgesdd = void (*)(const char*, const int*, const int*, Complex*, const int*, double*,
                        Complex*, const int*, Complex*, const int*, Complex*, const int*,
                        double*, int*, int*, std::size_t);
using Zgesvd = void (*)(const char*, const char*, const int*, const int*, Complex*, const int*,
                        double*, Complex*, const int*, Complex*, const int*, Complex*,
                        const int*, double*, int*, std::size_t, std::size_t);

struct Lapack {
  Zgesdd gesdd = nullptr;
  Zgesvd gesvd = nullptr;
};

enum class Method { fast, gesdd, gesvd };

// The version of the kernels that --kernels names, or none: svd_fast chooses.
using Choice = std::optional<svdfast::Variant>;

// The parts of the time of svd_fast.
constexpr int PARTS = 4;
const char* const PART_NAMES[PARTS] = {"reduction", "reflections", "iteration", "last run"};

// Decomposes the matrix of order M with one method; returns the seconds it took (negative
// on failure), the singular values in S and, for svd_fast, the seconds of its parts.
// FNV-1a, 64 bits, of n bytes, continuing from h.
std::uint64_t fnv1a(const void* p, std::size_t n, std::uint64_t h = 14695981039346656037ull) {
  const unsigned char* b = static_cast<const unsigned char*>(p);
  for (std::size_t k = 0; k < n; ++k) h = (h ^ b[k]) * 1099511628211ull;
  return h;
}

// For svd_fast, started is the count of threads it started (svdfast::detail::last_threads()).
double decompose(Method m, int M, Choice variant, int threads, const Lapack& lapack,
                 std::vector<double>& S, double (&parts)[PARTS], std::uint64_t& hash, int& started) {
  std::vector<Complex> A = normal_matrix(M);
  const std::size_t mm = static_cast<std::size_t>(M) * M;
  std::vector<Complex> U(mm), VH(mm);
  S.assign(M, 0.0);
  int info = 0, lwork = -1;
  Complex wq;
  if (m == Method::fast) {
    const auto t0 = std::chrono::steady_clock::now();
    double mark[PARTS] = {0.0, 0.0, 0.0, 0.0};
    auto progress = [&](const SvdProgress& p) {
      const double t = seconds_since(t0);
      if (p.phase == SvdProgress::Reduction) mark[0] = t;
      if (p.phase == SvdProgress::Accumulation) mark[1] = t;
      if (p.phase == SvdProgress::Iteration) mark[2] = t;
    };
    const PauseFn pause = [](std::string_view msg) {
      std::fprintf(stderr, "%.*s\n", static_cast<int>(msg.size()), msg.data());
    };
    if (variant)
      svd_fast(*variant, A, U, S, VH, M, M, pause, progress, threads);
    else
      svd_fast(A, U, S, VH, M, M, pause, progress, threads);
    const double t = seconds_since(t0);
    started = svdfast::detail::last_threads();
    mark[3] = t;
    for (int k = 0; k < PARTS; ++k) parts[k] = mark[k] - (k > 0 ? mark[k - 1] : 0.0);
    hash = fnv1a(VH.data(), mm * sizeof(Complex),
                 fnv1a(U.data(), mm * sizeof(Complex), fnv1a(S.data(), M * sizeof(double))));
    return t;
  }
  if (m == Method::gesdd) {
    std::vector<double> rwork(5 * mm + 7 * static_cast<std::size_t>(M));
    std::vector<int> iwork(8 * static_cast<std::size_t>(M));
    lapack.gesdd("A", &M, &M, A.data(), &M, S.data(), U.data(), &M, VH.data(), &M, &wq, &lwork,
                 rwork.data(), iwork.data(), &info, 1);
    lwork = static_cast<int>(wq.real());
    std::vector<Complex> work(lwork);
    const auto t0 = std::chrono::steady_clock::now();
    lapack.gesdd("A", &M, &M, A.data(), &M, S.data(), U.data(), &M, VH.data(), &M, work.data(),
                 &lwork, rwork.data(), iwork.data(), &info, 1);
    const double t = seconds_since(t0);
    return info == 0 ? t : -1.0;
  }
  std::vector<double> rwork(5 * static_cast<std::size_t>(M));
  lapack.gesvd("A", "A", &M, &M, A.data(), &M, S.data(), U.data(), &M, VH.data(), &M, &wq, &lwork,
               rwork.data(), &info, 1, 1);
  lwork = static_cast<int>(wq.real());
  std::vector<Complex> work(lwork);
  const auto t0 = std::chrono::steady_clock::now();
  lapack.gesvd("A", "A", &M, &M, A.data(), &M, S.data(), U.data(), &M, VH.data(), &M, work.data(),
               &lwork, rwork.data(), &info, 1, 1);
  const double t = seconds_since(t0);
  return info == 0 ? t : -1.0;
}

struct Measured {
  double seconds = -1.0;
  std::uint64_t hash = 0;
  int signal = 0;  // that ended the child, if one did
  double peak_mb = 0.0;
  double parts[PARTS] = {0.0, 0.0, 0.0, 0.0};
  int started = 0;  // the threads svd_fast started
  std::vector<double> S;
};

// What a child sends before the singular values: its seconds, hash, parts and threads.
constexpr std::size_t HEAD = 2 + PARTS + 1;

// OpenBLAS loaded with OPENBLAS_NUM_THREADS=threads (which it reads as it loads); false
// with a message if it cannot be.
bool load_lapack(const std::string& lib, int threads, Lapack& lapack, void** handle) {
  setenv("OPENBLAS_NUM_THREADS", std::to_string(threads).c_str(), 1);
  void* h = dlopen(lib.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (h == nullptr) {
    std::fprintf(stderr,
                 "svd_fast_bench: cannot load %s: %s\n(install it with: . scripts/deps.sh && "
                 "need_bench_packages)\n",
                 lib.c_str(), dlerror());
    return false;
  }
  lapack.gesdd = reinterpret_cast<Zgesdd>(dlsym(h, "zgesdd_"));
  lapack.gesvd = reinterpret_cast<Zgesvd>(dlsym(h, "zgesvd_"));
  if (lapack.gesdd == nullptr || lapack.gesvd == nullptr) {
    std::fprintf(stderr, "svd_fast_bench: %s has no zgesdd_ or zgesvd_\n", lib.c_str());
    return false;
  }
  if (handle != nullptr) *handle = h;
  return true;
}

// decompose() in a child process: its time, its singular values and its peak resident set.
// With lib given, the child loads OpenBLAS itself, on `threads` threads.
Measured in_child(Method m, int M, Choice variant, int threads, const Lapack& lapack,
                  const std::string& lib = "") {
  Measured r;
  int fd[2];
  if (pipe(fd) != 0) return r;
  const pid_t pid = fork();
  if (pid == 0) {
    close(fd[0]);
    Lapack own = lapack;
    if (!lib.empty() && !load_lapack(lib, threads, own, nullptr)) _exit(1);
    std::vector<double> S;
    double parts[PARTS] = {0.0, 0.0, 0.0, 0.0};
    std::uint64_t hash = 0;
    int started = 0;
    const double t = decompose(m, M, variant, threads, own, S, parts, hash, started);
    S.insert(S.begin(), static_cast<double>(started));
    S.insert(S.begin(), parts, parts + PARTS);
    S.insert(S.begin(), std::bit_cast<double>(hash));
    S.insert(S.begin(), t);
    const char* p = reinterpret_cast<const char*>(S.data());
    std::size_t left = S.size() * sizeof(double);
    while (left > 0) {
      const ssize_t w = write(fd[1], p, left);
      if (w <= 0) _exit(1);
      p += w;
      left -= static_cast<std::size_t>(w);
    }
    _exit(0);
  }
  close(fd[1]);
  std::vector<double> buf(static_cast<std::size_t>(M) + HEAD);
  char* p = reinterpret_cast<char*>(buf.data());
  std::size_t got = 0;
  const std::size_t want = buf.size() * sizeof(double);
  while (got < want) {
    const ssize_t n = read(fd[0], p + got, want - got);
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  close(fd[0]);
  int status = 0;
  rusage ru{};
  wait4(pid, &status, 0, &ru);
  r.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  if (got == want && WIFEXITED(status) && WEXITSTATUS(status) == 0) {
    r.seconds = buf[0];
    r.hash = std::bit_cast<std::uint64_t>(buf[1]);
    for (int k = 0; k < PARTS; ++k) r.parts[k] = buf[2 + k];
    r.started = static_cast<int>(buf[2 + PARTS]);
    r.S.assign(buf.begin() + HEAD, buf.end());
  }
  r.peak_mb = static_cast<double>(ru.ru_maxrss) / 1024.0;
  return r;
}

int usage() {
  std::string names;
  for (svdfast::Variant v : svdfast::ALL_VARIANTS)
    names += (names.empty() ? "" : "|") + std::string(svdfast::variant_name(v));
  std::fprintf(stderr,
               "usage: svd_fast_bench [--kernels %s] [--without-zgesvd] "
               "[--openblas LIB] [--repeat K] [--threads LIST] [ORDER...]\n"
               "       svd_fast_bench --ceiling --threads LIST\n"
               "  LIST  thread counts, comma-separated (e.g. 1,2,4,8); \"default\" is the count that the\n"
               "        programs take (ROTATION_SUITE_THREADS, else the processors of the affinity)\n",
               names.c_str());
  return 2;
}

// Thread counts "1,2,4,8", "default" among them for suite::default_threads(): false
// unless each is 1 .. 256 or "default".
bool parse_threads(const std::string& text, std::vector<int>& out) {
  std::size_t k = 0;
  while (k <= text.size()) {
    const std::size_t e = std::min(text.find(',', k), text.size());
    const std::string item = text.substr(k, e - k);
    if (item == "default") {
      out.push_back(suite::default_threads());
      k = e + 1;
      continue;
    }
    if (item.empty() || item.size() > 3 || item.find_first_not_of("0123456789") != std::string::npos)
      return false;
    const int t = std::atoi(item.c_str());
    if (t < 1 || t > 256) return false;
    out.push_back(t);
    k = e + 1;
  }
  return !out.empty();
}

// The --threads table: each order, each count T of threads. A zgesdd child that a
// signal ends is run again, up to three times (Debian's OpenBLAS 0.3.21 was seen to
// crash in its threaded zgemv on some processors); if every try crashes, the row says so
// and the run fails.
bool thread_table(const std::vector<int>& orders, const std::vector<int>& counts, int rounds,
                  Choice variant, const std::string& lib) {
  std::printf("%6s %4s %10s %10s %9s %10s %10s %9s %9s %12s   %s\n", "order", "T", "svd_fast s",
              "zgesdd s", "/zgesdd", "fast x", "gesdd x", "fast MB", "gesdd MB", "bits as T1",
              "svd_fast s: reduction, reflections, iteration, last run");
  bool ok = true;
  for (int M : orders) {
    double first_f = -1.0, first_d = -1.0;
    std::uint64_t first_hash = 0;
    for (std::size_t c = 0; c < counts.size(); ++c) {
      const int T = counts[c];
      Measured f, d;
      bool same = true;
      int crashes = 0;
      for (int r = 0; r < rounds; ++r) {
        const Measured fr = in_child(Method::fast, M, variant, T, Lapack{});
        Measured dr;
        for (int attempt = 0; attempt < 3; ++attempt) {
          dr = in_child(Method::gesdd, M, variant, T, Lapack{}, lib);
          if (dr.signal == 0) break;
          ++crashes;
        }
        if (fr.seconds < 0.0) {
          f = fr;
          break;
        }
        if (c == 0 && r == 0) first_hash = fr.hash;
        if (fr.hash != first_hash) same = false;
        if (f.seconds < 0.0 || fr.seconds < f.seconds) f = fr;
        if (dr.seconds >= 0.0 && (d.seconds < 0.0 || dr.seconds < d.seconds)) d = dr;
      }
      if (f.seconds < 0.0) {
        std::printf("%6d %4d svd_fast failed\n", M, T);
        ok = false;
        continue;
      }
      if (c == 0) first_f = f.seconds, first_d = d.seconds;
      if (!same || d.seconds < 0.0) ok = false;
      char dsec[16] = "crashed", ratio[16] = "-", dx[16] = "-", dmb[16] = "-";
      if (d.seconds >= 0.0) {
        std::snprintf(dsec, sizeof dsec, "%.3f", d.seconds);
        std::snprintf(ratio, sizeof ratio, "%.3f", f.seconds / d.seconds);
        if (first_d > 0.0) std::snprintf(dx, sizeof dx, "%.2f", first_d / d.seconds);
        std::snprintf(dmb, sizeof dmb, "%.0f", d.peak_mb);
      }
      std::printf("%6d %4d %10.3f %10s %9s %10.2f %10s %9.0f %9s %12s", M, T, f.seconds, dsec, ratio,
                  first_f / f.seconds, dx, f.peak_mb, dmb, same ? "yes" : "NO");
      std::printf("   %.2f %.2f %.2f %.2f", f.parts[0], f.parts[1], f.parts[2], f.parts[3]);
      if (f.started != T) std::printf("   (svd_fast started %d threads)", f.started);
      if (crashes > 0) std::printf("   (zgesdd crashed %d times)", crashes);
      std::printf("\n");
      std::fflush(stdout);
    }
  }
  return ok;
}

// What T threads of this machine can do at most, for each count of the list: the
// speed-up of T copies of a loop of arithmetic alone (no memory traffic) over one copy,
// and the bandwidth of T threads reading a 1 GiB buffer, each its own contiguous part.
// On a virtual machine whose host is shared these stay below T and below T times the
// bandwidth of one thread; no threaded code can gain more.
void machine_ceiling(const std::vector<int>& counts) {
  using clock = std::chrono::steady_clock;
  auto arithmetic = [](int T) {
    std::vector<double> out(static_cast<std::size_t>(T) * 8);
    const auto t0 = clock::now();
    std::vector<std::thread> threads;
    for (int t = 0; t < T; ++t)
      threads.emplace_back([&out, t] {
        double x = 1.0;
        for (long i = 0; i < 400000000; ++i) x = x * 1.0000001 + 1e-9;
        out[static_cast<std::size_t>(t) * 8] = x;
      });
    for (std::thread& th : threads) th.join();
    return seconds_since(t0);
  };
  const std::size_t n = (std::size_t{1} << 30) / sizeof(double);
  std::vector<double> buffer(n, 1.0);
  auto bandwidth = [&](int T) {
    typedef double v4 __attribute__((vector_size(32)));
    std::vector<double> out(static_cast<std::size_t>(T) * 8);
    const int rounds = 5;
    const auto t0 = clock::now();
    std::vector<std::thread> threads;
    for (int t = 0; t < T; ++t)
      threads.emplace_back([&, t] {
        const std::size_t lo = n * t / T / 8 * 8, hi = n * (t + 1) / T / 8 * 8;
        v4 a = {0, 0, 0, 0}, b = a;
        for (int r = 0; r < rounds; ++r)
          for (std::size_t i = lo; i < hi; i += 8) {
            v4 x, y;
            std::memcpy(&x, &buffer[i], sizeof x);
            std::memcpy(&y, &buffer[i + 4], sizeof y);
            a += x;
            b += y;
          }
        const v4 z = a + b;
        out[static_cast<std::size_t>(t) * 8] = z[0] + z[1] + z[2] + z[3];
      });
    for (std::thread& th : threads) th.join();
    return static_cast<double>(n * sizeof(double)) * rounds / seconds_since(t0) / 1e9;
  };
  const double one = arithmetic(1);
  std::printf("%4s %22s %18s\n", "T", "arithmetic speed-up", "read GB/s");
  for (int T : counts)
    std::printf("%4d %22.2f %18.1f\n", T, T == 1 ? 1.0 : T * one / arithmetic(T), bandwidth(T));
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<int> orders;
  Choice variant;
  bool with_gesvd = true;
  int rounds = 1;
  std::vector<int> thread_counts;
  bool ceiling = false;
  std::string lib = "/usr/lib/x86_64-linux-gnu/openblas-pthread/libopenblas.so.0";
  for (int k = 1; k < argc; ++k) {
    const std::string a = argv[k];
    if (a == "--kernels" && k + 1 < argc) {
      const std::string name = argv[++k];
      bool found = false;
      for (svdfast::Variant v : svdfast::ALL_VARIANTS)
        if (name == svdfast::variant_name(v)) variant = v, found = true;
      if (!found) return usage();
    } else if (a == "--ceiling") {
      ceiling = true;
    } else if (a == "--without-zgesvd") {
      with_gesvd = false;
    } else if (a == "--repeat" && k + 1 < argc) {
      rounds = std::atoi(argv[++k]);
      if (rounds < 1 || rounds > 100) return usage();
    } else if (a == "--threads" && k + 1 < argc) {
      if (!parse_threads(argv[++k], thread_counts)) return usage();
    } else if (a == "--openblas" && k + 1 < argc) {
      lib = argv[++k];
    } else if (!a.empty() && a.find_first_not_of("0123456789") == std::string::npos) {
      orders.push_back(std::atoi(a.c_str()));
    } else {
      return usage();
    }
  }
  if (ceiling) {
    if (thread_counts.empty()) return usage();
    machine_ceiling(thread_counts);
    return 0;
  }
  if (orders.empty()) orders = {1000, 2000, 3513};
  if (variant && !svdfast::can_run(*variant)) {
    std::fprintf(stderr, "svd_fast_bench: the %s kernels cannot run on this processor\n",
                 svdfast::variant_name(*variant));
    return 1;
  }
  // The kernels as svd_fast chooses them are measured here, once, and the children
  // inherit the table: no child's time includes the measurement.
  std::string kernel_names = variant ? svdfast::variant_name(*variant) : "";
  if (!variant) {
    const svdfast::Calibration& measured = svdfast::calibrated_kernels();
    std::printf("svd_fast kernels measured here: %s\n", measured.description.c_str());
    if (!measured.dropped.empty())
      std::fprintf(stderr,
                   "svd_fast_bench: kernel versions dropped, their results differ from the baseline's: %s\n",
                   measured.dropped.c_str());
    std::fflush(stdout);
    kernel_names = std::string("as measured from order ") + std::to_string(svdfast::CALIBRATE_FROM) +
                   ", below it " + svdfast::variant_name(svdfast::best_variant());
  }

  if (!thread_counts.empty()) {
    // The library is loaded in each child, with its own thread count; here only to
    // name its kernels, in a child of its own.
    const pid_t pid = fork();
    if (pid == 0) {
      Lapack probe;
      void* h = nullptr;
      if (!load_lapack(lib, 1, probe, &h)) _exit(1);
      using Corename = char* (*)();
      const auto corename = reinterpret_cast<Corename>(dlsym(h, "openblas_get_corename"));
      std::printf("svd_fast kernels: %s; LAPACK: %s, its kernels: %s; %d processors online\n",
                  kernel_names.c_str(), lib.c_str(), corename ? corename() : "unknown",
                  static_cast<int>(sysconf(_SC_NPROCESSORS_ONLN)));
      std::fflush(stdout);
      _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return 1;
    return thread_table(orders, thread_counts, rounds, variant, lib) ? 0 : 1;
  }

  void* h = nullptr;
  Lapack lapack;
  if (!load_lapack(lib, 1, lapack, &h)) return 1;

  // The kernels OpenBLAS chose for this processor (or that OPENBLAS_CORETYPE forced).
  using Corename = char* (*)();
  const auto corename = reinterpret_cast<Corename>(dlsym(h, "openblas_get_corename"));
  const char* coretype = std::getenv("OPENBLAS_CORETYPE");
  std::printf("svd_fast kernels: %s; LAPACK: %s, one thread, its kernels: %s%s%s\n",
              kernel_names.c_str(), lib.c_str(), corename ? corename() : "unknown",
              coretype && *coretype ? " (forced by OPENBLAS_CORETYPE=" : "",
              coretype && *coretype ? (std::string(coretype) + ")").c_str() : "");
  std::printf("%6s %10s %10s %10s %9s %9s %9s %9s %9s %11s\n", "order", "svd_fast s", "zgesdd s",
              "zgesvd s", "/zgesdd", "/zgesvd", "fast MB", "gesdd MB", "gesvd MB", "max dS/S1");
  std::fflush(stdout);
  bool ok = true;
  std::vector<Measured> profiles;
  for (int M : orders) {
    Measured f, d, v;
    std::string each;
    for (int r = 0; r < rounds; ++r) {
      const Measured fr = in_child(Method::fast, M, variant, 1, lapack);
      const Measured dr = in_child(Method::gesdd, M, variant, 1, lapack);
      if (r == 0 && with_gesvd) v = in_child(Method::gesvd, M, variant, 1, lapack);
      if (fr.seconds < 0.0 || dr.seconds < 0.0) {
        f = fr, d = dr;
        break;
      }
      if (r == 0 || fr.seconds < f.seconds) f = fr;
      if (r == 0 || dr.seconds < d.seconds) d = dr;
      char one[64];
      std::snprintf(one, sizeof one, " %.3f/%.3f=%.3f", fr.seconds, dr.seconds,
                    fr.seconds / dr.seconds);
      each += one;
    }
    double rel = INFINITY;
    if (f.seconds >= 0.0 && d.seconds >= 0.0) {
      double dmax = 0.0;
      for (int k = 0; k < M; ++k) dmax = std::max(dmax, std::fabs(f.S[k] - d.S[k]));
      rel = dmax / d.S[0];
    }
    if (f.seconds < 0.0 || d.seconds < 0.0 || (with_gesvd && v.seconds < 0.0) || !(rel <= 1e-10))
      ok = false;
    auto ratio = [&](const Measured& x) { return x.seconds > 0.0 ? f.seconds / x.seconds : NAN; };
    std::printf("%6d %10.3f %10.3f %10.3f %9.3f %9.3f %9.0f %9.0f %9.0f %11.3e\n", M, f.seconds,
                d.seconds, v.seconds, ratio(d), ratio(v), f.peak_mb, d.peak_mb, v.peak_mb, rel);
    if (rounds > 1) std::printf("%6s rounds, svd_fast/zgesdd s:%s\n", "", each.c_str());
    std::fflush(stdout);
    profiles.push_back(f);
  }
  std::printf("\nwhere the time of svd_fast went (seconds and share)\n%6s", "order");
  for (const char* name : PART_NAMES) std::printf(" %18s", name);
  std::printf("\n");
  for (std::size_t k = 0; k < orders.size(); ++k) {
    std::printf("%6d", orders[k]);
    for (double p : profiles[k].parts)
      std::printf(" %9.3f (%5.1f%%)", p, 100.0 * p / profiles[k].seconds);
    std::printf("\n");
  }
  return ok ? 0 : 1;
}

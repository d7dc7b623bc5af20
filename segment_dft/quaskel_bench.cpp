// Timing of a whole quaskel run against the decomposition inside it.
//
// Usage: quaskel_bench DATED_POLE_FILE [N1 N2 SL TMID]   (default 48 3560 26.25 17.125)
// Sets up the normal matrix of points N1 to N2 of the file with quaskel's stages and
// times its decomposition alone; then times a whole quaskel run on the same segment with one
// pass (NSVE 0) in a temporary folder; prints both and their ratio (the whole run over
// the decomposition). The whole run goes first, in a child process of its own, so that
// the peak resident set printed is that of the run alone.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "quaskel.hpp"
#include "record.hpp"
#include "worker_pool.hpp"

namespace fs = std::filesystem;

namespace {

double seconds_since(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// The decomposition of the segment's normal matrix alone, in seconds: the segment read,
// prepared and set up by quaskel's own stages.
double time_decomposition(const fs::path& file, int N1, int N2, double SL, double TMID) {
  const int NPTS = N2 - N1 + 1;
  const int M = quaskel::fit_order(NPTS);
  std::istringstream in;
  std::ostringstream out;
  rec::Units units(in, out, file.parent_path());
  units.open_unit(1, file.filename().string(), rec::Status::OLD);
  quaskel::Segment segment = quaskel::read_segment(units, 1, N1, NPTS, file.filename().string());
  units.stop_run();
  quaskel::remove_mean_and_taper(segment, TMID, SL, SL / M);
  quaskel::NormalSystem system = quaskel::normal_system(segment, M, SL);
  const auto t0 = std::chrono::steady_clock::now();
  quaskel::decompose(system, M, suite::default_threads(), [](std::string_view) {});
  return seconds_since(t0);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 && argc != 6) {
    std::fprintf(stderr, "usage: quaskel_bench DATED_POLE_FILE [N1 N2 SL TMID]\n");
    return 1;
  }
  const fs::path file = fs::absolute(argv[1]);
  const int N1 = argc == 6 ? std::atoi(argv[2]) : 48;
  const int N2 = argc == 6 ? std::atoi(argv[3]) : 3560;
  const std::string SL = argc == 6 ? argv[4] : "26.25";
  const std::string TMID = argc == 6 ? argv[5] : "17.125";

  const fs::path dir = fs::temp_directory_path() / ("quaskel-bench-" + std::to_string(getpid()));
  fs::create_directories(dir);
  fs::copy_file(file, dir / "segment.dat", fs::copy_options::overwrite_existing);
  const auto t0 = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    std::istringstream in("segment.dat\nbench.dft\n" + SL + " " + TMID + "\n" + std::to_string(N1) + " " +
                          std::to_string(N2) + "\n0\n0\n");
    std::ostringstream out, err;
    const int status = rec::run_program("quaskel", run_quaskel, in, out, err, dir);
    if (status != 0) std::fprintf(stderr, "%s", err.str().c_str());
    _exit(status == 0 ? 0 : 1);
  }
  int status = 1;
  rusage ru{};
  if (pid > 0) wait4(pid, &status, 0, &ru);
  const double t_run = seconds_since(t0);
  fs::remove_all(dir);
  if (pid <= 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return 1;
  const double peak_mb = static_cast<double>(ru.ru_maxrss) / 1024.0;

  const double t_svd = time_decomposition(file, N1, N2, std::atof(SL.c_str()), std::atof(TMID.c_str()));
  std::printf("points %d to %d: decomposition %.3f s, whole quaskel run %.3f s, ratio %.3f, "
              "peak resident set of the run %.0f MB\n",
              N1, N2, t_svd, t_run, t_run / t_svd, peak_mb);
  return 0;
}

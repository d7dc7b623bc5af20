// Timing of a whole quaskel run against the decomposition inside it.
//
// Usage: quaskel_bench DATED_POLE_FILE [N1 N2 SL TMID]   (default 48 3560 26.25 17.125)
// Sets up the normal matrix of points N1 to N2 of the file as quaskel does and times
// its decomposition alone; then times a whole quaskel run on the same segment with one
// pass (NSVE 0) in a temporary folder; prints both and their ratio (the whole run over
// the decomposition).
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "normal_equations.hpp"
#include "pole_series.hpp"
#include "quaskel.hpp"
#include "record.hpp"
#include "svd_fast.hpp"

namespace fs = std::filesystem;

namespace {

double seconds_since(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// The decomposition of the segment's normal matrix alone, in seconds.
double time_decomposition(const fs::path& file, int N1, int N2, double SL) {
  const int NPTS = N2 - N1 + 1;
  const int M = (2 * (NPTS / 2) == NPTS) ? NPTS - 1 : NPTS;
  std::vector<Real> T(NPTS), VAR(NPTS);
  std::vector<Complex> G(NPTS);
  {
    std::istringstream in;
    std::ostringstream out;
    rec::Units units(in, out, file.parent_path());
    units.open_unit(1, file.filename().string(), rec::Status::OLD);
    std::int32_t ipt = 0, iyr = 0, imo = 0, idy = 0;
    Real tt = 0.0, gx = 0.0, gy = 0.0, sx = 0.0, sy = 0.0;
    for (int n = 1; n < N1 + NPTS; ++n) {
      units.read_formatted(1, pole::DATED_FORMAT, {ipt, iyr, imo, idy, tt, gx, gy, sx, sy});
      if (n < N1) continue;
      T[n - N1] = tt;
      G[n - N1] = Complex(gx, gy);
      VAR[n - N1] = sx * sx + sy * sy;
    }
    units.stop_run();
  }
  const std::size_t MM = static_cast<std::size_t>(M) * M;
  std::vector<Complex> A(MM), U(MM), VH(MM), B(M);
  std::vector<Real> S(M);
  normal_equations(T, VAR, G, NPTS, M, SL, A, B);
  const auto t0 = std::chrono::steady_clock::now();
  svd_fast(A, U, S, VH, M, M, [](std::string_view) {});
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

  const double t_svd = time_decomposition(file, N1, N2, std::atof(SL.c_str()));

  const fs::path dir = fs::temp_directory_path() / ("quaskel-bench-" + std::to_string(getpid()));
  fs::create_directories(dir);
  fs::copy_file(file, dir / "segment.dat", fs::copy_options::overwrite_existing);
  std::istringstream in("segment.dat\nbench.dft\n" + SL + " " + TMID + "\n" + std::to_string(N1) + " " +
                        std::to_string(N2) + "\n0\n0\n");
  std::ostringstream out, err;
  const auto t0 = std::chrono::steady_clock::now();
  const int status = rec::run_program("quaskel", run_quaskel, in, out, err, dir);
  const double t_run = seconds_since(t0);
  fs::remove_all(dir);
  if (status != 0) {
    std::fprintf(stderr, "%s", err.str().c_str());
    return 1;
  }
  std::printf("points %d to %d: decomposition %.3f s, whole quaskel run %.3f s, ratio %.3f\n", N1, N2, t_svd,
              t_run, t_run / t_svd);
  return 0;
}

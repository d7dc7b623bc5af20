// Throughput of the record layer on the pole file layouts: a file of 3513 records
// written, and read back, per iteration.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <sstream>

#include "pole_series.hpp"
#include "record.hpp"

namespace {

namespace fs = std::filesystem;

// Times writing and reading record files in a scratch folder. Each benchmark holds one Folder for
// its whole run, so creating and removing the folder stay outside the timed loop. The path depends
// only on the process id, so two Folders alive at once would share it, and the first destroyed
// would delete the other's files.
struct Folder {
  fs::path path = fs::temp_directory_path() / ("record-bench-" + std::to_string(::getpid()));
  Folder() { fs::create_directories(path); }
  ~Folder() { fs::remove_all(path); }
};

const rec::Format& kGridded = pole::INTERPOLATED_FORMAT;
const rec::Format& kDated = pole::DATED_FORMAT;
constexpr int kRecords = pole::NGRID;

void write_file(const fs::path& dir, const rec::Format& f) {
  std::istringstream in;
  std::ostringstream out;
  rec::Units u(in, out, dir);
  u.open_unit(2, "bench.dat", rec::Status::UNKNOWN);
  for (std::int32_t n = 1; n <= kRecords; ++n) {
    const std::int32_t date[4] = {n, 1983, 8, 17};
    const double t = 4.0 + n * 0.0074722, x = 12.345678 * n / kRecords, y = -33.5 + n * 1e-3;
    // The format is recognised by address, not content, so f must be the very object kGridded
    // refers to; any other format gets the two extra reals.
    if (&f == &kGridded)
      u.write_formatted(2, f, {std::span<const std::int32_t>(date), t, x, y});
    else
      u.write_formatted(2, f, {std::span<const std::int32_t>(date), t, x, y, 0.0135, 0.02});
  }
  // Closing here puts the final flush inside the measured time and turns a failed close into a
  // Failure.
  u.stop_run();
}

void BM_Write(benchmark::State& state, const rec::Format* f) {
  Folder dir;
  for (auto _ : state) write_file(dir.path, *f);
  state.SetItemsProcessed(state.iterations() * kRecords);
}

void BM_Read(benchmark::State& state, const rec::Format* f) {
  Folder dir;
  // Written once before the loop, so only reading is timed.
  write_file(dir.path, *f);
  for (auto _ : state) {
    std::istringstream in;
    std::ostringstream out;
    // A fresh unit table per iteration starts again at the first record.
    rec::Units u(in, out, dir.path);
    u.open_unit(1, "bench.dat", rec::Status::OLD);
    std::int32_t date[4];
    double t, x, y, sx = 0, sy = 0;
    for (int n = 0; n < kRecords; ++n) {
      if (f == &kGridded)
        u.read_formatted(1, *f, {std::span<std::int32_t>(date), t, x, y});
      else
        u.read_formatted(1, *f, {std::span<std::int32_t>(date), t, x, y, sx, sy});
      benchmark::DoNotOptimize(x);
    }
    u.stop_run();
  }
  // Counts records, so the reported rate is records per second.
  state.SetItemsProcessed(state.iterations() * kRecords);
}

BENCHMARK_CAPTURE(BM_Write, gridded, &kGridded)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Write, dated, &kDated)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Read, gridded, &kGridded)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Read, dated, &kDated)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

// A whole run of veltrop on a dated pole file of the real shape: 3560 records read,
// the spline set up on 3515 knots, 3513 grid records written.
#include <benchmark/benchmark.h>

#include <cmath>

#include "inputs.hpp"
#include "test_support.hpp"
#include "veltrop.hpp"

static void BM_VeltropRun(benchmark::State& state) {
  testing_support::TempDir dir;
  testing_support::write_file(
      dir / "ppy2009a.dat",
      testing_support::dated_file(testing_support::data_years(), [](double t) { return 20.0 * std::sin(t * 5.3); },
                            [](double t) { return 35.0 + 15.0 * std::cos(t * 5.3); }));
  for (auto _ : state) {
    const auto r = testing_support::run_in("veltrop", run_veltrop, dir.path());
    if (r.status != 0) state.SkipWithError(r.err.c_str());
  }
}
BENCHMARK(BM_VeltropRun)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();

// Timing of the transforms at the spectrum program's length (fftn, n = 3513, M = 16384)
// and of one fft2n of that M.
#include <benchmark/benchmark.h>

#include <complex>
#include <vector>

#include "fft.hpp"

namespace {

using Complex = std::complex<double>;

// Deterministic data, so repeated runs time the same input; entry 2 is (0.002, 0.996).
std::vector<Complex> ramp(int n) {
  std::vector<Complex> x(n);
  for (int j = 0; j < n; ++j) x[j] = Complex(0.001 * j, 1.0 - 0.002 * j);
  return x;
}

void BM_fftn(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const std::vector<Complex> x0 = ramp(n);
  // Sized once outside the loop, so this allocation is not timed; n = 3513 and 4000 both need
  // 16384 entries.
  std::vector<Complex> x, w1(fftn_size(n)), w2(fftn_size(n));
  for (auto _ : state) {
    // fftn overwrites x, so each pass restores it from x0; the copy counts in the measured time.
    x = x0;
    int m = 0;
    fftn(n, x, -1, m, w1, w2);
    benchmark::DoNotOptimize(x.data());
  }
}
BENCHMARK(BM_fftn)->Arg(3513)->Arg(4000)->Unit(benchmark::kMillisecond);

void BM_fft2n(benchmark::State& state) {
  const int m = static_cast<int>(state.range(0));
  const std::vector<Complex> x0 = ramp(m);
  std::vector<Complex> x;
  for (auto _ : state) {
    x = x0;
    fft2n(m, x, -1);
    benchmark::DoNotOptimize(x.data());
  }
}
// The argument must be a power of two, else fft2n throws; 16384 is 2^14.
BENCHMARK(BM_fft2n)->Arg(16384)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

// The spline set-up and evaluation at the size of the resampling program: 3515 knots.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "pole_series.hpp"
#include "spline.hpp"

namespace {

// The knots are uneven but ascending: the gaps cycle through 1.3, 0.7 and 1 times GRID_SPAN / (n -
// 1). With n = 3515 the last index, 3514, is itself shifted, so the last knot lies 0.3 of a
// spacing past the span.
std::vector<double> knots(int n) {
  std::vector<double> t(n);
  for (int i = 0; i < n; ++i) t[i] = pole::GRID_FIRST_YEAR + pole::GRID_SPAN * (i + 0.3 * (i % 3 == 1)) / (n - 1);
  return t;
}

void BM_SpmatLean(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const std::vector<double> t = knots(n);
  // Left uninitialised, since spmat_lean fills all n * n entries; at 3515 knots that is about 99
  // MB.
  std::unique_ptr<double[]> C(new double[static_cast<std::size_t>(n) * n]);
  std::vector<double> W(spmat_lean_size(n));
  for (auto _ : state) {
    spmat_lean(n, C.get(), t.data(), n, W.data(), W.size());
    // C[n] is row 1 of column 2, which end_rows writes last.
    benchmark::DoNotOptimize(C[n]);
  }
}
BENCHMARK(BM_SpmatLean)->Arg(100)->Arg(3515)->Unit(benchmark::kMillisecond);

// One evaluation (two per grid point in the resampling program).
void BM_Intpl(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const std::vector<double> t = knots(n);
  std::vector<double> y(n);
  for (int i = 0; i < n; ++i) y[i] = t[i] * t[i];
  std::unique_ptr<double[]> C(new double[static_cast<std::size_t>(n) * n]);
  std::vector<double> W(spmat_lean_size(n));
  spmat_lean(n, C.get(), t.data(), n, W.data(), W.size());
  // At 3515 knots the step is about half the mean gap, so successive calls move through the
  // intervals and average the cost of the descending search.
  double point = t[0], step = (t[n - 1] - t[0]) / 7026.0, r = 0.0;
  for (auto _ : state) {
    intpl(point, r, n, C.get(), t.data(), y.data(), n);
    benchmark::DoNotOptimize(r);
    point += step;
    // Past t(n) the search would test every interval before falling back to the last.
    if (point > t[n - 1]) point = t[0];
  }
}
BENCHMARK(BM_Intpl)->Arg(3515)->Unit(benchmark::kMicrosecond);

// The second derivatives of one series at every knot, one walk over C.
void BM_SplineMoments(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const std::vector<double> t = knots(n);
  std::vector<double> y(n), M(n);
  for (int i = 0; i < n; ++i) y[i] = t[i] * t[i];
  std::unique_ptr<double[]> C(new double[static_cast<std::size_t>(n) * n]);
  std::vector<double> W(spmat_lean_size(n));
  spmat_lean(n, C.get(), t.data(), n, W.data(), W.size());
  for (auto _ : state) {
    // M is zeroed inside the call, so iterations do not accumulate.
    spline_moments(n, C.get(), n, y.data(), M.data());
    benchmark::DoNotOptimize(M[0]);
  }
}
BENCHMARK(BM_SplineMoments)->Arg(3515)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

// Timing of svd_fast against LAPACK's zgesvd (all singular vectors) on the Hermitian
// Toeplitz normal matrices of the DFT program, one thread, side by side in one run.
//
// Usage: svd_fast_bench [ORDER...]   (default 500 1000 2000 3513)
// For each order it prints the two times, their ratio (svd_fast / zgesvd, lower is
// better) and the largest difference of the singular values relative to the largest,
// and fails (exit 1) if that exceeds 1e-10.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <complex>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "constants.hpp"
#include "svd_fast.hpp"
#include "lapack_zgesvd.hpp"


namespace {

constexpr double kPi = suite::PI;

// The normal matrix of a weighted fit of M exponentials to M unevenly spaced samples.
std::vector<Complex> normal_matrix(int M) {
  std::mt19937_64 gen(M);
  std::uniform_real_distribution<double> d(0.0, 1.0);
  const double SL = 26.25;
  std::vector<double> t(M), var(M);
  for (int k = 0; k < M; ++k) {
    t[k] = 4.0 + SL * (k + 0.8 * d(gen)) / M;
    var[k] = 0.5 + d(gen);
  }
  std::vector<Complex> a(static_cast<std::size_t>(M) * M);
  for (int k = 1; k <= M; ++k) {
    Complex sum(0.0, 0.0);
    for (int m = 0; m < M; ++m) {
      const double th = ((kPi * (-2.0)) * t[m]) / SL * (k - 1);
      sum += Complex(std::cos(th) / var[m], std::sin(th) / var[m]);
    }
    a[k - 1] = sum;
  }
  for (int k = 2; k <= M; ++k)
    for (int i = 1; i <= M; ++i)
      a[(i - 1) + static_cast<std::size_t>(k - 1) * M] = i >= k ? a[i - k] : std::conj(a[k - i]);
  return a;
}

double seconds_since(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<int> orders;
  for (int k = 1; k < argc; ++k) orders.push_back(std::atoi(argv[k]));
  if (orders.empty()) orders = {500, 1000, 2000, 3513};
  bool ok = true;
  std::printf("%6s %12s %12s %8s %12s\n", "order", "svd_fast s", "zgesvd s", "ratio", "max dS/S1");
  for (int M : orders) {
    const std::vector<Complex> a0 = normal_matrix(M);
    const std::size_t mm = static_cast<std::size_t>(M) * M;

    std::vector<Complex> A = a0, U(mm), VH(mm);
    std::vector<Real> S(M);
    auto t0 = std::chrono::steady_clock::now();
    svd_fast(A, U, S, VH, M, M, [](std::string_view msg) {
      std::fprintf(stderr, "%.*s\n", static_cast<int>(msg.size()), msg.data());
    });
    const double t_fast = seconds_since(t0);

    std::vector<Complex> B = a0, LU(mm), LVT(mm);
    std::vector<double> LS(M), rwork(5 * static_cast<std::size_t>(M));
    int info = 0, lwork = -1;
    Complex wq;
    zgesvd_("A", "A", &M, &M, B.data(), &M, LS.data(), LU.data(), &M, LVT.data(), &M, &wq, &lwork,
            rwork.data(), &info, 1, 1);
    lwork = static_cast<int>(wq.real());
    std::vector<Complex> work(lwork);
    t0 = std::chrono::steady_clock::now();
    zgesvd_("A", "A", &M, &M, B.data(), &M, LS.data(), LU.data(), &M, LVT.data(), &M, work.data(),
            &lwork, rwork.data(), &info, 1, 1);
    const double t_lapack = seconds_since(t0);

    double dmax = 0.0;
    for (int k = 0; k < M; ++k) dmax = std::max(dmax, std::fabs(S[k] - LS[k]));
    const double rel = dmax / LS[0];
    if (info != 0 || !(rel <= 1e-10)) ok = false;
    std::printf("%6d %12.3f %12.3f %8.4f %12.3e%s\n", M, t_fast, t_lapack, t_fast / t_lapack, rel,
                info != 0 ? "  (zgesvd info != 0)" : "");
    std::fflush(stdout);
  }
  return ok ? 0 : 1;
}

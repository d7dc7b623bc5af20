/*
 * Draws sample times and variances that repeat for a given seed, and has normal_equations build
 * the matrix from them.
 */
#include "normal_matrix.hpp"

#include <random>

#include "normal_equations.hpp"

namespace testing_support {

FitSamples uneven_samples(int npts, unsigned seed, double SL, double t0) {
  std::mt19937_64 gen(seed);
  std::uniform_real_distribution<double> d(0.0, 1.0);
  FitSamples s{std::vector<double>(npts), std::vector<double>(npts)};
  for (int k = 0; k < npts; ++k) {
    // The random shift stays below 0.8 of a step, so the times rise for a positive SL.
    s.t[k] = t0 + SL * (k + 0.8 * d(gen)) / npts;
    s.var[k] = 0.5 + d(gen);
  }
  return s;
}

std::vector<std::complex<double>> normal_matrix(const std::vector<double>& t, const std::vector<double>& var,
                                                double SL, int n) {
  const int npts = static_cast<int>(t.size());
  // The data G stay zero and the right-hand side B is dropped, since only A is returned.
  std::vector<Complex> A(static_cast<std::size_t>(n) * n), B(n), G(npts);
  normal_equations(t, var, G, npts, n, SL, A, B);
  return A;
}

std::vector<std::complex<double>> normal_matrix(const FitSamples& samples, double SL, int n) {
  return normal_matrix(samples.t, samples.var, SL, n);
}

}  // namespace testing_support

// The normal matrices that the decomposition tests and benchmarks decompose: those that
// quaskel sets up, for samples at uneven times with uneven weights.
#pragma once

#include <complex>
#include <vector>

namespace testing_support {

// Sample times and variances of a segment.
struct FitSamples {
  std::vector<double> t, var;
};

// uneven_samples(npts, seed, SL, t0): npts samples over a segment of length SL from t0,
// t(k) = t0 + SL (k + 0.8 u) / npts and var(k) = 0.5 + v for k = 0 .. npts - 1, where
// u and v are drawn uniformly from [0, 1) by a 64-bit Mersenne twister seeded with
// seed, u before v for each k.
FitSamples uneven_samples(int npts, unsigned seed, double SL, double t0 = 0.0);

// normal_matrix(t, var, SL, n): the n x n normal matrix (leading dimension n) of the
// fit of n exponentials to the samples, as quaskel's normal_equations sets it up (its
// first column summed, the rest from its Hermitian Toeplitz structure).
std::vector<std::complex<double>> normal_matrix(const std::vector<double>& t, const std::vector<double>& var,
                                                double SL, int n);
std::vector<std::complex<double>> normal_matrix(const FitSamples& samples, double SL, int n);

}  // namespace testing_support

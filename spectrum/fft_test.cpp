#include "fft.hpp"
#include "fft_reference.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <stdexcept>
#include <vector>

namespace {

using Complex = std::complex<double>;
using LComplex = std::complex<long double>;
constexpr double eps = std::numeric_limits<double>::epsilon();

std::vector<Complex> random_sequence(int n, unsigned seed) {
  std::mt19937_64 gen(seed);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  std::vector<Complex> x(n);
  for (Complex& v : x) v = Complex(u(gen), u(gen));
  return x;
}

// The transform by its definition, in long double with the true pi: the angle of
// each term is reduced exactly through (j k) mod n before any rounding.
std::vector<LComplex> direct_dft(const std::vector<Complex>& x, int sign) {
  const long double pi = 3.141592653589793238462643383279502884L;
  const int n = static_cast<int>(x.size());
  std::vector<LComplex> root(n);
  for (int r = 0; r < n; ++r) {
    const long double a = sign * 2.0L * pi * r / n;
    root[r] = LComplex(std::cos(a), std::sin(a));
  }
  std::vector<LComplex> X(n);
  for (int k = 0; k < n; ++k) {
    LComplex s = 0;
    for (int j = 0; j < n; ++j) {
      s += LComplex(x[j].real(), x[j].imag()) * root[static_cast<long long>(j) * k % n];
    }
    X[k] = sign == 1 ? s / static_cast<long double>(n) : s;
  }
  return X;
}

// The normwise error ||y - ref|| / ||ref||.
double relative_error(const std::vector<Complex>& y, const std::vector<LComplex>& ref) {
  long double e = 0, r = 0;
  for (std::size_t k = 0; k < ref.size(); ++k) {
    e += std::norm(LComplex(y[k].real(), y[k].imag()) - ref[k]);
    r += std::norm(ref[k]);
  }
  return static_cast<double>(std::sqrt(e / r));
}

// Bounds on the normwise error. The radix-2 transform loses a few units of rounding per
// stage. The chirp-z transform adds to that of its three transforms of length M the
// rounding of the chirp's argument (j-1)^2 pi / n, which grows to about n pi: its
// absolute error, and so the relative error of the result, grows like n eps.
double fft2n_bound(int m) { return eps * (8.0 * std::log2(m) + 8.0); }
double fftn_bound(int n) { return eps * (8.0 * std::log2(fftn_size(n)) + 16.0 * n + 8.0); }

std::vector<Complex> by_fftn(std::vector<Complex> x, int sign) {
  const int n = static_cast<int>(x.size());
  std::vector<Complex> w1(fftn_size(n)), w2(fftn_size(n));
  int m = -1;
  fftn(n, x, sign, m, w1, w2);
  EXPECT_EQ(m, fftn_size(n));
  return x;
}

std::vector<Complex> by_fft2n(std::vector<Complex> x, int sign) {
  fft2n(static_cast<int>(x.size()), x, sign);
  return x;
}

// Both parts of every entry equal bit for bit (which also tells -0.0 from 0.0).
void expect_same_bits(const std::vector<Complex>& y, const std::vector<Complex>& ref1,
                      const char* what, int n, int sign) {
  ASSERT_EQ(y.size() + 1, ref1.size());
  int differ = 0;
  for (std::size_t k = 0; k < y.size(); ++k) {
    if (std::bit_cast<std::uint64_t>(y[k].real()) != std::bit_cast<std::uint64_t>(ref1[k + 1].real()) ||
        std::bit_cast<std::uint64_t>(y[k].imag()) != std::bit_cast<std::uint64_t>(ref1[k + 1].imag())) {
      if (differ++ == 0) {
        ADD_FAILURE() << what << ", n = " << n << ", sign = " << sign << ": first difference at entry "
                      << k << ": " << y[k] << " against " << ref1[k + 1];
      }
    }
  }
  EXPECT_EQ(differ, 0) << what << ", n = " << n << ", sign = " << sign;
}

std::vector<Complex> one_based(const std::vector<Complex>& x) {
  std::vector<Complex> x1(x.size() + 1);
  std::copy(x.begin(), x.end(), x1.begin() + 1);
  return x1;
}

// The order of every operation (scale at the exchange, twiddle angle, product, butterfly,
// chirp, pointwise product) against the separate transcription, on random data and on
// data of widely different magnitudes.
TEST(Fft2n, BitForBitAsTheTranscription) {
  for (int m : {1, 2, 4, 8, 64, 1024, 16384}) {
    for (int sign : {-1, 1}) {
      std::vector<Complex> x = random_sequence(m, 5 * m + sign);
      for (int k = 0; k < m; k += 3) x[k] *= std::ldexp(1.0, (k % 61) - 30);
      std::vector<Complex> ref = one_based(x);
      fft_reference::fft2n(m, ref, sign);
      expect_same_bits(by_fft2n(x, sign), ref, "fft2n", m, sign);
    }
  }
}

TEST(Fftn, BitForBitAsTheTranscription) {
  for (int n : {1, 2, 3, 5, 97, 1024, 3513, 4000}) {
    for (int sign : {-1, 1}) {
      std::vector<Complex> x = random_sequence(n, 7 * n + sign);
      for (int k = 0; k < n; k += 3) x[k] *= std::ldexp(1.0, (k % 61) - 30);
      std::vector<Complex> ref = one_based(x);
      const int M = fft_reference::fftn(n, ref, sign);
      EXPECT_EQ(M, fftn_size(n));
      expect_same_bits(by_fftn(x, sign), ref, "fftn", n, sign);
    }
  }
}

TEST(Fftn, AgreesWithTheDirectTransform) {
  for (int n : {1, 2, 3, 97, 1024, 3513}) {
    for (int sign : {-1, 1}) {
      const std::vector<Complex> x = random_sequence(n, 17 * n + sign);
      EXPECT_LT(relative_error(by_fftn(x, sign), direct_dft(x, sign)), fftn_bound(n))
          << "n = " << n << ", sign = " << sign;
    }
  }
}

TEST(Fft2n, AgreesWithTheDirectTransform) {
  for (int m : {2, 4, 8, 1024, 4096}) {
    for (int sign : {-1, 1}) {
      const std::vector<Complex> x = random_sequence(m, 31 * m + sign);
      EXPECT_LT(relative_error(by_fft2n(x, sign), direct_dft(x, sign)), fft2n_bound(m))
          << "m = " << m << ", sign = " << sign;
    }
  }
}

TEST(Fft2n, RefusesALengthThatIsNotAPowerOfTwo) {
  std::vector<Complex> x(12);
  for (int m : {0, -4, 3, 6, 12}) EXPECT_THROW(fft2n(m, x, -1), std::invalid_argument) << m;
  EXPECT_THROW(fft2n(16, x, -1), std::invalid_argument);  // more than x holds
}

TEST(Fft, SingleSampleIsReturnedUnchanged) {
  const std::vector<Complex> x = {Complex(0.375, -1.25)};
  for (int sign : {-1, 1}) {
    EXPECT_EQ(by_fftn(x, sign)[0], x[0]) << "sign = " << sign;
    EXPECT_EQ(by_fft2n(x, sign)[0], x[0]) << "sign = " << sign;
  }
}

TEST(Fftn, ConvolutionLengthIsThePowerOfTwoNotBelow3nMinus2) {
  const struct {
    int n, m;
  } cases[] = {{1, 1},        {2, 4},         {3, 8},         {4, 16},
               {3513, 16384}, {4000, 16384}, {5462, 16384}, {5463, 32768}};
  for (const auto& c : cases) {
    EXPECT_EQ(fftn_size(c.n), c.m) << "n = " << c.n;
    // fftn itself reports the length it used, and touches nothing beyond it.
    std::vector<Complex> x(c.n, Complex(1.0, 0.0));
    const Complex guard(7.0, 7.0);
    std::vector<Complex> w1(c.m + 1, guard), w2(c.m + 1, guard);
    int m = -1;
    fftn(c.n, x, -1, m, std::span(w1).first(c.m), std::span(w2).first(c.m));
    EXPECT_EQ(m, c.m) << "n = " << c.n;
    EXPECT_EQ(w1[c.m], guard);
    EXPECT_EQ(w2[c.m], guard);
  }
}

TEST(Fft, ForwardThenInverseRestoresTheData) {
  for (int n : {2, 3, 97, 1000, 3513}) {
    const std::vector<Complex> x = random_sequence(n, n);
    const std::vector<Complex> y = by_fftn(by_fftn(x, -1), 1);
    const std::vector<LComplex> ref(x.begin(), x.end());
    EXPECT_LT(relative_error(y, ref), 2.0 * fftn_bound(n)) << "fftn, n = " << n;
  }
  for (int m : {2, 16, 4096}) {
    const std::vector<Complex> x = random_sequence(m, m + 1);
    const std::vector<Complex> y = by_fft2n(by_fft2n(x, -1), 1);
    const std::vector<LComplex> ref(x.begin(), x.end());
    EXPECT_LT(relative_error(y, ref), 2.0 * fft2n_bound(m)) << "fft2n, m = " << m;
  }
}

}  // namespace

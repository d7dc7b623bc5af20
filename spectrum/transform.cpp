/*
 * Computes the transform of any length by rewriting jk as (j^2 + k^2 - (k - j)^2) / 2, which turns
 * the sum into a convolution that power-of-two transforms can carry out. fft_any picks the route
 * by length alone, and each route overwrites x with the result.
 */
#include "transform.hpp"

#include <cmath>
#include <cstdint>
#include <vector>

#include "constants.hpp"
#include "fft.hpp"

using Complex = std::complex<double>;

namespace {

bool power_of_two(int n) { return n > 0 && (n & (n - 1)) == 0; }

Complex times(Complex a, Complex b) {
  return Complex(a.real() * b.real() - a.imag() * b.imag(), a.real() * b.imag() + a.imag() * b.real());
}

}  // namespace

void fftn_long(int n, std::span<Complex> x, int sign) {
  const double theta = (sign * suite::PI) / n;
  const double s = (sign == 1) ? 1.0 / n : 1.0;
  int m = 1;
  while (m < 2 * n - 1) m = m * 2;
  std::vector<Complex> w1(m, Complex(0.0, 0.0)), w2(m, Complex(0.0, 0.0));
  const std::int64_t period = 2 * static_cast<std::int64_t>(n);
  for (int j = 0; j < n; ++j) {
    // exp(i theta j^2) repeats with j^2 modulo 2n.
    const std::int64_t q = (static_cast<std::int64_t>(j) * j) % period;
    const double phi = static_cast<double>(q) * theta;
    const Complex c(std::cos(phi), std::sin(phi));
    w1[j] = times(Complex(s * x[j].real(), s * x[j].imag()), c);
    x[j] = c;
    w2[j] = std::conj(c);
    // Negative lags wrap to the end of w2: with n = 3 and m = 8, lags -1 and -2 sit at 7 and 6,
    // clear of entries 0 to 2.
    if (j > 0) w2[m - j] = std::conj(c);
  }
  fft2n(m, w1, -1);
  fft2n(m, w2, -1);
  for (int j = 0; j < m; ++j) w1[j] = times(w1[j], w2[j]);
  fft2n(m, w1, 1);
  // x has held the chirp since the first loop, which saved the input in w1 before overwriting it.
  for (int j = 0; j < n; ++j) x[j] = times(x[j], w1[j]);
}

void fft_any(int n, std::span<Complex> x, int sign) {
  if (power_of_two(n)) {
    fft2n(n, x, sign);
  } else if (n <= FFTN_MAX) {
    std::vector<Complex> w1(fftn_size(n)), w2(fftn_size(n));
    int m = 0;
    fftn(n, x, sign, m, w1, w2);
  } else {
    fftn_long(n, x, sign);
  }
}


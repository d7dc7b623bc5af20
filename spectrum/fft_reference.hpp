// Test reference: a plain, separately written transcription of the two transforms, for
// checking fft2n and fftn bit for bit. Arrays are indexed from 1 (entry 0 unused), the
// bit reversal is computed from the bits of the index rather than by the carry loop,
// the butterfly passes count their iterations as (m - r + step) / step, and every
// Complex product is spelled out as (ac - bd) + i (ad + bc). A differently ordered
// operation in the routines under test shows as a difference in the last bit.
#pragma once

#include <cmath>
#include <complex>
#include <cstdint>
#include <vector>

#include "constants.hpp"

namespace fft_reference {

using Complex = std::complex<double>;

inline Complex mul(Complex a, Complex b) {
  return Complex(a.real() * b.real() - a.imag() * b.imag(),
                 a.real() * b.imag() + a.imag() * b.real());
}

inline Complex scale(double s, Complex a) { return Complex(s * a.real(), s * a.imag()); }

// The index (from 1) whose bits, over log2 m bits, are those of i - 1 reversed.
inline int reversed(int i, int m) {
  int r = 0;
  for (int bit = 1, top = m / 2; bit < m; bit *= 2, top /= 2) {
    if ((i - 1) & bit) r |= top;
  }
  return r + 1;
}

// x holds the m entries in x[1..m].
inline void fft2n(int m, std::vector<Complex>& x, int sign) {
  const double pi = suite::PI_SHORT;
  const double s = sign == 1 ? 1.0 / m : 1.0;
  const double sign_pi = sign * pi;
  std::vector<Complex> y(m + 1);
  for (int i = 1; i <= m; ++i) y[reversed(i, m)] = scale(s, x[i]);
  x = y;
  if (m == 1) return;
  for (int half = 1; half < m; half *= 2) {
    const int step = 2 * half;
    for (int r = 1; r <= half; ++r) {
      const double phi = ((r - 1) * sign_pi) / half;
      const Complex w(std::cos(phi), std::sin(phi));
      const int times = (m - r + step) / step;
      for (int k = 0; k < times; ++k) {
        const int q = r + k * step, p = q + half;
        const Complex t = mul(x[p], w);
        x[p] = Complex(x[q].real() - t.real(), x[q].imag() - t.imag());
        x[q] = Complex(x[q].real() + t.real(), x[q].imag() + t.imag());
      }
    }
  }
}

// x holds the n entries in x[1..n]; returns M.
inline int fftn(int n, std::vector<Complex>& x, int sign) {
  const double pi = suite::PI_SHORT;
  const double theta = (sign * pi) / n;
  const double s = sign == 1 ? 1.0 / n : 1.0;
  int M = 1;
  while (M < 3 * n - 2) M *= 2;
  std::vector<Complex> w1(M + 1), w2(M + 1);
  for (int j = 1; j <= n; ++j) {
    const std::int64_t sq = static_cast<std::int64_t>(j - 1) * (j - 1);
    const double phi = static_cast<double>(sq) * theta;
    const double c = std::cos(phi), d = std::sin(phi);
    w1[j] = mul(scale(s, x[j]), Complex(c, d));
    x[j] = Complex(c, d);
    w2[n + j - 1] = Complex(c, -d);
    if (j > 1) w2[n - j + 1] = Complex(c, -d);
  }
  fft2n(M, w1, -1);
  fft2n(M, w2, -1);
  for (int j = 1; j <= M; ++j) w1[j] = mul(w1[j], w2[j]);
  fft2n(M, w1, 1);
  for (int j = 1; j <= n; ++j) x[j] = mul(x[j], w1[n + j - 1]);
  return M;
}

}  // namespace fft_reference

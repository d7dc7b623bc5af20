// fftn: transform of any length by the chirp-z method. Since j k = (j^2 + k^2 -
// (k - j)^2) / 2, the transform is the chirp exp(i theta k^2) times the convolution of
// the chirped data x(j) exp(i theta j^2) with the conjugate chirp exp(-i theta p^2),
// theta = sign pi / n. The convolution is done with power-of-two transforms of
// length m >= 3n - 2. The scale (1/n for the inverse) is applied to the data once,
// when it is chirped; the inverse fft2n of the convolution divides by m.
#include <cmath>

#include "constants.hpp"
#include "fft.hpp"

using Complex = std::complex<double>;

int fftn_size(int n) {
  int m = 1;
  while (m < 3 * n - 2) m = m * 2;
  return m;
}

void fftn(int n, std::span<Complex> x, int sign, int& m, std::span<Complex> w1,
          std::span<Complex> w2) {
  const double pi = suite::PI_SHORT;
  const double theta = (sign * pi) / n;
  const double s = (sign == 1) ? 1.0 / n : 1.0;

  m = fftn_size(n);
  for (int j = 0; j < m; ++j) {
    w1[j] = Complex(0.0, 0.0);
    w2[j] = Complex(0.0, 0.0);
  }

  // Chirp the data into w1, keep the chirp in x, and lay the conjugate chirp for
  // offsets -(n-1) .. n-1 into w2 at entries n + offset (1-based).
  for (int j = 1; j <= n; ++j) {
    const double phi = ((j - 1) * (j - 1)) * theta;
    const double c = std::cos(phi), d = std::sin(phi);
    const double ar = s * x[j - 1].real(), ai = s * x[j - 1].imag();
    w1[j - 1] = Complex(ar * c - ai * d, ar * d + ai * c);
    x[j - 1] = Complex(c, d);
    w2[n + j - 2] = Complex(c, -d);
    if (j > 1) w2[n - j] = Complex(c, -d);
  }

  fft2n(m, w1, -1);
  fft2n(m, w2, -1);
  for (int j = 0; j < m; ++j) {
    const double ar = w1[j].real(), ai = w1[j].imag();
    const double br = w2[j].real(), bi = w2[j].imag();
    w1[j] = Complex(ar * br - ai * bi, ar * bi + ai * br);
  }
  fft2n(m, w1, 1);

  for (int j = 1; j <= n; ++j) {
    const double ar = x[j - 1].real(), ai = x[j - 1].imag();
    const double br = w1[n + j - 2].real(), bi = w1[n + j - 2].imag();
    x[j - 1] = Complex(ar * br - ai * bi, ar * bi + ai * br);
  }
}

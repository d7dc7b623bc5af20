// fft2n: radix-2 transform in place. The bit-reversal pass applies the scale (1/m for
// the inverse) to each entry once, when it is exchanged; the butterflies then compute
// every twiddle factor afresh with cos and sin, stage by stage.
#include <cmath>
#include <span>
#include <stdexcept>
#include <string>

#include "constants.hpp"
#include "fft.hpp"

using Complex = std::complex<double>;

void fft2n(int m, std::span<Complex> x, int sign) {
  if (m < 1 || (m & (m - 1)) != 0 || x.size() < static_cast<std::size_t>(m))
    throw std::invalid_argument("fft2n: the length " + std::to_string(m) +
                                " is not a power of two of at most the " +
                                std::to_string(x.size()) + " entries given");
  const double pi = suite::PI_SHORT;
  const double s = (sign == 1) ? 1.0 / m : 1.0;
  const double spi = sign * pi;

  // Bit-reversal reordering, 1-based indices i and j as in the exchange rule.
  int j = 1;
  for (int i = 1; i <= m; ++i) {
    if (j >= i) {
      const Complex t(s * x[j - 1].real(), s * x[j - 1].imag());
      x[j - 1] = Complex(s * x[i - 1].real(), s * x[i - 1].imag());
      x[i - 1] = t;
    }
    int h = m / 2;
    while (j > h) {
      j = j - h;
      h = h / 2;
      if (h <= 0) break;
    }
    j = j + h;
  }
  if (m == 1) return;

  // Butterflies.
  int half = 1;
  do {
    const int step = 2 * half;
    for (int r = 1; r <= half; ++r) {
      const double phi = ((r - 1) * spi) / half;
      const double wr = std::cos(phi), wi = std::sin(phi);
      for (int q = r; q <= m; q += step) {
        const int p = q + half;
        const double ar = x[p - 1].real(), ai = x[p - 1].imag();
        const double tr = ar * wr - ai * wi, ti = ar * wi + ai * wr;
        const double qr = x[q - 1].real(), qi = x[q - 1].imag();
        x[p - 1] = Complex(qr - tr, qi - ti);
        x[q - 1] = Complex(qr + tr, qi + ti);
      }
    }
    half = step;
  } while (half < m);
}

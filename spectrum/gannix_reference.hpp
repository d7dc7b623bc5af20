// Test reference: the spectrum program written out step by step on its own, with the
// separately transcribed transform (fft_reference.hpp) and its own copy of the data
// window, for comparing gannix.dat text for text. Every constant and product is formed
// the program's way: pi the Real nearest to pi, 2 pi as pi + pi, DT as
// TL / N, the mean as the sum divided by N part by part, the phase ((2 pi / N) k) NH,
// the phase factor first in its product, P = re re + im im, then (P 560) / (TL 151).
#pragma once

#include <cmath>
#include <complex>
#include <cstdint>
#include <vector>

#include "constants.hpp"
#include "fft_reference.hpp"
#include "pole_series.hpp"
#include "record.hpp"

namespace gannix_reference {

using fft_reference::Complex;

// The taper weight: a = ((x - c) 2) / L, b = 1 - |a|; 2 b^3 as ((b + b) b) b in the outer
// quarters, 1 - ((6 b) a) a in the inner half.
inline double taper(double x, double c, double L) {
  const double a = ((x - c) * 2.0) / L;
  const double b = 1.0 - std::fabs(a);
  if (std::fabs(a) > 0.5) return ((b + b) * b) * b;
  return 1.0 - ((6.0 * b) * a) * a;
}

inline void run(rec::Units& units) {
  const int N = 3513;
  const int NH = (N - 1) / 2;
  const double TL = 26.25, TC = 17.125;
  const double DT = TL / N;
  const double pi = suite::PI;
  const double twopi = pi + pi;
  const rec::Format& input = pole::INTERPOLATED_FORMAT;
  const rec::Format& output = pole::SPECTRUM_FORMAT;

  units.open_unit(1, "veltrop.dat", rec::Status::OLD);
  units.open_unit(2, "gannix.dat", rec::Status::UNKNOWN);

  std::vector<double> t(N + 1);
  std::vector<Complex> z(N + 1);
  double sum_re = 0.0, sum_im = 0.0;
  for (int j = 1; j <= N; ++j) {
    std::int32_t i1 = 0, i2 = 0, i3 = 0, i4 = 0;
    double x = 0.0, y = 0.0;
    units.read_formatted(1, input, {i1, i2, i3, i4, t[j], x, y});
    z[j] = Complex(x, y);
    sum_re = sum_re + x;
    sum_im = sum_im + y;
  }
  const double mean_re = sum_re / N, mean_im = sum_im / N;
  for (int j = 1; j <= N; ++j) {
    const double w = taper(t[j], TC, TL);
    z[j] = Complex((z[j].real() - mean_re) * w, (z[j].imag() - mean_im) * w);
  }
  fft_reference::fftn(N, z, -1);
  for (int j = 1; j <= N; ++j) {
    const int k = j - NH - 1;
    double f = k / TL;
    const Complex coefficient = k >= 0 ? z[k + 1] : z[k + N + 1];
    const double phi = ((twopi / N) * k) * NH;
    Complex G = fft_reference::mul(Complex(std::cos(phi), std::sin(phi)), coefficient);
    G = fft_reference::scale(DT, G);
    double P = G.real() * G.real() + G.imag() * G.imag();
    P = (P * 560.0) / (TL * 151.0);
    units.write_formatted(2, output, {f, P});
  }
  units.stop_run();
}

}  // namespace gannix_reference

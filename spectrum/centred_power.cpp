/*
 * Turns one coefficient to a new time origin and returns its scaled squared modulus.
 */
#include "centred_power.hpp"

#include <cmath>

#include "constants.hpp"

double centred_power(std::complex<double> z, int k, int L, int NH, double dt) {
  const double pi = suite::PI;
  const double twopi = pi + pi;
  // Grouped from the left in double, so k * NH cannot overflow an int.
  const double phi = ((twopi / L) * k) * NH;
  const double c = std::cos(phi), s = std::sin(phi);
  double gr = c * z.real() - s * z.imag();
  double gi = c * z.imag() + s * z.real();
  gr = dt * gr;
  gi = dt * gi;
  return gr * gr + gi * gi;
}

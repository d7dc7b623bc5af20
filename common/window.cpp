/*
 * Weighs a sample by its distance from the centre; the sign of L cancels out.
 */
#include "window.hpp"

#include <cmath>

void window(double x, double c, double L, double& w) {
  const double a = ((x - c) * 2.0) / L;
  const double b = 1.0 - std::abs(a);
  if (std::abs(a) > 0.5) {
    w = ((b + b) * b) * b;
  } else {
    w = 1.0 - ((6.0 * b) * a) * a;
  }
}

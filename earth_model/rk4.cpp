// One fourth-order Runge-Kutta step of the three solutions.
#include "rk4.hpp"

#include "yprime.hpp"

namespace earth {

// Steps all 18 entries of Y together, building each trial state T from the unchanged starting Y,
// with two slopes at the midpoint and one at the end.
void rk4(double& r, Mat63& Y, const Mat63& D, double h, const RunData& run) {
  const double h2 = h * 0.5;
  const double h6 = h / 6.0;
  Mat63 T, K2, K3, K4;
  for (int n = 0; n < 18; ++n) T.v[n] = D.v[n] * h2 + Y.v[n];
  r = r + h2;
  yprime(r, T, K2, run);
  for (int n = 0; n < 18; ++n) T.v[n] = K2.v[n] * h2 + Y.v[n];
  yprime(r, T, K3, run);
  for (int n = 0; n < 18; ++n) T.v[n] = K3.v[n] * h + Y.v[n];
  r = r + h2;
  yprime(r, T, K4, run);
  for (int n = 0; n < 18; ++n) {
    // Adding k23 twice weights the midpoint slopes 2 against 1.
    const double k23 = K2.v[n] + K3.v[n];
    Y.v[n] = (k23 + k23 + D.v[n] + K4.v[n]) * h6 + Y.v[n];
  }
}

}  // namespace earth

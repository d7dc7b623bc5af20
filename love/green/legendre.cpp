// Legendre polynomials and their θ-derivatives by the difference recurrence.
//
// With x = cos θ = 1 − t, the three-term recurrence
//   n P_n = (2n−1) x P_{n−1} − (n−1) P_{n−2}
// becomes, for D_n = P_n − P_{n−1},
//   n D_n = (n−1) D_{n−1} − (2n−1) t P_{n−1},   P_n = P_{n−1} + D_n,
// which is the same recurrence (so as stable), with 1 − x entering as t alone. The
// derivative comes from the identity P'_n(x) = P'_{n−2}(x) + (2n−1) P_{n−1}(x), which
// needs no division by sin θ: dP_n/dθ = −sin θ P'_n(x).
#include "legendre.hpp"

#include <cmath>
#include <stdexcept>

#include "constants.hpp"

namespace love {

void legendre_table(double theta, int nmax, std::vector<double>& p, std::vector<double>& dp) {
  if (!(theta > 0.0 && theta <= suite::PI) || nmax < 0)
    throw std::invalid_argument("legendre_table: the angle must lie in (0, pi] and nmax >= 0");
  p.assign(static_cast<std::size_t>(nmax) + 1, 0.0);
  dp.assign(static_cast<std::size_t>(nmax) + 1, 0.0);
  // Beyond a right angle the recurrence runs on the supplement.
  const bool reflect = theta > 0.5 * suite::PI;
  const double angle = reflect ? suite::PI - theta : theta;
  const double half_sin = std::sin(0.5 * angle);
  const double t = 2.0 * half_sin * half_sin;
  const double sin_angle = 2.0 * half_sin * std::cos(0.5 * angle);

  // P'_n(x) at the supplement's x, accumulated by the identity above.
  double q_prev2 = 0.0;  // P'_{n−2}, from P'_{−1} = 0
  double q_prev = 0.0;   // P'_{n−1}, from P'_0 = 0
  p[0] = 1.0;
  dp[0] = 0.0;
  double d = 0.0;
  for (int n = 1; n <= nmax; ++n) {
    const double dn = static_cast<double>(n);
    d = ((dn - 1.0) * d - (2.0 * dn - 1.0) * t * p[n - 1]) / dn;
    p[n] = p[n - 1] + d;
    const double q = q_prev2 + (2.0 * dn - 1.0) * p[n - 1];
    dp[n] = -sin_angle * q;
    q_prev2 = q_prev;
    q_prev = q;
  }
  if (reflect) {
    // P_n(cos θ) = (−1)^n P_n(cos(π−θ)); d/dθ = −d/d(π−θ) adds one more sign.
    for (int n = 1; n <= nmax; n += 2) p[n] = -p[n];
    for (int n = 0; n <= nmax; n += 2) dp[n] = -dp[n];
  }
}

}  // namespace love

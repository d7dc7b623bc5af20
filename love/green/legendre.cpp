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

// The sectoral seed P̄_mm = √3 sin θ ∏_{k=2..m} √((2k+1)/(2k)) sin θ, then
//   P̄_{m+1,m} = √(2m+3) cos θ P̄_mm,
//   P̄_lm = a_lm cos θ P̄_{l−1,m} − b_lm P̄_{l−2,m},
//   a_lm = √((2l−1)(2l+1)/((l−m)(l+m))),  b_lm = √((2l+1)(l+m−1)(l−m−1)/((2l−3)(l−m)(l+m))).
void normalized_legendre_order(double cos_theta, double sin_theta, int m, int lmax, std::vector<double>& p) {
  if (m < 0 || lmax < m || !(sin_theta >= 0.0))
    throw std::invalid_argument("normalized_legendre_order: needs 0 <= m <= lmax and sin theta >= 0");
  p.assign(static_cast<std::size_t>(lmax - m) + 1, 0.0);
  double pmm = 1.0;
  if (m >= 1) pmm = std::sqrt(3.0) * sin_theta;
  for (int k = 2; k <= m; ++k) pmm *= std::sqrt((2.0 * k + 1.0) / (2.0 * k)) * sin_theta;
  p[0] = pmm;
  if (lmax == m) return;
  p[1] = std::sqrt(2.0 * m + 3.0) * cos_theta * pmm;
  for (int l = m + 2; l <= lmax; ++l) {
    const double lm = static_cast<double>(l - m), lp = static_cast<double>(l + m), l2 = 2.0 * l;
    const double a = std::sqrt((l2 - 1.0) * (l2 + 1.0) / (lm * lp));
    const double b = std::sqrt((l2 + 1.0) * (lp - 1.0) * (lm - 1.0) / ((l2 - 3.0) * lm * lp));
    p[static_cast<std::size_t>(l - m)] =
        a * cos_theta * p[static_cast<std::size_t>(l - m - 1)] - b * p[static_cast<std::size_t>(l - m - 2)];
  }
}

void gauss_legendre(int n, std::vector<double>& x, std::vector<double>& w) {
  if (n < 1) throw std::invalid_argument("gauss_legendre: needs n >= 1");
  x.assign(static_cast<std::size_t>(n), 0.0);
  w.assign(static_cast<std::size_t>(n), 0.0);
  for (int k = 0; k < n; ++k) {
    double z = std::cos(suite::PI * (k + 0.75) / (n + 0.5)), dp = 0.0;
    for (int it = 0; it < 100; ++it) {
      double p0 = 1.0, p1 = z;
      for (int j = 2; j <= n; ++j) {
        const double p2 = ((2.0 * j - 1.0) * z * p1 - (j - 1.0) * p0) / j;
        p0 = p1;
        p1 = p2;
      }
      dp = n * (z * p1 - p0) / (z * z - 1.0);
      const double dz = p1 / dp;
      z -= dz;
      if (std::fabs(dz) < 1e-16) break;
    }
    x[static_cast<std::size_t>(k)] = z;
    w[static_cast<std::size_t>(k)] = 2.0 / ((1.0 - z * z) * dp * dp);
  }
}

}  // namespace love

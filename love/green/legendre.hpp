// Legendre polynomials P_n(cos θ) and their derivatives dP_n/dθ, n = 0 … nmax, for one
// angle, by a recurrence that is stable and accurate at every degree and angle.
//
// Given θ in radians, 0 < θ ≤ π, and nmax ≥ 0; returns p[n] = P_n(cos θ) and
// dp[n] = dP_n(cos θ)/dθ in arrays of nmax + 1 values (resized here).
//
// Watch for: cos θ is never formed. Near θ = 0 the polynomials depend on 1 − cos θ,
// which cos θ itself carries with a relative error of ε/(θ²/2) (7e-5 at 1e-4 degrees);
// the recurrence runs instead on t = 2 sin²(θ/2) and on the differences
// D_n = P_n − P_{n−1}. Beyond 90 degrees it runs at π − θ and the parity
// P_n(−x) = (−1)^n P_n(x) gives the values. |P_n| ≤ 1 and |dP_n/dθ| ≤ n(n+1)/2, so
// nothing overflows at any degree.
#pragma once

#include <vector>

namespace love {

void legendre_table(double theta, int nmax, std::vector<double>& p, std::vector<double>& dp);

}  // namespace love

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
//
// normalized_legendre_order: the fully normalised associated Legendre functions of one
// order m, P̄_lm(cos θ) for l = m … lmax, normalised so that the real harmonics
// P̄_lm(cos θ) cos mλ and P̄_lm(cos θ) sin mλ have a mean square of 1 over the sphere
// (for m > 0; P̄_l0² has the mean 1 too), without the Condon-Shortley phase:
// P̄_10 = √3 cos θ, P̄_11 = √3 sin θ, P̄_21 = √15 sin θ cos θ.
//
// Given cos θ and sin θ ≥ 0 (of one angle, as the caller has them), 0 ≤ m ≤ lmax;
// returns p[l − m] in an array of lmax − m + 1 values (resized here).
//
// Watch for: the sectoral P̄_mm = √((2m+1)!!/(2m)!!) sinᵐθ is formed as a product, so
// that for m in the thousands close to a pole it underflows to 0 (its true value is
// below 10⁻³⁰⁰ there, and so are the P̄_lm above it to degrees far beyond m); the
// recurrence in l is then the standard stable one.

#include <vector>

namespace love {

void legendre_table(double theta, int nmax, std::vector<double>& p, std::vector<double>& dp);

void normalized_legendre_order(double cos_theta, double sin_theta, int m, int lmax, std::vector<double>& p);

// gauss_legendre: the n-point Gauss-Legendre rule on [−1, 1] (exact for polynomials of
// degree 2n − 1), its nodes x (decreasing) and weights w (resized here), by Newton's
// method on P_n from Tricomi's first guesses. n ≥ 1.
void gauss_legendre(int n, std::vector<double>& x, std::vector<double>& w);

}  // namespace love

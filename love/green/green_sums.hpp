// The load Green's functions of a spherical Earth as sums over degree, with their
// large-degree asymptotes summed in closed form (Kummer's transformation).
//
// Given the load Love numbers h'_n, k'_n, l'_n for every degree n = 0 … N (the arrays
// indexed by n), the limits h'_∞, (n k')_∞ and (n l')_∞ they tend to, and an angular
// distance θ in radians (0 < θ ≤ π), returns the four dimensionless sums
//   u:    Σ h'_n P_n(cos θ)
//   v:    Σ l'_n dP_n/dθ
//   g:    Σ (n + 2h'_n − (n+1) k'_n) P_n(cos θ)
//   tilt: Σ (h'_n − 1 − k'_n) dP_n/dθ
// each as the closed-form sum of its asymptote plus the sum of the remainder to
// degree N. The asymptotes: h'_∞ + h1/n for h'_n, (n k')_∞/n + nk1/(n(n+1)) for
// k'_n, (n l')_∞/n + nl1/(n(n+1)) for l'_n.
//
// Watch for: the remainder beyond N is left out. With the limits alone the remainders
// fall as 1/n, and the series of v and the tilt, whose terms grow as √n with the
// derivative, then converge only as N^(-1/2) (8e-5 of the tilt at 1 degree, N = 1e5);
// with the next terms every remainder falls as 1/n² or faster.
#pragma once

#include <vector>

namespace love {

struct LoadAsymptotes {
  double h = 0.0;   // lim h'_n
  double nk = 0.0;  // lim n k'_n
  double nl = 0.0;  // lim n l'_n
  // The next terms, taken into the closed forms too when known (zero: the limits
  // alone): h'_n ≈ h + h1/n, n k'_n ≈ nk + nk1/(n+1), n l'_n ≈ nl + nl1/(n+1).
  double h1 = 0.0;
  double nk1 = 0.0;
  double nl1 = 0.0;
};

// The g series holds, besides its value off the load, a point mass at the load itself:
// Σ n P_n = 2π δ − 1/(4s) on the unit sphere (Σ (2n+1) P_n = 4π δ), the attraction of
// the load on a station beneath it (the n of the sum is the potential's gradient below
// the load's sheet). Off the load it is nothing; a convolution over a load of which
// `covered` (1 under it, 1/2 at its edge, 0 outside) lies around the station adds
// gravity_delta(covered) to the integral of g over the unit sphere.
inline double gravity_delta(double covered) { return 2.0 * 3.14159265358979323846 * covered; }

struct GreenSums {
  double u = 0.0;
  double v = 0.0;
  double g = 0.0;
  double tilt = 0.0;
};

// The closed forms of the asymptotic series at θ (s = sin(θ/2)):
//   Σ_{n≥0} P_n = 1/(2s),  Σ_{n≥1} n P_n = −1/(4s),  Σ_{n≥1} P_n/n = −ln(s(1+s)),
//   Σ_{n≥1} P_n/(n(n+1)) = 1 − 2 ln(1+s), and their θ-derivatives.
struct AsymptoticSeries {
  double p = 0.0;         // Σ_{n≥0} P_n
  double n_p = 0.0;       // Σ_{n≥1} n P_n
  double p_by_n = 0.0;    // Σ_{n≥1} P_n / n
  double dp = 0.0;        // Σ_{n≥0} dP_n/dθ
  double dp_by_n = 0.0;   // Σ_{n≥1} (dP_n/dθ) / n
  double dp_by_nn1 = 0.0; // Σ_{n≥1} (dP_n/dθ) / (n(n+1))
};
AsymptoticSeries asymptotic_series(double theta);

// The closed-form sums of the asymptotes alone (the first part of each sum above), at
// the angle whose series a holds.
GreenSums asymptotic_part(const LoadAsymptotes& limits, const AsymptoticSeries& a);

// The coefficients of degree n (0 … N) of the four remainder series: Σ u_n P_n,
// Σ g_n P_n, Σ v_n dP_n/dθ and Σ tilt_n dP_n/dθ are what the sums add to their
// asymptotic parts (they fall as 1/n² with the next terms of the limits known).
struct RemainderTerms {
  double u, g, v, tilt;
};
RemainderTerms remainder_terms(const std::vector<double>& h, const std::vector<double>& k,
                               const std::vector<double>& l, const LoadAsymptotes& limits, int n);

// Work space of green_sums (the Legendre values of one angle), kept between calls.
struct GreenWork {
  std::vector<double> p;
  std::vector<double> dp;
};

GreenSums green_sums(const std::vector<double>& h, const std::vector<double>& k,
                     const std::vector<double>& l, const LoadAsymptotes& limits, double theta,
                     GreenWork& work);

}  // namespace love

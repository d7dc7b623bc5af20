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
// degree N. The asymptotes: h'_∞ + h1/n for h'_n, (n k')_∞/n + nk1/n² for k'_n
// (for (n+1) k'_n its expansion to 1/n), (n l')_∞/n for l'_n. Multiplied by a/M_e, a/M_e, g/M_e and 1/M_e they are the displacements,
// the change of gravity and the tilt per unit point mass (green_functions.hpp).
//
// Watch for: the remainder beyond N is left out. With the limits alone the remainders
// of h' and n k' fall as 1/n, and the tilt's series, whose terms grow as √n, then
// converges only as N^(-1/2) (8e-5 of the whole at 1 degree, N = 1e5); with h1 and
// nk1 every remainder falls as 1/n², and the part left out is below 1e-8 of the
// whole from 1e-4 degrees on. The sums take the arrays as they are: the frame is the Love numbers'.
#pragma once

#include <vector>

namespace love {

struct LoadAsymptotes {
  double h = 0.0;   // lim h'_n
  double nk = 0.0;  // lim n k'_n
  double nl = 0.0;  // lim n l'_n
  // The next terms, h'_n ≈ h + h1/n and n k'_n ≈ nk + nk1/n, taken into the closed
  // forms too when known (zero: the limits alone).
  double h1 = 0.0;
  double nk1 = 0.0;
};

struct GreenSums {
  double u = 0.0;
  double v = 0.0;
  double g = 0.0;
  double tilt = 0.0;
};

// The closed forms of the asymptotic series at θ (s = sin(θ/2)):
//   Σ_{n≥0} P_n = 1/(2s),  Σ_{n≥1} n P_n = −1/(4s),  Σ_{n≥1} P_n/n = −ln(s(1+s)),
//   and their θ-derivatives.
struct AsymptoticSeries {
  double p = 0.0;         // Σ_{n≥0} P_n
  double n_p = 0.0;       // Σ_{n≥1} n P_n
  double p_by_n = 0.0;    // Σ_{n≥1} P_n / n
  double dp = 0.0;        // Σ_{n≥0} dP_n/dθ
  double dp_by_n = 0.0;   // Σ_{n≥1} (dP_n/dθ) / n
};
AsymptoticSeries asymptotic_series(double theta);

// Work space of green_sums (the Legendre values of one angle), kept between calls.
struct GreenWork {
  std::vector<double> p;
  std::vector<double> dp;
};

GreenSums green_sums(const std::vector<double>& h, const std::vector<double>& k,
                     const std::vector<double>& l, const LoadAsymptotes& limits, double theta,
                     GreenWork& work);

}  // namespace love

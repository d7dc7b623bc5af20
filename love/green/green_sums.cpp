// Kummer's transformation of the load Green's function series.
//
// Each series Σ c_n f_n (f_n = P_n or dP_n/dθ) is split as Σ c∞_n f_n + Σ (c_n − c∞_n) f_n,
// where c∞_n is the large-degree form of the coefficient: h'_∞ + h1/n for h'_n,
// (n k')_∞/n + nk1/(n(n+1)) for k'_n (so (n k')_∞ + ((n k')_∞ + nk1)/n for (n+1) k'_n)
// and (n l')_∞/n + nl1/(n(n+1)) for l'_n. The first series has a closed form (the generating
// function of the Legendre polynomials); the second falls off with degree and is
// summed term by term up to the last degree given, in increasing degree.
#include "green_sums.hpp"

#include <cmath>
#include <stdexcept>

#include "legendre.hpp"

namespace love {

AsymptoticSeries asymptotic_series(double theta) {
  const double s = std::sin(0.5 * theta);
  const double c = std::cos(0.5 * theta);
  AsymptoticSeries a;
  a.p = 1.0 / (2.0 * s);
  a.n_p = -1.0 / (4.0 * s);
  a.p_by_n = -std::log(s * (1.0 + s));
  // d/dθ of the two above, with ds/dθ = c/2.
  a.dp = -c / (4.0 * s * s);
  a.dp_by_n = -c * (1.0 + 2.0 * s) / (2.0 * s * (1.0 + s));
  // Σ P_n/(n(n+1)) = Σ P_n/n − Σ_{n≥1} P_n/(n+1) = 1 − 2 ln(1+s), from
  // Σ_{n≥0} P_n/(n+1) = ln(1 + 1/s); its derivative:
  a.dp_by_nn1 = -c / (1.0 + s);
  return a;
}

RemainderTerms remainder_terms(const std::vector<double>& h, const std::vector<double>& k,
                               const std::vector<double>& l, const LoadAsymptotes& limits, int n) {
  const double hinf = limits.h;
  if (n == 0) return {h[0] - hinf, 2.0 * (h[0] - hinf) - k[0], 0.0, 0.0};
  const double h1 = limits.h1;
  const double nk = limits.nk;
  const double nk1 = limits.nk1;
  const double nl = limits.nl;
  const double nl1 = limits.nl1;
  const double dn = static_cast<double>(n);
  const double dh = h[n] - hinf - h1 / dn;
  const double dk = k[n] - nk / dn - nk1 / (dn * (dn + 1.0));
  const double dk1 = (dn + 1.0) * k[n] - nk - (nk + nk1) / dn;
  return {dh, 2.0 * dh - dk1, l[n] - nl / dn - nl1 / (dn * (dn + 1.0)), dh - dk};
}

GreenSums asymptotic_part(const LoadAsymptotes& limits, const AsymptoticSeries& a) {
  const double hinf = limits.h;
  const double h1 = limits.h1;
  const double nk = limits.nk;
  const double nk1 = limits.nk1;
  const double nl = limits.nl;
  const double nl1 = limits.nl1;
  GreenSums out;
  out.u = hinf * a.p + h1 * a.p_by_n;
  out.v = nl * a.dp_by_n + nl1 * a.dp_by_nn1;
  // Σ_{n≥1} P_n = 1/(2s) − 1.
  out.g = a.n_p + 2.0 * hinf * a.p + 2.0 * h1 * a.p_by_n - nk * (a.p - 1.0) - (nk + nk1) * a.p_by_n;
  out.tilt = (hinf - 1.0) * a.dp + (h1 - nk) * a.dp_by_n - nk1 * a.dp_by_nn1;
  return out;
}

GreenSums green_sums(const std::vector<double>& h, const std::vector<double>& k,
                     const std::vector<double>& l, const LoadAsymptotes& limits, double theta,
                     GreenWork& work) {
  if (h.empty() || k.size() != h.size() || l.size() != h.size())
    throw std::invalid_argument("green_sums: h', k', l' must be given for the same degrees 0 ... N");
  const int nmax = static_cast<int>(h.size()) - 1;
  legendre_table(theta, nmax, work.p, work.dp);
  const std::vector<double>& p = work.p;
  const std::vector<double>& dp = work.dp;

  // Degree 0: the asymptotic parts in 1/n start at degree 1; dP_0/dθ = 0.
  const RemainderTerms r0 = remainder_terms(h, k, l, limits, 0);
  double ru = r0.u;
  double rg = r0.g;
  double rv = 0.0;
  double rt = 0.0;
  for (int n = 1; n <= nmax; ++n) {
    const RemainderTerms r = remainder_terms(h, k, l, limits, n);
    ru += r.u * p[n];
    rg += r.g * p[n];
    rv += r.v * dp[n];
    rt += r.tilt * dp[n];
  }

  const GreenSums a = asymptotic_part(limits, asymptotic_series(theta));
  GreenSums out;
  out.u = a.u + ru;
  out.v = a.v + rv;
  out.g = a.g + rg;
  out.tilt = a.tilt + rt;
  return out;
}

}  // namespace love

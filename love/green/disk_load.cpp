// The disk load: the cap's integral of a kernel of distance, and the cap's Legendre sums.
//
// For a station at θ from the cap's centre, the circle of radius ψ about it lies in the
// cap over the azimuths |φ| < φ(ψ) about the direction to the centre, with
//   hav φ(ψ) = (hav α − hav(θ − ψ)) / (sin θ sin ψ)      (hav x = sin²(x/2)),
// the haversine form of the cosine rule, which keeps its digits for small angles. So
// ψ < |θ − α| holds whole circles (θ < α) or none, |θ − α| < ψ < min(θ + α, 2π − θ − α)
// parts of circles, and beyond, whole circles again when θ + α > π (the cap holds the
// station's antipode) or none.
#include "disk_load.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "constants.hpp"
#include "legendre.hpp"
#include "quadrature.hpp"

namespace love {

namespace {

using Four = std::array<double, 4>;  // u, g, v, tilt

constexpr double RELATIVE = 1e-12;
constexpr std::size_t MAX_PIECES = 4000;

template <class F>
Four adaptive(const F& f, double lo, double hi) {
  return gauss_kronrod<4>(f, lo, hi, RELATIVE, MAX_PIECES);
}

double hav(double x) {
  const double s = std::sin(0.5 * x);
  return s * s;
}

}  // namespace

GreenSums cap_integral(const std::function<GreenSums(double psi)>& kernel, double alpha, double theta,
                       bool skip_tilt) {
  if (!(alpha > 0.0 && alpha <= suite::PI) || !(theta >= 0.0 && theta <= suite::PI))
    throw std::invalid_argument("cap_integral: needs 0 < alpha <= pi and 0 <= theta <= pi");
  const double PI = suite::PI;
  auto full = [&](double psi) -> Four {
    const GreenSums k = kernel(psi);
    const double w = 2.0 * PI * std::sin(psi);
    return {k.u * w, k.g * w, 0.0, 0.0};
  };
  Four sum{};
  auto add = [&](const Four& x) {
    for (int i = 0; i < 4; ++i) sum[i] += x[i];
  };
  const double near = std::fabs(theta - alpha);
  const double far = std::min(theta + alpha, 2.0 * PI - theta - alpha);
  if (theta < alpha && near > 0.0) add(adaptive(full, 0.0, near));
  if (far > near) {
    // ψ = m − r cos τ over τ in [0, π].
    const double m = 0.5 * (near + far), r = 0.5 * (far - near);
    const double ha = hav(alpha), st = std::sin(theta);
    auto part = [&](double tau) -> Four {
      const double psi = m - r * std::cos(tau);
      const double jac = r * std::sin(tau);
      const double sp = std::sin(psi);
      const double h = std::clamp((ha - hav(theta - psi)) / (st * sp), 0.0, 1.0);
      const double phi = 2.0 * std::asin(std::sqrt(h));
      const GreenSums k = kernel(psi);
      const double ws = 2.0 * phi * sp * jac, wv = 2.0 * std::sin(phi) * sp * jac;
      return {k.u * ws, k.g * ws, k.v * wv, skip_tilt ? 0.0 : k.tilt * wv};
    };
    add(adaptive(part, 0.0, PI));
  }
  if (theta + alpha > PI && far < PI) add(adaptive(full, far, PI));
  GreenSums out;
  out.u = sum[0];
  out.g = sum[1];
  out.v = sum[2];
  out.tilt = sum[3];
  return out;
}

std::vector<GreenPoint> disk_response(const LoadNumbersByDegree& numbers, const LoadAsymptotes& limits,
                                      const EarthScale& earth, const DiskLoad& disk,
                                      const std::vector<double>& thetas) {
  const double alpha = disk.alpha;
  if (!(alpha > 0.0 && alpha <= suite::PI))
    throw std::invalid_argument("disk_response: the disk's angular radius must lie in (0, pi]");
  if (numbers.h.empty() || numbers.k.size() != numbers.h.size() || numbers.l.size() != numbers.h.size())
    throw std::invalid_argument("disk_response: h', k', l' must be given for the same degrees 0 ... N");
  const int nmax = static_cast<int>(numbers.h.size()) - 1;
  // The cap's coefficients w_n (the cap of unit density on the unit sphere).
  std::vector<double> pa, dpa;
  legendre_table(alpha, nmax, pa, dpa);
  std::vector<double> w(static_cast<std::size_t>(nmax) + 1);
  // (P_{n−1} − P_{n+1})(cos α) = −(2n+1) sin α (dP_n/dα) / (n(n+1)): no difference of
  // two numbers near 1 for a small disk.
  w[0] = 4.0 * suite::PI * hav(alpha);
  const double sin_alpha = std::sin(alpha);
  for (int n = 1; n <= nmax; ++n) {
    const double dn = static_cast<double>(n);
    w[n] = -2.0 * suite::PI * sin_alpha * dpa[n] / (dn * (dn + 1.0));
  }
  std::vector<RemainderTerms> r(w.size());
  for (int n = 0; n <= nmax; ++n) r[n] = remainder_terms(numbers.h, numbers.k, numbers.l, limits, n);
  const auto asymptote = [&](double psi) { return asymptotic_part(limits, asymptotic_series(psi)); };

  const double mass_scale = disk.density * earth.radius * earth.radius / earth.mass;
  std::vector<GreenPoint> out;
  out.reserve(thetas.size());
  std::vector<double> p, dp;
  for (double deg : thetas) {
    if (!(deg >= 0.0 && deg <= 180.0))
      throw std::invalid_argument("disk_response: angles must lie in [0, 180] degrees");
    const double theta = deg * (suite::PI / 180.0);
    if (theta > 0.0) {
      legendre_table(theta, nmax, p, dp);
    } else {
      p.assign(w.size(), 1.0);
      dp.assign(w.size(), 0.0);
    }
    const bool rim = alpha < suite::PI && std::fabs(theta - alpha) <= 1e-13 * alpha;
    double ru = 0.0, rg = 0.0, rv = 0.0, rt = 0.0;
    for (int n = 0; n <= nmax; ++n) {
      ru += r[n].u * w[n] * p[n];
      rg += r[n].g * w[n] * p[n];
      rv += r[n].v * w[n] * dp[n];
      rt += r[n].tilt * w[n] * dp[n];
    }
    GreenSums a = cap_integral(asymptote, alpha, rim ? alpha : theta, rim);
    a.g += gravity_delta(theta < alpha || alpha == suite::PI ? 1.0 : rim ? 0.5 : 0.0);
    GreenPoint g;
    g.theta = deg;
    g.u = earth.radius * mass_scale * (a.u + ru);
    g.v = earth.radius * mass_scale * (a.v + rv);
    g.g = earth.gravity * mass_scale * (a.g + rg);
    // At the rim the asymptote (h'_∞ − 1) dP/dθ ≈ −(h'_∞ − 1)/ψ² meets arcs of length
    // ≈ 2ψ: the integral diverges as −2 (h'_∞ − 1) ln ψ at ψ → 0.
    g.tilt = rim ? std::copysign(std::numeric_limits<double>::infinity(), (1.0 - limits.h) * mass_scale)
                 : mass_scale * (a.tilt + rt);
    out.push_back(g);
  }
  return out;
}

void write_disk_table(std::ostream& out, const DiskTableHeader& h, const std::vector<GreenPoint>& points) {
  const double deg = 180.0 / suite::PI;
  const double a = h.green.earth.radius;
  const double mass = h.disk.density * 4.0 * suite::PI * a * a * hav(h.disk.alpha);
  out << "# Response to a uniform disk load (a spherical cap) of the model " << h.green.model << "\n";
  out << "# G = " << green_number(h.green.gravitational_constant) << " m^3 kg^-1 s^-2; frame " << h.green.frame
      << "\n";
  out << "# a = " << green_number(a) << " m, M_e = " << green_number(h.green.earth.mass)
      << " kg, g = " << green_number(h.green.earth.gravity) << " m/s^2 (from the model's density)\n";
  out << "# disk: radius " << green_number(h.radius_km) << " km along the surface, rim at theta = "
      << green_number(h.disk.alpha * deg) << " degrees\n";
  out << "#   " << green_number(h.water_height) << " m of water of " << green_number(h.water_density)
      << " kg/m^3: sigma = " << green_number(h.disk.density) << " kg/m^2, mass " << green_number(mass) << " kg\n";
  out << "# sums of the load Love numbers times the cap's Legendre coefficients over degrees 0 to "
      << h.green.last_degree << " (every degree solved to " << h.green.solved_every_to << ", then "
      << h.green.per_decade << " per decade, interpolated between);\n";
  out << "#   accelerated by Kummer's transformation: the asymptotes h'_inf + h1/n, (n k')_inf/n + nk1/(n(n+1)),"
         " (n l')_inf/n + nl1/(n(n+1)) taken out of every degree,\n";
  out << "#   their point kernels in closed form integrated over the cap (adaptive Gauss-Kronrod, 1e-12),"
         " the remainders (falling as n^-4) summed\n";
  out << "#   h'_inf = " << green_number(h.green.limits.h) << ", (n k')_inf = " << green_number(h.green.limits.nk)
      << ", (n l')_inf = " << green_number(h.green.limits.nl) << "\n";
  out << "#   h1 = " << green_number(h.green.limits.h1) << ", nk1 = " << green_number(h.green.limits.nk1)
      << ", nl1 = " << green_number(h.green.limits.nl1) << "\n";
  out << "# u: radial displacement (up), v: horizontal (away from the disk's centre), g: change of the"
         " outward radial component of gravity\n";
  out << "# (negative: gravity stronger, the load's attraction included), tilt: slope of the ground against"
         " the level surface (positive: rising away from the centre; INF at the rim, where it diverges"
         " logarithmically)\n";
  out << "# columns: theta (degrees from the disk's centre), distance (km along the surface), u (m), v (m),"
         " g (m/s^2), tilt (rad)\n";
  // The tilt at the rim is infinite in truth (the header says so), written INF as
  // "%24.16E" writes it; any other value that its column does not hold is refused.
  const auto tilt = [](double t) {
    return std::isinf(t) ? std::string(t > 0 ? "                     INF" : "                    -INF") : green_number(t);
  };
  for (const GreenPoint& p : points)
    out << green_number(p.theta) << green_number(a * p.theta / deg / 1000.0) << green_number(p.u)
        << green_number(p.v) << green_number(p.g) << tilt(p.tilt) << "\n";
}

}  // namespace love

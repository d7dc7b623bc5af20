// Radial integrals of the density by Gauss-Legendre quadrature.
#include "moments.hpp"

#include <cmath>
#include <stdexcept>

#include "constants.hpp"

namespace love {

// Integrates density times r² and r⁴ outwards, interval by interval, and scales the sums into the
// mass and the moments. All radii are checked before the density is first called, and the core
// sums reuse the interval sums of the whole body.
Moments moments(const std::function<double(double)>& density, const std::vector<double>& radii,
                double core_radius, double inner_core_radius) {
  if (radii.size() < 2 || radii.front() != 0.0)
    throw std::invalid_argument("moments: the radii must run from 0 to the surface");
  bool core_found = core_radius == 0.0, inner_found = inner_core_radius == 0.0;
  for (std::size_t i = 1; i < radii.size(); ++i) {
    if (!(radii[i] > radii[i - 1])) throw std::invalid_argument("moments: the radii must increase");
    // Compared exactly, without a tolerance: the caller must pass the very double that stands in
    // `radii`.
    if (radii[i] == core_radius) core_found = true;
    if (radii[i] == inner_core_radius) inner_found = true;
  }
  if (!core_found) throw std::invalid_argument("moments: the core radius is not one of the radii");
  // With a core radius of 0, any positive inner core radius is refused here.
  if (!inner_found || (inner_core_radius > 0.0 && !(inner_core_radius < core_radius)))
    throw std::invalid_argument("moments: the inner core radius is not one of the radii below the core's");
  // Four-point Gauss-Legendre on [-1, 1].
  static const double x[4] = {-0.8611363115940526, -0.3399810435848563, 0.3399810435848563,
                              0.8611363115940526};
  static const double w[4] = {0.3478548451374538, 0.6521451548625461, 0.6521451548625461,
                              0.3478548451374538};
  constexpr double PIECE = 10e3;
  double m2 = 0.0, m4 = 0.0, core4 = 0.0, inner4 = 0.0;
  for (std::size_t i = 1; i < radii.size(); ++i) {
    const double r0 = radii[i - 1], r1 = radii[i];
    // At least 1, since the radii strictly increase. An interval from 0 to 1221.5 km gives 123
    // pieces of about 9.93 km.
    const int pieces = static_cast<int>(std::ceil((r1 - r0) / PIECE));
    const double step = (r1 - r0) / pieces;
    double s2 = 0.0, s4 = 0.0;
    for (int j = 0; j < pieces; ++j) {
      const double mid = r0 + (j + 0.5) * step, half = 0.5 * step;
      for (int q = 0; q < 4; ++q) {
        const double r = mid + x[q] * half;
        const double rho = density(r);
        const double r2 = r * r;
        s2 += w[q] * half * rho * r2;
        // A cubic density times r⁴ has degree 7, the highest that four nodes integrate exactly.
        s4 += w[q] * half * rho * r2 * r2;
      }
    }
    m2 += s2;
    m4 += s4;
    // The core radius is a boundary, so an interval lies wholly below or above it; a radius of 0
    // matches none, as r1 > 0.
    if (r1 <= core_radius) core4 += s4;
    if (r1 <= inner_core_radius) inner4 += s4;
  }
  Moments out;
  out.mass = 4.0 * suite::PI * m2;
  out.inertia = 8.0 * suite::PI / 3.0 * m4;
  out.core_inertia = 8.0 * suite::PI / 3.0 * core4;
  out.inner_core_inertia = 8.0 * suite::PI / 3.0 * inner4;
  out.inner_core_radius = inner_core_radius;
  out.radius = radii.back();
  out.core_radius = core_radius;
  return out;
}

}  // namespace love

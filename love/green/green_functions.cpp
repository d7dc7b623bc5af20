// The Green's functions in SI units, and their table.
#include "green_functions.hpp"

#include <sstream>
#include <stdexcept>

#include "constants.hpp"
#include "failure.hpp"
#include "number_text.hpp"

namespace love {

// Scales the dimensionless sums of green_sums to SI values per kilogram of load, one point per
// angle in the order given, and prints such points as a table. The points keep their angle in
// degrees; radians are made only where a formula needs them. The table writer passes each point
// through normalised for the scaled columns and formats every number with green_number, whose
// failures it reports with the angle and column.
std::vector<GreenPoint> green_functions(const LoadNumbersByDegree& numbers,
                                        const LoadAsymptotes& limits, const EarthScale& earth,
                                        const std::vector<double>& thetas) {
  std::vector<GreenPoint> out;
  out.reserve(thetas.size());
  // One work space serves all angles, since green_sums refills its Legendre values on each call.
  GreenWork work;
  for (double deg : thetas) {
    // Zero is excluded because the closed forms divide by sin(theta/2); a NaN fails the test as
    // well.
    if (!(deg > 0.0 && deg <= 180.0))
      throw std::invalid_argument("green_functions: angles must lie in (0, 180] degrees");
    const double theta = deg * (suite::PI / 180.0);
    const GreenSums s = green_sums(numbers.h, numbers.k, numbers.l, limits, theta, work);
    GreenPoint p;
    p.theta = deg;
    p.u = earth.radius / earth.mass * s.u;
    p.v = earth.radius / earth.mass * s.v;
    // Displacements scale with the radius, gravity with surface gravity, and the tilt below, being
    // a slope, with neither.
    p.g = earth.gravity / earth.mass * s.g;
    p.tilt = s.tilt / earth.mass;
    out.push_back(p);
  }
  return out;
}

// Near the load u, v and g grow as 1/theta, so multiplying by the arc length in metres keeps these
// columns of moderate size. At 180 degrees and a radius of 6371000 m the arc is about 20015087 m.
// The tilt grows as 1/theta^2 and is left out.
NormalisedGreen normalised(const GreenPoint& point, double radius) {
  const double arc = radius * (point.theta * (suite::PI / 180.0));
  return {1e12 * arc * point.u, 1e12 * arc * point.v, 1e18 * arc * point.g};
}

// Also used by the disk table, so a change of width or digits here alters both.
std::string green_number(double x) { return rec::e_column(x, 24, 16); }

void write_green_table(std::ostream& to, const GreenTableHeader& h, const std::vector<GreenPoint>& points) {
  std::ostringstream out;  // the whole table, or nothing of it
  out << "# Load Green's functions per unit point mass of the model " << h.model << "\n";
  out << "# G = " << green_number(h.gravitational_constant) << " m^3 kg^-1 s^-2; frame " << h.frame << "\n";
  out << "# a = " << green_number(h.earth.radius) << " m, M_e = " << green_number(h.earth.mass)
      << " kg, g = " << green_number(h.earth.gravity) << " m/s^2 (from the model's density)\n";
  out << "# sums over degrees 0 to " << h.last_degree << " (every degree solved to "
      << h.solved_every_to << ", then " << h.per_decade
      << " per decade, interpolated between), beyond the closed-form sums of the limits\n";
  out << "#   h'_inf = " << green_number(h.limits.h) << ", (n k')_inf = " << green_number(h.limits.nk)
      << ", (n l')_inf = " << green_number(h.limits.nl) << "\n";
  out << "#   next terms: h1 = " << green_number(h.limits.h1) << ", nk1 = " << green_number(h.limits.nk1)
      << ", nl1 = " << green_number(h.limits.nl1)
      << " (h' ~ h'_inf + h1/n, n k' ~ (n k')_inf + nk1/(n+1), n l' ~ (n l')_inf + nl1/(n+1))\n";
  out << "# u: radial displacement (up), v: horizontal (away from the load), g: change of the"
         " outward radial component of gravity\n";
  out << "# (negative: gravity stronger), tilt: slope of the ground against the level surface"
         " (positive: rising away from the load)\n";
  out << "# columns: theta (degrees), 1e12*a*theta*u, 1e12*a*theta*v, 1e18*a*theta*g (theta in"
         " radians), u (m/kg), v (m/kg), g (m s^-2/kg), tilt (rad/kg)\n";
  for (const GreenPoint& p : points) {
    const NormalisedGreen n = normalised(p, h.earth.radius);
    // The order must match the columns line written above; the names serve only the error message.
    const struct {
      const char* name;
      double value;
    } row[] = {{"theta", p.theta}, {"1e12*a*theta*u", n.u}, {"1e12*a*theta*v", n.v}, {"1e18*a*theta*g", n.g},
               {"u", p.u},         {"v", p.v},              {"g", p.g},              {"tilt", p.tilt}};
    for (const auto& column : row) {
      try {
        out << green_number(column.value);
      } catch (const rec::Failure& f) {
        // Rethrown because the formatter knows only the number, not where it belongs. Header
        // values are formatted outside this try, so their failures pass on unchanged.
        throw rec::Failure("the Green's functions at theta = " + rec::shown_number(p.theta) + " degrees: " +
                           column.name + ": " + f.what() + "; choose angles nearer 1 degree");
      }
    }
    out << "\n";
  }
  // Reached only once every number has been formatted; an earlier throw leaves the caller's stream
  // untouched.
  to << out.str();
}

}  // namespace love

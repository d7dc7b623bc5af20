// Load Green's functions per unit point mass, and their table.
//
// green_functions: given the load Love numbers of every degree 0 … N (of one frame),
// their limits, the Earth's radius a, mass M_e and surface gravity g (SI units) and
// angular distances in degrees (0 < θ ≤ 180), returns per θ
//   u    = (a/M_e) Σ h'_n P_n(cos θ)                       radial displacement, m/kg, up
//   v    = (a/M_e) Σ l'_n dP_n/dθ                          horizontal displacement, m/kg,
//                                                           away from the load
//   g    = (g/M_e) Σ (n + 2h'_n − (n+1) k'_n) P_n(cos θ)   change of gravity, m s⁻²/kg,
//                                                           as the outward radial
//                                                           component (negative: stronger)
//   tilt = (1/M_e) Σ (h'_n − 1 − k'_n) dP_n/dθ             slope of the ground against
//                                                           the level surface, rad/kg,
//                                                           positive rising away from the load
// (the derivation and the signs are in docs/green.md).
//
// write_green_table: the table of those values: `#` header lines, then per θ the
// angle in degrees, 10¹²·aθ·u, 10¹²·aθ·v, 10¹⁸·aθ·g (θ in radians; the normalisation
// of the published tables), u, v, g and tilt, each with 17 significant digits in a
// column of 24 characters. Throws rec::Failure, writing nothing, for a value that is
// not finite or that the column does not hold beside a blank (a negative one with a
// three-digit exponent: u grows as 1/theta, beyond -1e100 m/kg below about 1e-104
// degrees; tilt as 1/theta^2, infinite below about 1e-158 degrees).
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "green_sums.hpp"
#include "load_degrees.hpp"

namespace love {

struct EarthScale {
  double radius = 0.0;   // a, m
  double mass = 0.0;     // M_e, kg
  double gravity = 0.0;  // g = G M_e / a², m/s²
};

struct GreenPoint {
  double theta = 0.0;  // degrees
  double u = 0.0;
  double v = 0.0;
  double g = 0.0;
  double tilt = 0.0;
};

std::vector<GreenPoint> green_functions(const LoadNumbersByDegree& numbers,
                                        const LoadAsymptotes& limits, const EarthScale& earth,
                                        const std::vector<double>& thetas);

// The normalised columns of one point: 10¹²·aθ·u, 10¹²·aθ·v, 10¹⁸·aθ·g.
struct NormalisedGreen {
  double u, v, g;
};
NormalisedGreen normalised(const GreenPoint& point, double radius);

// What the header states besides the columns.
struct GreenTableHeader {
  std::string model;
  double gravitational_constant = 0.0;
  std::string frame;           // e.g. "CE (centre of mass of the solid Earth)"
  EarthScale earth;
  LoadAsymptotes limits;
  int solved_every_to = 0;     // every degree to this one solved
  int last_degree = 0;         // the sums' last degree
  int per_decade = 0;          // rungs per decade above solved_every_to
};

// A number of the tables as they write it: 17 significant digits, an E exponent, 24 wide.
std::string green_number(double x);

void write_green_table(std::ostream& out, const GreenTableHeader& header,
                       const std::vector<GreenPoint>& points);

}  // namespace love

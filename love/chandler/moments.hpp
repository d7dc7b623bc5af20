// The mass and the moment of inertia of a spherically symmetric body, in all and below
// a radius, from its density.
//
// Given the density ρ(r) (kg/m³, r in m), the radii between which it is smooth (from
// 0 to the surface, increasing; every discontinuity among them) and the radius of the
// core and of the inner core (0 for none; each one of the radii, the inner core's below
// the core's), returns M = 4π ∫ρ r² dr, the spherical moment I = (8π/3) ∫ρ r⁴ dr of the
// whole, the moment I_c of the part below the core radius and I_i of the part below the
// inner core radius (I_c holds I_i).
//
// Watch for: the density is evaluated only inside the intervals (Gauss-Legendre
// nodes), never at a boundary, so the side a discontinuity belongs to does not matter.
// Each interval is cut into pieces of at most 10 km with four nodes each: exact for a
// density that is a cubic in r on each piece.
#pragma once

#include <functional>
#include <vector>

namespace love {

struct Moments {
  double mass = 0.0;          // kg
  double inertia = 0.0;       // kg m², the spherical moment (8π/3) ∫ρ r⁴ dr
  double core_inertia = 0.0;  // kg m², the same below the core radius
  double inner_core_inertia = 0.0;  // kg m², the same below the inner core radius
  double radius = 0.0;        // m, the surface
  double core_radius = 0.0;   // m
  double inner_core_radius = 0.0;  // m
};

Moments moments(const std::function<double(double)>& density, const std::vector<double>& radii,
                double core_radius, double inner_core_radius = 0.0);

}  // namespace love

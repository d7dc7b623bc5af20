// The response of a spherical Earth to a uniform disk load (a spherical cap of surface
// mass density σ and angular radius α), inside, outside and at its rim.
//
// cap_integral: given a kernel K(ψ) of the distance ψ (radians) from the station, the
// cap's angular radius α (0 < α ≤ π) and the station's distance θ from the cap's centre
// (0 ≤ θ ≤ π), returns over the unit sphere's cap
//   u, g:     ∫_cap K(ψ) dΩ                  (K.u, K.g: scalar kernels)
//   v, tilt:  ∫_cap K(ψ) cos β dΩ            (K.v, K.tilt: components away from the load)
// β being the angle at the station between the directions away from the load's element
// and away from the cap's centre: v and tilt come out as components away from the centre.
// The integral is one over ψ of K times the arc of the circle of radius ψ about the
// station that lies in the cap (2φ sin ψ, and 2 sin φ sin ψ for the vector), by adaptive
// Gauss–Kronrod (7–15 points) to a relative 1e-12 of each component; where the circles
// meet the rim, ψ = m − r cos τ takes away the square-root ends of φ(ψ). With skip_tilt
// the tilt is neither integrated nor refined (0).
//
// disk_response: given the load Love numbers of every degree 0 … N (of one frame), their
// limits, the Earth's scale, α, σ (kg/m²) and the stations' distances θ in degrees
// (0 ≤ θ ≤ 180), returns per θ the up and outward (away from the centre) displacement
// (m), the change of gravity (m/s², the outward radial component as green_functions.hpp
// has it: at a station beneath the load, the load's own attraction from above included,
// gravity_delta of green_sums.hpp) and the tilt (rad, positive rising away from the
// centre). The sums are those
// of green_functions.hpp with the point mass replaced by the cap's Legendre
// coefficients in closed form, w_0 = 2π(1 − cos α), w_n = 2π (P_{n−1} − P_{n+1})(cos α)/(2n+1):
//   u = (a/M_e) σ a² Σ h'_n w_n P_n(cos θ), and so on,
// accelerated by Kummer's transformation: the asymptotes of the Love numbers (as in
// green_sums.hpp) are taken out of every coefficient, the remainders (falling as 1/n²
// and, times w_n P_n, as n⁻⁴ even at the rim) summed to N, and the asymptotes' own sum,
// which is the closed-form point kernel of green_sums.hpp integrated over the cap,
// added by cap_integral. At the rim (θ = α to 1e-13) the tilt is logarithmically
// infinite (the load's step), and is returned as an infinity of its sign.
//
// Watch for: the remainders beyond N are left out, as in green_sums.hpp; the cost is
// O(N) per angle plus a few thousand closed-form kernels.
#pragma once

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "green_functions.hpp"
#include "green_sums.hpp"
#include "load_degrees.hpp"

namespace love {

GreenSums cap_integral(const std::function<GreenSums(double psi)>& kernel, double alpha, double theta,
                       bool skip_tilt = false);

struct DiskLoad {
  double alpha = 0.0;    // angular radius, radians
  double density = 0.0;  // σ, kg/m²
};

std::vector<GreenPoint> disk_response(const LoadNumbersByDegree& numbers, const LoadAsymptotes& limits,
                                      const EarthScale& earth, const DiskLoad& disk,
                                      const std::vector<double>& thetas);

// What the disk's table states besides the Green's functions' header.
struct DiskTableHeader {
  GreenTableHeader green;
  double radius_km = 0.0;      // the disk's radius along the surface
  double water_height = 0.0;   // m
  double water_density = 0.0;  // kg/m³
  DiskLoad disk;
};

// The table: `#` header lines (the model, the frame, the disk, its mass, the sums and
// their acceleration, the columns and their units), then per θ the angle in degrees,
// the distance along the surface in km, u (m), v (m), g (m/s²) and tilt (rad), each
// with 17 significant digits.
void write_disk_table(std::ostream& out, const DiskTableHeader& header, const std::vector<GreenPoint>& points);

}  // namespace love

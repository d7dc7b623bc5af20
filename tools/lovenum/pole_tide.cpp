// The ocean pole tide from the sea-level equation.
#include "pole_tide.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "constants.hpp"
#include "sea_level.hpp"

namespace love {

PoleTide pole_tide(const Model& solid, double water_density, const ocean::Grid& o, int lmax, const Options& options) {
  std::vector<int> degrees;
  for (int l = 0; l <= lmax; ++l) degrees.push_back(l);
  const std::vector<LoveNumbers> numbers = love_numbers(solid, degrees, options);
  const double a = solid.radius();
  const double mean_density = mass_below(solid, a) / (4.0 * suite::PI / 3.0 * a * a * a);
  ocean::LoadEarth earth;
  earth.density_ratio = 3.0 * water_density / mean_density;
  for (const LoveNumbers& n : numbers) {
    earth.hp.push_back(n.hp);
    earth.kp.push_back(n.kp);
  }
  const LoveNumbers& two = numbers[2];
  // Per unit ψ₂₁/g: the forcing's one coefficient is 1 + k₂ − h₂, and ΔK the ocean's
  // potential (1 + k'₂)(3ρ_w/(5ρ̄)) S₂₁ in the same unit.
  const double per_s21 = (1.0 + two.kp) * earth.density_ratio / 5.0;
  PoleTide t;
  t.lmax = lmax;
  t.density_ratio = earth.density_ratio;
  for (int component = 0; component < 2; ++component) {
    ocean::Harmonics forcing(lmax);
    (component == 0 ? forcing.C(2, 1) : forcing.S(2, 1)) = 1.0 + two.k - two.h;
    const ocean::SeaLevel s = ocean::sea_level(o, forcing, earth, options.threads);
    t.iterations = std::max(t.iterations, s.iterations);
    const double cos_part = per_s21 * s.thickness.C(2, 1), sin_part = per_s21 * s.thickness.S(2, 1);
    if (component == 0) {
      t.k11 = cos_part;
      t.k21 = sin_part;
    } else {
      t.k12 = cos_part;
      t.k22 = sin_part;
    }
  }
  t.isotropic = 0.5 * (t.k11 + t.k22);
  return t;
}

}  // namespace love

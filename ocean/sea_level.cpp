// The sea-level equation by iteration.
#include "sea_level.hpp"

#include <cmath>
#include <stdexcept>
#include <string>

#include "failure.hpp"

namespace ocean {

// Solves for the thickness by fixed-point iteration: each pass adds the last thickness's own
// effect to the forcing, masks the field with o, and shifts it to conserve mass.
SeaLevel sea_level(const Grid& o, const Harmonics& forcing, const LoadEarth& earth, int threads, double tolerance) {
  const int lmax = forcing.lmax;
  if (earth.hp.size() != static_cast<std::size_t>(lmax) + 1 || earth.kp.size() != earth.hp.size())
    throw std::invalid_argument("sea_level: the load Love numbers must run over the forcing's degrees 0 ... lmax");
  if (!(earth.density_ratio > 0.0)) throw std::invalid_argument("sea_level: the density ratio must be above 0");
  // O's own harmonics: its mean, by which c keeps the mass, and its share of S.
  const Harmonics wet = analysis(o, lmax, Samples::points, threads);
  // This mean is the divisor of c below, so it must be positive.
  if (!(wet.C(0, 0) > 0.0)) throw rec::Failure("the sea-level equation: the ocean function has no ocean");
  std::vector<double> gamma(static_cast<std::size_t>(lmax) + 1);
  // With zero Love numbers and a density ratio of 0.555, degree 2 gets 0.555 / 5 = 0.111.
  for (int l = 0; l <= lmax; ++l)
    gamma[static_cast<std::size_t>(l)] =
        (1.0 + earth.kp[static_cast<std::size_t>(l)] - earth.hp[static_cast<std::size_t>(l)]) * earth.density_ratio /
        (2.0 * l + 1.0);
  SeaLevel out;
  out.thickness = Harmonics(lmax);
  // Copied for its layout; synthesis replaces the values on each pass.
  Grid field = o;
  constexpr int MOST = 200;
  for (int it = 1; it <= MOST; ++it) {
    Harmonics x = forcing;
    for (int l = 0; l <= lmax; ++l)
      for (int m = 0; m <= l; ++m) {
        x.C(l, m) += gamma[static_cast<std::size_t>(l)] * out.thickness.C(l, m);
        x.S(l, m) += gamma[static_cast<std::size_t>(l)] * out.thickness.S(l, m);
      }
    synthesis(x, field, threads);
    for (std::size_t k = 0; k < field.values.size(); ++k) field.values[k] *= o.values[k];
    Harmonics next = analysis(field, lmax, Samples::points, threads);
    // Makes the degree-0 coefficient vanish: with 0.03 here and an ocean mean of 0.6, c is -0.05,
    // and 0.03 - 0.05 * 0.6 = 0.
    const double c = -next.C(0, 0) / wet.C(0, 0);
    for (std::size_t k = 0; k < next.c.size(); ++k) {
      next.c[k] += c * wet.c[k];
      next.s[k] += c * wet.s[k];
    }
    // Compared before out.thickness is overwritten, while it still holds the previous pass.
    double change = 0.0, largest = 0.0;
    for (std::size_t k = 0; k < next.c.size(); ++k) {
      change = std::fmax(change, std::fmax(std::fabs(next.c[k] - out.thickness.c[k]),
                                           std::fabs(next.s[k] - out.thickness.s[k])));
      largest = std::fmax(largest, std::fmax(std::fabs(next.c[k]), std::fabs(next.s[k])));
    }
    out.thickness = std::move(next);
    out.constant = c;
    out.iterations = it;
    // The test is relative to the largest coefficient; equality counts, so a zero forcing returns
    // on the first pass.
    if (change <= tolerance * largest) return out;
  }
  // Reached when the feedback does not shrink, as with a gamma of 1.2 at a forced degree over a
  // global ocean.
  throw rec::Failure("the sea-level equation did not settle in " + std::to_string(MOST) + " steps");
}

}  // namespace ocean

// The regular grid and the area mean over it.
#include "grid.hpp"

#include <cmath>
#include <stdexcept>

#include "constants.hpp"

namespace ocean {

Grid regular_grid(double step_degrees) {
  // Both tests are negated so that a NaN step, for which every comparison is false, is refused as
  // well.
  if (!(step_degrees > 0.0) || !(step_degrees <= 90.0))
    throw std::invalid_argument("regular_grid: the step must lie in (0, 90] degrees");
  const double rows = 180.0 / step_degrees;
  const double whole = std::round(rows);
  if (std::fabs(rows - whole) > 1e-9) throw std::invalid_argument("regular_grid: the step must divide 180 degrees");
  const std::size_t nlat = static_cast<std::size_t>(whole), nlon = 2 * nlat;
  Grid g;
  // The step is formed again from the whole row count, so the rows fill 180 degrees even when the
  // argument was off within the tolerance. A step of 90 gives latitudes 45 and -45, and longitudes
  // -135, -45, 45, 135.
  g.step = 180.0 / whole;
  g.lats.resize(nlat);
  g.lons.resize(nlon);
  for (std::size_t i = 0; i < nlat; ++i) g.lats[i] = 90.0 - (static_cast<double>(i) + 0.5) * g.step;
  for (std::size_t j = 0; j < nlon; ++j) g.lons[j] = -180.0 + (static_cast<double>(j) + 0.5) * g.step;
  g.values.assign(nlat * nlon, 0.0);
  return g;
}

double cell_area_mean(const Grid& grid) {
  const double d = grid.step * suite::PI / 180.0;
  double total = 0.0;
  for (std::size_t i = 0; i < grid.nlat(); ++i) {
    const double top = suite::PI / 2.0 - static_cast<double>(i) * d, bottom = top - d;
    double row = 0.0;
    for (std::size_t j = 0; j < grid.nlon(); ++j) row += grid.at(i, j);
    // The sine differences telescope to 2 over the rows, so a field of ones gives a mean of 1.
    total += row * d * (std::sin(top) - std::sin(bottom));
  }
  return total / (4.0 * suite::PI);
}

}  // namespace ocean

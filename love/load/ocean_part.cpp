// The ocean's fraction of each cell of a load grid and the parts of the load it gives.
#include "ocean_part.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>

#include "constants.hpp"
#include "failure.hpp"
#include "ocean_function.hpp"

namespace love {

namespace {

constexpr double RAD = suite::PI / 180.0;

// The step of the ocean function for a load grid: a quarter of the load's step or finer,
// from the steps that divide 180 degrees.
double fine_step(const LoadGrid& g) {
  // The smaller of the two steps decides, so a grid of 2 by 0.5 degrees gets 0.1.
  const double step = std::min(g.dlat, g.dlon);
  if (step >= 1.0) return 0.25;
  if (step >= 0.4) return 0.1;
  return 0.05;
}

// The index of the load cell holding x along an axis from x0 by dx of n cells; -1 outside.
int cell_of(double x, double x0, double dx, int n, bool lon) {
  double d = x - x0 + 0.5 * dx;
  // Brings the offset into one turn, so that longitudes counted from different origins meet: with
  // x0 = 0 and dx = 1, x = 359.9 gives 360.4, then 0.4, and falls in column 0.
  if (lon) d = d - 360.0 * std::floor(d / 360.0);
  const double k = std::floor(d / dx);
  return k >= 0.0 && k < n ? static_cast<int>(k) : -1;
}

}  // namespace

const char* ocean_part_option(OceanPart part) {
  switch (part) {
    case OceanPart::Ocean: return "--ocean-only";
    case OceanPart::Land: return "--land-only";
    case OceanPart::OceanLayer: return "--ocean-layer";
    // Whole has no option of its own and falls through to the empty string.
    case OceanPart::Whole: break;
  }
  return "";
}

std::string ocean_part_note(OceanPart part) {
  const std::string how =
      " (each cell's ocean fraction from the ocean function, GSHHG low coastlines, on a grid of a quarter of the "
      "step or finer)";
  switch (part) {
    case OceanPart::Ocean: return "the load on the ocean only: each cell's value times its ocean fraction" + how;
    case OceanPart::Land: return "the load on land only: each cell's value times one less its ocean fraction" + how;
    case OceanPart::OceanLayer:
      return "the load on land kept, the ocean's replaced by one uniform layer over the ocean that balances it "
             "(the total mass is zero)" + how;
    case OceanPart::Whole: break;
  }
  return "";
}

std::vector<double> ocean_fractions(const LoadGrid& g) {
  const ocean::Grid fine = ocean::ocean_function(fine_step(g));
  const std::size_t cells = static_cast<std::size_t>(g.nlat) * g.nlon;
  std::vector<double> wet(cells, 0.0), all(cells, 0.0);
  const double half = 0.5 * fine.step * RAD;
  for (std::size_t a = 0; a < fine.nlat(); ++a) {
    const int i = cell_of(fine.lats[a], g.lat0, g.dlat, g.nlat, false);
    if (i < 0) continue;
    // The area of a fine cell up to its width in longitude, which is the same for all of them and
    // cancels in wet / all.
    const double w = std::sin(fine.lats[a] * RAD + half) - std::sin(fine.lats[a] * RAD - half);
    for (std::size_t b = 0; b < fine.nlon(); ++b) {
      const int j = cell_of(fine.lons[b], g.lon0, g.dlon, g.nlon, true);
      if (j < 0) continue;
      const std::size_t c = static_cast<std::size_t>(i) * g.nlon + j;
      wet[c] += w * fine.at(a, b);
      all[c] += w;
    }
  }
  std::vector<double> f(cells);
  for (int i = 0; i < g.nlat; ++i)
    for (int j = 0; j < g.nlon; ++j) {
      const std::size_t c = static_cast<std::size_t>(i) * g.nlon + j;
      if (all[c] > 0.0) {
        f[c] = wet[c] / all[c];
        continue;
      }
      // No fine cell's centre in this cell: the fine cell at its centre.
      const double lat = g.lat0 + i * g.dlat, lon = g.lon0 + j * g.dlon;
      const int a = cell_of(lat, fine.lats[0], -fine.step, static_cast<int>(fine.nlat()), false);
      const int b = cell_of(lon, fine.lons[0], fine.step, static_cast<int>(fine.nlon()), true);
      // At a pole rounding or the half-open rows can put lat outside the fine rows, and the end
      // row on that side is taken: with 3600 rows of 0.05 degrees from 89.975, lat = -90 gives row
      // 3600, one past the last.
      f[c] = fine.at(a < 0 ? (lat > 0 ? 0 : fine.nlat() - 1) : static_cast<std::size_t>(a), static_cast<std::size_t>(b));
    }
  return f;
}

void apply_ocean_part(LoadGrid& g, const std::vector<double>& f, OceanPart part) {
  // Needed here too: the loop below treats whatever is not Ocean as land.
  if (part == OceanPart::Whole) return;
  const std::size_t cells = static_cast<std::size_t>(g.nlat) * g.nlon;
  double ocean_area = 0.0;
  for (int i = 0; i < g.nlat; ++i)
    for (int j = 0; j < g.nlon; ++j) ocean_area += cell_area(g, i) * f[static_cast<std::size_t>(i) * g.nlon + j];
  // Tested before the first value is changed, so a grid that fails keeps its load. The negated
  // form also catches a NaN area.
  if (part == OceanPart::OceanLayer && !(ocean_area > 0.0))
    throw rec::Failure("--ocean-layer: the grid has no ocean to take the layer");
  for (int e = 0; e < g.epochs(); ++e) {
    double* v = g.values.data() + static_cast<std::size_t>(e) * cells;
    double land_mass = 0.0;
    for (int i = 0; i < g.nlat; ++i)
      for (int j = 0; j < g.nlon; ++j) {
        const std::size_t c = static_cast<std::size_t>(i) * g.nlon + j;
        const double sigma = v[c];
        if (part == OceanPart::Ocean) {
          v[c] = sigma * f[c];
        } else {
          v[c] = sigma * (1.0 - f[c]);
          // v[c] already holds the land's part here. Areas on the unit sphere suffice, as the
          // radius cancels in the layer's ratio.
          land_mass += cell_area(g, i) * v[c];
        }
      }
    if (part != OceanPart::OceanLayer) continue;
    // For two cells of area 1 with f = 0 and 0.5 and loads 10 and 4, the land keeps 10 and 2, the
    // layer is -12 / 0.5 = -24, and the cells end at 10 and -10.
    const double layer = -land_mass / ocean_area;
    for (std::size_t c = 0; c < cells; ++c) v[c] += layer * f[c];
  }
}

void take_ocean_part(LoadGrid& g, OceanPart part) {
  // Returning before the check lets Whole work in a build without the ocean function.
  if (part == OceanPart::Whole) return;
  std::string why;
  if (!ocean::ocean_function_available(&why))
    throw rec::Failure(std::string(ocean_part_option(part)) + " needs the ocean function, and this suite was " + why);
  apply_ocean_part(g, ocean_fractions(g), part);
}

}  // namespace love

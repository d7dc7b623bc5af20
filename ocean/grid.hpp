// A regular latitude-longitude grid of cells on the sphere, and the values of a field on
// it: the ocean function, a load, a sea level.
//
// The grid of step Δ degrees (180/Δ a whole number) has 180/Δ rows of 360/Δ cells. Its
// cells are bounded by the meridians and parallels at multiples of Δ; lats and lons are
// the cells' centres, the rows from north to south (90 − Δ/2 down to −90 + Δ/2), the
// columns from west to east (−180 + Δ/2 up to 180 − Δ/2), and values[i·nlon + j] is the
// value of the cell in row i and column j: its mean over the cell, or its value at the
// centre, as the maker of the grid says.
//
// regular_grid gives such a grid with every value 0; std::invalid_argument for a step
// that does not divide 180 degrees (to 1e-9 of a cell) or is not above 0.
// cell_area_mean gives ∑ values·area / 4π, the mean over the sphere of a field that is
// constant on each cell (the cells' exact areas, Δλ (sin φ_top − sin φ_bottom)).
#pragma once

#include <cstddef>
#include <vector>

namespace ocean {

struct Grid {
  double step = 0.0;          // degrees
  std::vector<double> lats;   // degrees, north to south
  std::vector<double> lons;   // degrees, west to east
  std::vector<double> values; // lats.size() · lons.size(), row by row

  std::size_t nlat() const { return lats.size(); }
  std::size_t nlon() const { return lons.size(); }
  double& at(std::size_t i, std::size_t j) { return values[i * lons.size() + j]; }
  double at(std::size_t i, std::size_t j) const { return values[i * lons.size() + j]; }
};

Grid regular_grid(double step_degrees);

double cell_area_mean(const Grid& grid);

}  // namespace ocean

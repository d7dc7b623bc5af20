// A load on a regular latitude–longitude grid, one epoch or many, and its stations.
//
// read_load_grid: given a file and what its values are (Units: the file's own units
// attribute for netCDF, else kg/m² unless told water height in m), returns the grid in
// kg/m² (water height times 1000 kg/m³). Two layouts, told apart by their first bytes:
//   netCDF (classic, 64-bit offset or netCDF-4), following the CF conventions: the
//     coordinate variables lat/latitude and lon/longitude (degrees_north, degrees_east),
//     optionally time, and the load variable (the one named, else the only variable
//     with dimensions (time,) lat, lon); scale_factor and add_offset applied; values
//     equal to _FillValue or missing_value, and NaNs, taken as no load (counted);
//     units "kg m-2", "kg/m2", "kg/m^2", "m", "cm" or "mm" (of water) read;
//   text: `#` comments and lines "LAT LON V1 [V2 ...]", one value per epoch, the points
//     of a regular grid in any order, each once.
// The cell of a point is the rectangle half a step around it (clipped at the poles).
// rec::Failure naming the file (and the line or variable) for anything else: a grid
// that is not regular, a point twice or missing, an unknown unit, netCDF without the
// library (the build then says so).
//
// read_stations: lines "NAME LAT LON [HEIGHT]" (`#` comments), LAT in [-90, 90], LON any;
// the height is read and kept but not used (the stations are on the surface).
#pragma once

#include <string>
#include <vector>

namespace love {

struct LoadGrid {
  int nlat = 0, nlon = 0;
  double lat0 = 0.0, dlat = 0.0;  // the first row's latitude and the step, degrees, dlat > 0
  double lon0 = 0.0, dlon = 0.0;  // the same for the columns, dlon > 0
  std::vector<double> times;      // one per epoch (1, 2, … for a text grid)
  std::string time_units;         // as the file says them ("" for a text grid)
  std::vector<double> values;     // kg/m², [epoch][row][column]
  long missing = 0;               // values taken as no load
  int epochs() const { return static_cast<int>(times.size()); }
  double at(int epoch, int i, int j) const {
    return values[(static_cast<std::size_t>(epoch) * nlat + i) * nlon + j];
  }
};

// The area of a cell of row i on the unit sphere (sr): Δλ (sin φ_top − sin φ_bottom),
// the cell half a step around its point, clipped at the poles.
double cell_area(const LoadGrid& grid, int i);

enum class LoadUnits { FromFile, MassDensity, WaterHeight };

LoadGrid read_load_grid(const std::string& path, LoadUnits units, const std::string& variable);

// Whether this build reads netCDF.
bool netcdf_available();

struct Station {
  std::string name;
  double lat = 0.0, lon = 0.0;  // degrees
  double height = 0.0;          // m, not used
};

std::vector<Station> read_stations(const std::string& path);

}  // namespace love

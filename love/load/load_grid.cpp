// The readers of load grids (text and netCDF) and of station lists.
#include "load_grid.hpp"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>

#include "constants.hpp"
#include "failure.hpp"
#include "text_lines.hpp"
#include "tool_line.hpp"

#ifdef SUITE_HAVE_NETCDF
#include <netcdf.h>
#endif

namespace love {

// Gives the area on the unit sphere, (east-west width in radians) × (sin hi − sin lo), so a caller
// multiplies by the radius squared to get m². The edges lie half a step either side of the centre
// and are cut at the poles: with lat0 = −90 and dlat = 1, row 0 runs from −90 to −89.5, not from
// −90.5. The column does not enter, as all cells of a row are equal.
double cell_area(const LoadGrid& g, int i) {
  const double rad = suite::PI / 180.0;
  const double lo = std::max(-90.0, g.lat0 + (i - 0.5) * g.dlat) * rad;
  const double hi = std::min(90.0, g.lat0 + (i + 0.5) * g.dlat) * rad;
  return g.dlon * rad * (std::sin(hi) - std::sin(lo));
}

namespace {

constexpr double WATER = 1000.0;  // kg/m³

// Splits on runs of white space, so no field is ever empty; comment_or_blank relies on this when
// it looks at f[0][0].
std::vector<std::string> fields_of(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> out;
  std::string f;
  while (in >> f) out.push_back(f);
  return out;
}

// The emptiness test must come first, since f[0] does not exist on a blank line. Only a # that
// opens the first field makes a comment; one further along the line is an ordinary field.
bool comment_or_blank(const std::vector<std::string>& f) { return f.empty() || f[0][0] == '#'; }

// The sorted distinct values of xs as a regular axis: first value and step.
void regular_axis(std::vector<double> xs, const std::string& what, const std::string& file, int& n, double& first,
                  double& step) {
  // xs is a copy, so the sorting leaves the caller's values in file order. The text reader passes
  // one value per point, hence the many repeats dropped next; only exactly equal values merge.
  std::sort(xs.begin(), xs.end());
  xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
  n = static_cast<int>(xs.size());
  first = xs.front();
  // The step is taken from the two ends, not from the first gap, so that rounding in the file's
  // decimals is spread over the axis. A single value gets step 0 to avoid 0/0 before the failure
  // below.
  step = n > 1 ? (xs.back() - xs.front()) / (n - 1) : 0.0;
  if (n < 2) throw rec::Failure("the load grid " + file + " has fewer than two " + what);
  // A missing row shows up here: 0, 1, 3 gives a step of 1.5, so the second value is expected at
  // 1.5, and the message names 1 after 0.
  for (int i = 0; i < n; ++i)
    if (std::fabs(xs[i] - (first + i * step)) > 1e-6 * step)
      throw rec::Failure("the load grid " + file + ": its " + what + " are not evenly spaced (" +
                         std::to_string(xs[i]) + " after " + std::to_string(i ? xs[i - 1] : first) + ")");
}

// Tests the leading bytes: CDF for the classic formats, whose fourth byte (the format variant) is
// not looked at, and the HDF5 signature for netCDF-4. A file that cannot be opened or is too short
// leaves zeros and counts as text, so the text reader reports it.
bool looks_netcdf(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  char b[4] = {0, 0, 0, 0};
  in.read(b, 4);
  return (b[0] == 'C' && b[1] == 'D' && b[2] == 'F') || (b[0] == '\x89' && b[1] == 'H' && b[2] == 'D' && b[3] == 'F');
}

// Works in two passes: all points are read first, then the axes are derived from them and each
// value is put in its cell. The lines may therefore come in any order.
LoadGrid read_text_grid(const std::string& path, LoadUnits units) {
  std::ifstream in(path);
  if (!in) throw rec::Failure("cannot open the load grid " + path);
  rec::LineReader reader(in, "the load grid " + path);
  std::string line;
  std::vector<double> lats, lons;
  std::vector<std::vector<double>> rows;
  std::vector<long> line_of;
  std::size_t epochs = 0;
  while (reader.next(line)) {
    const std::vector<std::string> f = fields_of(line);
    if (comment_or_blank(f)) continue;
    const std::string where = "line " + std::to_string(reader.number()) + " of the load grid " + path;
    if (f.size() < 3) throw rec::Failure(where + ": needs LAT LON and a value per epoch");
    // The first data line sets the number of epochs for the file: "10 20 3.5 4.0" means two.
    if (epochs == 0) epochs = f.size() - 2;
    if (f.size() - 2 != epochs)
      throw rec::Failure(where + ": " + std::to_string(f.size() - 2) + " values, the first line had " +
                         std::to_string(epochs));
    double lat = 0.0, lon = 0.0;
    // Written as a negated range so that a NaN, which fails both comparisons, is refused too.
    if (!rec::read_number(f[0], lat) || !(lat >= -90.0 && lat <= 90.0))
      throw rec::Failure(where + ": column 1, the latitude \"" + rec::shown_text(f[0]) + "\", is not in [-90, 90]");
    if (!rec::read_number(f[1], lon))
      throw rec::Failure(where + ": column 2, the longitude \"" + rec::shown_text(f[1]) + "\", is not a number");
    std::vector<double> v(epochs);
    for (std::size_t k = 0; k < epochs; ++k)
      if (!rec::read_number(f[k + 2], v[k]))
        throw rec::Failure(where + ": column " + std::to_string(k + 3) + ", \"" + rec::shown_text(f[k + 2]) +
                           "\", is not a number");
    lats.push_back(lat);
    lons.push_back(lon);
    rows.push_back(v);
    // Kept because a repeated point is only found in the second pass, when the reader is past its
    // line.
    line_of.push_back(reader.number());
  }
  if (rows.empty()) throw rec::Failure("the load grid " + path + " holds no points");
  LoadGrid g;
  regular_axis(lats, "latitudes", path, g.nlat, g.lat0, g.dlat);
  regular_axis(lons, "longitudes", path, g.nlon, g.lon0, g.dlon);
  const double scale = units == LoadUnits::WaterHeight ? WATER : 1.0;
  // NaN marks a cell not yet filled, which is how the loop below recognises a repeated point.
  g.values.assign(epochs * g.nlat * g.nlon, std::nan(""));
  for (std::size_t r = 0; r < rows.size(); ++r) {
    // The quotient can come out as 2.9999999, so it is rounded, not truncated. regular_axis has
    // already held each value to within 1e-6 of a step of its node.
    const int i = static_cast<int>(std::lround((lats[r] - g.lat0) / g.dlat));
    const int j = static_cast<int>(std::lround((lons[r] - g.lon0) / g.dlon));
    for (std::size_t k = 0; k < epochs; ++k) {
      // Epoch varies slowest and longitude fastest. With nlat = 3 and nlon = 4, epoch 1, row 2,
      // column 1 is at (1·3 + 2)·4 + 1 = 21.
      double& cell = g.values[(k * g.nlat + i) * g.nlon + j];
      if (!std::isnan(cell))
        throw rec::Failure("line " + std::to_string(line_of[r]) + " of the load grid " + path +
                           ": the point (" + std::to_string(lats[r]) + ", " + std::to_string(lons[r]) +
                           ") is given twice");
      cell = rows[r][k] * scale;
    }
  }
  // Repeats have been refused above, so equal counts mean that every cell is filled; 11 points on
  // a 3 x 4 grid lack one.
  if (rows.size() != static_cast<std::size_t>(g.nlat) * g.nlon)
    throw rec::Failure("the load grid " + path + " lacks " +
                       std::to_string(static_cast<long>(g.nlat) * g.nlon - static_cast<long>(rows.size())) +
                       " points of its " + std::to_string(g.nlat) + " x " + std::to_string(g.nlon) + " grid");
  // A text grid carries no times, so its epochs are numbered from 1.
  for (std::size_t k = 0; k < epochs; ++k) g.times.push_back(static_cast<double>(k + 1));
  return g;
}

#ifdef SUITE_HAVE_NETCDF

// Owns the open netCDF handle: the destructor closes it on every way out, including the many
// throws below. Pass it by reference, as a copy would close the same id a second time.
struct NcFile {
  int id = -1;
  std::string path;
  ~NcFile() {
    if (id >= 0) nc_close(id);
  }
  void check(int status, const std::string& what) const {
    if (status != NC_NOERR) throw rec::Failure("the netCDF file " + path + ": " + what + ": " + nc_strerror(status));
  }
  // Returns an empty string both when the attribute is absent and when it is not of character
  // type, so callers treat the two alike. Trailing NULs that some writers store are cut, or "mm"
  // would not compare equal.
  std::string text_attribute(int var, const char* name) const {
    std::size_t len = 0;
    if (nc_inq_attlen(id, var, name, &len) != NC_NOERR) return "";
    nc_type type;
    nc_inq_atttype(id, var, name, &type);
    if (type != NC_CHAR) return "";
    std::string s(len, '\0');
    nc_get_att_text(id, var, name, s.data());
    while (!s.empty() && s.back() == '\0') s.pop_back();
    return s;
  }
  // Leaves v untouched when the attribute is absent or holds more than one number, so a caller
  // sets its default beforehand.
  bool number_attribute(int var, const char* name, double& v) const {
    std::size_t len = 0;
    if (nc_inq_attlen(id, var, name, &len) != NC_NOERR || len != 1) return false;
    return nc_get_att_double(id, var, name, &v) == NC_NOERR;
  }
};

// The names are tried in the order given and the first one present wins. Valid ids start at 0, so
// −1 can mean none.
int find_var(const NcFile& f, std::initializer_list<const char*> names) {
  for (const char* n : names) {
    int v = -1;
    if (nc_inq_varid(f.id, n, &v) == NC_NOERR) return v;
  }
  return -1;
}

std::vector<double> axis_values(const NcFile& f, int var, const std::string& name) {
  int ndims = 0;
  f.check(nc_inq_varndims(f.id, var, &ndims), "the variable " + name);
  // The buffer below is sized by one dimension while the read fetches the whole variable; a 2-D
  // coordinate would run past its end.
  if (ndims != 1) throw rec::Failure("the netCDF file " + f.path + ": the coordinate " + name + " is not 1-D");
  int dim = 0;
  nc_inq_vardimid(f.id, var, &dim);
  std::size_t n = 0;
  nc_inq_dimlen(f.id, dim, &n);
  std::vector<double> out(n);
  f.check(nc_get_var_double(f.id, var, out.data()), "reading " + name);
  return out;
}

// Returns the factor to kg/m². Spaces are dropped before comparing, so "kg m-2" and "kgm-2" match,
// but case counts. One mm of water is 1 kg/m², one cm is 10.
double unit_scale(const std::string& units, const std::string& where) {
  std::string u;
  for (char c : units)
    if (c != ' ') u += c;
  if (u == "kgm-2" || u == "kg/m2" || u == "kg/m^2" || u == "kgm^-2") return 1.0;
  if (u == "m") return WATER;
  if (u == "cm") return WATER / 100.0;
  if (u == "mm") return WATER / 1000.0;
  throw rec::Failure(where + ": the units \"" + rec::shown_text(units) +
                     "\" are none of kg m-2, m, cm, mm of water (give --units)");
}

LoadGrid read_netcdf_grid(const std::string& path, LoadUnits units, const std::string& variable) {
  NcFile f;
  f.path = path;
  f.check(nc_open(path.c_str(), NC_NOWRITE, &f.id), "cannot open it");
  const int lat_var = find_var(f, {"lat", "latitude"});
  const int lon_var = find_var(f, {"lon", "longitude"});
  if (lat_var < 0 || lon_var < 0)
    throw rec::Failure("the netCDF file " + path + " has no coordinate variable lat/latitude and lon/longitude");
  int lat_dim = 0, lon_dim = 0;
  nc_inq_vardimid(f.id, lat_var, &lat_dim);
  nc_inq_vardimid(f.id, lon_var, &lon_dim);
  const int time_var = find_var(f, {"time"});
  // Stays −1 without a time variable. Dimension ids are never negative, so no 3-D variable can
  // then match, and time_var is valid wherever nd is 3.
  int time_dim = -1;
  if (time_var >= 0) nc_inq_vardimid(f.id, time_var, &time_dim);
  // The load variable: the one named, else the only one on (time,) lat, lon.
  int var = -1;
  if (!variable.empty()) {
    f.check(nc_inq_varid(f.id, variable.c_str(), &var), "the variable \"" + rec::shown_text(variable) + "\"");
  } else {
    int nvars = 0;
    nc_inq_nvars(f.id, &nvars);
    for (int v = 0; v < nvars; ++v) {
      int nd = 0, dims[NC_MAX_VAR_DIMS];
      nc_inq_varndims(f.id, v, &nd);
      nc_inq_vardimid(f.id, v, dims);
      const bool on_grid = (nd == 2 && dims[0] == lat_dim && dims[1] == lon_dim) ||
                           (nd == 3 && dims[0] == time_dim && dims[1] == lat_dim && dims[2] == lon_dim);
      if (!on_grid) continue;
      // A second candidate is refused, since taking the first would make the result depend on the
      // order of variables in the file.
      if (var >= 0)
        throw rec::Failure("the netCDF file " + path + " has more than one variable on (time,) lat, lon: name one with --variable");
      var = v;
    }
    if (var < 0) throw rec::Failure("the netCDF file " + path + " has no variable on (time,) lat, lon");
  }
  char name[NC_MAX_NAME + 1];
  nc_inq_varname(f.id, var, name);
  const std::string where = "the netCDF file " + path + ", variable " + name;
  int nd = 0, dims[NC_MAX_VAR_DIMS];
  nc_inq_varndims(f.id, var, &nd);
  nc_inq_vardimid(f.id, var, dims);
  // Needed for a variable given by name, which skipped the search above. The order matters as well
  // as the set: raw is indexed below as time, latitude, longitude.
  if (!((nd == 2 && dims[0] == lat_dim && dims[1] == lon_dim) ||
        (nd == 3 && dims[0] == time_dim && dims[1] == lat_dim && dims[2] == lon_dim)))
    throw rec::Failure(where + ": its dimensions are not (time,) lat, lon");
  const std::vector<double> lat = axis_values(f, lat_var, "lat"), lon = axis_values(f, lon_var, "lon");
  LoadGrid g;
  int n = 0;
  // Sorting inside makes lat0 the southernmost latitude and dlat positive, whichever way the file
  // runs; the values are turned to match further down.
  regular_axis(lat, "latitudes", path, n, g.lat0, g.dlat);
  regular_axis(lon, "longitudes", path, n, g.lon0, g.dlon);
  g.nlat = static_cast<int>(lat.size());
  g.nlon = static_cast<int>(lon.size());
  if (nd == 3) {
    g.times = axis_values(f, time_var, "time");
    g.time_units = f.text_attribute(time_var, "units");
  } else {
    g.times = {1.0};
  }
  const std::size_t cells = static_cast<std::size_t>(g.nlat) * g.nlon;
  std::vector<double> raw(cells * g.times.size());
  f.check(nc_get_var_double(f.id, var, raw.data()), "reading " + std::string(name));
  double scale = 1.0, offset = 0.0, fill = NC_FILL_DOUBLE, missing = std::nan("");
  f.number_attribute(var, "scale_factor", scale);
  f.number_attribute(var, "add_offset", offset);
  const bool has_fill = f.number_attribute(var, "_FillValue", fill);
  const bool has_missing = f.number_attribute(var, "missing_value", missing);
  double unit = 1.0;
  // Units given by the caller override the file's attribute, which is read only for FromFile. With
  // MassDensity the factor stays 1.
  if (units == LoadUnits::WaterHeight) unit = WATER;
  if (units == LoadUnits::FromFile) {
    const std::string u = f.text_attribute(var, "units");
    if (u.empty()) throw rec::Failure(where + " has no units attribute (give --units)");
    unit = unit_scale(u, where);
  }
  // The file's rows in the order of its latitudes, which may run north to south.
  const bool lat_down = lat.size() > 1 && lat[1] < lat[0];
  const bool lon_down = lon.size() > 1 && lon[1] < lon[0];
  g.values.assign(raw.size(), 0.0);
  for (std::size_t t = 0; t < g.times.size(); ++t)
    for (int i = 0; i < g.nlat; ++i)
      for (int j = 0; j < g.nlon; ++j) {
        const double x = raw[(t * g.nlat + i) * g.nlon + j];
        // With three latitudes stored north to south, file row 0 goes to row 2.
        const int ii = lat_down ? g.nlat - 1 - i : i, jj = lon_down ? g.nlon - 1 - j : j;
        // Compared before scaling, because the markers are given in the stored, packed numbers.
        // The library's default fill counts only when the variable declares none of its own. A
        // missing cell keeps the zero assigned above, so it acts as no load, and is counted over
        // all epochs.
        if (std::isnan(x) || (has_fill && x == fill) || (has_missing && x == missing) || (!has_fill && x == NC_FILL_DOUBLE)) {
          ++g.missing;
          continue;
        }
        // Unpacks first, then converts: a stored 250 with scale 0.01 and offset 1 is 3.5, which in
        // cm gives 35 kg/m².
        g.values[(t * g.nlat + ii) * g.nlon + jj] = (x * scale + offset) * unit;
      }
  return g;
}

#endif

}  // namespace

// Settled at build time by the same macro that compiles the netCDF reader.
bool netcdf_available() {
#ifdef SUITE_HAVE_NETCDF
  return true;
#else
  return false;
#endif
}

// The format is chosen by the file's content, not by its extension. The netCDF branch returns or
// throws, so what follows it deals with text only.
LoadGrid read_load_grid(const std::string& path, LoadUnits units, const std::string& variable) {
  if (looks_netcdf(path)) {
#ifdef SUITE_HAVE_NETCDF
    return read_netcdf_grid(path, units, variable);
#else
    (void)variable;
    throw rec::Failure("the load grid " + path +
                       " is a netCDF file, and this build reads none: install libnetcdf-dev and build again "
                       "(scripts/deps.sh), or give a text grid");
#endif
  }
  if (!variable.empty()) throw rec::Failure("--variable is for a netCDF grid; " + path + " is a text grid");
  // A text grid states no units, so FromFile is taken as kg/m².
  return read_text_grid(path, units == LoadUnits::FromFile ? LoadUnits::MassDensity : units);
}

// Keeps the stations in file order, which is also the order of the first index of convolve's
// result. A name cannot contain spaces, since fields are split on them. The longitude has no range
// check, and without a fourth column the height keeps its default.
std::vector<Station> read_stations(const std::string& path) {
  std::ifstream in(path);
  if (!in) throw rec::Failure("cannot open the station list " + path);
  rec::LineReader reader(in, "the station list " + path);
  std::string line;
  std::vector<Station> out;
  while (reader.next(line)) {
    const std::vector<std::string> f = fields_of(line);
    if (comment_or_blank(f)) continue;
    const std::string where = "line " + std::to_string(reader.number()) + " of the station list " + path;
    if (f.size() < 3 || f.size() > 4) throw rec::Failure(where + ": needs NAME LAT LON [HEIGHT]");
    Station s;
    s.name = f[0];
    if (!rec::read_number(f[1], s.lat) || !(s.lat >= -90.0 && s.lat <= 90.0))
      throw rec::Failure(where + ": column 2, the latitude \"" + rec::shown_text(f[1]) + "\", is not in [-90, 90]");
    if (!rec::read_number(f[2], s.lon))
      throw rec::Failure(where + ": column 3, the longitude \"" + rec::shown_text(f[2]) + "\", is not a number");
    if (f.size() == 4 && !rec::read_number(f[3], s.height))
      throw rec::Failure(where + ": column 4, the height \"" + rec::shown_text(f[3]) + "\", is not a number");
    out.push_back(s);
  }
  if (out.empty()) throw rec::Failure("the station list " + path + " holds no stations");
  return out;
}

}  // namespace love

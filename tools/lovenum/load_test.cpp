// The convolution of gridded loads: the tables against the disk's centre, a polar cap
// on the grid against the disk's Legendre sums, a uniform layer against degree 0, the
// same bits at any thread count, the grid readers (text and netCDF) and their refusals,
// the ocean's and the land's parts of a load and the uniform ocean that balances the land.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "constants.hpp"
#include "convolution.hpp"
#include "disk_load.hpp"
#include "failure.hpp"
#include "green_command.hpp"
#include "load_grid.hpp"
#include "ocean_function.hpp"
#include "ocean_part.hpp"

#ifdef SUITE_HAVE_NETCDF
#include <netcdf.h>
#endif

namespace {

constexpr double DEG = suite::PI / 180.0;

const love::GreenRun& run() {
  static const love::GreenRun r = [] {
    love::GreenRequest settings;
    settings.options.threads = 4;
    settings.every_to = 200;
    settings.last_degree = 4000;
    settings.per_decade = 20;
    return love::green_run(love::builtin_model("prem-noocean"), {1.0}, settings);
  }();
  return r;
}

const love::GreenTables& tables() {
  static const love::GreenTables t = love::green_tables(run().numbers, run().limits, run().earth);
  return t;
}

// A grid of step d degrees (cell centres d/2 off the poles), value f(lat, lon).
template <class F>
love::LoadGrid grid_of(double d, const F& f, int epochs = 1) {
  love::LoadGrid g;
  g.nlat = static_cast<int>(std::lround(180.0 / d));
  g.nlon = static_cast<int>(std::lround(360.0 / d));
  g.lat0 = -90.0 + 0.5 * d;
  g.dlat = d;
  g.lon0 = 0.5 * d;
  g.dlon = d;
  for (int e = 0; e < epochs; ++e) {
    g.times.push_back(e + 1.0);
    for (int i = 0; i < g.nlat; ++i)
      for (int j = 0; j < g.nlon; ++j) g.values.push_back((e + 1.0) * f(g.lat0 + i * d, g.lon0 + j * d));
  }
  return g;
}

// The primitive of u at ψ is the centre of a disk of radius ψ: 2π σ a² F_u(ψ).
TEST(GreenTables, PrimitiveAgainstTheDiskCentre) {
  for (double alpha : {1e-6, 1e-3, 0.02, 0.5, 2.0}) {
    SCOPED_TRACE(alpha);
    const double a = run().earth.radius;
    const love::GreenPoint c = love::disk_response(run().numbers, run().limits, run().earth, {alpha, 1.0}, {0.0})[0];
    const std::array<double, 4> F = love::table_primitive(tables(), alpha);
    // 4-point Gauss between the nodes; beyond 42 degrees u changes sign, and the sum
    // of the cap loses digits.
    EXPECT_NEAR(2.0 * suite::PI * a * a * F[0], c.u, 2e-5 * std::fabs(c.u));
  }
}

// A cap about the north pole is a whole number of the grid's rows: the grid is the disk
// exactly, and the stations on a meridian see it as disk_response does at their
// colatitude (north = minus the outward v, the tilt likewise). 1e-3 of the response
// (of the largest of the angles for the horizontal ones) holds for the near cells, the
// far blocks and the cells between.
TEST(Convolution, PolarCapOnTheGridAgainstTheDisk) {
  const double d = 0.5, cap = 5.0, sigma = 100.0;
  const love::LoadGrid g = grid_of(d, [&](double lat, double) { return lat > 90.0 - cap ? sigma : 0.0; });
  const std::vector<double> colat{1.3, 3.0, 4.9, 5.1, 7.0, 20.0, 90.0, 150.0};
  std::vector<love::Station> st;
  for (double c : colat) st.push_back({"s", 90.0 - c, 37.3, 0.0});
  love::ConvolutionSettings set;
  set.threads = 4;
  const auto got = love::convolve(tables(), g, st, set);
  const std::vector<love::GreenPoint> disk =
      love::disk_response(run().numbers, run().limits, run().earth, {cap * DEG, sigma}, colat);
  for (std::size_t i = 0; i < colat.size(); ++i) {
    SCOPED_TRACE(colat[i]);
    const love::StationResponse& r = got[i][0];
    EXPECT_NEAR(r[0], disk[i].u, 1e-3 * std::fabs(disk[i].u));
    EXPECT_NEAR(r[1], -disk[i].v, 1e-3 * std::fabs(disk[i].v));
    EXPECT_NEAR(r[2], 0.0, 1e-6 * std::fabs(disk[i].v));
    EXPECT_NEAR(r[3], disk[i].g, 1e-3 * std::fabs(disk[i].g));
    EXPECT_NEAR(r[4], -disk[i].tilt, 1e-3 * std::fabs(disk[i].tilt));
  }
}

// A uniform layer over the whole sphere: degree 0 alone, u = (a/M_e) h'_0 m and
// g = (g/M_e)(2h'_0 − k'_0) m, no horizontal displacement and no tilt; with the mean
// removed, nothing. The degree-0 response is the small sum of large parts of both signs
// (u changes sign at 42 and 109 degrees): 3e-4 of it.
TEST(Convolution, UniformLayerIsDegreeZero) {
  const double sigma = 50.0;
  const love::LoadGrid g = grid_of(2.0, [&](double, double) { return sigma; });
  const std::vector<love::Station> st{{"a", 0.3, 10.0, 0.0}, {"b", 45.0, 200.0, 0.0}, {"c", -88.9, 3.0, 0.0}};
  love::ConvolutionSettings set;
  const auto got = love::convolve(tables(), g, st, set);
  const double a = run().earth.radius, m = 4.0 * suite::PI * a * a * sigma;
  const double h0 = run().numbers.h[0], k0 = run().numbers.k[0];
  const double u = a / run().earth.mass * h0 * m, gr = run().earth.gravity / run().earth.mass * (2 * h0 - k0) * m;
  for (std::size_t i = 0; i < st.size(); ++i) {
    SCOPED_TRACE(st[i].name);
    EXPECT_NEAR(got[i][0][0], u, 3e-4 * std::fabs(u));
    EXPECT_NEAR(got[i][0][3], gr, 3e-4 * std::fabs(gr));
    for (int k : {1, 2}) EXPECT_NEAR(got[i][0][k], 0.0, 3e-4 * std::fabs(u));
  }
  set.remove_mean = true;
  const auto none = love::convolve(tables(), g, st, set);
  for (std::size_t i = 0; i < st.size(); ++i)
    for (int k = 0; k < 6; ++k) EXPECT_NEAR(none[i][0][k], 0.0, 1e-12 * std::fabs(u)) << k;
}

// Stations over threads: the same bits at 1, 3 and 8 threads, over several epochs.
TEST(Convolution, SameBitsAtAnyThreadCount) {
  const love::LoadGrid g = grid_of(
      3.0, [](double lat, double lon) { return 100.0 * std::sin(3 * lat * DEG) * std::cos(2 * lon * DEG) + 20.0; }, 3);
  std::vector<love::Station> st;
  for (int k = 0; k < 11; ++k) st.push_back({"s", -80.0 + 15.0 * k, 33.0 * k, 0.0});
  love::ConvolutionSettings set;
  set.threads = 1;
  const auto one = love::convolve(tables(), g, st, set);
  for (int t : {3, 8}) {
    set.threads = t;
    const auto many = love::convolve(tables(), g, st, set);
    for (std::size_t s = 0; s < st.size(); ++s)
      for (int e = 0; e < 3; ++e)
        for (int k = 0; k < 6; ++k) ASSERT_EQ(many[s][e][k], one[s][e][k]) << t << " " << s << " " << e << " " << k;
  }
}

std::string temp_file(const std::string& name, const std::string& text) {
  const std::string path = ::testing::TempDir() + name;
  std::ofstream(path) << text;
  return path;
}

TEST(LoadGrid, TextGridAndItsRefusals) {
  const std::string ok = temp_file("grid_ok.txt", "# a 2 x 3 grid, two epochs\n-45 0 1 2\n-45 120 3 4\n-45 240 5 6\n"
                                                  "45 240 11 12\n45 0 7 8\n45 120 9 10\n");
  const love::LoadGrid g = love::read_load_grid(ok, love::LoadUnits::WaterHeight, "");
  ASSERT_EQ(g.nlat, 2);
  ASSERT_EQ(g.nlon, 3);
  EXPECT_EQ(g.epochs(), 2);
  EXPECT_EQ(g.dlat, 90.0);
  EXPECT_EQ(g.at(1, 1, 2), 12000.0);
  EXPECT_EQ(g.at(0, 0, 1), 3000.0);
  struct Case {
    const char* text;
    const char* says;
  };
  for (const Case& c : {Case{"-45 0 1\n-45 120\n", "line 2 of the load grid"},
                        Case{"-45 0 1\n-45 120 x\n", "column 3, \"x\", is not a number"},
                        Case{"-95 0 1\n", "column 1, the latitude"}, Case{"0 0 1\n0 1 1\n0 3 1\n1 0 1\n", "evenly"},
                        Case{"0 0 1\n0 1 1\n1 0 1\n", "lacks 1 points"},
                        Case{"0 0 1\n0 1 1\n1 0 1\n1 1 1\n0 0 2\n", "given twice"}}) {
    SCOPED_TRACE(c.text);
    try {
      love::read_load_grid(temp_file("grid_bad.txt", c.text), love::LoadUnits::MassDensity, "");
      ADD_FAILURE() << "accepted";
    } catch (const rec::Failure& e) {
      EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
    }
  }
  const std::vector<love::Station> s = love::read_stations(temp_file("st.txt", "# n lat lon h\nA 10 20 5\nB -3 400\n"));
  ASSERT_EQ(s.size(), 2u);
  EXPECT_EQ(s[1].lon, 400.0);
  EXPECT_EQ(s[0].height, 5.0);
  EXPECT_THROW(love::read_stations(temp_file("st_bad.txt", "A 100 20\n")), rec::Failure);
}

#ifdef SUITE_HAVE_NETCDF
// A CF file written here with the netCDF API: latitudes north to south, a time axis,
// water height in cm with a scale factor and a fill value.
TEST(LoadGrid, NetcdfGridFollowingTheConventions) {
  const std::string path = ::testing::TempDir() + "grid.nc";
  int id = 0, dt = 0, dla = 0, dlo = 0, vt = 0, vla = 0, vlo = 0, vv = 0;
  ASSERT_EQ(nc_create(path.c_str(), NC_CLOBBER, &id), NC_NOERR);
  nc_def_dim(id, "time", 2, &dt);
  nc_def_dim(id, "lat", 2, &dla);
  nc_def_dim(id, "lon", 3, &dlo);
  nc_def_var(id, "time", NC_DOUBLE, 1, &dt, &vt);
  nc_def_var(id, "lat", NC_DOUBLE, 1, &dla, &vla);
  nc_def_var(id, "lon", NC_DOUBLE, 1, &dlo, &vlo);
  const int dims[3] = {dt, dla, dlo};
  nc_def_var(id, "lwe_thickness", NC_SHORT, 3, dims, &vv);
  nc_put_att_text(id, vt, "units", 21, "days since 2020-01-01");
  nc_put_att_text(id, vv, "units", 2, "cm");
  const double sf = 0.5;
  const short fill = -999;
  nc_put_att_double(id, vv, "scale_factor", NC_DOUBLE, 1, &sf);
  nc_put_att_short(id, vv, "_FillValue", NC_SHORT, 1, &fill);
  nc_enddef(id);
  const double t[2] = {0.0, 31.0}, la[2] = {45.0, -45.0}, lo[3] = {0.0, 120.0, 240.0};
  const short v[12] = {2, 4, 6, -999, 10, 12, 1, 1, 1, 1, 1, 1};
  nc_put_var_double(id, vt, t);
  nc_put_var_double(id, vla, la);
  nc_put_var_double(id, vlo, lo);
  nc_put_var_short(id, vv, v);
  ASSERT_EQ(nc_close(id), NC_NOERR);
  const love::LoadGrid g = love::read_load_grid(path, love::LoadUnits::FromFile, "");
  ASSERT_EQ(g.epochs(), 2);
  EXPECT_EQ(g.time_units, "days since 2020-01-01");
  EXPECT_EQ(g.times[1], 31.0);
  EXPECT_EQ(g.lat0, -45.0);
  EXPECT_EQ(g.missing, 1);
  EXPECT_EQ(g.at(0, 1, 0), 10.0);  // 2 × 0.5 cm at 45 N = 10 kg/m²
  EXPECT_EQ(g.at(0, 0, 0), 0.0);   // the fill value: no load
  EXPECT_EQ(g.at(0, 0, 2), 60.0);
  EXPECT_EQ(g.at(1, 0, 0), 5.0);
  try {
    love::read_load_grid(path, love::LoadUnits::FromFile, "nothing");
    ADD_FAILURE() << "accepted";
  } catch (const rec::Failure& e) {
    EXPECT_NE(std::string(e.what()).find("\"nothing\""), std::string::npos) << e.what();
  }
}
#endif

// The parts of a load on given ocean fractions (0, 1 and between): ocean + land is the
// whole, cell by cell and in the response (the convolution is linear); the uniform ocean
// keeps the land's load, is one value over the whole-ocean cells and balances the land's
// mass to rounding, epoch by epoch.
TEST(OceanPart, PartsAddUpAndTheLayerBalancesTheLand) {
  const love::LoadGrid whole = grid_of(
      5.0, [](double lat, double lon) { return 300.0 * std::cos(2 * lat * DEG) * std::sin(lon * DEG) + 40.0; }, 2);
  const std::size_t cells = static_cast<std::size_t>(whole.nlat) * whole.nlon;
  std::vector<double> f(cells);
  for (std::size_t c = 0; c < cells; ++c) f[c] = c % 3 == 0 ? 0.0 : c % 3 == 1 ? 1.0 : 0.37;
  love::LoadGrid sea = whole, land = whole, layer = whole;
  love::apply_ocean_part(sea, f, love::OceanPart::Ocean);
  love::apply_ocean_part(land, f, love::OceanPart::Land);
  love::apply_ocean_part(layer, f, love::OceanPart::OceanLayer);
  for (std::size_t c = 0; c < whole.values.size(); ++c)
    ASSERT_NEAR(sea.values[c] + land.values[c], whole.values[c], 1e-13 * 400.0) << c;
  for (int e = 0; e < whole.epochs(); ++e) {
    double mass = 0.0, scale = 0.0;
    for (int i = 0; i < whole.nlat; ++i)
      for (int j = 0; j < whole.nlon; ++j) {
        const std::size_t c = static_cast<std::size_t>(i) * whole.nlon + j;
        mass += love::cell_area(whole, i) * layer.at(e, i, j);
        scale += love::cell_area(whole, i) * std::fabs(land.at(e, i, j));
        if (f[c] == 0.0) EXPECT_EQ(layer.at(e, i, j), whole.at(e, i, j));
        if (f[c] == 1.0) EXPECT_NEAR(layer.at(e, i, j), layer.at(e, 0, 1), 1e-14 * scale);
      }
    EXPECT_NEAR(mass, 0.0, 1e-14 * scale) << e;
    EXPECT_NE(layer.at(e, 0, 1), 0.0);
  }
  const std::vector<love::Station> st{{"a", 10.0, 20.0, 0.0}, {"b", -60.0, 300.0, 0.0}};
  const love::ConvolutionSettings set;
  const auto rw = love::convolve(tables(), whole, st, set), rs = love::convolve(tables(), sea, st, set),
             rl = love::convolve(tables(), land, st, set);
  for (std::size_t s = 0; s < st.size(); ++s)
    for (int e = 0; e < 2; ++e)
      for (int k = 0; k < 6; ++k)
        EXPECT_NEAR(rs[s][e][k] + rl[s][e][k], rw[s][e][k], 1e-12 * std::fabs(rw[s][e][0]) + 1e-22) << s << e << k;
}

// The fractions from the ocean function: on global grids aligned with its 0.25-degree
// cells (from 0 and from -180 degrees of longitude) the land fraction is the ocean
// function's own, the open Pacific is ocean and central Asia land, and coasts are
// fractional; a regional grid all on land has no ocean for a layer. Without GMT the parts
// are refused, naming the option.
TEST(OceanPart, FractionsFromTheOceanFunction) {
  std::string why;
  love::LoadGrid g = grid_of(2.0, [](double, double) { return 1.0; });
  if (!ocean::ocean_function_available(&why)) {
    try {
      love::take_ocean_part(g, love::OceanPart::Land);
      ADD_FAILURE() << "no refusal";
    } catch (const rec::Failure& e) {
      EXPECT_NE(std::string(e.what()).find("--land-only"), std::string::npos) << e.what();
    }
    GTEST_SKIP() << why;
  }
  const double land = 1.0 - ocean::cell_area_mean(ocean::ocean_function(0.25));
  for (double lon0 : {1.0, -179.0}) {
    g.lon0 = lon0;
    const std::vector<double> f = love::ocean_fractions(g);
    double wet = 0.0;
    int coast = 0;
    for (int i = 0; i < g.nlat; ++i)
      for (int j = 0; j < g.nlon; ++j) {
        const double x = f[static_cast<std::size_t>(i) * g.nlon + j];
        ASSERT_TRUE(x >= 0.0 && x <= 1.0) << x;
        wet += love::cell_area(g, i) * x;
        coast += x > 0.0 && x < 1.0;
      }
    EXPECT_NEAR(1.0 - wet / (4.0 * suite::PI), land, 1e-12) << lon0;
    EXPECT_NEAR(land, 0.288, 0.002);
    EXPECT_GT(coast, 100);
    const auto at = [&](double lat, double lon) {
      const int i = static_cast<int>(std::lround((lat - g.lat0) / g.dlat));
      const int j = static_cast<int>(std::lround(std::fmod(lon - g.lon0 + 720.0, 360.0) / g.dlon));
      return f[static_cast<std::size_t>(i) * g.nlon + j];
    };
    EXPECT_EQ(at(-1.0, -149.0), 1.0);
    EXPECT_EQ(at(45.0, 89.0), 0.0);
  }
  love::LoadGrid asia;
  asia.nlat = 5;
  asia.nlon = 5;
  asia.lat0 = 40.0;
  asia.lon0 = 80.0;
  asia.dlat = asia.dlon = 1.0;
  asia.times = {1.0};
  asia.values.assign(25, 10.0);
  EXPECT_THROW(love::take_ocean_part(asia, love::OceanPart::OceanLayer), rec::Failure);
}

}  // namespace

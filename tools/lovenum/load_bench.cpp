// The benchmark of lovenum --convolve's convolution (a program, never a timed test): a
// global 0.5-degree grid at 1000 stations, one epoch and 100 epochs, on one thread; then
// the error of its routes at 20 of the stations: the far blocks against every cell taken
// singly, and the cells between 2 and 6 diagonals by Gauss points against their exact
// integrals (and, to show why the near cells are integrated, the near cells sampled).
//
//   load_bench [STATIONS [EPOCHS]]
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "convolution.hpp"
#include "green_command.hpp"

namespace {

double seconds_since(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// A load with smooth parts and steps (a coast-like edge along a wavy line), kg/m².
double load(double lat, double lon, int epoch) {
  const double r = 3.14159265358979323846 / 180.0;
  const double smooth = 80.0 * std::sin(3.0 * lat * r) * std::cos(2.0 * lon * r + 0.1 * epoch);
  const double coast = std::sin(lon * r * 5.0) * 20.0 + 10.0;
  return smooth + (lat > coast ? 100.0 + 3.0 * epoch : 0.0);
}

love::LoadGrid grid_of(double d, int epochs) {
  love::LoadGrid g;
  g.nlat = static_cast<int>(180.0 / d);
  g.nlon = static_cast<int>(360.0 / d);
  g.lat0 = -90.0 + 0.5 * d;
  g.lon0 = 0.5 * d;
  g.dlat = g.dlon = d;
  for (int e = 0; e < epochs; ++e) {
    g.times.push_back(e + 1.0);
    for (int i = 0; i < g.nlat; ++i)
      for (int j = 0; j < g.nlon; ++j) g.values.push_back(load(g.lat0 + i * d, g.lon0 + j * d, e));
  }
  return g;
}

}  // namespace

int main(int argc, char** argv) {
  const int n_st = argc > 1 ? std::atoi(argv[1]) : 1000;
  const int n_ep = argc > 2 ? std::atoi(argv[2]) : 100;
  auto t0 = std::chrono::steady_clock::now();
  love::GreenRequest settings;
  settings.options.threads = 1;
  const love::GreenRun run = love::green_run(love::builtin_model("prem-noocean"), {1.0}, settings);
  const love::GreenTables tables = love::green_tables(run.numbers, run.limits, run.earth);
  std::printf("Love numbers to degree 100000 and the tables, 1 thread: %.2f s\n", seconds_since(t0));
  std::vector<love::Station> st;
  unsigned long x = 12345;
  for (int k = 0; k < n_st; ++k) {
    x = x * 6364136223846793005UL + 1442695040888963407UL;
    const double u = (x >> 11) * (1.0 / 9007199254740992.0);
    x = x * 6364136223846793005UL + 1442695040888963407UL;
    const double v = (x >> 11) * (1.0 / 9007199254740992.0);
    st.push_back({"s", std::asin(2.0 * u - 1.0) * 180.0 / 3.14159265358979323846, 360.0 * v, 0.0});
  }
  love::ConvolutionSettings set;
  set.threads = 1;
  for (int epochs : {1, n_ep}) {
    const love::LoadGrid g = grid_of(0.5, epochs);
    t0 = std::chrono::steady_clock::now();
    const auto r = love::convolve(tables, g, st, set);
    std::printf("0.5-degree grid (%d x %d), %d stations, %d epochs, 1 thread: %.2f s\n", g.nlat, g.nlon, n_st,
                epochs, seconds_since(t0));
  }
  // The errors at 20 stations, one epoch, relative to the largest response of each kind.
  const love::LoadGrid g = grid_of(0.5, 1);
  std::vector<love::Station> few(st.begin(), st.begin() + std::min<std::size_t>(20, st.size()));
  set.threads = 8;
  const auto base = love::convolve(tables, g, few, set);
  love::ConvolutionSettings ref = set;
  ref.far_ratio = 1e300;
  ref.near_ratio = 6.0;
  const auto exact = love::convolve(tables, g, few, ref);
  love::ConvolutionSettings cells = ref;
  cells.near_ratio = 2.0;
  const auto gauss_cells = love::convolve(tables, g, few, cells);
  love::ConvolutionSettings sampled = ref;
  sampled.near_ratio = 0.0;
  const auto no_near = love::convolve(tables, g, few, sampled);
  const char* names[6] = {"up", "north", "east", "gravity", "tilt_north", "tilt_east"};
  std::printf("largest error over 20 stations, relative to the station's response (the vector's length for\n"
              "the horizontal ones), and in brackets to the largest response of the 20:\n");
  std::printf("%-11s %24s %24s %24s\n", "", "far blocks", "cells 2-6 diag by Gauss", "near cells sampled");
  for (int k = 0; k < 6; ++k) {
    // The station's scale: |value|, or for north/east and the tilts the vector's length.
    const auto scale_of = [&](std::size_t s) {
      const auto& x = exact[s][0];
      if (k == 1 || k == 2) return std::hypot(x[1], x[2]);
      if (k == 4 || k == 5) return std::hypot(x[4], x[5]);
      return std::fabs(x[k]);
    };
    double big = 0.0;
    for (std::size_t s = 0; s < few.size(); ++s) big = std::max(big, scale_of(s));
    double e[3] = {0, 0, 0}, b[3] = {0, 0, 0};
    const std::vector<std::vector<love::StationResponse>>* runs[3] = {&base, &gauss_cells, &no_near};
    for (std::size_t s = 0; s < few.size(); ++s)
      for (int q = 0; q < 3; ++q) {
        const double d = std::fabs((*runs[q])[s][0][k] - exact[s][0][k]);
        e[q] = std::max(e[q], d / scale_of(s));
        b[q] = std::max(b[q], d / big);
      }
    std::printf("%-11s %12.2e (%9.2e) %12.2e (%9.2e) %12.2e (%9.2e)\n", names[k], e[0], b[0], e[1], b[1], e[2], b[2]);
  }
  return 0;
}

// The response at stations to a gridded load: the load Green's functions convolved with
// the load, cell by cell near each station, by blocks of cells far from it.
//
// green_tables: given the load Love numbers of every degree (of one frame), their
// limits and the Earth's scale, tabulates the point Green's functions u, v, g, tilt
// (green_functions.hpp) and their radial primitives F(ψ) = ∫_0^ψ G sin ψ' dψ' (for the
// tilt from a fixed origin: it diverges as ln ψ) at even steps of s = ln ψ + ψ/0.19
// from 1e-7 rad to π, 50 per decade of ψ near the load and 0.5 degrees apart far from
// it (the primitives by 4-point Gauss in s between them), interpolated by the cubic
// through the four nearest; below 1e-7 rad, the half-space forms (G ∝ 1/ψ, the tilt
// ∝ 1/ψ²).
//
// convolve: given the tables, a grid, the stations and the settings, returns per station
// and epoch the up, north and east displacement (m), the change of gravity (m/s², the
// outward radial component, as green_functions.hpp has it, at a station beneath the
// load where it stands in it) and the tilt towards the north and the east (rad, the rise
// of the ground against the level surface per unit distance). Each cell holds its value
// uniformly. Per station the grid is walked as a tree of blocks of 2^k × 2^k cells:
//   - a block seen from the station under an angle below 1/far_ratio (its corner-to-
//     corner arc against the distance of its centre) is far: the Green's functions over
//     it are replaced by their least-squares quadratic in latitude and longitude (from
//     3 × 3 Gauss points), and the load by its moments 1, x, y, x², xy, y² (x, y the
//     block's own coordinates), so that the error is that of the load's part beyond a
//     quadratic against the Green's functions' part beyond one: third order in the angle;
//   - a single cell within near_ratio cell diagonals of the station is near: its
//     integral is the exact one, ∫_cell G dA = a² ∮ F(ψ) dφ around its edges in polar
//     coordinates about the station (Green's theorem; the singularity at the station is
//     in F), each edge by adaptive Gauss–Kronrod to 1e-8; the load's own attraction
//     (gravity_delta) added for the cell holding the station;
//   - any other single cell: 3 × 3 Gauss points of the Green's functions.
// The weights of a station are computed once and used for every epoch; the stations
// are shared among the threads, each one's sums in a fixed order: the same bits at any
// thread count. A station on a cell's edge is moved off it by 1e-7 of a step.
//
// Watch for: the far blocks' error (below 1e-3 of the response at far_ratio 10 for the
// loads of the tests and the benchmark; docs/loading.md shows it); memory holds the grid
// twice and six moments of its blocks per epoch.
#pragma once

#include <array>
#include <vector>

#include "green_functions.hpp"
#include "green_sums.hpp"
#include "load_degrees.hpp"
#include "load_grid.hpp"

namespace love {

struct GreenTables {
  EarthScale earth;
  double t0 = 0.0, step = 0.0;  // s of the first node and the step
  // Per node: ψ·u, ψ·v, ψ·g, ψ²·tilt, F_u/ψ, F_v/ψ, F_g/ψ, F_tilt.
  std::vector<std::array<double, 8>> nodes;
};

GreenTables green_tables(const LoadNumbersByDegree& numbers, const LoadAsymptotes& limits, const EarthScale& earth);

// The tables' values at ψ (radians): {u, v, g, tilt} and {F_u, F_v, F_g, F_tilt}.
std::array<double, 4> table_green(const GreenTables& t, double psi);
std::array<double, 4> table_primitive(const GreenTables& t, double psi);

struct ConvolutionSettings {
  double far_ratio = 10.0;
  double near_ratio = 2.0;
  bool remove_mean = false;  // take each epoch's area-weighted mean over the grid out first
  int threads = 1;
};

// Up, north, east (m), gravity (m/s²), tilt north, tilt east (rad).
using StationResponse = std::array<double, 6>;

// [station][epoch].
std::vector<std::vector<StationResponse>> convolve(const GreenTables& tables, const LoadGrid& grid,
                                                   const std::vector<Station>& stations,
                                                   const ConvolutionSettings& settings);

}  // namespace love

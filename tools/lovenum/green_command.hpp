// lovenum --green: the load Green's functions of a model, as a table.
//
// Given the model (a built-in name or a file), the angle list (angle_list.hpp), the
// last degree of the sums and the solver's options (G, threads, the frame of degree 1),
// solves the load Love numbers at the degrees of the ladder (load_degrees.hpp), sums
// the Green's functions and writes their table to `out`.
//
// With a disk (DiskRequest), the response to it at the distances from its centre
// (disk_load.hpp; 0 allowed) instead, and its table; a disk wider than half the
// Earth's circumference is a rec::Failure.
//
// Watch for: nothing is written before every number is computed; the caller replaces
// a file only with a complete table.
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "disk_load.hpp"
#include "green_functions.hpp"
#include "load_degrees.hpp"
#include "love_solver.hpp"

namespace love {

// A disk load: its radius along the surface and the height of water over it.
struct DiskRequest {
  double radius_km = 0.0;
  double water_height = 1.0;  // m
};
constexpr double WATER_DENSITY = 1000.0;  // kg/m³, of fresh water

struct GreenRequest {
  std::string model;
  std::string angles;
  std::optional<DiskRequest> disk;  // the response to the disk, not to a point mass
  int last_degree = 100000;
  int every_to = 2000;
  int per_decade = 40;
  Options options;
};

// The whole computation for a model in memory: the numbers solved and filled in, the
// limits, the scale and the Green's functions at the angles (in degrees).
struct GreenRun {
  std::vector<LoadNumbersAt> solved;
  LoadNumbersByDegree numbers;
  LoadAsymptotes limits;
  EarthScale earth;
  std::vector<GreenPoint> points;  // of the point mass, or with a disk of the disk
  GreenTableHeader header;
  std::optional<DiskTableHeader> disk;
};
GreenRun green_run(const Model& model, const std::vector<double>& angles, const GreenRequest& settings);

// The frame as the table's header states it: CE's words alone (k'_1 = 0 is its
// definition), CM's and CF's with the load numbers of degree 1 in that frame (those of
// CE shifted by −1, or by −(h'_1 + 2 l'_1)/3 of CE, the same for h', k' and l').
std::string frame_statement(Frame frame, const LoadNumbersAt& degree_one);

void green_command(const GreenRequest& request, std::ostream& out);

}  // namespace love

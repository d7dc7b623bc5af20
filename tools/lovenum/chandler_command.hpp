// lovenum --chandler: the steps of the Chandler period of a model, as a table.
//
// Given the model, the dynamical flattening H and the solver's options, computes the
// model's moments and the share of its core, its k2 (static, non-rotating), with a
// global ocean where the model has one (or, for prem-noocean, from prem), and the
// periods of chandler_period.hpp, and writes them to `out`: `#` lines, then one line
// per quantity "key value unit what", the value with 17 significant digits, and at the
// end what the model leaves out.
#pragma once

#include <optional>
#include <ostream>
#include <string>

#include "chandler_period.hpp"
#include "love_solver.hpp"
#include "moments.hpp"

namespace love {

struct ChandlerRequest {
  std::string model;
  double flattening = 0.0;  // 0: the published H
  Options options;
};

// The quantities of the table, for a model in memory.
struct ChandlerReport {
  std::string model;             // the model given
  std::string solid_model;       // the one of the solid Earth's steps
  std::string ocean_model;       // the one with a global ocean ("" for none)
  ChandlerConstants constants;
  bool flattening_given = false;
  double G = 0.0;
  Moments moments;               // of the solid Earth's model
  double core_share = 0.0;       // A_c/A
  double k2 = 0.0;
  std::optional<double> k2_ocean;
  ChandlerSteps steps;           // the ocean step with the ocean model's own core share
};

ChandlerReport chandler_report(const Model& given, double flattening, const Options& options);
void write_chandler_table(std::ostream& out, const ChandlerReport& report);

void chandler_command(const ChandlerRequest& request, std::ostream& out);

}  // namespace love

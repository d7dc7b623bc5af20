// The command lines of lovenum --green and lovenum --chandler, two modes of lovenum's
// command line (tool_line.hpp).
//
//   lovenum --green THETAS [--frame CE|CM|CF] [--disk R[,H]] [--max-degree N]
//           [--gravitational-constant G] [--threads K] [--out FILE] MODEL
//   lovenum --chandler [--flattening H] [--gravitational-constant G] [--threads K]
//           [--out FILE] MODEL
//
// Each mode's run: every value checked, then the table to FILE (replaced only when
// complete) or to standard output; a refused value or model, or a failed write, is a
// rec::Failure.
#pragma once

#include "tool_line.hpp"

namespace love {

extern const char* const GREEN_USAGE;
extern const char* const CHANDLER_USAGE;

rec::ToolMode green_mode();
rec::ToolMode chandler_mode();

}  // namespace love

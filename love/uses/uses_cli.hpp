// The command lines of lovenum --green and lovenum --chandler.
//
//   lovenum --green THETAS [--max-degree N] [--gravitational-constant G] [--threads K]
//           [--out FILE] MODEL
//   lovenum --chandler [--flattening H] [--gravitational-constant G] [--threads K]
//           [--out FILE] MODEL
//
// is_uses_call: whether the arguments (argv[1] …) ask for one of the two (one of
// --green or --chandler among the options, before any "--").
// uses_cli: runs it: the table to FILE (replaced only when complete) or to `out`; a
// wrong call says what is wrong and the usage on `err` with status 2, a failure its
// report with status 2, -h/--help the usage with status 0.
#pragma once

#include <ostream>

namespace love {

extern const char* const GREEN_USAGE;
extern const char* const CHANDLER_USAGE;

bool is_uses_call(int argc, const char* const* argv);
int uses_cli(int argc, const char* const* argv, std::ostream& out, std::ostream& err);

}  // namespace love

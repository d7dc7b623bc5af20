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

#include <functional>
#include <ostream>
#include <vector>

#include "love_solver.hpp"
#include "tool_line.hpp"

namespace love {

extern const char* const GREEN_USAGE;
extern const char* const CHANDLER_USAGE;

// What the modes that solve a model share (lovenum --convolve too): the usage lines of
// --gravitational-constant, --threads, --out, -h and --version; those options added to
// a mode's own; the solver's options of a call (G and the threads); and the table, made
// by make once every value is checked, to FILE (checked before the model is read) or to
// standard output through put_table (love_table.hpp).
extern const char* const COMMON_USAGE;
std::vector<rec::ToolOption> with_solver_options(std::vector<rec::ToolOption> options);
Options solver_options(const rec::ToolCall& call);
void put_uses_table(const rec::ToolCall& call, const rec::ToolConsole& console,
                    const std::function<void(std::ostream&)>& make);

rec::ToolMode green_mode();
rec::ToolMode chandler_mode();

}  // namespace love

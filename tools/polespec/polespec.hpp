// polespec: the command line of the tool and the writing of its outputs.
#pragma once

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "analysis.hpp"
#include "input.hpp"
#include "tool_line.hpp"

namespace polespec {

struct Call {
  std::string input;
  Layout layout = Layout::Auto;
  std::string from, to;  // dates as given
  Options options;
  std::string out = ".";
  std::string dated;  // --dated FILE, empty when not asked
  double sliding_length = 0.0, sliding_shift = 0.0;  // 0: no sliding analysis
  int peaks = 12;
  bool plots = true;
  bool chain = false;
  bool excitation = false;  // --excitation
  double chandler_period = 0.0, chandler_q = 0.0;  // the filter's, as asked; 0: measured
};

// The tool's usage text and its command line (tool_line.hpp).
std::string usage();
const rec::ToolLine& polespec_line();

// call_of(call): the call's values read and checked (rec::Failure for a refused value,
// saying what the option takes), before anything is opened.
Call call_of(const rec::ToolCall& call);

// The whole tool on its command line, on the given console, in the current working
// folder: returns the exit status (0 done, help or version; 2 a wrong call, a refused
// value or input, a failed write; 3 a fault of the program).
int polespec_main(int argc, const char* const* argv, std::istream& in, std::ostream& out, std::ostream& err);

// run(call, dir, out, err): the tool's run, names relative to dir (empty: the working
// folder). Names every output and refuses, before anything is read, an output that is
// the input (through a link too), a folder, a FIFO, a socket, the file of standard
// output or error, or a folder that another run holds (each output folder is locked for
// the run). Reads the input once, whole (a pipe or a FIFO serves), analyses it, writes
// every output to a temporary file beside it, draws the plots and checks them whole, and
// only when all are complete moves them into place (a device is written through, never
// replaced); prints the account on out, notes (gaps bridged, plots left out) on err.
// Watch for: rec::Failure for every refusal; then no existing file is changed. At any
// end, a signal too, the scratch folder, the temporary files, a folder made for the
// outputs and gnuplot go with the run (RunGuard).
void run(const Call& call, const std::filesystem::path& dir, std::ostream& out, std::ostream& err);


}  // namespace polespec

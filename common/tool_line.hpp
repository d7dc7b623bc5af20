// The command line of the tools of the suite (c04eops, lovenum): one parser for their
// options and operands, and the wrapper that runs them as the programs run.
//
// A tool's call is its options, in any order among the operands, and its operands:
//   TOOL [OPTION]... OPERAND...
// An option is "--name", or "--name VALUE" / "--name=VALUE" when it takes a value;
// "--" ends the options (an operand may then begin with a minus sign); "-" alone is an
// operand. -h and --help (before "--") print the usage text on standard output and
// end the call with status 0, whatever else is given; nothing is opened.
//
// A wrong call (an unknown option, an option without its value or with a value it does
// not take, too few or too many operands) is reported on the error stream as
// "<tool>: <what is wrong>", the usage text after it, status 2; nothing is opened.
// Otherwise the tool runs under run_program (record.hpp): a Failure ends it with its
// one-line report and status 2, storage refused by the system with status 2, any
// other exception with a report of a program fault and status 3.
//
// To add an option: list it in the tool's ToolLine and read it from the ToolCall.
#pragma once

#include <functional>
#include <iosfwd>
#include <map>
#include <string>
#include <vector>

#include "record.hpp"

namespace rec {

struct ToolOption {
  std::string name;   // the long form, "--degrees"
  std::string value;  // the name of its value in the usage text ("LIST"); empty for a switch
};

// What a tool takes: its name, its usage text, its options and its operands.
struct ToolLine {
  std::string program;
  std::string usage;                  // ends with a line feed
  std::vector<ToolOption> options;
  std::vector<std::string> operands;  // their names in order, as the usage gives them ("MODEL-FILE")
  std::size_t required = 0;           // how many of them must be given; the rest are optional
};

// A call that parsed: the operands as given, and each option given with its value
// ("" for a switch; the last one given counts when one is given twice).
struct ToolCall {
  std::vector<std::string> operands;
  std::map<std::string, std::string> options;
  bool given(const std::string& name) const { return options.count(name) != 0; }
};

// The console of a tool's run: its standard output and its error stream (for warnings).
struct ToolConsole {
  std::ostream& out;
  std::ostream& err;
};

using ToolRun = std::function<void(const ToolCall& call, Units& units, const ToolConsole& console)>;

// parse_tool_line: the call, or the report of a wrong one in `wrong` (without the tool's
// name); help is set when -h or --help was given (nothing else is then checked).
ToolCall parse_tool_line(const ToolLine& line, int argc, const char* const* argv, bool& help, std::string& wrong);

// tool_main: the whole call on the given console, in the current working folder;
// returns the exit status.
int tool_main(const ToolLine& line, int argc, const char* const* argv, std::istream& in, std::ostream& out,
              std::ostream& err, const ToolRun& run);
// The same on the process's console (standard input, output and error).
int tool_main(const ToolLine& line, int argc, const char* const* argv, const ToolRun& run);

}  // namespace rec

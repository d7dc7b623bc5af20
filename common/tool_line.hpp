// The command line of the tools of the suite (c04eops, lovenum and its modes, polespec):
// one parser for their options and operands, the readers of their option values, and
// the wrapper that runs them as the programs run.
//
// A tool's call is its options, in any order among the operands, and its operands:
//   TOOL [OPTION]... OPERAND...
// An option is "--name", or "--name VALUE" / "--name=VALUE" when it takes a value;
// "--" ends the options (an operand may then begin with a minus sign); "-" alone is an
// operand. -h and --help (before "--") print the usage text on standard output and
// end the call with status 0, whatever else is given; --version prints "<tool>
// <version>" (the version of the suite) the same way; the first of them given counts.
// Nothing is opened. A help or version text that cannot be written (a full disk, a
// closed pipe) is reported in one line with status 2.
//
// A tool may have modes, each chosen by an option of its own ("lovenum --green ..."):
// each mode is a ToolLine of its own with its usage, options and operands. The mode
// is the one whose choosing option is given (before "--"); without any, the tool's
// plain call; two modes' options together are a wrong call.
//
// A wrong call (an unknown option, an option without its value or with a value it does
// not take, too few or too many operands, two modes at once) is reported on the error
// stream in one line, "<tool>: <what is wrong> (see <tool> [MODE] --help)", status 2;
// nothing is opened. Otherwise the tool runs under run_program (record.hpp): a Failure
// (a value refused by the readers below included) ends it with its one-line report and
// status 2, storage refused by the system with status 2, any other exception with a
// report of a program fault and status 3.
//
// Every text of the user that a report quotes (an option value, a model name, a folder
// name) is shown as the record layer shows it: escaped, and cut after a few dozen
// characters with a mark (shown_text). The tool's report passes once more through the
// same escapes as a whole, and is cut at REPORT_LENGTH characters, so that no control
// character of a name reaches the terminal and a long name gives no long report even
// where a message quotes it raw.
//
// To add an option: list it in the tool's ToolLine, read its value from the ToolCall
// with one of the readers, before anything is opened.
#pragma once

#include <functional>
#include <iosfwd>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "record.hpp"

namespace rec {

struct ToolOption {
  std::string name;   // the long form, "--degrees"
  std::string value;  // the name of its value in the usage text ("LIST"); empty for a switch
};

// What a tool (or one mode of it) takes: its name, its usage text, its options and its
// operands.
struct ToolLine {
  std::string program;
  std::string usage;                  // ends with a line feed
  std::vector<ToolOption> options;
  std::vector<std::string> operands;  // their names in order, as the usage gives them ("MODEL-FILE")
  std::size_t required = 0;           // how many of them must be given; the rest are optional
  std::string mode;                   // the option (one of options) that chooses this mode; empty: the plain call
};

// A call that parsed: the operands as given, and each option given with its value
// ("" for a switch; the last one given counts when one is given twice).
struct ToolCall {
  std::vector<std::string> operands;
  std::map<std::string, std::string> options;
  bool given(const std::string& name) const { return options.count(name) != 0; }
  // The value of the option, when it is given.
  std::optional<std::string> value(const std::string& name) const {
    const auto it = options.find(name);
    return it == options.end() ? std::nullopt : std::optional<std::string>(it->second);
  }
};

// The console of a tool's run: its standard output and its error stream (for warnings).
struct ToolConsole {
  std::ostream& out;
  std::ostream& err;
};

using ToolRun = std::function<void(const ToolCall& call, Units& units, const ToolConsole& console)>;

// One mode of a tool: its line and its run.
struct ToolMode {
  const ToolLine* line;
  ToolRun run;
};

// The longest report of a tool, in characters, before it is cut with a mark.
constexpr std::size_t REPORT_LENGTH = 1024;

// The version of the suite, "MAJOR.MINOR.PATCH", as --version prints it.
const char* suite_version();

// parse_tool_line: the call, or the report of a wrong one in `wrong` (without the tool's
// name); help is set when -h or --help was given, version when --version was (nothing
// else is then checked).
ToolCall parse_tool_line(const ToolLine& line, int argc, const char* const* argv, bool& help, bool& version,
                         std::string& wrong);

// tool_main: the whole call on the given console, in the current working folder;
// returns the exit status. With several modes, modes[0] is the tool's plain call.
int tool_main(const ToolLine& line, int argc, const char* const* argv, std::istream& in, std::ostream& out,
              std::ostream& err, const ToolRun& run);
int tool_main(const std::vector<ToolMode>& modes, int argc, const char* const* argv, std::istream& in,
              std::ostream& out, std::ostream& err);
// The same on the process's console (standard input, output and error).
int tool_main(const ToolLine& line, int argc, const char* const* argv, const ToolRun& run);
int tool_main(const std::vector<ToolMode>& modes, int argc, const char* const* argv);

// The readers of option values. Each takes the option's name as the report gives it
// ("--step", or "--sliding LENGTH" for an item of a list) and the value as typed, and
// returns the value or throws rec::Failure that says what the option takes and quotes
// what was given (shown_text):
//   --step takes a positive number of days, not "-1"
//   --threads takes a whole number from 1 to 1024, not an empty value
// An empty value is refused by every reader. Numbers are decimal ("6.674e-11", "+2",
// "-0.5"), without blanks, finite; whole numbers without a point or an exponent.

// read_number(text, v): whether the whole of text is a finite number (as number_value
// takes it); sets v when it is. For the parsers of values with items of their own.
bool read_number(const std::string& text, double& v);
// A finite number.
double number_value(const std::string& option, const std::string& text);
// A finite number above 0.
double positive_value(const std::string& option, const std::string& text);
// A finite number above 0 in the unit named ("days", "years", "hours").
double period_value(const std::string& option, const std::string& text, const std::string& unit);
// A length of time in seconds: a finite number above 0 with an optional unit right after
// it, s, min, h, d or y (Julian years of 365.25 d): "433d", "12.42h", "1s", "3600" (s).
double duration_value(const std::string& option, const std::string& text);
// A whole number from low to high.
long count_value(const std::string& option, const std::string& text, long low, long high);
// One of the words of choices, exactly; returns its index.
std::size_t choice_value(const std::string& option, const std::string& text, const std::vector<std::string>& choices);
// A text that is not empty (a file name, a folder name, a list read elsewhere); what
// says what it is ("a file name").
std::string text_value(const std::string& option, const std::string& text, const std::string& what);
// The items of a comma-separated list of exactly `count` items (each of them still
// text, read with the readers above); form is what the report says the option takes
// ("LENGTH,SHIFT in years").
std::vector<std::string> list_value(const std::string& option, const std::string& text, std::size_t count,
                                    const std::string& form);

// A calendar date YYYY-MM-DD of the Gregorian calendar, from 1583 on (2021-02-30 is none).
struct ToolDate {
  int year = 0, month = 0, day = 0;
};
// read_date(text, date): whether text is such a date; sets date when it is.
bool read_date(const std::string& text, ToolDate& date);
ToolDate date_value(const std::string& option, const std::string& text);

}  // namespace rec

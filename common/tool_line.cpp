// The command line of the tools.
#include "tool_line.hpp"

#include <charconv>
#include <cmath>
#include <iostream>
#include <new>
#include <stdexcept>

#include "record_fields.hpp"

#ifndef SUITE_VERSION
#error "SUITE_VERSION (the version of the project, from CMake) is not defined"
#endif

namespace rec {

const char* suite_version() { return SUITE_VERSION; }

namespace {

// Matches the whole name, dashes included, so an abbreviated option is not found. The pointer
// returned points into line.options and is good only while the line lives and is unchanged;
// nullptr leaves the report to the caller.
const ToolOption* find_option(const ToolLine& line, const std::string& name) {
  for (const ToolOption& o : line.options)
    if (o.name == name) return &o;
  return nullptr;
}

std::string in_quotes(const std::string& text) { return "\"" + shown_text(text) + "\""; }

// The name of an argument that is an option: "--name" of "--name" and "--name=VALUE".
std::string option_name(const std::string& a) { return a.substr(0, a.find('=')); }

// How a tool's report names the call that tells its options: "lovenum --green --help".
std::string help_call(const ToolLine& line) {
  return line.program + (line.mode.empty() ? "" : " " + line.mode) + " --help";
}

// "<what>, not "<text>"" for a refused value: what the option takes and what was given.
[[noreturn]] void refuse(const std::string& option, const std::string& takes, const std::string& text) {
  throw Failure(option + " takes " + takes + ", not " + (text.empty() ? "an empty value" : in_quotes(text)));
}

// The report of a tool's run: every byte outside printable ASCII escaped, cut at
// REPORT_LENGTH characters; a program fault's too (a file system error names paths),
// still a fault (status 3). Storage refused passes as it is.
void run_shown(const ToolCall& call, Units& units, const ToolConsole& console, const ToolRun& run) {
  try {
    run(call, units, console);
  } catch (const Failure& f) {
    throw Failure(fields::escaped_line(f.what(), REPORT_LENGTH));
  } catch (const std::bad_alloc&) {
    // bad_alloc derives from std::exception, so this handler must stand before the next one, which
    // would otherwise turn refused storage into a logic_error.
    throw;
  } catch (const std::exception& e) {
    throw std::logic_error(fields::escaped_line(e.what(), REPORT_LENGTH));
  }
}

int run_line(const ToolLine& line, const ToolRun& run, int argc, const char* const* argv, std::istream& in,
             std::ostream& out, std::ostream& err) {
  // parse_tool_line fills these three, and they are tested before the call is used: a call with
  // help, version or wrong set may be only partly filled.
  bool help = false, version = false;
  std::string wrong;
  const ToolCall call = parse_tool_line(line, argc, argv, help, version, wrong);
  if (help) return print_help(line.program.c_str(), line.usage, out, err);
  if (version) {
    const std::string text = line.program + " " + suite_version() + "\n";
    return print_text(line.program.c_str(), "the version", text, out, err);
  }
  if (!wrong.empty()) {
    err << line.program << ": " << fields::escaped_line(wrong, REPORT_LENGTH) << " (see " << help_call(line)
        << ")\n";
    err.flush();
    return 2;
  }
  const ToolConsole console{out, err};
  // The lambda holds references to call, units, console and run, of which call and console are
  // locals here, so it may be called only while run_program runs.
  return run_program(
      line.program.c_str(), [&](Units& units) { run_shown(call, units, console, run); }, in, out, err, ".");
}

// The mode of the call: the first mode whose choosing option is given (before "--"), or
// the plain call (modes[0]); `wrong` says so when two modes' options are given.
const ToolMode& chosen_mode(const std::vector<ToolMode>& modes, int argc, const char* const* argv,
                            std::string& wrong) {
  const ToolMode* chosen = nullptr;
  for (int k = 1; k < argc && wrong.empty(); ++k) {
    const std::string a = argv[k];
    if (a == "--") break;
    // rfind with start position 0 can match only at the front, so this tests for the prefix "--"
    // without searching the rest of the argument.
    if (a.rfind("--", 0) != 0) continue;
    const std::string name = option_name(a);
    for (const ToolMode& m : modes) {
      // A mode with an empty name is the plain call; no option chooses it, it is only the fallback
      // at the end.
      if (m.line->mode.empty() || m.line->mode != name) continue;
      // Comparing addresses lets the same mode option be repeated; only an option of a second,
      // different mode is a conflict, and setting wrong also ends the outer loop.
      if (chosen == nullptr || chosen == &m)
        chosen = &m;
      else
        wrong = "the options " + chosen->line->mode + " and " + name + " exclude one another";
    }
  }
  return chosen == nullptr ? modes.front() : *chosen;
}

}  // namespace

// Goes over the arguments twice, first for help and version, then for options and operands. The
// first mistake ends the second pass with its text in wrong and leaves the call as filled so far;
// operand counts are checked only when each option was accepted.
ToolCall parse_tool_line(const ToolLine& line, int argc, const char* const* argv, bool& help, bool& version,
                         std::string& wrong) {
  ToolCall call;
  help = false;
  version = false;
  wrong.clear();
  // Help and version first: they are given whatever else the call holds.
  for (int k = 1; k < argc; ++k) {
    const std::string a = argv[k];
    if (a == "--") break;
    if (a == "-h" || a == "--help") {
      help = true;
      return call;
    }
    if (a == "--version") {
      version = true;
      return call;
    }
  }
  bool options = true;
  for (int k = 1; k < argc; ++k) {
    const std::string a = argv[k];
    if (options && a == "--") {
      options = false;
      continue;
    }
    // An empty argument or a lone "-" counts as an operand. Anything else that begins with a dash
    // is taken for an option, so an operand such as "-5" has to come after "--".
    if (!options || a.size() < 2 || a[0] != '-') {
      call.operands.push_back(a);
      continue;
    }
    const std::size_t eq = a.find('=');
    // Only names with two dashes are looked up; "-x" gets nullptr and is reported as unknown.
    const ToolOption* o = a.rfind("--", 0) == 0 ? find_option(line, option_name(a)) : nullptr;
    if (o == nullptr) {
      wrong = "unknown option " + in_quotes(a);
      return call;
    }
    // An empty value text in the option's description marks a switch; for the others it is the
    // placeholder shown when the value is missing.
    if (o->value.empty()) {
      if (eq != std::string::npos) {
        wrong = "the option " + o->name + " takes no value, " + in_quotes(a) + " was given";
        return call;
      }
      // The key's presence is what tells that a switch was given; its value stays empty.
      call.options[o->name] = "";
    } else if (eq != std::string::npos) {
      // Cuts at the first equals sign, so "--name=a=b" gives the value "a=b". "--name=" gives an
      // empty value, which is left to the value readers to refuse. An option given twice keeps the
      // last value.
      call.options[o->name] = a.substr(eq + 1);
    } else if (k + 1 < argc) {
      // Takes the next argument whatever it looks like, so "--name -3" gives the value "-3";
      // advancing k keeps it from being read again as an option.
      call.options[o->name] = argv[++k];
    } else {
      wrong = "the option " + o->name + " needs a value (" + o->name + " " + o->value + ")";
      return call;
    }
  }
  const std::size_t n = call.operands.size();
  if (n < line.required) {
    std::string missing;
    // Names the operands not reached. With operands A, B, C, two required and one given, k runs
    // over 1 only and the text is "missing B (1 of the 2 operands needed was given)".
    // line.required must not exceed the number of operand names.
    for (std::size_t k = n; k < line.required; ++k) missing += (missing.empty() ? "" : " ") + line.operands[k];
    wrong = "missing " + missing + " (" + std::to_string(n) + " of the " + std::to_string(line.required) +
            " operands needed " + (n == 1 ? "was" : "were") + " given)";
  } else if (n > line.operands.size()) {
    wrong = "too many operands: " + in_quotes(call.operands[line.operands.size()]) + " after " + line.operands.back() +
            " (at most " + std::to_string(line.operands.size()) + ")";
  }
  return call;
}

// modes must not be empty, and its first entry is the plain call, whose program name heads the
// reports made here. Returns 2 for two modes at once or refused storage, 3 for any other exception
// that gets this far, and otherwise the status from run_line.
int tool_main(const std::vector<ToolMode>& modes, int argc, const char* const* argv, std::istream& in,
              std::ostream& out, std::ostream& err) {
  const ToolLine& plain = *modes.front().line;
  try {
    std::string wrong;
    const ToolMode& mode = chosen_mode(modes, argc, argv, wrong);
    if (wrong.empty()) return run_line(*mode.line, mode.run, argc, argv, in, out, err);
    // Two modes at once: help is still help (of the plain call), as is the version.
    bool help = false, version = false;
    std::string ignored;
    // Parsed only to learn whether help or version was asked for; the options of other modes may
    // be unknown to the plain line, so its complaint is dropped.
    parse_tool_line(plain, argc, argv, help, version, ignored);
    if (help || version) return run_line(plain, modes.front().run, argc, argv, in, out, err);
    err << plain.program << ": " << wrong << " (see " << help_call(plain) << ")\n";
    err.flush();
    return 2;
  } catch (const std::bad_alloc&) {
    err << plain.program << ": out of memory: the system refused storage that the call needed\n";
    err.flush();
    return 2;
  } catch (const std::exception& e) {
    err << plain.program << ": program fault: " << e.what() << "\n";
    err.flush();
    return 3;
  }
}

int tool_main(const ToolLine& line, int argc, const char* const* argv, std::istream& in, std::ostream& out,
              std::ostream& err, const ToolRun& run) {
  // The one-entry vector keeps the address of line, not a copy; both outlive the call, which is
  // finished before the temporary goes.
  return tool_main(std::vector<ToolMode>{{&line, run}}, argc, argv, in, out, err);
}

int tool_main(const ToolLine& line, int argc, const char* const* argv, const ToolRun& run) {
  return tool_main(line, argc, argv, std::cin, std::cout, std::cerr, run);
}

int tool_main(const std::vector<ToolMode>& modes, int argc, const char* const* argv) {
  return tool_main(modes, argc, argv, std::cin, std::cout, std::cerr);
}

// The readers of option values.

bool read_number(const std::string& text, double& v) {
  // v counts only when true is returned: "12x" stores 12 in it before the trailing letter makes
  // the result false.
  const char* b = text.data();
  const char* e = b + text.size();
  // from_chars takes no leading plus, so it is skipped here; a minus after it is refused, or "+-5"
  // would pass as -5. The tests against e come before each look at a character.
  if (b != e && *b == '+' && ++b != e && *b == '-') return false;
  const auto r = std::from_chars(b, e, v, std::chars_format::general);
  // The whole text must be used up, which refuses "12x"; isfinite refuses "inf" and "nan", which
  // from_chars accepts.
  return b != e && r.ec == std::errc() && r.ptr == e && std::isfinite(v);
}

double number_value(const std::string& option, const std::string& text) {
  double v = 0.0;
  if (!read_number(text, v)) refuse(option, "a number", text);
  return v;
}

double positive_value(const std::string& option, const std::string& text) {
  double v = 0.0;
  if (!read_number(text, v) || !(v > 0.0)) refuse(option, "a positive number", text);
  return v;
}

double period_value(const std::string& option, const std::string& text, const std::string& unit) {
  double v = 0.0;
  if (!read_number(text, v) || !(v > 0.0)) refuse(option, "a positive number of " + unit, text);
  return v;
}

double duration_value(const std::string& option, const std::string& text) {
  static const struct {
    const char* unit;
    double seconds;
  } units[] = {{"min", 60.0}, {"s", 1.0}, {"h", 3600.0}, {"d", 86400.0}, {"y", 365.25 * 86400.0}};
  std::string number = text;
  double scale = 1.0;
  for (const auto& u : units) {
    const std::size_t n = std::char_traits<char>::length(u.unit);
    // The text must be longer than the unit, so "d" alone is not cut down to nothing but goes
    // whole to read_number, which refuses it. "12.42h" leaves "12.42" with scale 3600 and gives
    // 44712 s.
    if (text.size() > n && text.compare(text.size() - n, n, u.unit) == 0) {
      number = text.substr(0, text.size() - n);
      scale = u.seconds;
      break;
    }
  }
  double v = 0.0;
  // The product is tested as well as the number: "1e305d" is finite as read but overflows once
  // multiplied by 86400.
  if (!read_number(number, v) || !(v > 0.0) || !std::isfinite(v * scale))
    refuse(option, "a positive length of time, in s or with a unit (433d, 12.42h, 1s; min, y)", text);
  return v * scale;
}

long count_value(const std::string& option, const std::string& text, long low, long high) {
  const char* b = text.data();
  const char* e = b + text.size();
  // Emptying the range makes the test below refuse "+-5". Reading stops at a point or an exponent,
  // so "12.0" and "1e3" are refused too; low and high themselves are accepted.
  if (b != e && *b == '+' && ++b != e && *b == '-') b = e;
  long v = 0;
  const auto r = std::from_chars(b, e, v);
  if (b == e || r.ec != std::errc() || r.ptr != e || v < low || v > high)
    refuse(option, "a whole number from " + std::to_string(low) + " to " + std::to_string(high), text);
  return v;
}

std::size_t choice_value(const std::string& option, const std::string& text, const std::vector<std::string>& choices) {
  for (std::size_t k = 0; k < choices.size(); ++k)
    if (text == choices[k]) return k;
  // Reached only when no choice matched exactly; three choices a, b, c are listed as "a, b or c".
  // refuse does not return, so no index is needed after it.
  std::string takes;
  for (std::size_t k = 0; k < choices.size(); ++k)
    takes += (k == 0 ? "" : k + 1 == choices.size() ? " or " : ", ") + choices[k];
  refuse(option, takes, text);
}

std::string text_value(const std::string& option, const std::string& text, const std::string& what) {
  if (text.empty()) refuse(option, what, text);
  return text;
}

std::vector<std::string> list_value(const std::string& option, const std::string& text, std::size_t count,
                                    const std::string& form) {
  std::vector<std::string> items;
  std::size_t start = 0;
  for (;;) {
    const std::size_t comma = text.find(',', start);
    items.push_back(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    // Stops one item past count, enough for the size test to refuse the text without cutting up
    // the rest.
    if (comma == std::string::npos || items.size() > count) break;
    start = comma + 1;
  }
  // Empty text still yields one empty item, which would pass for a count of 1, hence its own test.
  // Empty items between commas are kept and counted: "a,,b" has three.
  if (text.empty() || items.size() != count) refuse(option, form, text);
  return items;
}

// Needs exactly the form YYYY-MM-DD with leading zeros, and sets date only when everything holds.
bool read_date(const std::string& text, ToolDate& date) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
  int part[3] = {};
  const std::size_t at[3] = {0, 5, 8}, width[3] = {4, 2, 2};
  for (int k = 0; k < 3; ++k) {
    const char* b = text.data() + at[k];
    const char* e = b + width[k];
    // The digits are checked first because from_chars would stop quietly at another character and
    // read "1x" as 1; after this check its result needs no test.
    for (const char* c = b; c != e; ++c)
      if (*c < '0' || *c > '9') return false;
    std::from_chars(b, e, part[k]);
  }
  const int y = part[0], m = part[1], d = part[2];
  if (y < 1583 || m < 1 || m > 12 || d < 1) return false;
  const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  const int days[12] = {31, leap ? 29 : 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // The month's range was tested above, so the index is within the table. 2000-02-29 passes,
  // 1900-02-29 and 2023-02-29 do not.
  if (d > days[m - 1]) return false;
  date = ToolDate{y, m, d};
  return true;
}

ToolDate date_value(const std::string& option, const std::string& text) {
  ToolDate date;
  if (!read_date(text, date)) refuse(option, "a date YYYY-MM-DD", text);
  return date;
}

}  // namespace rec

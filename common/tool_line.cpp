// The command line of the tools.
#include "tool_line.hpp"

#include <iostream>

namespace rec {

namespace {

// The pointer leads into line.options, so it holds only while line lives unchanged; nullptr means
// no such option.
const ToolOption* find_option(const ToolLine& line, const std::string& name) {
  for (const ToolOption& o : line.options)
    if (o.name == name) return &o;
  return nullptr;
}

std::string in_quotes(const std::string& text) { return "\"" + shown_text(text) + "\""; }

}  // namespace

ToolCall parse_tool_line(const ToolLine& line, int argc, const char* const* argv, bool& help, std::string& wrong) {
  ToolCall call;
  help = false;
  wrong.clear();
  // Help first: it is given whatever else the call holds.
  for (int k = 1; k < argc; ++k) {
    const std::string a = argv[k];
    // Words after "--" are operands, even "-h". Before it, this pass does not know which options
    // take values, so a "-h" placed as an option's value still asks for help.
    if (a == "--") break;
    if (a == "-h" || a == "--help") {
      help = true;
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
    // The length test makes "-" and an empty argument operands; the latter must be caught before
    // a[0] is looked at.
    if (!options || a.size() < 2 || a[0] != '-') {
      call.operands.push_back(a);
      continue;
    }
    const std::size_t eq = a.find('=');
    // Without an equals sign eq is npos, and substr then gives the whole argument.
    const std::string name = a.substr(0, eq);
    // A word with a single dash is not looked up at all, so "-5" before "--" is reported as an
    // unknown option.
    const ToolOption* o = a.rfind("--", 0) == 0 ? find_option(line, name) : nullptr;
    if (o == nullptr) {
      wrong = "unknown option " + in_quotes(a);
      return call;
    }
    if (o->value.empty()) {
      if (eq != std::string::npos) {
        wrong = "the option " + o->name + " takes no value, " + in_quotes(a) + " was given";
        return call;
      }
      // The empty entry matters: given() looks for the key, not for its value.
      call.options[o->name] = "";
    } else if (eq != std::string::npos) {
      call.options[o->name] = a.substr(eq + 1);
    } else if (k + 1 < argc) {
      // The next argument is taken as it stands, even when it begins with a dash; advancing k
      // keeps it from being read again as an operand or option.
      call.options[o->name] = argv[++k];
    } else {
      wrong = "the option " + o->name + " needs a value (" + o->name + " " + o->value + ")";
      return call;
    }
  }
  const std::size_t n = call.operands.size();
  if (n < line.required) {
    std::string missing;
    // Names the operands from the first one not given. With A and B required and one given, the
    // report is "missing B (1 of the 2 operands needed was given)". It indexes line.operands, so
    // required must not exceed their number.
    for (std::size_t k = n; k < line.required; ++k) missing += (missing.empty() ? "" : " ") + line.operands[k];
    wrong = "missing " + missing + " (" + std::to_string(n) + " of the " + std::to_string(line.required) +
            " operands needed " + (n == 1 ? "was" : "were") + " given)";
  } else if (n > line.operands.size()) {
    wrong = "too many operands: " + in_quotes(call.operands[line.operands.size()]) + " after " + line.operands.back() +
            " (at most " + std::to_string(line.operands.size()) + ")";
  }
  return call;
}

int tool_main(const ToolLine& line, int argc, const char* const* argv, std::istream& in, std::ostream& out,
              std::ostream& err, const ToolRun& run) {
  bool help = false;
  std::string wrong;
  const ToolCall call = parse_tool_line(line, argc, argv, help, wrong);
  if (help) return print_help(line.program.c_str(), line.usage, out, err);
  if (!wrong.empty()) {
    err << line.program << ": " << wrong << "\n" << line.usage;
    err.flush();
    return 2;
  }
  const ToolConsole console{out, err};
  // Reached only by a call that parsed, so run may use the first line.required operands without
  // counting them.
  return run_program(line.program.c_str(), [&](Units& units) { run(call, units, console); }, in, out, err, ".");
}

int tool_main(const ToolLine& line, int argc, const char* const* argv, const ToolRun& run) {
  return tool_main(line, argc, argv, std::cin, std::cout, std::cerr, run);
}

}  // namespace rec

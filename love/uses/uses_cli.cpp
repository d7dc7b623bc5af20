// Parsing of the two command lines, and the output that replaces a file whole.
#include "uses_cli.hpp"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "chandler_command.hpp"
#include "failure.hpp"
#include "file_identity.hpp"
#include "green_command.hpp"
#include "replacement.hpp"
#include "worker_pool.hpp"

namespace love {

// Reads the command line in passes: one finds the mode, one looks for a help request, and the last
// checks each option and its value. The chosen command then writes its table into a string, and
// only a finished table goes to standard output or, through a temporary file and a rename, to the
// named file. Errors in the line itself are reported with the usage text, later failures by
// message alone. The exit status is 0 for success, 2 for a refused line or failed run, and 3 for
// an unexpected exception.
const char* const GREEN_USAGE =
    "usage: lovenum --green THETAS [--max-degree N] [--gravitational-constant G] [--threads K]\n"
    "               [--out FILE] MODEL\n"
    "  the load Green's functions of MODEL (prem-noocean or a model file) at the angular\n"
    "  distances THETAS in degrees: a list of X, A-B (ten per decade), A-B/K (K per decade)\n"
    "  and A-B:S (steps of S), e.g. 0.0001-180; CE frame; see docs/green.md\n"
    "  --max-degree N   last degree of the sums (default 100000)\n";

const char* const CHANDLER_USAGE =
    "usage: lovenum --chandler [--flattening H] [--gravitational-constant G] [--threads K]\n"
    "               [--out FILE] MODEL\n"
    "  the Chandler period of MODEL (prem, prem-noocean or a model file) step by step,\n"
    "  from the rigid Earth to one with a fluid core and a global ocean; see docs/chandler.md\n"
    "  --flattening H   dynamical flattening (C-A)/C (default 0.003273795, IAU 2006)\n";

namespace {

// Appended to either mode's text, which ends in a newline so that these lines continue its option
// list.
const char* const COMMON_USAGE =
    "  --gravitational-constant G   G of the solver (default 6.67428e-11)\n"
    "  --threads K      threads of the solver (default: ROTATION_SUITE_THREADS, else the\n"
    "                   processors, at most 16; same results)\n"
    "  --out FILE       write the table to FILE (replaced only when complete), not to stdout\n"
    "  -h, --help       this text\n";

// Thrown for a mistake in the command line. It does not derive from std::exception, so only the
// handler around the parsing loop, which adds the usage text, catches it.
struct Wrong {
  std::string what;
};

// The whole text must be consumed, so "0.1x" is refused although strtod reads 0.1 from it. errno
// is cleared first because strtod sets it on a range error but never resets it.
double real_value(const std::string& option, const std::string& text) {
  const char* begin = text.c_str();
  char* end = nullptr;
  errno = 0;
  const double x = std::strtod(begin, &end);
  if (text.empty() || end != begin + text.size() || errno != 0 || !std::isfinite(x) || !(x > 0.0))
    throw Wrong{option + " needs a positive number, not \"" + text + "\""};
  return x;
}

// Both bounds are inclusive. "1e5" is refused because strtol stops at the "e". The cast at the end
// relies on callers passing bounds that fit an int.
int whole_value(const std::string& option, const std::string& text, long low, long high) {
  const char* begin = text.c_str();
  char* end = nullptr;
  errno = 0;
  const long x = std::strtol(begin, &end, 10);
  if (text.empty() || end != begin + text.size() || errno != 0 || x < low || x > high)
    throw Wrong{option + " needs a whole number from " + std::to_string(low) + " to " + std::to_string(high) +
                ", not \"" + text + "\""};
  return static_cast<int>(x);
}

// Writes the text to the file, through a temporary file beside it that replaces it only
// when complete; refuses a folder and the model's own file.
void write_replacing(const std::string& name, const std::string& model, const std::string& text) {
  namespace fs = std::filesystem;
  // Declared before the Replacement so that it is destroyed after it, on the exception paths too.
  const rec::ReplacementSignals signals;
  rec::Replacement file(name, fs::path(name));
  std::error_code ec;
  if (fs::is_directory(file.target, ec)) throw rec::Failure("cannot write " + name + ": it is a folder, not a file");
  // Checked before anything is created, so a refusal leaves the model file as it was.
  if (rec::same_file(rec::file_identity(file.target), rec::file_identity(fs::path(model))))
    throw rec::Failure("the output " + name + " is the model file " + model + "; nothing was written");
  // A rename onto a link would replace the link itself, so a link to an existing file is resolved
  // first and the file behind it is replaced.
  if (fs::is_symlink(file.target, ec) && fs::exists(file.target, ec)) file.target = fs::canonical(file.target, ec);
  file.create("the table");
  {
    // The inner block closes the stream before the sync and the rename. Binary mode keeps line
    // ends as they are in the text.
    std::ofstream f(file.temp, std::ios::binary | std::ios::trunc);
    f << text;
    f.flush();
    if (!f) throw rec::Failure("cannot write " + name + ": the write failed (disk full?)");
  }
  file.sync();
  // The rename comes after the sync, and done() is reached only once the rename has succeeded.
  fs::rename(file.temp, file.target, ec);
  if (ec) throw rec::Failure("cannot write " + name + ": " + ec.message());
  file.done();
}

}  // namespace

// The scan ends at "--", so a model named "--green" after it does not select this mode.
bool is_uses_call(int argc, const char* const* argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--") return false;
    if (a == "--green" || a == "--chandler") return true;
  }
  return false;
}

int uses_cli(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
  std::string command;  // "green" or "chandler"
  // The mode is needed before the full parse: it picks the usage text and decides whether
  // --max-degree or --flattening is accepted, even when they stand before it.
  for (int i = 1; i < argc && command.empty(); ++i) {
    const std::string a = argv[i];
    if (a == "--") break;
    if (a == "--green") command = "green";
    if (a == "--chandler") command = "chandler";
  }
  const std::string usage = std::string(command == "green" ? GREEN_USAGE : CHANDLER_USAGE) + COMMON_USAGE;
  // -h or --help anywhere among the options prints the usage and touches nothing.
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--") break;
    if (a == "-h" || a == "--help") {
      out << usage;
      out.flush();
      return out ? 0 : 2;
    }
  }
  std::optional<std::string> angles, out_file;
  std::vector<std::string> args;
  GreenRequest green;
  // Stays 0.0 when --flattening is absent and is passed on like that; a typed zero is refused by
  // real_value, so the two cannot be confused.
  double flattening = 0.0;
  Options options;
  options.threads = 0;  // 0: not given, suite::default_threads() once the line is read
  try {
    bool opts = true;
    bool seen_command = false;
    for (int i = 1; i < argc; ++i) {
      const std::string a = argv[i];
      // An empty word and a lone "-" count as arguments, as does everything after "--".
      if (!opts || a.empty() || a[0] != '-' || a == "-") {
        args.push_back(a);
        continue;
      }
      if (a == "--") {
        opts = false;
        continue;
      }
      // Advances the loop's own index, so the value is not read again as an option. The next word
      // is taken even if it starts with a dash.
      auto value = [&](const std::string& option) -> std::string {
        if (i + 1 >= argc) throw Wrong{option + " needs a value"};
        return argv[++i];
      };
      if (a == "--green" || a == "--chandler") {
        if (seen_command) throw Wrong{"--green and --chandler are given more than once or together"};
        seen_command = true;
        if (a == "--green") angles = value(a);
      } else if (a == "--out") {
        if (out_file) throw Wrong{"--out is given twice"};
        out_file = value(a);
        if (out_file->empty()) throw Wrong{"--out needs a file name"};
      } else if (a == "--gravitational-constant") {
        options.G = real_value(a, value(a));
      } else if (a == "--threads") {
        options.threads = whole_value(a, value(a), 1, 256);
      } else if (a == "--max-degree" && command == "green") {
        // The lower bound is the request's own every_to, read before any option changes the
        // request.
        green.last_degree = whole_value(a, value(a), green.every_to, 10000000);
      } else if (a == "--flattening" && command == "chandler") {
        flattening = real_value(a, value(a));
        // value() has already moved i on, so argv[i] is the text of the number: "--flattening 0.2"
        // is refused with 0.2 in the message.
        if (!(flattening < 0.1)) throw Wrong{"--flattening needs H = (C-A)/C below 0.1, not " + std::string(argv[i])};
      } else {
        throw Wrong{"unknown option " + a};
      }
    }
    if (args.empty()) throw Wrong{"no model given"};
    if (args.size() > 1) throw Wrong{"more than one model given: " + args[0] + ", " + args[1]};
  } catch (const Wrong& w) {
    err << "lovenum: " << w.what << "\n" << usage;
    return 2;
  }
  try {
    // A typed 0 is refused by the range 1 to 256, so 0 here means the option was absent.
    if (options.threads == 0) options.threads = suite::default_threads();
    // The table is collected in memory, so a command that throws midway leaves no partial output.
    std::ostringstream table;
    if (command == "green") {
      green.model = args[0];
      green.angles = *angles;
      green.options = options;
      green_command(green, table);
    } else {
      ChandlerRequest request;
      request.model = args[0];
      request.flattening = flattening;
      request.options = options;
      chandler_command(request, table);
    }
    if (out_file) {
      write_replacing(*out_file, args[0], table.str());
    } else {
      out << table.str();
      out.flush();
      if (!out) {
        err << "lovenum: cannot write to standard output\n";
        return 2;
      }
    }
    return 0;
  } catch (const rec::Failure& f) {
    err << "lovenum: " << f.what() << "\n";
    return 2;
  } catch (const std::exception& e) {
    err << "lovenum: program fault: " << e.what() << "\n";
    return 3;
  }
}

}  // namespace love

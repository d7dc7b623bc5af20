// The two command lines (tool_line.hpp); the table goes out through put_table
// (love_table.hpp).
#include "uses_cli.hpp"

#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "chandler_command.hpp"
#include "failure.hpp"
#include "green_command.hpp"
#include "love_table.hpp"
#include "tool_line.hpp"
#include "worker_pool.hpp"

namespace love {

// Defines the --green and --chandler modes: each pairs a description of its command line with the
// function that runs it. A run function copies the call's values into a request, refusing bad ones
// as it goes, and takes G and the threads from solver_options. It then hands put_uses_table a
// callback that does the solving, so the mode's own values are checked before any model work
// starts. The option lists and usage texts are separate, so a new option has to be added to both.
const char* const GREEN_USAGE =
    "usage: lovenum --green THETAS [--frame CE|CM|CF] [--disk R[,H]] [--max-degree N]\n"
    "               [--gravitational-constant G] [--threads K] [--out FILE] MODEL\n"
    "  the load Green's functions of MODEL (prem-noocean or a model file) at the angular\n"
    "  distances THETAS in degrees: a list of X, A-B (ten per decade), A-B/K (K per decade)\n"
    "  and A-B:S (steps of S), e.g. 0.0001-180; see docs/green.md\n"
    "  --frame F        the frame of degree 1: CE (default), CM or CF\n"
    "  --disk R[,H]     the response to a disk of radius R km along the surface under H m\n"
    "                   of water (default 1) instead, at THETAS from its centre (0 allowed):\n"
    "                   up, outward, gravity and tilt; see docs/loading.md\n"
    "  --max-degree N   last degree of the sums (default 100000)\n";

// The defaults quoted here are plain text, not read from the request or the solver, so a default
// changed there has to be changed here too.
const char* const CHANDLER_USAGE =
    "usage: lovenum --chandler [--flattening H] [--inner-core WHERE] [--anelastic ALPHA[,REFERENCE_PERIOD]]\n"
    "               [--gravitational-constant G]\n"
    "               [--threads K] [--out FILE] MODEL\n"
    "  the Chandler period of MODEL (prem, prem-noocean or a model file) step by step,\n"
    "  from the rigid Earth to one with a fluid core and the real ocean's pole tide;\n"
    "  see docs/chandler.md\n"
    "  --flattening H   dynamical flattening (C-A)/C (default 0.003273795, IAU 2006)\n"
    "  --inner-core WHERE   with-mantle: the inner core follows the mantle (default);\n"
    "                   with-core: it is left behind with the fluid outer core\n"
    "  --anelastic A[,P0]   the anelastic mantle's Q(omega) = Q0 (omega/omega0)^A (default\n"
    "                   0.15) with Q0 the model's at the period P0 (default the model's, 1 s)\n";

// Has no "usage:" line of its own: it is appended after a mode's text, and its entries line up
// with the options listed there.
const char* const COMMON_USAGE =
    "  --gravitational-constant G   G of the solver (default 6.67428e-11)\n"
    "  --threads K      threads of the solver (default: ROTATION_SUITE_THREADS, else the\n"
    "                   processors, at most 16; same results)\n"
    "  --out FILE       write the table to FILE (replaced only when complete), not to stdout\n"
    "  -h, --help       this text\n"
    "  --version        the version of the suite\n";

Options solver_options(const rec::ToolCall& call) {
  Options options;
  if (const auto g = call.value("--gravitational-constant")) options.G = rec::positive_value("--gravitational-constant", *g);
  // The default count only when --threads is not given.
  const auto t = call.value("--threads");
  // default_threads() must stay in the branch without --threads: it may refuse a bad
  // ROTATION_SUITE_THREADS, and a run with an explicit count has to succeed whatever the variable
  // holds.
  options.threads = t ? threads_value(*t) : suite::default_threads();
  return options;
}

// Without --out the file name passed on is empty. The whole table is built in memory before
// put_table gets it, so when make throws halfway, no partial text is returned for writing.
void put_uses_table(const rec::ToolCall& call, const rec::ToolConsole& console,
                    const std::function<void(std::ostream&)>& make) {
  const std::optional<std::string> out_file = call.value("--out");
  const std::string file = out_file ? rec::text_value("--out", *out_file, "a file name") : std::string();
  put_table(console.out, file, call.operands[0], "the table", [&] {
    std::ostringstream table;
    make(table);
    return table.str();
  });
}

namespace {

// The value of --green is dereferenced without a test, so this may run only for a call that
// carries the option.
void run_green(const rec::ToolCall& call, rec::Units&, const rec::ToolConsole& console) {
  GreenRequest green;
  green.model = call.operands[0];
  green.angles = rec::text_value("--green", *call.value("--green"), "a list of angles in degrees");
  if (const auto n = call.value("--max-degree"))
    green.last_degree = static_cast<int>(rec::count_value("--max-degree", *n, green.every_to, 10000000));
  green.options = solver_options(call);
  // Has to follow the assignment of options above, which replaces the whole struct and would reset
  // the frame.
  if (const auto f = call.value("--frame")) green.options.frame = frame_value("--frame", *f);
  if (const auto d = call.value("--disk")) {
    DiskRequest disk;
    // The comma decides the form: "10" sets a radius of 10 km and leaves the request's default
    // height, while "10,0.5" sets 10 km and 0.5 m. list_value is asked for two items, so the
    // single number is handled apart.
    if (d->find(',') == std::string::npos) {
      disk.radius_km = rec::positive_value("--disk", *d);
    } else {
      const std::vector<std::string> items = rec::list_value("--disk", *d, 2, "RADIUS,HEIGHT in km and m");
      disk.radius_km = rec::positive_value("--disk RADIUS", items[0]);
      disk.water_height = rec::positive_value("--disk HEIGHT", items[1]);
    }
    green.disk = disk;
  }
  put_uses_table(call, console, [&](std::ostream& table) { green_command(green, table); });
}

void run_chandler(const rec::ToolCall& call, rec::Units&, const rec::ToolConsole& console) {
  ChandlerRequest request;
  request.model = call.operands[0];
  if (const auto h = call.value("--flattening")) {
    request.flattening = rec::positive_value("--flattening", *h);
    // Written as a negated comparison so that NaN is refused too; 0.1 itself is out of range.
    if (!(request.flattening < 0.1))
      throw rec::Failure("--flattening takes H = (C-A)/C below 0.1, not \"" + rec::shown_text(*h) + "\"");
  }
  // choice_value gives the position in the list, so "with-mantle" must stay first to match the
  // comparison with 0.
  if (const auto where = call.value("--inner-core"))
    request.inner_core = rec::choice_value("--inner-core", *where, {"with-mantle", "with-core"}) == 0
                             ? InnerCore::with_mantle
                             : InnerCore::with_core;
  if (const auto a = call.value("--anelastic")) request.anelastic = anelasticity_value(*a);
  request.options = solver_options(call);
  put_uses_table(call, console, [&](std::ostream& table) { chandler_command(request, table); });
}

// Built during static initialization, so with_solver_options must not be called from another
// file's static initializer, where this list may not exist yet. The modes here avoid that by
// building their lines on first call.
const std::vector<rec::ToolOption> kSolverOptions = {
    {"--gravitational-constant", "G"}, {"--threads", "K"}, {"--out", "FILE"}};

}  // namespace

// Works on its own copy and puts the shared options after the mode's: the four of --green become
// seven.
std::vector<rec::ToolOption> with_solver_options(std::vector<rec::ToolOption> options) {
  options.insert(options.end(), kSolverOptions.begin(), kSolverOptions.end());
  return options;
}

rec::ToolMode green_mode() {
  // Static because the returned mode holds a pointer to it, which must outlive the call; later
  // calls reuse the same line.
  static const rec::ToolLine line{"lovenum",
                                  std::string(GREEN_USAGE) + COMMON_USAGE,
                                  with_solver_options({{"--green", "THETAS"}, {"--frame", "CE|CM|CF"}, {"--disk", "R[,H]"}, {"--max-degree", "N"}}),
                                  {"MODEL"},
                                  1,
                                  "--green"};
  return {&line, run_green};
}

rec::ToolMode chandler_mode() {
  // The empty string beside --chandler marks an option without a value, unlike --green, which
  // carries its THETAS.
  static const rec::ToolLine line{"lovenum",
                                  std::string(CHANDLER_USAGE) + COMMON_USAGE,
                                  with_solver_options({{"--chandler", ""}, {"--flattening", "H"}, {"--inner-core", "WHERE"},
                                                       {"--anelastic", "ALPHA[,REFERENCE_PERIOD]"}}),
                                  {"MODEL"},
                                  1,
                                  "--chandler"};
  return {&line, run_chandler};
}

}  // namespace love

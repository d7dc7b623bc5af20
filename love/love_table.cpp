// lovenum's solver mode: parsing its values, solving, writing the table.
#include "love_table.hpp"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>
#include <thread>

#include "failure.hpp"
#include "love_internal.hpp"
#include "number_text.hpp"
#include "replacement.hpp"
#include "tool_line.hpp"

namespace love {

namespace {

// An empty string counts as no digits, so a missing half of a range such as "5-" is refused by
// degree_value, and so are signs, blanks and decimal points.
bool all_digits(const std::string& s) {
  if (s.empty()) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

int degree_value(const std::string& item, const std::string& list) {
  if (!all_digits(item))
    throw rec::Failure("--degrees \"" + list + "\": \"" + item +
                       "\" is not a degree (a list is degrees and ranges A-B, comma-separated: 2,3,10 or 1-10000)");
  // The length test comes first and short-circuits: nine digits are at most 999999999, which fits
  // even a 32-bit long, so std::stol cannot throw out_of_range here or in the return below.
  if (item.size() > 9 || std::stol(item) > MAX_DEGREE)
    throw rec::Failure("--degrees \"" + list + "\": degree " + item + " is beyond " + std::to_string(MAX_DEGREE));
  return static_cast<int>(std::stol(item));
}

double positive_number(const std::string& option, const std::string& text) {
  char* end = nullptr;
  // strtod sets errno on a range error but never clears it, so a value left by an earlier call
  // would make a good number look bad.
  errno = 0;
  const double v = std::strtod(text.c_str(), &end);
  // The end test refuses trailing text ("5x" stops at the x). The errno test catches 1e400, while
  // "inf" and "nan" parse without a range error and need isfinite.
  if (text.empty() || end != text.c_str() + text.size() || errno != 0 || !std::isfinite(v) || !(v > 0.0))
    throw rec::Failure(option + " \"" + text + "\" is not a positive number");
  return v;
}

int integer(const std::string& option, const std::string& text) {
  char* end = nullptr;
  errno = 0;
  const long v = std::strtol(text.c_str(), &end, 10);
  // With empty text strtol consumes nothing, so end equals the end of the string and v is 0: only
  // the empty() test refuses it. The bounds of a million either way also make the cast to int
  // below lossless.
  if (text.empty() || end != text.c_str() + text.size() || errno != 0 || v < -1000000 || v > 1000000)
    throw rec::Failure(option + ": \"" + text + "\" is not an integer");
  return static_cast<int>(v);
}

// A number of the table: a blank and 24 characters, "%24.16E", which hold every finite
// number (a negative one with a three-digit exponent fills the 24).
std::string e17(double v) { return rec::e_column(v, 25, 16); }

}  // namespace

// Items are expanded in the order written, neither sorted nor stripped of duplicates: "1-3,2"
// gives 1, 2, 3, 2. The result holds between one and MAX_DEGREES entries, or a Failure is thrown.
std::vector<int> parse_degrees(const std::string& list) {
  std::vector<int> out;
  if (list.empty()) throw rec::Failure("--degrees: the list is empty");
  std::size_t start = 0;
  for (;;) {
    const std::size_t comma = list.find(',', start);
    // A trailing comma leaves start at the end of the list, where substr gives an empty item;
    // degree_value then refuses it, so "2," is an error rather than a list of one.
    const std::string item = list.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    // The split is at the first dash only. "3-5-7" leaves "5-7" as the upper end and "-5" leaves
    // an empty lower end; both fail the digit test.
    const std::size_t dash = item.find('-');
    if (dash == std::string::npos) {
      out.push_back(degree_value(item, list));
    } else {
      const int a = degree_value(item.substr(0, dash), list), b = degree_value(item.substr(dash + 1), list);
      if (b < a)
        throw rec::Failure("--degrees \"" + list + "\": the range " + item + " runs down");
      // The range is counted before it is expanded, so an oversized one costs no memory. Both ends
      // are included: 10-12 adds b - a + 1 = 3, and 5-5 adds 1. Testing b < a first keeps the
      // difference from being negative when it is cast to an unsigned type.
      if (out.size() + static_cast<std::size_t>(b - a) + 1 > MAX_DEGREES)
        throw rec::Failure("--degrees \"" + list + "\": more than " + std::to_string(MAX_DEGREES) + " degrees");
      for (int n = a; n <= b; ++n) out.push_back(n);
    }
    if (out.size() > MAX_DEGREES)
      throw rec::Failure("--degrees \"" + list + "\": more than " + std::to_string(MAX_DEGREES) + " degrees");
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return out;
}

// Turns the request's text into Options and a model, solves, and formats the result. The text is
// returned only at the end, so a Failure at any step leaves the caller with no partial table.
std::string love_table(const TableRequest& q) {
  Options o;
  if (q.frame == "CE")
    o.frame = Frame::CE;
  else if (q.frame == "CM")
    o.frame = Frame::CM;
  else if (q.frame == "CF")
    o.frame = Frame::CF;
  else
    throw rec::Failure("--frame \"" + q.frame + "\": the frame is CE, CM or CF");
  // An empty field of the request means the option was not given, so the value already in Options
  // stands; rotation and threads follow the same convention.
  if (!q.G.empty()) o.G = positive_number("--gravitational-constant", q.G);
  if (!q.rotation.empty()) {
    std::vector<std::string> f;
    std::size_t start = 0;
    for (;;) {
      const std::size_t c = q.rotation.find(',', start);
      // Empty fields are kept, so "24,,1,1" still counts as four and is refused by integer() for
      // its empty second field, not by the count below.
      f.push_back(q.rotation.substr(start, c == std::string::npos ? std::string::npos : c - start));
      if (c == std::string::npos) break;
      start = c + 1;
    }
    if (f.size() != 4)
      throw rec::Failure("--rotation \"" + q.rotation + "\": four values are needed, HOURS,M,INERTIAL,CORIOLIS");
    // Braced initialisers are evaluated left to right, so when several fields are bad the leftmost
    // one is reported.
    o.rotation = Rotation{positive_number("--rotation period", f[0]), integer("--rotation m", f[1]),
                          integer("--rotation inertial switch", f[2]), integer("--rotation Coriolis switch", f[3])};
  }
  // hardware_concurrency may return 0 when the count is unknown; the maximum keeps at least one
  // thread.
  o.threads = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  if (!q.threads.empty()) {
    o.threads = integer("--threads", q.threads);
    if (o.threads < 1) throw rec::Failure("--threads: \"" + q.threads + "\" is not a positive count");
  }
  // The degree list is checked before the model is loaded, so a mistyped list fails without
  // reading a file.
  const std::vector<int> degrees = parse_degrees(q.degrees);
  // Built-in names win: a file bearing the same name is not looked for.
  const bool builtin = is_builtin_model(q.model);
  const Model m = builtin ? builtin_model(q.model) : read_model(q.model);
  // This check has to wait for the model, since only the loaded model tells whether it carries
  // brindor's rows.
  if (o.rotation && !m.brindor)
    throw rec::Failure("--rotation is for a solid model in brindor's layout (the cross-check with brindor's path); " +
                       q.model + " is not one");
  const std::vector<LoveNumbers> L = love_numbers(m, degrees, o);

  std::ostringstream t;
  char buf[160];
  t << "# lovenum: static elastic Love numbers of the model " << (builtin ? "" : "file ") << "'" << q.model << "'";
  if (q.model == "prem") t << " (PREM, Dziewonski and Anderson 1981, isotropic, 1 s, with its ocean)";
  if (q.model == "prem-noocean") t << " (PREM, Dziewonski and Anderson 1981, isotropic, 1 s, ocean replaced by crust)";
  if (m.brindor) t << " (brindor's layout: " << m.brindor->title << ")";
  t << "\n";
  // Fifteen significant digits give a decimal constant back as it was typed, 6.67428E-11 for
  // instance, without the binary rounding that 17 digits can show.
  std::snprintf(buf, sizeof buf, "# G = %.15G m^3 kg^-1 s^-2, surface radius %.15G m\n", o.G, m.radius());
  t << buf;
  t << "# degree 1 in the " << frame_name(o.frame) << " frame ("
    << (o.frame == Frame::CE   ? "centre of mass of the solid Earth, k'_1 = 0"
        : o.frame == Frame::CM ? "centre of mass of the Earth and its load"
                               : "centre of figure of the surface")
    << "); its tidal numbers are 0 (a uniform field deforms nothing), as are l and l' of degree 0\n";
  if (o.rotation) {
    std::snprintf(buf, sizeof buf, "# with brindor's rotation: period %.17G h, m %d, inertial %d, Coriolis %d\n",
                  o.rotation->period_hours, o.rotation->m, o.rotation->inertial, o.rotation->coriolis);
    t << buf;
  }
  // This one flag governs both the floor headings and the floor values, which keeps the two in
  // step.
  const bool ocean = m.has_ocean();
  if (ocean)
    t << "# the model has an ocean: h and k are those of the sea surface, l that of the sea floor; "
         "the floor columns are the sea floor's displacements\n";
  if (!ocean) {
    // The point load on an elastic half-space with the top layer's properties at the
    // surface (Farrell 1972), which the load numbers approach at high degree; in the
    // units of the solve 2 pi G = 3/2 and g = 1.
    const Profile P(m, o);
    const Props top = P.at(P.segments.back(), 1.0);
    // Poisson's ratio from the Lamé parameters: lam = mu gives nu = 1/4, and the limits below
    // become h' -> -0.5 / mu and n l' -> 1 / (6 mu).
    const double nu = top.lam / (2.0 * (top.lam + top.mu));
    std::snprintf(buf, sizeof buf,
                  "# half-space limits of the top layer (Farrell 1972): h' -> %.10G, n k' -> %.10G, n l' -> %.10G\n",
                  -(1.0 - nu) / (1.5 * top.mu), -top.rho / (2.0 * top.mu), (1.0 - 2.0 * nu) / (3.0 * top.mu));
    t << buf;
  }
  // The headings are built under the same conditions, and in the same order, as the values in the
  // loop below; a column added or moved in one place must be changed in the other.
  t << "# columns: n";
  if (q.tidal) t << " h k l";
  if (q.load) t << " h' k' l'";
  if (ocean && q.tidal) t << " h_floor l_floor";
  if (ocean && q.load) t << " h'_floor l'_floor";
  t << "\n";
  for (const LoveNumbers& x : L) {
    std::snprintf(buf, sizeof buf, "%7d", x.n);
    t << buf;
    if (q.tidal) t << e17(x.h) << e17(x.k) << e17(x.l);
    if (q.load) t << e17(x.hp) << e17(x.kp) << e17(x.lp);
    if (ocean && q.tidal) t << e17(x.floor_h) << e17(x.floor_l);
    if (ocean && q.load) t << e17(x.floor_hp) << e17(x.floor_lp);
    t << "\n";
  }
  return t.str();
}

// Only looks for the option that selects this mode; its value is not examined. The search ends at
// "--", after which arguments are operands even if they begin with dashes.
bool wants_solver(int argc, const char* const* argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--") return false;
    // rfind with position 0 tests the prefix alone, so "--degrees=2,3" matches and a longer option
    // name does not.
    if (a == "--degrees" || a.rfind("--degrees=", 0) == 0) return true;
  }
  return false;
}

namespace {

const char kUsage[] =
    "usage: lovenum --degrees LIST [--tidal|--load|--both] [--frame CE|CM|CF]\n"
    "               [--gravitational-constant G] [--rotation HOURS,M,INERTIAL,CORIOLIS]\n"
    "               [--threads N] [--out FILE] MODEL\n"
    "  The static elastic Love numbers of MODEL (the built-in prem or prem-noocean, or a\n"
    "  model file: the layered layout or brindor's), solved in memory for every degree of\n"
    "  LIST (2,3,10 or 1-10000 or 1-100,1000,100000): a table with '#' header lines and one\n"
    "  line per degree, n h k l h' k' l' (17 significant digits), on standard output or\n"
    "  into FILE (replaced only when complete).\n"
    "  --tidal, --load, --both  which numbers (default both)\n"
    "  --frame F                the frame of degree 1: CE (default), CM or CF\n"
    "  --gravitational-constant G  (default 6.67428E-11)\n"
    "  --rotation H,M,I,C       brindor's rotation terms (a solid model in brindor's layout)\n"
    "  --threads N              degrees solved in parallel (default: every processor;\n"
    "                           the results do not depend on it)\n"
    "  -h, --help               this text\n"
    "Other calls: lovenum MODEL-FILE [FOLDER] (the Love numbers of a brindor run),\n"
    "  lovenum --green ... and lovenum --chandler ... (their own --help tells).\n"
    "Manual: man lovenum (installed) or docs/love-solver.md of the suite.\n";

}  // namespace

// The description is built on the first call and lives until the program ends, so the returned
// reference stays valid. Its option names must agree with those run_solver asks for and those
// kUsage explains.
const rec::ToolLine& solver_line() {
  static const rec::ToolLine line{"lovenum",
                                  kUsage,
                                  {{"--degrees", "LIST"},
                                   {"--tidal", ""},
                                   {"--load", ""},
                                   {"--both", ""},
                                   {"--frame", "CE|CM|CF"},
                                   {"--gravitational-constant", "G"},
                                   {"--rotation", "HOURS,M,INERTIAL,CORIOLIS"},
                                   {"--threads", "N"},
                                   {"--out", "FILE"}},
                                  {"MODEL"},
                                  1};
  return line;
}

namespace {

// The run of one call that parsed: the values checked, the table solved, then written.
void run_solver(const rec::ToolCall& call, rec::Units&, const rec::ToolConsole& console) {
  TableRequest q;
  int kinds = 0;
  for (const char* k : {"--tidal", "--load", "--both"}) kinds += call.given(k) ? 1 : 0;
  if (kinds > 1) throw rec::Failure("--tidal, --load and --both exclude one another");
  if (!call.given("--degrees")) throw rec::Failure("--degrees LIST is needed: the degrees to solve");
  // Gives an empty string for an option not given, which love_table reads as absent; asking
  // given() first keeps options.at from throwing.
  auto value = [&](const char* name) { return call.given(name) ? call.options.at(name) : std::string(); };
  q.degrees = value("--degrees");
  // Assigned only when given, because love_table refuses an empty frame; otherwise TableRequest's
  // initial frame stays.
  if (call.given("--frame")) q.frame = value("--frame");
  q.G = value("--gravitational-constant");
  q.rotation = value("--rotation");
  q.threads = value("--threads");
  // Each kind is switched off by the other's option: --load gives tidal false and load true, while
  // --both or neither option leaves both true. This relies on the exclusion test above, as --tidal
  // with --load would turn off both.
  q.tidal = !call.given("--load");
  q.load = !call.given("--tidal");
  q.model = call.operands.at(0);
  const std::string file = value("--out");
  // value() returns the same empty string for an absent option and an empty name, so given() is
  // needed to tell them apart.
  if (call.given("--out") && file.empty()) throw rec::Failure("--out: the file name is empty");
  // Every value is checked, and the whole table made, before anything is written.
  const std::string table = love_table(q);
  if (!call.given("--out")) {
    console.out << table;
    // Flushing before the test brings out write errors that buffering would otherwise hide until
    // after the return.
    console.out.flush();
    if (!console.out) throw rec::Failure("cannot write to standard output");
    return;
  }
  // Declared before r, so it is destroyed after r, also when an exception unwinds the function.
  const rec::ReplacementSignals signals;
  rec::Replacement r(file, file);
  r.create("the table of Love numbers");
  {
    // The inner block closes the stream before the sync and rename below. Binary mode writes the
    // line ends unchanged on every platform.
    std::ofstream f(r.temp, std::ios::binary | std::ios::trunc);
    f << table;
    f.flush();
    if (!f) throw rec::Failure("cannot write " + file);
  }
  r.sync();
  std::error_code ec;
  // The target's name is touched only here, after the whole text has been written, so an earlier
  // failure leaves an existing file as it was. The error_code overload lets the report name the
  // file the user asked for; done() is reached only if the rename succeeded.
  std::filesystem::rename(r.temp, r.target, ec);
  if (ec) throw rec::Failure("cannot write " + file + ": " + ec.message());
  r.done();
}

}  // namespace

// Passes the command description and run_solver to tool_main, which returns the exit status; the
// streams are parameters, so a caller can supply its own.
int lovenum_solve(int argc, const char* const* argv, std::istream& in, std::ostream& out, std::ostream& err) {
  return rec::tool_main(solver_line(), argc, argv, in, out, err, run_solver);
}

}  // namespace love

// lovenum's solver mode: parsing its values, solving, writing the table.
#include "love_table.hpp"

#include <cerrno>
#include <cmath>
#include <complex>
#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <sstream>

#include "failure.hpp"
#include "love_internal.hpp"
#include "number_text.hpp"
#include "replacement.hpp"
#include "tool_line.hpp"
#include "worker_pool.hpp"

namespace love {

namespace {

// An empty string counts as not all digits. That is how "2," or "2-" fails: the piece after the
// comma or dash is empty, and degree_value refuses it. A sign, blank, point or exponent letter
// fails too, so std::stol later gets text that it reads to the end.
bool all_digits(const std::string& s) {
  if (s.empty()) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

std::string quoted(const std::string& text) { return "\"" + rec::shown_text(text) + "\""; }

// item is the piece to read and list the whole value of --degrees, which is here only so that the
// report can quote both.
int degree_value(const std::string& item, const std::string& list) {
  if (!all_digits(item))
    throw rec::Failure("--degrees " + quoted(list) + ": " + quoted(item) +
                       " is not a degree (a list is degrees and ranges A-B, comma-separated: 2,3,10 or 1-10000)");
  // The length is tested first because std::stol throws std::out_of_range on a number too large
  // for a long. Nine digits fit even a 32-bit long, so 99999999999999999999 is refused by its
  // length and 10000001 by its value, both with the same report.
  if (item.size() > 9 || std::stol(item) > MAX_DEGREE)
    throw rec::Failure("--degrees " + quoted(list) + ": degree " + item + " is beyond " + std::to_string(MAX_DEGREE));
  return static_cast<int>(std::stol(item));
}

// A number of the table: a blank and 24 characters, "%24.16E", which hold every finite
// number (a negative one with a three-digit exponent fills the 24).
std::string e17(double v) { return rec::e_column(v, 25, 16); }

}  // namespace

// Items are taken from left to right and appended as they come, neither sorted nor freed of
// duplicates: "0-3,1000,5-5" gives 0, 1, 2, 3, 1000, 5. The table has its lines in this order.
std::vector<int> parse_degrees(const std::string& list) {
  std::vector<int> out;
  if (list.empty())
    throw rec::Failure("--degrees takes a list of degrees and ranges A-B (2,3,10 or 1-10000), not an empty value");
  std::size_t start = 0;
  for (;;) {
    const std::size_t comma = list.find(',', start);
    // With no further comma the item is the rest of the list. After a trailing comma start equals
    // the length of the list, which substr accepts, and the empty item goes on to be refused.
    const std::string item = list.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    // Only the first dash splits the item. "-2" therefore has an empty left side, and "1-2-3" has
    // "2-3" on the right, and degree_value refuses both.
    const std::size_t dash = item.find('-');
    if (dash == std::string::npos) {
      out.push_back(degree_value(item, list));
    } else {
      const int a = degree_value(item.substr(0, dash), list), b = degree_value(item.substr(dash + 1), list);
      if (b < a)
        throw rec::Failure("--degrees " + quoted(list) + ": the range " + item + " runs down");
      // The size is worked out before the range is filled in, so 0-10000000 is refused without
      // storing ten million numbers. The cast needs b >= a, which the test above ensures; the 1 is
      // there because both ends belong to the range.
      if (out.size() + static_cast<std::size_t>(b - a) + 1 > MAX_DEGREES)
        throw rec::Failure("--degrees " + quoted(list) + ": more than " + std::to_string(MAX_DEGREES) + " degrees");
      for (int n = a; n <= b; ++n) out.push_back(n);
    }
    // This bounds the single degrees, which are appended before they are counted; the list is then
    // at most one over the limit when it is refused.
    if (out.size() > MAX_DEGREES)
      throw rec::Failure("--degrees " + quoted(list) + ": more than " + std::to_string(MAX_DEGREES) + " degrees");
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return out;
}

Frame frame_value(const std::string& option, const std::string& text) {
  // rec::choice_value gives the position of the text among the choices, so this array and the list
  // of names must stay in the same order.
  const Frame frames[] = {Frame::CE, Frame::CM, Frame::CF};
  return frames[rec::choice_value(option, text, {"CE", "CM", "CF"})];
}

int threads_value(const std::string& text) {
  return static_cast<int>(rec::count_value("--threads", text, 1, suite::MAX_THREADS));
}

Anelasticity anelasticity_value(const std::string& text) {
  // Without a comma find gives npos, and substr(0, npos) is the whole text, so "0.15" is read as
  // alpha alone.
  const std::size_t comma = text.find(',');
  Anelasticity a;
  a.alpha = rec::number_value("--anelastic", text.substr(0, comma));
  // The condition is written as a negated "inside the range" so that a NaN, which fails every
  // comparison, is refused too. 0 is accepted and 1 is not.
  if (!(a.alpha >= 0.0 && a.alpha < 1.0))
    throw rec::Failure("--anelastic takes ALPHA from 0 to below 1 (and a reference period after a comma), not \"" +
                       rec::shown_text(text) + "\"");
  // Without a comma reference_period keeps its initial value; love_table_text takes 0.0 there to
  // mean the model's own reference period. A comma with nothing usable after it is an error, not a
  // request for the default.
  if (comma != std::string::npos)
    a.reference_period = rec::duration_value("--anelastic REFERENCE_PERIOD", text.substr(comma + 1));
  return a;
}

// The options are checked before the model is read, so a mistyped value is reported without that
// work. The checks that depend on the model's layout follow once it is read, and the solve comes
// last. The first failure ends the call with rec::Failure, and no part of the table is returned.
std::string love_table(const TableRequest& q) {
  Options o;
  o.frame = frame_value("--frame", q.frame);
  // When the option is absent, o.G keeps the value that Options starts with.
  if (q.G) o.G = rec::positive_value("--gravitational-constant", *q.G);
  if (q.rotation) {
    const std::vector<std::string> f =
        rec::list_value("--rotation", *q.rotation, 4, "four values HOURS,M,INERTIAL,CORIOLIS");
    // The values in braces are evaluated from left to right, so the first bad one of the four is
    // the one reported. The bounds also make the casts to int lossless.
    o.rotation = Rotation{rec::period_value("--rotation HOURS", f[0], "hours"),
                          static_cast<int>(rec::count_value("--rotation M", f[1], -MAX_DEGREE, MAX_DEGREE)),
                          static_cast<int>(rec::count_value("--rotation INERTIAL", f[2], -1000000, 1000000)),
                          static_cast<int>(rec::count_value("--rotation CORIOLIS", f[3], -1000000, 1000000))};
  }
  // The default count only when --threads is not given.
  o.threads = q.threads ? threads_value(*q.threads) : suite::default_threads();
  // The degrees are needed here, before the model, because the azimuthal number of --rotation is
  // checked against each of them: with m = -3, degree 3 passes and degree 2 is refused.
  const std::vector<int> degrees = parse_degrees(q.degrees);
  // The spherical harmonics of degree n have azimuthal numbers -n to n.
  if (o.rotation)
    for (int n : degrees)
      if (o.rotation->m > n || o.rotation->m < -n)
        throw rec::Failure("the azimuthal number " + std::to_string(o.rotation->m) +
                           " of --rotation is larger in size than the degree " + std::to_string(n) +
                           " of --degrees: a spherical harmonic of degree N has an azimuthal number from -N to N");
  TableExtras extras;
  if (q.period) {
    extras.period = rec::duration_value("--period", *q.period);
    // The bounds apply to the period in seconds, after its unit has been converted: 433d is
    // 37411200 s and passes, while 0.5s and 2e6y are refused.
    if (*extras.period < LEAST_PERIOD || *extras.period > MOST_PERIOD)
      throw rec::Failure("--period takes a period from 1 s to 1e6 years, not \"" + rec::shown_text(*q.period) + "\"");
  }
  if (q.anelastic) extras.anelastic = anelasticity_value(*q.anelastic);
  // This comes after the value of --anelastic has been read, so a bad alpha is reported ahead of
  // the absent period.
  if (q.anelastic && !q.period) throw rec::Failure("--anelastic needs --period: the period of the numbers");
  // The result is a position in the list of choices, so 1 stands for "float"; reordering the list
  // would swap the two meanings.
  const bool floating = rec::choice_value("--ocean", q.ocean, {"crust", "float"}) == 1;
  // Built-in names are tried first, so a model file called plainly "prem" is not read; a path such
  // as ./prem is a different text.
  const bool builtin = is_builtin_model(q.model);
  const Model read = builtin ? builtin_model(q.model) : read_model(q.model);
  // An ocean is replaced by crust unless it is asked to float (the model of published
  // tables, and of what users mean by a model's load numbers).
  const Model crust = ocean_as_crust(read);
  // A changed number of layers is the sign that there was an ocean to replace. For a model without
  // one extras.ocean stays None, and the header has no --ocean line whatever the option said.
  if (crust.layers.size() != read.layers.size())  // an ocean over a solid Earth
    extras.ocean = floating ? TableExtras::Ocean::Float : TableExtras::Ocean::Crust;
  // A reference to one of the two local models, both of which live until the function returns. The
  // checks, the solve and the header all use m, so the header describes the model that was solved.
  const Model& m = floating ? read : crust;
  // Only the model as read tells whether it is in brindor's layout, so this refusal cannot be made
  // with the other checks of --rotation above.
  if (o.rotation && !m.brindor)
    throw rec::Failure("--rotation is for a solid model in brindor's layout (the cross-check with brindor's path); " +
                       rec::shown_text(q.model) + " is not one");
  if (extras.anelastic && m.brindor)
    throw rec::Failure("--anelastic needs a model with quality factors; " + rec::shown_text(q.model) +
                       " is in brindor's layout, which has none");
  // A period selects the complex solver. Its results go in as C with L left empty; the static
  // numbers go in the other way round.
  if (extras.period)
    return love_table_text(q.model, m, o, q.tidal, q.load, {},
                           love_numbers_at(m, degrees, o, *extras.period, extras.anelastic), extras);
  return love_table_text(q.model, m, o, q.tidal, q.load, love_numbers(m, degrees, o), {}, extras);
}

// Nothing is solved here: the function formats the results it is given. Both row loops run on
// whatever L and C hold, while extras.period decides the columns line, so the caller must pass C
// with a period and L without one for the names to match the rows.
std::string love_table_text(const std::string& model, const Model& m, const Options& o, bool tidal, bool load,
                            const std::vector<LoveNumbers>& L, const std::vector<ComplexLoveNumbers>& C,
                            const TableExtras& extras) {
  std::ostringstream t;
  // The buffer takes only fixed formats filled with numbers. Text of any length, such as the
  // model's name or brindor's title, goes straight to the stream, where it is not cut.
  char buf[200];
  const std::optional<double>& period = extras.period;
  const char* const kind = period ? "# lovenum: Love numbers at a period of the model" : "# lovenum: static elastic Love numbers of the model";
  if (model.empty())
    t << kind << " arrays";
  else
    t << kind << " " << (is_builtin_model(model) ? "" : "file ") << "'" << model << "'";
  if (model == "prem")
    t << " (PREM, Dziewonski and Anderson 1981, isotropic, 1 s, "
      << (extras.ocean == TableExtras::Ocean::Crust ? "its ocean replaced by crust)" : "with its ocean)");
  if (model == "prem-noocean") t << " (PREM, Dziewonski and Anderson 1981, isotropic, 1 s, ocean replaced by crust)";
  if (m.brindor) t << " (brindor's layout: " << m.brindor->title << ")";
  t << "\n";
  // Fifteen significant digits show a constant as it was typed, 6.67428E-11, where seventeen could
  // show the rounding of its binary form.
  std::snprintf(buf, sizeof buf, "# G = %.15G m^3 kg^-1 s^-2, surface radius %.15G m\n", o.G, m.radius());
  t << buf;
  t << "# degree 1 in the " << frame_name(o.frame) << " frame (" << frame_meaning(o.frame) << "); its tidal numbers are 0 (a uniform field deforms nothing), as are l and l' of degree 0\n";
  if (period) {
    // This line is left open, without a newline; each branch below ends it with what was done to
    // the moduli.
    std::snprintf(buf, sizeof buf, "# period %.17G s", *period);
    t << buf;
    // Anelasticity that was asked for has an effect only if the model has quality factors. The
    // other branch tells a model without Q apart from a call without --anelastic.
    if (extras.anelastic && m.has_q()) {
      std::snprintf(buf, sizeof buf,
                    ": moduli from the model's Q by a power law, alpha %.17G, reference period %.17G s\n",
                    extras.anelastic->alpha,
                    extras.anelastic->reference_period != 0.0 ? extras.anelastic->reference_period : m.reference_period);
      t << buf;
    } else {
      t << (extras.anelastic ? ": the model has no Q, its moduli are elastic at every period\n"
                             : ": the moduli of the reference period, elastic (no --anelastic)\n");
    }
    t << "# complex numbers as re, im for a time dependence exp(i omega t): a response lagging its forcing by "
         "delta is |x| exp(-i delta); the fluid core and ocean static, no inertia\n";
  }
  if (o.rotation) {
    std::snprintf(buf, sizeof buf, "# with brindor's rotation: period %.17G h, m %d, inertial %d, Coriolis %d\n",
                  o.rotation->period_hours, o.rotation->m, o.rotation->inertial, o.rotation->coriolis);
    t << buf;
  }
  if (extras.ocean == TableExtras::Ocean::Float)
    t << "# --ocean float: the ocean is a fluid layer, and the load numbers are those of a load floating on "
         "a global static ocean (k' = -1)\n";
  if (extras.ocean == TableExtras::Ocean::Crust)
    t << "# --ocean crust (the default): the ocean is replaced by the crust below it up to the surface, "
         "as in published tables; --ocean float keeps it\n";
  // This asks the model that was solved. After an ocean has been replaced by crust it is false, so
  // the floor columns appear only with a floating ocean.
  const bool ocean = m.has_ocean();
  if (ocean)
    t << "# the model has an ocean: h and k are those of the sea surface, l that of the sea floor; "
         "the floor columns are the sea floor's displacements\n";
  // The limits divide by the rigidity of the top layer, which is zero in a fluid, so they are left
  // out for a model with an ocean.
  if (!ocean) {
    // The point load on an elastic half-space with the top layer's properties at the
    // surface (Farrell 1972), which the load numbers approach at high degree; in the
    // units of the solve 2 pi G = 3/2 and g = 1.
    const Profile P(m, o);
    const Props top = P.at(P.segments.back(), 1.0);
    // Poisson's ratio from the two Lamé parameters. With lam = mu it is 0.25, and the limits below
    // become h' -> -0.5/mu and n l' -> 1/(6 mu).
    const double nu = top.lam / (2.0 * (top.lam + top.mu));
    std::snprintf(buf, sizeof buf,
                  "# half-space limits of the top layer (Farrell 1972): h' -> %.10G, n k' -> %.10G, n l' -> %.10G\n",
                  -(1.0 - nu) / (1.5 * top.mu), -top.rho / (2.0 * top.mu), (1.0 - 2.0 * nu) / (3.0 * top.mu));
    t << buf;
  }
  // The order of the names here must be the order in which both row loops below write their
  // numbers: tidal, load, tidal at the floor, load at the floor.
  std::vector<std::string> names;
  if (tidal) names.insert(names.end(), {"h", "k", "l"});
  if (load) names.insert(names.end(), {"h'", "k'", "l'"});
  if (ocean && tidal) names.insert(names.end(), {"h_floor", "l_floor"});
  if (ocean && load) names.insert(names.end(), {"h'_floor", "l'_floor"});
  t << "# columns: n";
  // At a period each name becomes two: h gives h_re and h_im.
  for (const std::string& name : names) t << (period ? " " + name + "_re " + name + "_im" : " " + name);
  t << "\n";
  for (const ComplexLoveNumbers& x : C) {
    // Seven places hold degrees up to 9999999. The largest degree, 10000000, takes eight and
    // shifts its row by one; the fields stay apart because each number begins with a blank.
    std::snprintf(buf, sizeof buf, "%7d", x.n);
    t << buf;
    // Real part first, then imaginary, as the _re and _im names have it.
    auto put = [&](const std::complex<double>& v) { t << e17(v.real()) << e17(v.imag()); };
    // The comma operator evaluates from left to right, so the columns come out in the order
    // written.
    if (tidal) put(x.h), put(x.k), put(x.l);
    if (load) put(x.hp), put(x.kp), put(x.lp);
    if (ocean && tidal) put(x.floor_h), put(x.floor_l);
    if (ocean && load) put(x.floor_hp), put(x.floor_lp);
    t << "\n";
  }
  for (const LoveNumbers& x : L) {
    std::snprintf(buf, sizeof buf, "%7d", x.n);
    t << buf;
    if (tidal) t << e17(x.h) << e17(x.k) << e17(x.l);
    if (load) t << e17(x.hp) << e17(x.kp) << e17(x.lp);
    if (ocean && tidal) t << e17(x.floor_h) << e17(x.floor_l);
    if (ocean && load) t << e17(x.floor_hp) << e17(x.floor_lp);
    t << "\n";
  }
  return t.str();
}

namespace {

// The defaults and bounds told here are set elsewhere, such as CE and crust in TableRequest and
// the limits of the period in love_table, so a change there needs the same change in this text.
const char kUsage[] =
    "usage: lovenum --degrees LIST [--tidal|--load|--both] [--frame CE|CM|CF]\n"
    "               [--gravitational-constant G] [--rotation HOURS,M,INERTIAL,CORIOLIS]\n"
    "               [--period P [--anelastic ALPHA[,REFERENCE_PERIOD]]] [--ocean crust|float]\n"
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
    "  --period P               the complex numbers at period P (s, or 433d, 12.42h, 1s;\n"
    "                           1 s to 1e6 y): columns h_re h_im ...\n"
    "  --anelastic A[,P0]       moduli at the period from the model's Q (prem's Table II),\n"
    "                           a power law Q ~ omega^A, 0 <= A < 1, reference period P0\n"
    "                           (default the model's, 1 s); without it the moduli are\n"
    "                           elastic at every period\n"
    "  --ocean crust|float      a model's ocean replaced by crust (default, as published\n"
    "                           tables have it) or kept as a fluid layer (a floating load)\n"
    "  --threads N              degrees solved in parallel (default: ROTATION_SUITE_THREADS,\n"
    "                           else the processors, at most 16; the results do not\n"
    "                           depend on it)\n"
    "  -h, --help               this text\n"
    "  --version                the version of the suite\n"
    "Other calls: lovenum MODEL-FILE [FOLDER] (the Love numbers of a brindor run),\n"
    "  lovenum --green ... and lovenum --chandler ... (their own --help tells).\n"
    "Manual: man lovenum (installed) or docs/love-solver.md of the suite.\n";

}  // namespace

// Built on the first call and kept for the rest of the program, so the reference, and the pointer
// to it in solver_mode, stay valid. An option with an empty second string takes no value. The 1 is
// the number of operands needed, and the last string is the option that reports put before --help.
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
                                   {"--period", "P"},
                                   {"--anelastic", "ALPHA[,REFERENCE_PERIOD]"},
                                   {"--ocean", "crust|float"},
                                   {"--threads", "N"},
                                   {"--out", "FILE"}},
                                  {"MODEL"},
                                  1,
                                  "--degrees"};
  return line;
}

namespace {

// The run of one call that parsed: the values checked, the table solved, then written.
void run_solver(const rec::ToolCall& call, rec::Units&, const rec::ToolConsole& console) {
  TableRequest q;
  int kinds = 0;
  for (const char* k : {"--tidal", "--load", "--both"}) kinds += call.given(k) ? 1 : 0;
  // --both asks for what is also the default; it is counted so that it cannot stand beside --tidal
  // or --load.
  if (kinds > 1) throw rec::Failure("--tidal, --load and --both exclude one another");
  // This test must come before the next line, which dereferences the value.
  if (!call.given("--degrees")) throw rec::Failure("--degrees LIST is needed: the degrees to solve");
  q.degrees = *call.value("--degrees");
  // The field is overwritten only when the option is given, so that TableRequest's default stands
  // otherwise. The optional fields below need no such test: an absent option leaves them empty.
  if (call.given("--frame")) q.frame = *call.value("--frame");
  q.G = call.value("--gravitational-constant");
  q.rotation = call.value("--rotation");
  q.threads = call.value("--threads");
  q.period = call.value("--period");
  q.anelastic = call.value("--anelastic");
  if (call.given("--ocean")) q.ocean = *call.value("--ocean");
  // Each kind is dropped only when the other is asked for alone. With no option, or with --both,
  // both stay true; --tidal makes load false and --load makes tidal false.
  q.tidal = !call.given("--load");
  q.load = !call.given("--tidal");
  q.model = call.operands.at(0);
  // Without --out the file name is the empty string, which put_table takes to mean standard
  // output.
  const std::optional<std::string> out_file = call.value("--out");
  const std::string file = out_file ? rec::text_value("--out", *out_file, "a file name") : std::string();
  // The output is checked before the model is read; the whole table is made before
  // anything is written.
  put_table(console.out, file, q.model, "the table of Love numbers", [&] { return love_table(q); });
}

}  // namespace

// The same options and the same run function that lovenum_solve passes to rec::tool_main, so both
// ways in behave alike.
rec::ToolMode solver_mode() { return {&solver_line(), run_solver}; }

void put_table(std::ostream& out, const std::string& file, const std::string& model, const std::string& what,
               const std::function<std::string()>& make) {
  if (file.empty()) {
    // make() finishes before its text is written, so a failed solve leaves nothing on out.
    out << make();
    // A stream may hold text back, and a failed write shows only when it is passed on; hence the
    // flush before the state is tested.
    out.flush();
    if (!out) throw rec::Failure("cannot write to standard output");
    return;
  }
  std::vector<rec::NamedFile> inputs;
  // A built-in model has no file to protect. A model file is listed as an input so that
  // rec::write_whole can refuse to write over it.
  if (!is_builtin_model(model)) inputs.push_back({"the model file", model, model});
  rec::write_whole({"the output", file, file}, what, inputs, make);
}

int lovenum_solve(int argc, const char* const* argv, std::istream& in, std::ostream& out, std::ostream& err) {
  return rec::tool_main(solver_line(), argc, argv, in, out, err, run_solver);
}

}  // namespace love

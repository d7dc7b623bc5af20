// lovenum: reading the run, solving the surface conditions, writing love.dat.
#include "lovenum.hpp"

#include <algorithm>
#include <cmath>
#include <istream>
#include <cstdio>
#include <ostream>
#include <sstream>
#include <vector>

#include "model_files.hpp"
#include "model_reader.hpp"
#include "love_file.hpp"
#include "replacement.hpp"
#include "tool_line.hpp"
#include "series.hpp"

namespace earth {

namespace {

namespace fs = std::filesystem;

// Computes Love numbers from the files of one finished run and replaces love.dat with them.
// run_lovenum registers the run's files as inputs and love.dat as output, then love_run reads the
// model, fsolns.dat and the three solution files. love_run cross-checks them against each other
// and gathers the surface values in one 6 by 3 matrix Z. The numbers and their rounding bounds
// both come from that Z, so they belong together. Only then is the record written, committed and
// printed; a rec::Failure thrown on the way ends the sequence before the commit.
std::string quoted(const std::string& text) { return "'" + text + "'"; }

// Fields are put together without a separator and trimmed at the end, so two titles compare by
// their text and not by where each reader split it into fields.
std::string joined(const std::vector<std::string>& fields) {
  std::string s;
  for (const std::string& f : fields) s += f;
  return rec::trimmed(s);
}

// The leading series terms written in fsolns.dat against those of the model's central
// values: D15.8 keeps eight digits, so a term of the same model agrees to 5e-8.
void check_leading_terms(const RunHeader& h, const RunData& run, const std::string& file) {
  // The series depends on the degree, which the model file does not hold, so the header's degree
  // is set in a copy and the caller's run stays as set_model left it.
  RunData r = run;
  r.NDEG = h.degree;
  Mat63 Y0, Y2, Y4;
  series(r, Y0, Y2, Y4);
  for (int j = 1; j <= 3; ++j)
    for (int i = 1; i <= 6; ++i) {
      const double want = Y0(i, j), got = h.terms[0](i, j);
      // The worst case is a mantissa near 0.1, where half a unit of the eighth digit is 0.5e-8 /
      // 0.1 = 5e-8 of the value; 1e-7 leaves a factor of two. A zero term must be matched by an
      // exact zero, and a NaN on either side fails the comparison and is refused.
      if (std::fabs(got - want) <= 1e-7 * std::fabs(want)) continue;
      char buf[256];
      std::snprintf(buf, sizeof buf,
                    "the leading series term of component %d of solution %d in fsolns.dat is %.8E, "
                    "the central values of the model give %.8E",
                    i, j, got, want);
      throw rec::Failure("the Earth model file " + file + " is not the one of the run: " + buf);
    }
}

}  // namespace

LoveRun love_run(rec::Units& units, const std::string& model, const fs::path& folder) {
  const std::string file = quoted(rec::shown_text(model));
  units.open_unit(1, model, rec::Status::OLD);
  // Title, count and rows follow one another on unit 1, so these three reads must keep their
  // order; the count also sets how many rows are read.
  const std::vector<std::string> title = read_model_title(units, 1);
  const int n = read_model_count(units, 1, file);
  const ModelRows rows = read_model_rows(units, 1, n);
  RunData run;
  set_model(run, rows, file);

  LoveRun out;
  out.radius = run.RSURF;
  // The last of the n model rows is the surface, hence index n - 1.
  out.gravity = run.GZERO[n - 1];

  const fs::path fsolns = folder / SOLUTIONS_FILE;
  units.open_unit(2, fsolns.string(), rec::Status::OLD);
  out.header = read_fsolns(units, 2, rec::shown_text(fsolns.string()));
  const RunHeader& h = out.header;
  // The title is compared before the series terms, so a different model is reported by its title.
  // The later term check catches a model file that kept the title but has other central values.
  if (joined(h.title) != joined(title))
    throw rec::Failure("the Earth model file " + file + " is not the one of the run: its title is \"" +
                       rec::shown_text(joined(title)) + "\", fsolns.dat holds \"" + rec::shown_text(joined(h.title)) +
                       "\"");
  // This must come before check_leading_terms, which evaluates the series at this degree; a run of
  // degree 0 or 1 thus gets its own message.
  if (h.degree < 2)
    throw rec::Failure(rec::shown_text(fsolns.string()) + ": the run is of degree " + std::to_string(h.degree) +
                       "; Love numbers are defined from degree 2 (degree 1 moves the body as a whole, "
                       "degree 0 has no tangential part)");
  check_leading_terms(h, run, file);

  // Units 1 and 2 are taken by the model and fsolns.dat, so the solution files get numbers of
  // their own.
  const int unit[3] = {3, 4, 7};
  Mat63 Z;
  long records[3] = {};
  for (int j = 1; j <= 3; ++j) {
    const fs::path path = folder / SOLUTION_FILES[j - 1];
    const std::string shown = rec::shown_text(path.string());
    units.open_unit(unit[j - 1], path.string(), rec::Status::OLD);
    const SolutionTable table = read_solution_table(units, unit[j - 1], path);
    records[j - 1] = table.records;
    // The first record holds the leading series terms that fsolns.dat holds to eight
    // digits (D14.6 against D15.8: they agree to 6e-6): another degree or another run
    // gives others.
    for (int i = 1; i <= 6; ++i) {
      const double a = table.first.z[i - 1], b = h.terms[0](i, j);
      // Measuring against the larger magnitude treats both files alike and lets two zeros pass,
      // since 0 <= 0 holds.
      if (std::fabs(a - b) <= 1e-5 * std::max(std::fabs(a), std::fabs(b))) continue;
      char buf[320];
      std::snprintf(buf, sizeof buf,
                    ", record 1: component %d of solution %d at the centre is %.6E, fsolns.dat holds %.8E for it "
                    "(the run of degree %d): the solution files and fsolns.dat are not of one run",
                    i, j, a, b, h.degree);
      throw rec::Failure(shown + buf);
    }
    const SolutionRecord& last = table.last;
    // F7.2 keeps the radius to 10 m: a record at the surface lies within 5 m of it.
    if (!(std::fabs(last.km * 1000.0 - run.RSURF) <= 5.0 + 1e-9 * run.RSURF)) {
      char buf[160];
      std::snprintf(buf, sizeof buf, ": the last record lies at %.2f km, not at the surface radius %.2f km of the model ",
                    last.km, run.RSURF * 0.001);
      throw rec::Failure(shown + buf + file + "; the integration did not reach the surface");
    }
    // Column j of Z is solution j and row i its component i; the file's values count from 0, the
    // matrix from 1.
    for (int i = 1; i <= 6; ++i) Z(i, j) = last.z[i - 1];
  }
  // brindor writes one record to each solution file at every radius it reaches.
  for (int j = 2; j <= 3; ++j)
    if (records[j - 1] != records[0])
      throw rec::Failure(rec::shown_text((folder / SOLUTION_FILES[j - 1]).string()) + " holds " +
                         std::to_string(records[j - 1]) + " records and " +
                         rec::shown_text((folder / SOLUTION_FILES[0]).string()) + " " + std::to_string(records[0]) +
                         ": brindor writes a record to each solution file at every radius, so they are not the "
                         "files of one run");
  out.love = love_numbers(Z, h.degree, out.radius, out.gravity, run.GCONST, run.PI);
  out.rounding = rounding_bound(Z, h.degree, out.radius, out.gravity, run.GCONST, run.PI);
  return out;
}

// Solves once for the base numbers, then once more for each nonzero entry of Z with that entry
// alone shifted, and adds up the absolute changes. Absolute values keep shifts of opposite sign
// from cancelling, so the sum covers the case where the roundings all work in the same direction.
LoveNumbers rounding_bound(const Mat63& Z, int n, double a, double g, double GCONST, double PI) {
  const LoveNumbers x = love_numbers(Z, n, a, g, GCONST, PI);
  const double base[6] = {x.h, x.k, x.l, x.hp, x.kp, x.lp};
  double sum[6] = {};
  for (int k = 0; k < 18; ++k) {
    const double z = Z.v[k];
    // Skipping zeros also keeps log10 from returning minus infinity below.
    if (z == 0.0) continue;  // written exactly
    // D14.6 writes 0.dddddd times 10^e: half a unit of the last digit.
    const double e = std::floor(std::log10(std::fabs(z))) + 1.0;
    // A fresh copy each time, so that the shifts do not accumulate.
    Mat63 P = Z;
    // For z = 0.0123456, log10 is about -1.91, floor gives -2 and e is -1: the field reads
    // 0.123456 times 10^-1, and the shift is 0.5 * 10^-7 = 5e-8.
    P.v[k] = z + 0.5 * std::pow(10.0, e - 6.0);
    const LoveNumbers y = love_numbers(P, n, a, g, GCONST, PI);
    const double moved[6] = {y.h, y.k, y.l, y.hp, y.kp, y.lp};
    for (int i = 0; i < 6; ++i) sum[i] += std::fabs(moved[i] - base[i]);
  }
  // The order of sum follows base and moved; a change in one needs the same change in the others.
  LoveNumbers b;
  b.h = sum[0];
  b.k = sum[1];
  b.l = sum[2];
  b.hp = sum[3];
  b.kp = sum[4];
  b.lp = sum[5];
  return b;
}

void write_love_file(rec::Units& units, const rec::OutputSet& outputs, const rec::Replacement& love,
                     const LoveRun& run) {
  try {
    units.open_unit(2, love.written().string(), rec::Status::UNKNOWN, love.name);
    const LoveNumbers& L = run.love;
    units.write_formatted(2, LOVE_RECORD,
                          {run.header.degree, run.header.period, run.header.mazim, L.h, L.k, L.l, L.hp, L.kp,
                           L.lp});
    // Kept inside the try so that a failure raised here is also reported as a failed write of
    // love.dat.
    units.stop_run();
  } catch (const rec::Failure& f) {
    throw rec::Failure(outputs.failed_write(love, f.what()));
  }
}

void print_love(std::ostream& out, const LoveRun& run) {
  const RunHeader& h = run.header;
  const LoveNumbers& L = run.love;
  const LoveNumbers& R = run.rounding;
  // The table takes roughly 600 characters with ordinary values. snprintf would cut a longer text
  // short without a report, so added rows need a look at this size.
  char buf[1024];
  std::snprintf(buf, sizeof buf,
                "Love numbers of degree %d, period %.1f s, azimuthal number %d\n"
                "(surface radius %.3f km, surface gravity %.4f m/s^2)\n"
                "                      h                      k                      l\n"
                "tide   %22.15E %22.15E %22.15E\n"
                "  +/-  %22.1E %22.1E %22.1E\n"
                "load   %22.15E %22.15E %22.15E\n"
                "  +/-  %22.1E %22.1E %22.1E\n"
                "(+/-: what the six-digit fields of fs1.dat, fs2.dat and fs3.dat leave open)\n",
                h.degree, h.period, h.mazim, run.radius * 0.001, run.gravity, L.h, L.k, L.l, R.h, R.k, R.l, L.hp,
                L.kp, L.lp, R.hp, R.kp, R.lp);
  out << buf;
}

}  // namespace earth

namespace {

const char kUsage[] =
    "usage: lovenum MODEL-FILE [FOLDER]\n"
    "       lovenum -h | --help | --version\n"
    "  The Love numbers h, k, l (tidal forcing) and h', k', l' (surface loading) of the\n"
    "  brindor run in FOLDER (default: the working folder), from fsolns.dat and the last\n"
    "  records of fs1.dat, fs2.dat and fs3.dat; MODEL-FILE is the Earth model file of the\n"
    "  run. Prints them and writes love.dat in FOLDER: degree, period (s), azimuthal\n"
    "  number, h, k, l, h', k', l'. love.dat is replaced only when it is complete.\n"
    "  --          ends the options (a MODEL-FILE whose name begins with -)\n"
    "  -h, --help  this text\n"
    "  --version   the version of the suite\n"
    "The Love numbers, load Green's functions and Chandler period of a model solved in\n"
    "memory (each with --help for its options):\n"
    "       lovenum --degrees LIST [OPTIONS] MODEL\n"
    "       lovenum --green THETAS [OPTIONS] MODEL\n"
    "       lovenum --chandler [OPTIONS] MODEL\n"
    "Manual: man lovenum (installed) or docs/lovenum.md of the suite.\n";

namespace fs = std::filesystem;

void run_lovenum(const rec::ToolCall& call, rec::Units& units, const rec::ToolConsole& console) {
  const std::string& model = call.operands[0];
  // With no FOLDER the path is empty, and joining a name to it gives the bare name, which is then
  // looked up in the working folder and shown without a prefix.
  const fs::path folder = call.operands.size() == 2 ? fs::path(call.operands[1]) : fs::path();
  const fs::path love_path = folder / earth::LOVE_FILE;
  // Before anything is read: love.dat must be none of the run's files (a model file
  // named love.dat, a link), and a file that may be replaced.
  rec::OutputSet outputs;
  outputs.input({"the run's Earth model file", model, model});
  outputs.input({"the run's file", (folder / earth::SOLUTIONS_FILE).string(), folder / earth::SOLUTIONS_FILE});
  for (const char* fs_file : earth::SOLUTION_FILES)
    outputs.input({"the run's file", (folder / fs_file).string(), folder / fs_file});
  // The name shown stays plain love.dat, while the path handed over as the file gets a "." in
  // front when the folder is empty, so it has a directory part in either case.
  const rec::Replacement& love = outputs.add(
      {"the output", love_path.string(), folder.empty() ? fs::path(".") / earth::LOVE_FILE : love_path},
      "the Love numbers");

  const earth::LoveRun run = earth::love_run(units, model, folder);
  // love_run used unit 2 for fsolns.dat and write_love_file opens the same unit for the output, so
  // this call stands between them.
  units.stop_run();
  earth::write_love_file(units, outputs, love, run);
  // The table is printed after the commit, so numbers on standard output mean that love.dat was
  // put in place first.
  outputs.commit();
  earth::print_love(console.out, run);
  // A number that the rounding of the files leaves uncertain by more than 1 %.
  const double v[6] = {run.love.h, run.love.k, run.love.l, run.love.hp, run.love.kp, run.love.lp};
  const double r[6] = {run.rounding.h, run.rounding.k, run.rounding.l, run.rounding.hp, run.rounding.kp,
                       run.rounding.lp};
  // Names, values and bounds are paired by index and must stay in the same order. A value of -0.02
  // with a bound of 0.0006 exceeds 0.0002 and is reported as uncertain by 3 %. The warnings go to
  // the error stream and do not stop the run.
  const char* name[6] = {"h", "k", "l", "h'", "k'", "l'"};
  for (int i = 0; i < 6; ++i)
    if (r[i] > 0.01 * std::fabs(v[i]))
      console.err << "lovenum: warning: " << name[i] << " is uncertain by "
                  << std::lround(100.0 * r[i] / std::fabs(v[i])) << " % through the six digits of the fs files\n";
}

// The 1 is the number of operands required: MODEL-FILE must be given, FOLDER may be left out.
// run_lovenum relies on this when it takes operands[0] without a check.
const rec::ToolLine kLine{"lovenum", kUsage, {}, {"MODEL-FILE", "FOLDER"}, 1, ""};

}  // namespace

// The mode holds a pointer to kLine, which stays valid because kLine has static storage.
rec::ToolMode lovenum_mode() { return {&kLine, run_lovenum}; }

// Runs the plain mode alone, so options of the other modes, such as --degrees, are unknown here;
// main in lovenum_main.cpp offers them together.
int lovenum(int argc, const char* const* argv, std::istream& in, std::ostream& out, std::ostream& err) {
  return rec::tool_main(kLine, argc, argv, in, out, err, run_lovenum);
}

int lovenum(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
  std::istringstream none;
  return lovenum(argc, argv, none, out, err);
}

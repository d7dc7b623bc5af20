// lovenum on runs of brindor: the bundled Earth models with their rotation against the
// same models without it, a degree beyond what fsolns.dat can write, the command line
// and the refusals. Outputs that are not lovenum's to replace: outputs_test.cpp.
#include "lovenum.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "brindor.hpp"
#include "constants.hpp"
#include "driver.hpp"
#include "model_reader.hpp"
#include "series.hpp"
#include "test_support.hpp"

namespace {

namespace fs = std::filesystem;
namespace ts = testing_support;

// The bundled answers of the main job after the model name: the period of the principal
// lunar semidiurnal tide, m = 2, both switches on.
const char kHours[] = "12.4206012";
const char kSwitches[] = " 2 1 1\n";

using Tool = ts::RunResult;

// lovenum's form with a console input.
Tool run_lovenum(const std::vector<std::string>& args) {
  return ts::call_tool("lovenum", static_cast<ts::ToolEntry>(lovenum), args);
}

// A folder with a bundled model and the files of one brindor run on it.
struct BrindorRun {
  ts::TempDir dir;
  std::string model;
  BrindorRun(const std::string& name, int degree) : model((dir / name).string()) {
    ts::write_file(dir / name, ts::read_file(ts::data_dir() / name));
    const ts::RunResult r = ts::run_in("brindor", run_brindor, dir.path(),
                                       name + "\n" + kHours + (degree >= 2 ? kSwitches : " 0 1 1\n") +
                                           std::to_string(degree) + "\n");
    EXPECT_EQ(r.status, 0) << r.err;
  }
  Tool lovenum() const { return run_lovenum({model, dir.path().string()}); }
  bool has_love() const { return fs::exists(dir / "love.dat"); }
};

// love.dat's record: degree, period, azimuthal number, then the six numbers in D23.15.
struct LoveRecord {
  int degree = 0, m = 0;
  double period = 0.0, v[6] = {};
};

LoveRecord love_record(const std::string& line) {
  EXPECT_EQ(line.size(), 6u + 14u + 5u + 6u * 23u) << line;
  LoveRecord r;
  r.degree = static_cast<int>(ts::column(line, 1, 6));
  r.period = ts::column(line, 7, 20);
  r.m = static_cast<int>(ts::column(line, 21, 25));
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(line[25 + 23 * i], ' ') << "field " << i + 4 << " is not separated by a blank: " << line;
    r.v[i] = ts::column(line, 26 + 23 * i, 48 + 23 * i);
  }
  return r;
}

// The Love numbers of a model file integrated in memory at full precision: with the
// bundled rotation (the semidiurnal period, m = 2, both switches on), or without any
// (OMEGA = 0, both switches 0).
earth::LoveNumbers full_precision(const std::string& model, int degree, bool rotating, double& a, double& g) {
  std::istringstream in;
  std::ostringstream out;
  rec::Units units(in, out, ".");
  units.open_unit(1, model, rec::Status::OLD);
  earth::read_model_title(units, 1);
  const int n = earth::read_model_count(units, 1, model);
  const earth::ModelRows rows = earth::read_model_rows(units, 1, n);
  units.close_all();
  earth::RunData run;
  if (!rotating) run.OMEGA = 0.0;
  earth::set_period(run, 12.4206012, 2, rotating, rotating);
  earth::set_model(run, rows, model);
  run.NDEG = degree;
  earth::Mat63 Y0, Y2, Y4, last;
  earth::series(run, Y0, Y2, Y4);
  earth::integrate(run, Y0, Y2, Y4, [&](double, const earth::Mat63& Y) { last = Y; });
  a = run.RSURF;
  g = run.GZERO[n - 1];
  return earth::love_numbers(last, degree, a, g, run.GCONST, run.PI);
}

// The bundled run (both bundled models, degree 2, the semidiurnal period, m = 2, both
// switches on) against the same model without rotation. Rotation adds to the static
// problem body forces of relative size, against the gravity terms rho g / r they sit
// beside: 2 Omega^2 a / g (centrifugal, always present), sigma^2 a / g (inertial) and
// |2 m Omega sigma| a / (L g) (Coriolis, which enters beside L rho g / r and as F / L),
// L = n(n+1). Each moves the numbers by a fraction of its size (0.13 to 0.27 here, of
// both signs), so their sum bounds the change:
//   homogeneous.mod  6.9e-3 + 1.28e-2 + 4.4e-3 = 2.4e-2  (largest change found 1.0e-3)
//   prem_ic.mod      3.0e-3 + 5.5e-3  + 1.9e-3 = 1.0e-2  (largest change found 1.0e-4)
// The six-digit fields of the fs files add about 1e-5.
TEST(Lovenum, BundledModelsWithRotationWithinTheBoundOfTheRotationTerms) {
  for (const char* name : {"homogeneous.mod", "prem_ic.mod"}) {
    SCOPED_TRACE(name);
    BrindorRun run(name, 2);
    ts::write_file(run.dir / "love.dat", "an older love.dat\n");
    const Tool t = run.lovenum();
    ASSERT_EQ(t.status, 0) << t.err;
    EXPECT_EQ(t.err, "");
    EXPECT_NE(t.out.find("Love numbers of degree 2, period 44714.2 s, azimuthal number 2"), std::string::npos)
        << t.out;
    const std::vector<std::string> lines = ts::read_lines(run.dir / "love.dat");
    ASSERT_EQ(lines.size(), 1u);
    const LoveRecord r = love_record(lines[0]);
    EXPECT_EQ(r.degree, 2);
    EXPECT_EQ(r.period, 44714.2);
    EXPECT_EQ(r.m, 2);

    double a = 0.0, g = 0.0;
    const earth::LoveNumbers s = full_precision(run.model, 2, false, a, g);
    const double W = suite::OMEGA * suite::OMEGA, sigma = 2.0 * suite::PI / 44714.2,
                 F = 2.0 * 2.0 * suite::OMEGA * sigma;
    const double bound = (2.0 * W + sigma * sigma + F / 6.0) * a / g;
    const double want[6] = {s.h, s.k, s.l, s.hp, s.kp, s.lp};
    const char* label[6] = {"h", "k", "l", "h'", "k'", "l'"};
    for (int i = 0; i < 6; ++i)
      EXPECT_LT(std::fabs(r.v[i] / want[i] - 1.0), bound) << label[i] << " " << r.v[i] << " without rotation "
                                                          << want[i] << ", bound " << bound;
    EXPECT_LT(r.v[3], 0.0) << "h'_2 is negative: the load presses the surface down";
  }
}

// Degree 1000: fsolns.dat writes the degree under I3 as asterisks, and lovenum takes it
// from the leading potential term 1/N of solution 2. The load number h' of a high
// degree tends to that of a point load on an elastic half-space, -(1 - nu) g^2 / (2 pi
// mu G) = -(1 - nu) (2/3) rho g a / mu for a homogeneous sphere, nu = lambda / (2 (lambda
// + mu)) (100/202 here): -0.7915; at degree 1000 it lies 0.3 % short of it.
TEST(Lovenum, DegreeBeyondTheFieldOfFsolns) {
  BrindorRun run("homogeneous.mod", 1000);
  ASSERT_NE(ts::read_file(run.dir / "fsolns.dat").find("solutions =***"), std::string::npos);
  const Tool t = run.lovenum();
  ASSERT_EQ(t.status, 0) << t.err;
  const LoveRecord r = love_record(ts::read_lines(run.dir / "love.dat").at(0));
  EXPECT_EQ(r.degree, 1000);
  const double nu = 100.0 / 202.0, rho = 5500.0, g = 9.796, a = 6371e3, mu = 1.46e11;
  const double limit = -(1.0 - nu) * 2.0 / 3.0 * rho * g * a / mu;
  EXPECT_NEAR(r.v[3] / limit, 1.0, 0.01) << r.v[3] << " half-space " << limit;

  double as = 0.0, gs = 0.0;
  const earth::LoveNumbers f = full_precision(run.model, 1000, true, as, gs);
  const double full[6] = {f.h, f.k, f.l, f.hp, f.kp, f.lp};
  std::vector<double> bound;
  std::istringstream out(t.out);
  for (std::string line; std::getline(out, line);)
    if (line.rfind("  +/-", 0) == 0) {
      std::istringstream fields(line.substr(5));
      for (double b; fields >> b;) bound.push_back(b);
    }
  ASSERT_EQ(bound.size(), 6u) << t.out;
  const char* label[6] = {"h", "k", "l", "h'", "k'", "l'"};
  for (int i = 0; i < 6; ++i)
    EXPECT_LE(std::fabs(r.v[i] - full[i]), bound[i]) << label[i] << " " << r.v[i] << " at full precision " << full[i];
  EXPECT_NE(t.err.find("lovenum: warning: l' is uncertain by "), std::string::npos) << t.err;
  EXPECT_EQ(t.err.find("lovenum: warning: h' "), std::string::npos) << t.err;
}

TEST(Lovenum, CommandLine) {
  BrindorRun run("homogeneous.mod", 2);
  const std::string m = run.model, d = run.dir.path().string();
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"-h"}, {"--help"}, {m, d, "--help"}, {"-h", "too", "many", "args"}}) {
    const Tool t = run_lovenum(args);
    EXPECT_EQ(t.status, 0);
    EXPECT_EQ(t.out.rfind("usage: lovenum MODEL-FILE [FOLDER]\n", 0), 0u) << t.out;
    EXPECT_EQ(t.err, "");
    EXPECT_FALSE(run.has_love());
  }
  struct Wrong {
    std::vector<std::string> args;
    std::string message;
  };
  const std::string typed = "--\x1b]0;t\x07" + std::string(200, 'y');
  const std::string shown = "\"--\\x1B]0;t\\x07" + std::string(66, 'y') + "...[cut, 208 characters in all]\"";
  const std::string see = " (see lovenum --help)\n";
  for (const Wrong& w : {Wrong{{}, "lovenum: missing MODEL-FILE (0 of the 1 operands needed were given)" + see},
                         Wrong{{m, d, "third"}, "lovenum: too many operands: \"third\" after FOLDER (at most 2)" + see},
                         Wrong{{"-x", m, d}, "lovenum: unknown option \"-x\"" + see},
                         Wrong{{"--model=x", m}, "lovenum: unknown option \"--model=x\"" + see},
                         Wrong{{m, typed}, "lovenum: unknown option " + shown + see}}) {
    const Tool t = run_lovenum(w.args);
    EXPECT_EQ(t.status, 2);
    EXPECT_EQ(t.out, "");
    EXPECT_EQ(t.err, w.message);
    EXPECT_FALSE(run.has_love());
  }
  // "--" ends the options: a model file whose name begins with a minus sign.
  fs::copy_file(m, run.dir / "-model");
  fs::current_path(run.dir.path());
  const Tool t = run_lovenum({"--", "-model"});
  fs::current_path(fs::temp_directory_path());
  EXPECT_EQ(t.status, 0) << t.err;
  EXPECT_TRUE(run.has_love());
}

// Each refusal: status 2, one line on the error stream with its message, and no
// love.dat (nor a temporary file) left behind; an existing love.dat stays as it was.
TEST(Lovenum, Refusals) {
  struct Case {
    const char* what;
    int degree;
    std::function<void(BrindorRun&, std::string& model)> spoil;
    const char* message;
    const char* more = "";
  };
  auto last_line_of = [](const fs::path& p) { return ts::read_lines(p).back(); };
  auto set_lines = [](const fs::path& p, const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& l : lines) text += l + "\n";
    ts::write_file(p, text);
  };
  const std::vector<Case> cases = {
      {"no fsolns.dat", 2, [](BrindorRun& r, std::string&) { fs::remove(r.dir / "fsolns.dat"); },
       "fsolns.dat not found"},
      {"no fs3.dat", 2, [](BrindorRun& r, std::string&) { fs::remove(r.dir / "fs3.dat"); }, "fs3.dat not found"},
      {"no model file", 2, [](BrindorRun& r, std::string& m) { m = (r.dir / "missing.mod").string(); },
       "missing.mod not found"},
      {"a solution that stops short of the surface", 2,
       [&](BrindorRun& r, std::string&) {
         std::vector<std::string> lines = ts::read_lines(r.dir / "fs2.dat");
         lines.pop_back();
         set_lines(r.dir / "fs2.dat", lines);
       },
       "fs2.dat: the last record lies at 6273.11 km, not at the surface radius 6371.00 km"},
      {"degree 0", 0, [](BrindorRun&, std::string&) {}, "the run is of degree 0; Love numbers are defined from degree 2"},
      {"the model of another run", 2,
       [](BrindorRun& r, std::string& m) {
         m = (r.dir / "prem_ic.mod").string();
         ts::write_file(m, ts::read_file(ts::data_dir() / "prem_ic.mod"));
       },
       "is not the one of the run: its title is \"PREM inner core"},
      {"the same title over other central values", 2,
       [](BrindorRun& r, std::string& m) {
         std::string text = ts::read_file(m);
         const std::size_t row1 = text.find("    1460.0");
         text.replace(row1, 10, "    1470.0");
         m = (r.dir / "edited.mod").string();
         ts::write_file(m, text);
       },
       "is not the one of the run: the leading series term of component 2 of solution 1"},
      {"two equal solutions at the surface", 2,
       [&](BrindorRun& r, std::string&) {
         std::vector<std::string> lines = ts::read_lines(r.dir / "fs2.dat");
         lines.back() = last_line_of(r.dir / "fs1.dat");
         set_lines(r.dir / "fs2.dat", lines);
       },
       "surface conditions of degree 2 (y2, y4 and the potential condition on the three solutions at the surface): "
       "linsol: the 3 x 3 matrix is singular"},
      // Damaged or mixed run files: a torn record, files of two runs.
      {"a torn last record of fs1.dat", 2,
       [&](BrindorRun& r, std::string&) {
         std::vector<std::string> lines = ts::read_lines(r.dir / "fs1.dat");
         lines.back().resize(40);
         set_lines(r.dir / "fs1.dat", lines);
       },
       "(the last): the record is torn, it holds 40 of the 91 columns of a solution record"},
      {"fs3.dat cut inside its last record", 2,
       [](BrindorRun& r, std::string&) { fs::resize_file(r.dir / "fs3.dat", fs::file_size(r.dir / "fs3.dat") - 30); },
       "fs3.dat, record", "(the last): the record is torn, it holds 62 of the 91 columns"},
      {"fs2.dat of a run of degree 3", 2,
       [](BrindorRun& r, std::string&) {
         BrindorRun other("homogeneous.mod", 3);
         fs::copy_file(other.dir / "fs2.dat", r.dir / "fs2.dat", fs::copy_options::overwrite_existing);
       },
       "fs2.dat, record 1: component", "(the run of degree 2): the solution files and fsolns.dat are not of one run"},
      {"fsolns.dat of a run of degree 3", 2,
       [](BrindorRun& r, std::string&) {
         BrindorRun other("homogeneous.mod", 3);
         fs::copy_file(other.dir / "fsolns.dat", r.dir / "fsolns.dat", fs::copy_options::overwrite_existing);
       },
       "fs1.dat, record 1: component", "(the run of degree 3): the solution files and fsolns.dat are not of one run"},
      {"a record more in fs3.dat", 2,
       [&](BrindorRun& r, std::string&) {
         std::vector<std::string> lines = ts::read_lines(r.dir / "fs3.dat");
         lines.push_back(lines.back());
         set_lines(r.dir / "fs3.dat", lines);
       },
       ": brindor writes a record to each solution file at every radius, so they are not the files of one run"},
      {"an endless fs1.dat", 2,
       [](BrindorRun& r, std::string&) {
         fs::remove(r.dir / "fs1.dat");
         fs::create_symlink("/dev/zero", r.dir / "fs1.dat");
       },
       "line 1 of solution file", "fs1.dat is too long: more than 1048576 characters"},
      {"a file that brindor did not write", 2,
       [](BrindorRun& r, std::string&) { ts::write_file(r.dir / "fsolns.dat", "title\n\n     something else\n\n\n\n"); },
       "fsolns.dat, record 3, columns 6-47: \"something else\" where brindor writes \"Degree of computed"},
  };
  for (const bool older : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.what);
      BrindorRun run("homogeneous.mod", c.degree);
      std::string model = run.model;
      c.spoil(run, model);
      if (older) ts::write_file(run.dir / "love.dat", "an older love.dat\n");
      const auto before = ts::folder_state(run.dir.path());
      const Tool t = run_lovenum({model, run.dir.path().string()});
      EXPECT_EQ(t.status, 2);
      EXPECT_EQ(t.out, "");
      EXPECT_EQ(t.err.rfind("lovenum: ", 0), 0u) << t.err;
      EXPECT_NE(t.err.find(c.message), std::string::npos) << t.err;
      EXPECT_NE(t.err.find(c.more), std::string::npos) << t.err;
      EXPECT_EQ(t.err.find(".partial-"), std::string::npos) << "a report that names a temporary file: " << t.err;
      EXPECT_EQ(t.err.find('\n'), t.err.size() - 1) << t.err;
      if (older)
        EXPECT_EQ(ts::read_file(run.dir / "love.dat"), "an older love.dat\n");
      else
        EXPECT_FALSE(run.has_love());
      for (const auto& e : fs::directory_iterator(run.dir.path()))
        EXPECT_EQ(e.path().filename().string().rfind(".love", 0), std::string::npos) << e.path();
      EXPECT_TRUE(ts::folder_state(run.dir.path()) == before) << "a file of the folder was changed";
    }
  }
}

}  // namespace

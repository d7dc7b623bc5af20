// The dialogue of brindor and the Earth model file.
#include "brindor.hpp"

#include <cstdio>
#include <string>
#include <vector>

#include "driver.hpp"
#include "file_name.hpp"
#include "model_files.hpp"

namespace earth {

namespace {

// The console dialogue.
const rec::Format kAskFile("(1X,'Type in Earth model file name.')");
const rec::Format kAskPeriod(
    "(1X,'Enter period in hours, azimuthal number and',1X,'inertial and Coriolis switches',/,"
    "'(1 for in, 0 for out).')");
const rec::Format kTableTitle("(/,/,5X,'Radius',6X,'Rho',4X,'Lambda',7X,'Mu',6X,'Gzero')");
const rec::Format kTableUnits("(6X,'(km)',5X,'(gm/cc)',2X,'(kbars)',4X,'(kbars)',2X,'(cm/sec/sec)',/)");
const rec::Format kAskDegree("(1X,'Enter degree N of fundamental solutions to',1X,'be computed')");

std::string quoted(const std::string& text) { return "'" + text + "'"; }

std::string km(double metres) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.4f km", metres * 0.001);
  return buf;
}

}  // namespace

RunData read_run(rec::Units& units) {
  RunData run;

  units.write_formatted(6, kAskFile);
  const std::string name = rec::read_file_name(units, "Earth model file");
  const std::string file = quoted(rec::shown_text(rec::trimmed(name)));
  units.open_unit(1, name, rec::Status::OLD);
  units.open_unit(2, SOLUTIONS_FILE, rec::Status::UNKNOWN);
  units.open_unit(3, SOLUTION_FILES[0], rec::Status::UNKNOWN);
  units.open_unit(4, SOLUTION_FILES[1], rec::Status::UNKNOWN);
  units.open_unit(7, SOLUTION_FILES[2], rec::Status::UNKNOWN);

  units.write_formatted(6, kAskPeriod);
  double hours = 0.0;
  int mazim = 0, inert = 0, coriol = 0;
  units.read_list({hours, mazim, inert, coriol});
  if (hours == 0.0) {
    throw rec::Failure("the period typed (first value of the answer to the period prompt) is zero; "
                       "the inertial and Coriolis terms divide by it");
  }
  set_period(run, hours, mazim, inert, coriol);

  std::vector<std::string> title(10, std::string(7, ' '));
  units.read_formatted(1, MODEL_TITLE, {title});
  units.write_formatted(2, MODEL_TITLE_OUT, {title});
  units.write_formatted(6, MODEL_TITLE_OUT, {title});

  int unused = 0;
  units.read_formatted(1, MODEL_RECORD2, {unused});
  std::vector<int> counts(8, 0);
  units.read_formatted(1, MODEL_RECORD3, {counts});
  const int n = counts[0];
  if (n < 4 || n > RunData::MAXKNOT) {
    throw rec::Failure("Earth model file " + file + ", record 3, columns 1-10: the number of model rows " +
                       std::to_string(n) + " is outside 4 .. " + std::to_string(RunData::MAXKNOT));
  }
  run.NKNOT = n;

  units.write_formatted(6, kTableTitle);
  units.write_formatted(6, kTableUnits);
  std::vector<double> radius(n), rho(n), lam(n), mu(n), g(n);
  for (int i = 0; i < n; ++i) units.read_formatted(1, MODEL_ROW, {radius[i], rho[i], lam[i], mu[i], g[i]});
  for (int i = 0; i < n; ++i) {
    set_row(run, i + 1, radius[i], rho[i], lam[i], mu[i], g[i]);
    units.write_formatted(6, MODEL_ROW, {radius[i], rho[i], lam[i], mu[i], g[i]});
  }

  // The first knot becomes R0; from there the radii must increase strictly.
  double below = run.R0;
  for (int i = 2; i <= n; ++i) {
    const double r = run.RADIUS[i - 1];
    if (!(r > below)) {
      const std::string what =
          i == 2 ? "the " + km(run.R0) + " that replaces the radius of row 1"
                 : km(below) + " of row " + std::to_string(i - 1);
      throw rec::Failure("Earth model file " + file + ", record " + std::to_string(MODEL_FIRST_ROW_RECORD + i - 1) +
                         " (model row " + std::to_string(i) + "), columns 2-11: the radius " + km(r) +
                         " does not exceed " + what + "; the radii must increase strictly");
    }
    below = r;
  }
  // The system divides by the shear modulus (the tangential displacement's derivative
  // is the shear stress over mu): a fluid row, mu = 0, makes it singular there, and the
  // adaptive step would creep toward that radius without end. Only solid models are
  // integrated.
  for (int i = 1; i <= n; ++i) {
    if (!(mu[i - 1] > 0.0)) {
      throw rec::Failure("Earth model file " + file + ", record " + std::to_string(MODEL_FIRST_ROW_RECORD + i - 1) +
                         " (model row " + std::to_string(i) + "), columns 32-41: the shear modulus " +
                         std::to_string(mu[i - 1]) +
                         " kbar is not positive; the equations integrated hold only for a solid at "
                         "every radius");
    }
  }
  if (run.RHO[0] == 0.0) {
    throw rec::Failure("Earth model file " + file + ", record " + std::to_string(MODEL_FIRST_ROW_RECORD) +
                       " (model row 1), columns 12-21: the central density is zero, which gives "
                       "no finite first step of the integration");
  }
  set_tables(run);

  units.write_formatted(6, kAskDegree);
  int ndeg = 0;
  units.read_list({ndeg});
  if (ndeg < 0) {
    throw rec::Failure("the degree N typed (answer to the degree prompt) is " + std::to_string(ndeg) +
                       "; it must not be negative");
  }
  run.NDEG = ndeg;
  return run;
}

}  // namespace earth

void run_brindor(rec::Units& units) {
  const earth::RunData run = earth::read_run(units);
  earth::fundamental_solutions(units, run);
  units.stop_run();
}

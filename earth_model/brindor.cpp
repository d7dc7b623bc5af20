// The dialogue of brindor and the Earth model file.
#include "brindor.hpp"

#include <string>
#include <vector>

#include "driver.hpp"
#include "file_name.hpp"
#include "model_files.hpp"
#include "model_reader.hpp"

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

  const std::vector<std::string> title = read_model_title(units, 1);
  units.write_formatted(2, MODEL_TITLE_OUT, {title});
  units.write_formatted(6, MODEL_TITLE_OUT, {title});

  const int n = read_model_count(units, 1, file);

  units.write_formatted(6, kTableTitle);
  units.write_formatted(6, kTableUnits);
  const ModelRows rows = read_model_rows(units, 1, n);
  for (int i = 0; i < n; ++i)
    units.write_formatted(6, MODEL_ROW, {rows.radius[i], rows.rho[i], rows.lambda[i], rows.mu[i], rows.g[i]});
  set_model(run, rows, file);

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

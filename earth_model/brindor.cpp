// The dialogue of brindor and the Earth model file.
#include "brindor.hpp"

#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "driver.hpp"
#include "file_name.hpp"
#include "model_files.hpp"
#include "model_reader.hpp"
#include "record_fields.hpp"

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

// The first data element of a layout's format.
const rec::Element& data_element(const rec::Format& f) {
  // Elements of other kinds are passed over; a layout without a number field is a programming
  // error, hence invalid_argument and not a rec::Failure.
  for (const rec::Element& e : f.elements())
    if (e.kind == rec::Element::F || e.kind == rec::Element::I) return e;
  throw std::invalid_argument("format text \"" + f.text() + "\" has no I or F element");
}

// Whether fsolns.dat's field of the layout holds the value: the record layer writes
// asterisks for one that does not fit, and the value would be lost to every reader of
// the run.
bool field_holds(const rec::Format& f, double value) {
  // The trial write goes into a string, so no unit is touched, and width and digits come from the
  // layout itself, so the limit follows any change to it.
  const rec::Element& e = data_element(f);
  std::string text;
  rec::fields::put_fixed(text, e.width, e.digits, value);
  return text.find('*') == std::string::npos;
}

bool field_holds(const rec::Format& f, int value) {
  std::string text;
  rec::fields::put_int(text, data_element(f).width, value);
  return text.find('*') == std::string::npos;
}

}  // namespace

// Prompts, answers and file reads form one fixed sequence: file name, period line, model title,
// count, rows, degree. Unit 1 is the model, units 2, 3, 4 and 7 take the solutions, and unit 6
// shows the dialogue. An answer that cannot be used ends the run with a rec::Failure, by which
// time the output units are already open.
RunData read_run(rec::Units& units) {
  RunData run;

  units.write_formatted(6, kAskFile);
  const std::string name = rec::read_file_name(units, "Earth model file");
  // The quoted form is passed on as a label; the file is opened under the name as it was read.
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
  // Only an exact zero is caught here, before set_period; a negative period goes on to the field
  // test below.
  if (hours == 0.0) {
    throw rec::Failure("the period typed (first value of the answer to the period prompt) is zero; "
                       "the inertial and Coriolis terms divide by it");
  }
  set_period(run, hours, mazim, inert, coriol);
  // The test is on run.PERIOD, the value in seconds, not on the hours typed.
  if (!field_holds(SOLUTIONS_PERIOD, run.PERIOD)) {
    const rec::Element& e = data_element(SOLUTIONS_PERIOD);
    const double unit = std::pow(10.0, -e.digits);
    // The point takes one column of the width, and a minus sign takes another from the negative
    // side. A field of width 10 with 2 digits, for example, would hold 9999999.99 down to
    // -999999.99.
    const double hi = std::pow(10.0, e.width - 1 - e.digits) - unit, lo = -(std::pow(10.0, e.width - 2 - e.digits) - unit);
    char text[320];
    std::snprintf(text, sizeof text,
                  "the period typed (first value of the answer to the period prompt) is %.6g h, %.6g s; the period "
                  "field of fsolns.dat (F%d.%d, seconds) holds periods from %.*f s to %.*f s (%.1f h to %.1f h)",
                  hours, run.PERIOD, e.width, e.digits, e.digits, lo, e.digits, hi, lo / 3600.0, hi / 3600.0);
    throw rec::Failure(text);
  }
  if (!field_holds(SOLUTIONS_AZIMUTH, mazim)) {
    const int w = data_element(SOLUTIONS_AZIMUTH).width;
    // An integer field has no point, so only the sign costs a column: width 5 would give 99999
    // down to -9999. Rounding keeps an inexact power from being cut to the integer below.
    const long hi = std::lround(std::pow(10.0, w)) - 1, lo = -(std::lround(std::pow(10.0, w - 1)) - 1);
    throw rec::Failure("the azimuthal number typed (second value of the answer to the period prompt) is " +
                       std::to_string(mazim) + "; the azimuthal number field of fsolns.dat (I" + std::to_string(w) +
                       ") holds from " + std::to_string(lo) + " to " + std::to_string(hi));
  }

  const std::vector<std::string> title = read_model_title(units, 1);
  units.write_formatted(2, MODEL_TITLE_OUT, {title});
  units.write_formatted(6, MODEL_TITLE_OUT, {title});

  const int n = read_model_count(units, 1, file);

  units.write_formatted(6, kTableTitle);
  units.write_formatted(6, kTableUnits);
  // All rows are read before the first is printed, and they are shown as read, before set_model
  // takes them into the run.
  const ModelRows rows = read_model_rows(units, 1, n);
  for (int i = 0; i < n; ++i)
    units.write_formatted(6, MODEL_ROW, {rows.radius[i], rows.rho[i], rows.lambda[i], rows.mu[i], rows.g[i]});
  set_model(run, rows, file);

  units.write_formatted(6, kAskDegree);
  int ndeg = 0;
  units.read_list({ndeg});
  // Zero is allowed; the azimuthal number must then be 0 as well.
  if (ndeg < 0) {
    throw rec::Failure("the degree N typed (answer to the degree prompt) is " + std::to_string(ndeg) +
                       "; it must not be negative");
  }
  // The spherical harmonics of degree N have azimuthal numbers -N to N.
  if (run.MAZIM > ndeg || run.MAZIM < -ndeg) {
    // This test has to wait until here because the degree is the last answer: degree 2 admits -2
    // to 2, so 3 is refused.
    throw rec::Failure("the azimuthal number " + std::to_string(run.MAZIM) +
                       " typed (second value of the answer to the period prompt) is larger in size than the degree " +
                       std::to_string(ndeg) + " typed (answer to the degree prompt): a spherical harmonic of "
                       "degree N has an azimuthal number from -N to N");
  }
  run.NDEG = ndeg;
  return run;
}

}  // namespace earth

// The input is complete and checked before any solution is computed, and the run is constant from
// then on. A failure in either call leaves this function by exception, so stop_run is reached only
// after both have returned.
void run_brindor(rec::Units& units) {
  const earth::RunData run = earth::read_run(units);
  earth::fundamental_solutions(units, run);
  units.stop_run();
}

/*
 * Turns a pole file of one of three layouts into parallel vectors of times, coordinates,
 * uncertainties and line numbers, in milliarcseconds. read_series settles the layout first, from
 * detect_layout when the caller leaves it open. C04 days come ready parsed from read_c04; the
 * other two layouts are read record by record through a Fortran-like unit, after a first pass that
 * counts the lines. Problems found here are thrown as rec::Failure, so no partly filled series is
 * returned.
 */
#include "input.hpp"

#include <sys/stat.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>

#include "c04.hpp"
#include "constants.hpp"
#include "failure.hpp"
#include "oskarn.hpp"
#include "pole_series.hpp"
#include "record.hpp"
#include "text_lines.hpp"

namespace polespec {

namespace {

constexpr double MAS = 1000.0;  // milliarcseconds per arcsecond

// On Linux a stream can open a folder and fail only when it is read, so the folder is caught
// first. A name that stat cannot find passes here and is reported by the open that follows.
void refuse_folder(const std::string& name) {
  struct stat st {};
  if (::stat(name.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
    throw rec::Failure("the input " + name + " is a folder, not a file");
}

// The number of lines of the file and whether any is not blank.
int count_lines(const std::string& name) {
  std::ifstream in(name);
  if (!in) throw rec::Failure("cannot open " + name + ": " + std::strerror(errno));
  rec::LineReader lines(in, name);
  std::string line;
  int n = 0;
  while (lines.next(line)) ++n;
  return n;
}

// what names the quantity in the message, so the user learns which field of which line to mend.
void finite(const std::string& name, int line, const char* what, double v) {
  if (!std::isfinite(v))
    throw rec::Failure("line " + std::to_string(line) + " of " + name + ": " + what + " is not a finite number");
}

}  // namespace

const char* layout_name(Layout layout) {
  switch (layout) {
    case Layout::C04: return "c04";
    case Layout::Eops: return "eops";
    case Layout::Dated: return "dated";
    default: return "auto";
  }
}

Layout detect_layout(const std::string& name) {
  refuse_folder(name);
  std::ifstream in(name);
  if (!in) throw rec::Failure("cannot open " + name + ": " + std::strerror(errno));
  rec::LineReader lines(in, name);
  std::string line;
  while (lines.next(line)) {
    if (line.find_first_not_of(" \t") == std::string::npos) continue;
    // A C04 file begins with its header text or with a year in column 1.
    const std::string front = line.substr(0, 30);
    // The letters are looked for as well as column 1, since a header line may itself start with
    // blanks.
    if (line[0] != ' ' || front.find_first_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz") != std::string::npos)
      return Layout::C04;
    // Only the first line that is not blank decides; here it starts with a blank and holds
    // something after it, so the cut from column 2 is valid.
    const std::string head = line.substr(1, 12);
    return head.find('.') != std::string::npos ? Layout::Eops : Layout::Dated;
  }
  throw rec::Failure(name + " holds no data: every line is blank");
}

Series read_series(const std::string& name, Layout layout) {
  refuse_folder(name);
  if (layout == Layout::Auto) layout = detect_layout(name);
  Series s;
  if (layout == Layout::C04) {
    for (const C04Day& d : read_c04(name)) {
      finite(name, d.line, "x", d.x);
      finite(name, d.line, "y", d.y);
      finite(name, d.line, "the uncertainty of x", d.ex);
      finite(name, d.line, "the uncertainty of y", d.ey);
      // An MJD counts from JD 2400000.5 and the series from JD 2400000, hence the half day: MJD
      // 40000 becomes 40000.5.
      s.t.push_back(d.mjd + 0.5);
      s.x.push_back(d.x * MAS);
      s.y.push_back(d.y * MAS);
      s.sx.push_back(d.ex * MAS);
      s.sy.push_back(d.ey * MAS);
      s.line.push_back(d.line);
    }
    return s;
  }
  // The loop below reads exactly this many records, so it needs no end-of-file test; a blank line
  // counts as a record as well.
  const int lines = count_lines(name);
  if (lines == 0) throw rec::Failure(name + " holds no records");
  std::istringstream no_input;
  std::ostringstream no_output;
  rec::Units units(no_input, no_output, "");
  units.open_unit(1, name, rec::Status::OLD);
  for (int i = 1; i <= lines; ++i) {
    double t = 0.0, x = 0.0, y = 0.0, sx = 0.0, sy = 0.0;
    if (layout == Layout::Eops) {
      EopRecord r;
      read_eop(units, 1, r);
      t = r.epoch();
      x = r.x() * MAS;
      y = r.y() * MAS;
      sx = r.sx() * MAS;
      sy = r.sy() * MAS;
    } else {
      std::int32_t number = 0, year = 0, month = 0, day = 0;
      double ty = 0.0, X = 0.0, Y = 0.0, SX = 0.0, SY = 0.0;
      units.read_formatted(1, pole::DATED_FORMAT, {number, year, month, day, ty, X, Y, SX, SY});
      t = ty * suite::YEAR_LENGTH + suite::ORIGIN_EPOCH;
      x = X * 10.0;
      // The file holds y with its sign turned and both coordinates in hundredths of an arcsecond:
      // 12.5 and -30 become x = 125 and y = 300 mas. dated_text in output.cpp does the reverse, so
      // the two must change together.
      y = -(Y * 10.0);
      sx = SX * 10.0;
      sy = SY * 10.0;
    }
    finite(name, i, "the time", t);
    finite(name, i, "x", x);
    finite(name, i, "y", y);
    // Equal times are refused as well as falling ones, so the times of these two layouts rise
    // strictly. The test on i keeps back() off an empty vector.
    if (i > 1 && !(s.t.back() < t))
      throw rec::Failure("line " + std::to_string(i) + " of " + name + ": its time does not come after that of line " +
                         std::to_string(i - 1) + " (a blank or repeated record?)");
    s.t.push_back(t);
    s.x.push_back(x);
    s.y.push_back(y);
    s.sx.push_back(sx);
    s.sy.push_back(sy);
    s.line.push_back(i);
  }
  units.stop_run();
  return s;
}

}  // namespace polespec

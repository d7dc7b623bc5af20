/*
 * Turns a fixed-column text series of daily Earth orientation values into C04Day records, refusing
 * the file as a whole at the first line that does not fit. read_c04 passes over the header, then
 * takes each field from its column range through int_field or real_field, both of which rest on
 * field_text. iso_date then gives an independent check of the written date against the MJD. Days
 * are compared with the one before, so the returned series is never empty and strictly increases
 * in MJD, though it may have gaps.
 */
#include "c04.hpp"

#include <sys/stat.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "caldat.hpp"
#include "failure.hpp"
#include "record_fields.hpp"

const char* const C04_LAYOUT = "FORMAT(3(I4),I7,2(F11.6),2(F12.7),2(F11.6),2(F11.6),2(F11.7),2(F12.6))";

namespace {

// The text of columns col .. col + width - 1 (from 1) without blanks around it; empty
// when the line ends before them.
std::string field_text(const std::string& line, int col, int width) {
  // A line that ends inside the columns also gives an empty text, so a number cut short is never
  // read as a smaller one. The test also keeps substr from throwing when col lies past the end.
  if (static_cast<int>(line.size()) < col - 1 + width) return "";
  std::string s = line.substr(col - 1, width);
  const std::size_t a = s.find_first_not_of(' ');
  if (a == std::string::npos) return "";
  const std::size_t b = s.find_last_not_of(' ');
  return s.substr(a, b - a + 1);
}

// The whole trimmed text must be consumed: "20 5" stops at the inner blank and is refused. errno
// is cleared first because strtol sets it on overflow but never resets it. v keeps its old value
// on failure.
bool int_field(const std::string& line, int col, int width, int& v) {
  const std::string s = field_text(line, col, width);
  if (s.empty()) return false;
  char* end = nullptr;
  errno = 0;
  const long r = std::strtol(s.c_str(), &end, 10);
  if (end != s.c_str() + s.size() || errno != 0) return false;
  v = static_cast<int>(r);
  return true;
}

bool real_field(const std::string& line, int col, int width, double& v) {
  const std::string s = field_text(line, col, width);
  if (s.empty()) return false;
  char* end = nullptr;
  v = std::strtod(s.c_str(), &end);
  return end == s.c_str() + s.size();
}

bool blank(const std::string& line) { return line.find_first_not_of(" \t") == std::string::npos; }

std::string columns(int col, int width) {
  return "columns " + std::to_string(col) + "-" + std::to_string(col + width - 1);
}

}  // namespace

// MJD 0 begins at Julian date 2400000.5, so noon of that day is the whole number 2400001. For
// example, MJD 51544 gives 2451545, which is 2000-01-01.
std::string iso_date(int mjd) {
  std::int32_t month = 0, day = 0, year = 0;
  caldat(mjd + 2400001, month, day, year);  // the Julian day number of the day's noon
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", year, month, day);
  return text;
}

std::vector<C04Day> read_c04(const std::string& name) {
  struct stat st {};
  // Opening a folder as a stream can succeed on Linux and fail only on reading, so it is caught
  // here under its own message. When stat itself fails, the open below reports the reason.
  if (::stat(name.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
    throw rec::Failure("C04 file " + name + " is a folder, not a file");
  std::ifstream in(name);
  if (!in) throw rec::Failure("cannot open C04 file " + name + ": " + std::strerror(errno));
  std::vector<C04Day> days;
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    // Files with CRLF line ends leave the '\r' on the line, where it would otherwise count as a
    // column.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (blank(line)) continue;
    C04Day d;
    d.line = number;
    // The header: the lines before the first data line that do not begin with a year.
    if (days.empty() && !int_field(line, 1, 4, d.year)) {
      // A header need not declare a format, but one that does must match C04_LAYOUT exactly, apart
      // from trailing blanks. Once a day has been stored this branch is closed, and a line without
      // a year is reported as damaged.
      const std::size_t f = line.find("FORMAT(");
      if (f != std::string::npos) {
        std::string declared = line.substr(f);
        declared.erase(declared.find_last_not_of(' ') + 1);
        if (declared != C04_LAYOUT)
          throw rec::Failure("C04 file " + name + " declares the layout " + declared + " on line " +
                             std::to_string(number) + "; the converter reads the daily layout " + C04_LAYOUT);
      }
      continue;
    }
    // Builds the exception and leaves the throw to the caller. The layout ends at column 155, so
    // the 160 characters quoted show all of its fields.
    const auto damaged = [&](const std::string& what) {
      // The line as it stands, cut after the columns of the layout.
      const std::string text = rec::fields::escaped(line.substr(0, 160)) + (line.size() > 160 ? "..." : "");
      std::string report =
          "damaged line " + std::to_string(number) + " of C04 file " + name + ": " + what + ": \"" + text + "\"";
      // Before any day is accepted, the likely cause is a file in another layout, so the expected
      // one is added.
      if (days.empty()) report += std::string(" (the converter reads the daily layout ") + C04_LAYOUT + ")";
      return rec::Failure(report);
    };
    // Fields touch without separators, so they are found by column and not by splitting at blanks.
    // "1962   1   1  37665" gives year 1962, month 1, day 1 and MJD 37665.
    const struct {
      int col, width;
      int* v;
      const char* what;
    } ints[] = {{1, 4, &d.year, "year"}, {5, 4, &d.month, "month"}, {9, 4, &d.day, "day"}, {13, 7, &d.mjd, "MJD"}};
    for (const auto& f : ints)
      if (!int_field(line, f.col, f.width, *f.v))
        throw damaged(columns(f.col, f.width) + " (" + f.what + ") hold no whole number");
    // Each column start is the previous start plus its width: 20 + 11 = 31, up to 144 + 12 = 156,
    // one past the last column. A change to one width moves all the entries after it.
    struct {
      int col, width;
      double* v;
      const char* what;
    } const reals[] = {{20, 11, &d.x, "x"},          {31, 11, &d.y, "y"},           {42, 12, &d.ut1, "UT1-UTC"},
                       {54, 12, &d.lod, "LOD"},      {66, 11, &d.dX, "dX"},         {77, 11, &d.dY, "dY"},
                       {88, 11, &d.ex, "x Err"},     {99, 11, &d.ey, "y Err"},      {110, 11, &d.eut1, "UT1-UTC Err"},
                       {121, 11, &d.elod, "LOD Err"}, {132, 12, &d.edX, "dX Err"},  {144, 12, &d.edY, "dY Err"}};
    for (const auto& r : reals) {
      // real_field would fail on a short line too; testing the length first lets the report tell a
      // truncated line from a bad number.
      if (static_cast<int>(line.size()) < r.col - 1 + r.width)
        throw damaged("the line ends at column " + std::to_string(line.size()) + ", before " +
                      columns(r.col, r.width) + " (" + r.what + ")");
      if (!real_field(line, r.col, r.width, *r.v))
        throw damaged(columns(r.col, r.width) + " (" + r.what + ") hold no number");
    }
    // Both dates are printed with the same pattern, so equal strings mean the same day. This
    // catches fields that are numbers but disagree with one another.
    if (iso_date(d.mjd) != [&] {
          char text[40];
          std::snprintf(text, sizeof text, "%04d-%02d-%02d", d.year, d.month, d.day);
          return std::string(text);
        }())
      throw damaged("the date in columns 1-12 is not that of MJD " + std::to_string(d.mjd) + " (" +
                    iso_date(d.mjd) + ")");
    // Equal days are refused as well as falling ones; gaps pass. day_of in the converter relies on
    // this order.
    if (!days.empty() && d.mjd <= days.back().mjd)
      throw damaged("MJD " + std::to_string(d.mjd) + " does not follow MJD " + std::to_string(days.back().mjd) +
                    " of line " + std::to_string(days.back().line));
    days.push_back(d);
  }
  // getline ends the loop alike at end of file and on a read error; bad() tells the error apart,
  // so a partial series is not returned.
  if (in.bad()) throw rec::Failure("cannot read C04 file " + name + ": " + std::strerror(errno));
  if (days.empty())
    throw rec::Failure("no data lines in C04 file " + name + ": the converter reads the daily layout " +
                       C04_LAYOUT + ", one day per line from year, month, day and MJD in columns 1-19 on");
  return days;
}

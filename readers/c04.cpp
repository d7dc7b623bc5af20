/*
 * Reads Earth orientation series in two fixed-column daily layouts, the 14 and the 20 C04 series,
 * into one record per day. read_c04 opens the file and hands the stream to read_c04_text, which
 * settles the layout from the first line that is not blank, skips the header and cuts each line by
 * the column table of that layout. The same tables let c04_field tell where a value of a day stood
 * in its line. Reading is all or nothing: the first line that does not fit ends it with a
 * rec::Failure, and the days returned are in strictly increasing MJD.
 */
#include "c04.hpp"

#include <sys/stat.h>

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <span>

#include "caldat.hpp"
#include "failure.hpp"
#include "number_text.hpp"
#include "record.hpp"
#include "record_fields.hpp"
#include "text_lines.hpp"

// A FORMAT line in a header is compared with this text character by character, so a change here
// changes which files are accepted. It must agree with C04_FIELDS: 3 × 4 + 7 = 19 columns come
// before x, which starts at 20.
const char* const C04_LAYOUT = "FORMAT(3(I4),I7,2(F11.6),2(F12.7),2(F11.6),2(F11.6),2(F11.7),2(F12.6))";
// Only quoted in messages, but it describes C04_20_FIELDS: 4 × 4 + 10 = 26 columns come before x,
// which starts at 27.
const char* const C04_20_LAYOUT =
    "FORMAT(4(I4),F10.2,2(F12.6),F12.7,2(F12.6),2(F12.6),F12.7,2(F12.6),F12.7,2(F12.6),2(F12.6),F12.7)";

namespace {

// The text of columns col .. col + width - 1 (from 1) without blanks around it; empty
// when the line ends before them.
std::string field_text(const std::string& line, int col, int width) {
  // The whole field must be there: column 20 with width 11 needs a line of at least 30 characters,
  // otherwise a cut number could pass for a complete one.
  if (static_cast<int>(line.size()) < col - 1 + width) return "";
  std::string s = line.substr(col - 1, width);
  const std::size_t a = s.find_first_not_of(' ');
  if (a == std::string::npos) return "";
  const std::size_t b = s.find_last_not_of(' ');
  return s.substr(a, b - a + 1);
}

// On failure v keeps its value. The text must be used up to its end, so "2 4" or "12a" is refused.
bool int_field(const std::string& line, int col, int width, int& v) {
  const std::string s = field_text(line, col, width);
  if (s.empty()) return false;
  char* end = nullptr;
  // strtol sets errno on overflow but does not clear it on success, so an older error would
  // otherwise count as one of this field.
  errno = 0;
  const long r = std::strtol(s.c_str(), &end, 10);
  if (end != s.c_str() + s.size() || errno != 0) return false;
  // The fields read through here are at most 7 columns wide, so the value fits an int.
  v = static_cast<int>(r);
  return true;
}

// A decimal number: an optional sign, digits with an optional point (at least one
// digit), an optional exponent E or e with an optional sign and digits. strtod alone
// would also take nan, inf and hexadecimal values, which no C04 file holds.
bool decimal(const std::string& s) {
  // k moves over one part after another, and the text passes only if nothing is left at the end.
  // "-.5", "5." and "1e3" pass; ".", "1e" and "1 2" do not.
  std::size_t k = 0;
  if (k < s.size() && (s[k] == '+' || s[k] == '-')) ++k;
  std::size_t digits = 0;
  while (k < s.size() && std::isdigit(static_cast<unsigned char>(s[k]))) ++k, ++digits;
  if (k < s.size() && s[k] == '.') {
    ++k;
    while (k < s.size() && std::isdigit(static_cast<unsigned char>(s[k]))) ++k, ++digits;
  }
  if (digits == 0) return false;
  if (k < s.size() && (s[k] == 'E' || s[k] == 'e')) {
    ++k;
    if (k < s.size() && (s[k] == '+' || s[k] == '-')) ++k;
    std::size_t e = 0;
    while (k < s.size() && std::isdigit(static_cast<unsigned char>(s[k]))) ++k, ++e;
    if (e == 0) return false;
  }
  return k == s.size();
}

// 1: a number; 0: not a decimal number; -1: a decimal number beyond the range of a double.
int real_field(const std::string& line, int col, int width, double& v) {
  // A field that is blank or cut off by the end of the line also gives 0, and v is then left
  // alone; with 1 and -1 it has been written.
  const std::string s = field_text(line, col, width);
  if (s.empty() || !decimal(s)) return 0;
  v = std::strtod(s.c_str(), nullptr);
  // strtod returns infinity on overflow, so "1e999" gives -1.
  return std::isfinite(v) ? 1 : -1;
}

bool blank(const std::string& line) { return line.find_first_not_of(" \t") == std::string::npos; }

std::string columns(int col, int width) {
  return "columns " + std::to_string(col) + "-" + std::to_string(col + width - 1);
}

}  // namespace

std::string iso_date(int mjd) {
  std::int32_t month = 0, day = 0, year = 0;
  // An MJD begins at midnight and a Julian day at noon, hence 2400001 rather than 2400000.5: MJD
  // 51544 gives 2451545, which is 2000-01-01.
  caldat(mjd + 2400001, month, day, year);  // the Julian day number of the day's noon
  return rec::iso_date(year, month, day);
}

// Each row holds the first column (counted from 1), the width, the name for messages and the
// member that takes the value. The fields adjoin, 20 + 11 = 31 and so on up to column 155, and are
// read in this order, so the first bad one is reported.
const C04Field C04_FIELDS[12] = {
    {20, 11, "x", &C04Day::x},           {31, 11, "y", &C04Day::y},           {42, 12, "UT1-UTC", &C04Day::ut1},
    {54, 12, "LOD", &C04Day::lod},       {66, 11, "dX", &C04Day::dX},         {77, 11, "dY", &C04Day::dY},
    {88, 11, "x Err", &C04Day::ex},      {99, 11, "y Err", &C04Day::ey},      {110, 11, "UT1-UTC Err", &C04Day::eut1},
    {121, 11, "LOD Err", &C04Day::elod}, {132, 12, "dX Err", &C04Day::edX},   {144, 12, "dY Err", &C04Day::edY}};

// Here LOD follows the pole rates, and the rates and their errors are extra. Each field is 12
// wide, from column 27 to 218.
const C04Field C04_20_FIELDS[16] = {
    {27, 12, "x", &C04Day::x},               {39, 12, "y", &C04Day::y},
    {51, 12, "UT1-UTC", &C04Day::ut1},       {63, 12, "dX", &C04Day::dX},
    {75, 12, "dY", &C04Day::dY},             {87, 12, "x rate", &C04Day::xrate},
    {99, 12, "y rate", &C04Day::yrate},      {111, 12, "LOD", &C04Day::lod},
    {123, 12, "x Err", &C04Day::ex},         {135, 12, "y Err", &C04Day::ey},
    {147, 12, "UT1-UTC Err", &C04Day::eut1}, {159, 12, "dX Err", &C04Day::edX},
    {171, 12, "dY Err", &C04Day::edY},       {183, 12, "x rate Err", &C04Day::exrate},
    {195, 12, "y rate Err", &C04Day::eyrate}, {207, 12, "LOD Err", &C04Day::elod}};

// Finds the row by comparing member pointers in the table of the day's own layout. The result
// points into that static table; it is null for a value the layout lacks, such as xrate in a day
// of the 14 series, so callers must check it.
const C04Field* c04_field(const C04Day& day, double C04Day::*value) {
  const bool c20 = day.layout == C04Layout::C20;
  const C04Field* first = c20 ? C04_20_FIELDS : C04_FIELDS;
  const std::size_t n = c20 ? std::size(C04_20_FIELDS) : std::size(C04_FIELDS);
  for (std::size_t k = 0; k < n; ++k)
    if (first[k].value == value) return first + k;
  return nullptr;
}

std::vector<C04Day> read_c04(const std::string& name) {
  struct stat st {};
  const std::string shown = rec::shown_text(name);
  // Opening a folder for reading can succeed on Linux and fail only at the first read, so it is
  // told apart beforehand. If stat itself fails, the open below reports the reason.
  if (::stat(name.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
    throw rec::Failure("C04 file " + shown + " is a folder, not a file");
  std::ifstream in(name, std::ios::binary);
  if (!in) throw rec::Failure("cannot open C04 file " + shown + ": " + std::strerror(errno));
  std::vector<C04Day> days = read_c04_text(in, name);
  // A read error can end the loop over the lines just as the end of the file does; without this
  // test a series cut short would pass for a complete one.
  if (in.bad()) throw rec::Failure("cannot read C04 file " + shown + ": " + std::strerror(errno));
  return days;
}

// The stream may come from anywhere; the name is used only in messages.
std::vector<C04Day> read_c04_text(std::istream& in, const std::string& name_given) {
  const std::string name = rec::shown_text(name_given);
  std::vector<C04Day> days;
  std::string line;
  rec::LineReader lines(in, "C04 file " + name);
  bool known = false;  // whether the layout is told yet, by the first line that is not blank
  C04Layout layout = C04Layout::C14;
  while (lines.next(line)) {
    const int number = static_cast<int>(lines.number());
    if (blank(line)) continue;
    if (!known) {
      known = true;
      // The choice is made once and holds for all later lines, so one input cannot mix the two
      // layouts.
      if (line[0] == '#') layout = C04Layout::C20;
    }
    const bool c20 = layout == C04Layout::C20;
    C04Day d;
    d.line = number;
    d.layout = layout;
    // The header: in the 20 layout its lines begin with "#"; in the 14 layout they are
    // the lines before the first data line that do not begin with a year.
    if (c20 && days.empty() && line[0] == '#') continue;
    // Header lines are accepted only until the first day is stored; after that, a line without a
    // year is reported as damaged. The year written to d here is read again with the other whole
    // numbers below.
    if (!c20 && days.empty() && !int_field(line, 1, 4, d.year)) {
      const std::size_t f = line.find("FORMAT(");
      if (f != std::string::npos) {
        std::string declared = line.substr(f);
        declared.erase(declared.find_last_not_of(' ') + 1);
        // A header that declares another format is refused at once, since its columns would be cut
        // in the wrong places. One that declares none is accepted, and the checks on each line
        // have to do.
        if (declared != C04_LAYOUT)
          throw rec::Failure("C04 file " + name + " declares the layout " + rec::shown_text(declared) + " on line " +
                             std::to_string(number) + "; the converter reads the daily layout " + C04_LAYOUT);
      }
      continue;
    }
    const char* const read = c20 ? C04_20_LAYOUT : C04_LAYOUT;
    // Builds the failure and returns it; the caller throws. Until a day has been read the expected
    // layout is added, as the whole input may then be in another one.
    const auto damaged = [&](const std::string& what) {
      // The line as it stands, escaped and cut as the record layer shows a text.
      std::string report = "damaged line " + std::to_string(number) + " of C04 file " + name + ": " + what + ": \"" +
                           rec::shown_text(line) + "\"";
      if (days.empty())
        report += std::string(" (the converter reads the daily layout ") + read + (c20 ? " of the 20 C04 series)" : ")");
      return rec::Failure(report);
    };
    struct Whole {
      int col, width;
      int* v;
      const char* what;
    };
    int hour = 0;
    // The entries point into this line's d, so the tables are made anew for each line. In the 14
    // layout the MJD is a whole number; in the 20 layout it has decimals and is read separately
    // below.
    const Whole ints14[] = {{1, 4, &d.year, "year"}, {5, 4, &d.month, "month"}, {9, 4, &d.day, "day"},
                            {13, 7, &d.mjd, "MJD"}};
    const Whole ints20[] = {{1, 4, &d.year, "year"}, {5, 4, &d.month, "month"}, {9, 4, &d.day, "day"},
                            {13, 4, &hour, "hour"}};
    for (const Whole& f : c20 ? std::span<const Whole>(ints20) : std::span<const Whole>(ints14))
      if (!int_field(line, f.col, f.width, *f.v))
        throw damaged(columns(f.col, f.width) + " (" + f.what + ") hold no whole number");
    if (c20) {
      // The day's MJD at 0h: F10.2 in columns 17-26, a whole number of days.
      double mjd = 0.0;
      // 59580.00 passes and 59580.50 does not. The bound of 1e8 keeps both the cast to int and the
      // addition of 2400001 in iso_date within range.
      if (real_field(line, 17, 10, mjd) != 1 || mjd != std::floor(mjd) || std::fabs(mjd) > 1e8)
        throw damaged(columns(17, 10) + " (MJD) hold no whole day (\"" + rec::fields::shown(field_text(line, 17, 10)) +
                      "\")");
      d.mjd = static_cast<int>(mjd);
      if (hour != 0)
        throw damaged("the hour in columns 13-16 is " + std::to_string(hour) +
                      ", not 0: the suite reads the daily series at 0h UTC");
    }
    // The two tables differ in length, so spans give both branches of the choice one type.
    for (const C04Field& r : c20 ? std::span<const C04Field>(C04_20_FIELDS) : std::span<const C04Field>(C04_FIELDS)) {
      // Tested first so that a short line is reported as such and not as a missing number; the
      // substr calls in the messages below also rely on the columns being there.
      if (static_cast<int>(line.size()) < r.col - 1 + r.width)
        throw damaged("the line ends at column " + std::to_string(line.size()) + ", before " +
                      columns(r.col, r.width) + " (" + r.what + ")");
      const int got = real_field(line, r.col, r.width, d.*r.value);
      if (got == 0)
        throw damaged(columns(r.col, r.width) + " (" + r.what + ") hold no decimal number (\"" +
                      rec::fields::shown(line.substr(r.col - 1, r.width)) + "\")");
      if (got < 0)
        throw damaged(columns(r.col, r.width) + " (" + r.what + ") hold \"" +
                      rec::fields::shown(line.substr(r.col - 1, r.width)) + "\", beyond the range of a number");
    }
    // Date and MJD are read from separate columns and must name the same day, which also catches a
    // line whose columns have shifted.
    if (iso_date(d.mjd) != rec::iso_date(d.year, d.month, d.day))
      throw damaged("the date in columns 1-12 is not that of MJD " + std::to_string(d.mjd) + " (" +
                    iso_date(d.mjd) + ")");
    // Missing days are allowed, repeated or earlier ones are not: after 59580, 59590 passes but
    // 59580 and 59579 fail.
    if (!days.empty() && d.mjd <= days.back().mjd)
      throw damaged("MJD " + std::to_string(d.mjd) + " does not follow MJD " + std::to_string(days.back().mjd) +
                    " of line " + std::to_string(days.back().line));
    d.text = line;
    days.push_back(std::move(d));
  }
  // An input that is empty or all blank never settles the layout, so it gets the message of the 14
  // series, the starting value.
  if (days.empty()) {
    if (layout == C04Layout::C20)
      throw rec::Failure("no data lines in C04 file " + name + " after its header of lines beginning with #: the " +
                         "converter reads the daily layout " + C04_20_LAYOUT + " of the 20 C04 series");
    throw rec::Failure("no data lines in C04 file " + name + ": the converter reads the daily layout " +
                       C04_LAYOUT + ", one day per line from year, month, day and MJD in columns 1-19 on");
  }
  return days;
}

// Reading a daily series of Earth orientation parameters in the IERS C04 layouts: the
// 14 C04 layout (a text header, then year, month, day, MJD and twelve values a line) and
// the 20 C04 layout published since 2023 (a header of lines beginning with "#", then
// year, month, day, hour, MJD and sixteen values a line, the pole's rates among them).
#pragma once

#include <istream>
#include <string>
#include <vector>

#include "field.hpp"

// The two layouts of a C04 file.
enum class C04Layout { C14, C20 };

// One day of a C04 series: its date at 0h UTC, its Modified Julian Date and the
// values as the file holds them (angles in arcseconds, times in seconds; the pole's
// rates in arcseconds per day, 0 in the 14 layout, which has none), the layout of its
// file and the number of the line that held it.
struct C04Day {
  int year = 0, month = 0, day = 0;
  int mjd = 0;
  C04Layout layout = C04Layout::C14;
  double xrate = 0.0, yrate = 0.0, exrate = 0.0, eyrate = 0.0;  // the 20 layout's rates and their uncertainties
  double x = 0.0, y = 0.0;      // pole coordinates
  double ut1 = 0.0, lod = 0.0;  // UT1-UTC and length-of-day excess
  double dX = 0.0, dY = 0.0;    // celestial pole offsets
  double ex = 0.0, ey = 0.0, eut1 = 0.0, elod = 0.0, edX = 0.0, edY = 0.0;  // their uncertainties
  int line = 0;
  std::string text;  // the line as the file holds it (without its line end)
};

// The real-valued fields of a C04 data line: their first column (from 1), width,
// name and where read_c04 puts their value; C04_FIELDS those of the 14 layout,
// C04_20_FIELDS those of the 20 layout.
struct C04Field {
  int col, width;
  const char* what;
  double C04Day::*value;
};
extern const C04Field C04_FIELDS[12];
extern const C04Field C04_20_FIELDS[16];

// c04_field: the field of a day's layout that holds the given value; nullptr when the
// layout has none (the rates in the 14 layout).
const C04Field* c04_field(const C04Day& day, double C04Day::*value);

// read_c04_text: the data lines of the text of a C04 file, as read_c04 reads them;
// name names the file in reports.
std::vector<C04Day> read_c04_text(std::istream& in, const std::string& name);

// The layouts that read_c04 takes: the 14 layout as its header states it, and the
// 20 layout's Fortran format as the IERS describe it.
extern const char* const C04_LAYOUT;
extern const char* const C04_20_LAYOUT;

// The fields of a day as read_c04 gives it (C04Day): its date, its values and their
// uncertainties in the order of C04_LAYOUT, and the line of the file that holds it.
inline constexpr formats::Field C04_DAY_FIELDS[] = {
    formats::int_field("year", "", "calendar year (0h UTC)"),
    formats::int_field("month", "", "month"),
    formats::int_field("day", "", "day"),
    formats::int_field("mjd", "d", "Modified Julian Date"),
    formats::real_field("x", "arcsec", "pole x"),
    formats::real_field("y", "arcsec", "pole y"),
    formats::real_field("ut1", "s", "UT1-UTC"),
    formats::real_field("lod", "s", "length-of-day excess"),
    formats::real_field("dX", "arcsec", "celestial pole offset dX"),
    formats::real_field("dY", "arcsec", "celestial pole offset dY"),
    formats::real_field("sigma_x", "arcsec", "uncertainty of x"),
    formats::real_field("sigma_y", "arcsec", "uncertainty of y"),
    formats::real_field("sigma_ut1", "s", "uncertainty of UT1-UTC"),
    formats::real_field("sigma_lod", "s", "uncertainty of LOD"),
    formats::real_field("sigma_dX", "arcsec", "uncertainty of dX"),
    formats::real_field("sigma_dY", "arcsec", "uncertainty of dY"),
    formats::int_field("line", "", "line of the file that holds the day"),
};

// iso_date: the date of an MJD as YYYY-MM-DD.
std::string iso_date(int mjd);

// read_c04: given the name of a C04 file, returns its data lines in file order.
// The layout is told by the first line that is not blank: one beginning with "#" is
// the 20 layout's header, anything else the 14 layout's.
// - 14 layout: a data line holds the integers year, month, day and MJD in columns 1-4,
//   5-8, 9-12 and 13-19 and then the twelve values in their columns (2F11.6, 2F12.7,
//   2F11.6, 2F11.6, 2F11.7, 2F12.6). The lines before the first data line (the header)
//   are passed over when their columns 1-4 hold no integer.
// - 20 layout: the header's lines begin with "#"; a data line holds year, month, day
//   and hour (4I4), the MJD (F10.2) and the sixteen values (C04_20_FIELDS). The hour
//   must be 0 and the MJD that of 0h of the date: the suite reads the daily series.
// Blank lines are passed over everywhere.
//
// Watch for: every other line is a damaged line and throws rec::Failure with its line
// number, the columns and the field that are wrong and the line's text (escaped and
// cut as the record layer shows texts): a field that is not a decimal number (nan,
// inf and hexadecimal values included) or whose value overflows (1e999), a line too
// short for its fields, a date that is not the calendar date of its MJD, days that do
// not increase. A line longer than rec::MAX_RECORD characters is refused as soon as
// it is, a folder, a file without data lines and a header that declares another
// layout with the layout expected.
std::vector<C04Day> read_c04(const std::string& name);

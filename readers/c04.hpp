// Reading a daily series of Earth orientation parameters in the IERS C04 layout.
#pragma once

#include <istream>
#include <string>
#include <vector>

// One day of a C04 series: its date at 0h UTC, its Modified Julian Date and the
// values as the file holds them (angles in arcseconds, times in seconds), and the
// number of the line that held it.
struct C04Day {
  int year = 0, month = 0, day = 0;
  int mjd = 0;
  double x = 0.0, y = 0.0;      // pole coordinates
  double ut1 = 0.0, lod = 0.0;  // UT1-UTC and length-of-day excess
  double dX = 0.0, dY = 0.0;    // celestial pole offsets
  double ex = 0.0, ey = 0.0, eut1 = 0.0, elod = 0.0, edX = 0.0, edY = 0.0;  // their uncertainties
  int line = 0;
  std::string text;  // the line as the file holds it (without its line end)
};

// The real-valued fields of a C04 data line: their first column (from 1), width,
// name and where read_c04 puts their value.
struct C04Field {
  int col, width;
  const char* what;
  double C04Day::*value;
};
extern const C04Field C04_FIELDS[12];

// read_c04_text: the data lines of the text of a C04 file, as read_c04 reads them;
// name names the file in reports.
std::vector<C04Day> read_c04_text(std::istream& in, const std::string& name);

// The layout that read_c04 takes, as the C04 header states it.
extern const char* const C04_LAYOUT;

// iso_date: the date of an MJD as YYYY-MM-DD.
std::string iso_date(int mjd);

// read_c04: given the name of a C04 file, returns its data lines in file order.
// A data line holds the integers year, month, day and MJD in columns 1-4, 5-8, 9-12
// and 13-19 and then the twelve values in their columns (2F11.6, 2F12.7, 2F11.6,
// 2F11.6, 2F11.7, 2F12.6). The lines before the first data line (the header) are
// passed over when their columns 1-4 hold no integer; blank lines are passed over
// everywhere.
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

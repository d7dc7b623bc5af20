// Reading a daily series of Earth orientation parameters in the IERS C04 layout.
#pragma once

#include <string>
#include <vector>

// One day of a C04 series: its date at 0h UTC, its Modified Julian Date and the
// values as the file holds them (angles in arcseconds, times in seconds).
struct C04Day {
  int year = 0, month = 0, day = 0;
  int mjd = 0;
  double x = 0.0, y = 0.0;      // pole coordinates
  double ut1 = 0.0, lod = 0.0;  // UT1-UTC and length-of-day excess
  double dX = 0.0, dY = 0.0;    // celestial pole offsets
  double ex = 0.0, ey = 0.0, eut1 = 0.0, elod = 0.0, edX = 0.0, edY = 0.0;  // their uncertainties
};

// read_c04: given the name of a C04 file, returns its data lines in file order.
// A data line is one whose columns 1-4, 5-8, 9-12 and 13-19 hold the integers year,
// month, day and MJD; every other line (the header, blank lines) is passed over. The
// sixteen fields of a data line are taken from their columns (3I4, I7, 2F11.6,
// 2F12.7, 2F11.6, 2F11.6, 2F11.7, 2F12.6).
//
// Watch for: a data line with a field that is not a number, a line too short for its
// fields, days that do not increase, or a file without data lines throws rec::Failure
// naming the file and the line.
std::vector<C04Day> read_c04(const std::string& name);

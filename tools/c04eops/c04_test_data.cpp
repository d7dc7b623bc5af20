/*
 * Builds the text of a C04 file from formulas in the MJD, so a test can call made_up() again for a
 * day and compare it with what the converter wrote. c04_file() puts HEADER before one c04_line()
 * per day, and the column widths in c04_line() must stay those of the FORMAT line in HEADER.
 */
#include "c04_test_data.hpp"

#include <cmath>
#include <cstdio>


namespace c04_test {

const char* const HEADER =
    "               EOP (IERS) 14 C04 TIME SERIES\n"
    "\n"
    "             FORMAT(3(I4),I7,2(F11.6),2(F12.7),2(F11.6),2(F11.6),2(F11.7),2(F12.6))\n"
    "##################################################################################\n"
    "      Date      MJD      x          y        UT1-UTC       LOD         dX        dY\n"
    "     (0h UTC)\n"
    "\n";

C04Day made_up(int mjd, int offsets_from) {
  C04Day d;
  std::sscanf(iso_date(mjd).c_str(), "%d-%d-%d", &d.year, &d.month, &d.day);
  d.mjd = mjd;
  const double s = std::sin(0.0172 * mjd), c = std::cos(0.0145 * mjd);
  // Rounded to the decimals that c04_line() prints, six here and seven for ut1 and lod, so that
  // the number read back from the text equals this one exactly.
  d.x = std::round(0.25 * s * 1e6) / 1e6;
  d.y = std::round((0.3 + 0.2 * c) * 1e6) / 1e6;
  d.ut1 = std::round(0.8 * c * 1e7) / 1e7;
  d.lod = std::round(0.002 * (1 + s) * 1e7) / 1e7;
  d.dX = mjd < offsets_from ? 0.0 : std::round(0.0003 * c * 1e6) / 1e6;
  d.dY = mjd < offsets_from ? 0.0 : std::round(-0.0002 * s * 1e6) / 1e6;
  d.ex = (32 + mjd % 7) / 1e6;
  d.ey = (22 + mjd % 5) / 1e6;
  d.eut1 = 0.0000094;
  d.elod = 0.0000070;
  d.edX = 0.000067;
  d.edY = (51 + mjd % 3) / 1e6;
  return d;
}

std::string c04_line(const C04Day& d) {
  char line[200];
  std::snprintf(line, sizeof line, "%4d%4d%4d%7d%11.6f%11.6f%12.7f%12.7f%11.6f%11.6f%11.6f%11.6f%11.7f%11.7f%12.6f%12.6f\n",
                d.year, d.month, d.day, d.mjd, d.x, d.y, d.ut1, d.lod, d.dX, d.dY, d.ex, d.ey, d.eut1, d.elod,
                d.edX, d.edY);
  return line;
}

std::string c04_file(int first, int last, int offsets_from) {
  std::string text = HEADER;
  for (int m = first; m <= last; ++m) text += c04_line(made_up(m, offsets_from));
  return text;
}

}  // namespace c04_test

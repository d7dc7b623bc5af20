/*
 * Converts between series times and civil dates by way of the Julian day number, which belongs to
 * noon; the half days added and subtracted here move between that noon and midnight.
 */
#include "dates.hpp"

#include <cmath>
#include <cstdint>
#include <cstdio>

#include "caldat.hpp"
#include "constants.hpp"
#include "tool_line.hpp"
#include "number_text.hpp"

namespace polespec {

namespace {

// The Julian day number of a Gregorian date (the integer day count of its noon).
long long day_number(long long y, long long m, long long d) {
  // January and February count as months 10 and 11 of the year before, so a leap day ends its
  // year.
  const long long a = (14 - m) / 12;
  const long long yy = y + 4800 - a;
  const long long mm = m + 12 * a - 3;
  return d + (153 * mm + 2) / 5 + 365 * yy + yy / 4 - yy / 100 + yy / 400 - 32045;
}

}  // namespace

std::string date_text(double t) {
  const double j = std::floor(t + suite::JULIAN_OFFSET + 0.5);
  // Written so that NaN fails too, before the cast to 32 bits.
  if (!(j >= 0.0 && j < 2147483647.0)) return "(no date)";
  std::int32_t month = 0, day = 0, year = 0;
  caldat(static_cast<std::int32_t>(j), month, day, year);
  return rec::iso_date(year, month, day);
}

bool day_start(const std::string& text, double& t) {
  rec::ToolDate date;
  if (!rec::read_date(text, date)) return false;
  // For 2000-01-01: 2451545 - 0.5 - 2400000 = 51544.5.
  t = (static_cast<double>(day_number(date.year, date.month, date.day)) - 0.5) - suite::JULIAN_OFFSET;
  return true;
}

double decimal_year(double t) {
  const std::string d = date_text(t);
  int y = 0;
  std::sscanf(d.c_str(), "%d", &y);
  double a = 0.0, b = 0.0;
  day_start(rec::iso_date(y, 1, 1), a);
  day_start(rec::iso_date(y + 1, 1, 1), b);
  // The divisor is 365 or 366 days.
  return y + (t - a) / (b - a);
}

}  // namespace polespec

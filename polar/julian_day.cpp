/*
 * Cuts a Real Julian date to a 32-bit day number, after a range test phrased so that NaN fails it
 * too.
 */
#include "julian_day.hpp"

#include <cstdio>

#include "failure.hpp"

std::int32_t julian_day(double r, const std::string& where) {
  if (!(r > -2147483649.0 && r < 2147483648.0)) {
    char text[64];
    std::snprintf(text, sizeof text, "%.6g", r);
    throw rec::Failure(where + ": the time gives the Julian date " + text +
                       ", beyond the day numbers that can be dated");
  }
  return static_cast<std::int32_t>(r);
}

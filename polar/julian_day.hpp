// The Julian day number of a Real time on the scale of the EOP input series.
#pragma once

#include <cstdint>
#include <string>

// julian_day(r, where): r (the time plus the Julian day offset, in days) cut toward zero.
// Watch for: a time whose day number does not fit a 32-bit integer (or is not a number)
// throws rec::Failure naming where it came from; no time of the chain comes near.
std::int32_t julian_day(double r, const std::string& where);

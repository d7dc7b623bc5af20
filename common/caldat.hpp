// The calendar date of a Julian day number.
#pragma once

#include <cstdint>

// caldat(julian, month, day, year): the calendar date of the Julian day number julian.
// Day numbers up to 2299160 (1582 October 4) are dated in the Julian calendar, from
// 2299161 (1582 October 15) on in the Gregorian calendar. There is no year 0: the year
// before 1 is -1. month is set to 1 .. 12, day to 1 .. 31, year is never 0.
//
// Every cut takes the integer part of a Real toward zero; the Real steps use the
// constants 0.25, 36524.25, 122.1, 365.25 and 30.6001 in double precision.
//
// Watch for: the dates are those of the calendars for day numbers from 0 upward
// (checked against an independent computation over 0 .. 2600000). A negative day
// number goes through the same steps and gives no meaningful date.
void caldat(std::int32_t julian, std::int32_t& month, std::int32_t& day, std::int32_t& year);

#include "caldat.hpp"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

struct Date {
  std::int32_t year, month, day;
};

Date date_of(std::int32_t julian) {
  Date d{};
  caldat(julian, d.month, d.day, d.year);
  return d;
}

TEST(Caldat, KnownDates) {
  struct Row {
    std::int32_t julian, year, month, day;
  };
  const Row rows[] = {
      {0, -4713, 1, 1},          {1721423, -1, 12, 31},    {1721424, 1, 1, 1},
      {2299160, 1582, 10, 4},    {2299161, 1582, 10, 15},  {2415079, 1900, 2, 28},
      {2415080, 1900, 3, 1},     {2440588, 1970, 1, 1},    {2444089, 1979, 8, 3},
      {2451604, 2000, 2, 29},    {2451605, 2000, 3, 1},    {2445552, 1983, 8, 5},
      {2455137, 2009, 11, 1},
  };
  for (const Row& r : rows) {
    const Date d = date_of(r.julian);
    EXPECT_EQ(d.year, r.year) << r.julian;
    EXPECT_EQ(d.month, r.month) << r.julian;
    EXPECT_EQ(d.day, r.day) << r.julian;
  }
}

// The day number of a date by the integer formulas of the two calendars (years counted
// astronomically: 0 is the year before 1), which share nothing with caldat's steps.
std::int64_t day_number(Date d, bool gregorian) {
  const std::int64_t y_astro = d.year < 0 ? d.year + 1 : d.year;
  const std::int64_t a = (14 - d.month) / 12;
  const std::int64_t y = y_astro + 4800 - a;
  const std::int64_t m = d.month + 12 * a - 3;
  std::int64_t j = d.day + (153 * m + 2) / 5 + 365 * y + y / 4;
  return gregorian ? j - y / 100 + y / 400 - 32045 : j - 32083;
}

int days_in_month(Date d, bool gregorian) {
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (d.month != 2) return days[d.month - 1];
  const std::int64_t y = d.year < 0 ? d.year + 1 : d.year;
  const bool leap = gregorian ? (y % 4 == 0 && (y % 100 != 0 || y % 400 == 0)) : (y % 4 == 0);
  return leap ? 29 : 28;
}

// Every day number of the range gives a valid date of its calendar that maps back to the
// same day number, so consecutive day numbers give consecutive dates.
TEST(Caldat, WholeRangeAgreesWithTheCalendarFormulas) {
  int failures = 0;
  for (std::int32_t j = 0; j <= 2600000 && failures < 10; ++j) {
    const Date d = date_of(j);
    const bool gregorian = j >= 2299161;
    const bool valid = d.year != 0 && d.month >= 1 && d.month <= 12 && d.day >= 1 &&
                       d.day <= days_in_month(d, gregorian);
    if (!valid || day_number(d, gregorian) != j) {
      ++failures;
      ADD_FAILURE() << "julian " << j << " gives " << d.year << " " << d.month << " " << d.day;
    }
  }
}

}  // namespace

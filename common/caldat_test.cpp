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

// The steps of the routine written out literally: 32-bit integers, each Real step on
// the exact Real values of its integer operands, each cut toward zero; the constants
// 122.1 and 30.6001 in double or in single precision.
template <typename Constant>
Date by_the_steps(std::int32_t julian) {
  const double c122 = static_cast<Constant>(122.1), c306 = static_cast<Constant>(30.6001);
  std::int32_t a = julian;
  if (julian > 2299160) {
    const std::int32_t alpha = static_cast<std::int32_t>((static_cast<double>(julian - 1867216) - 0.25) / 36524.25);
    a = julian + alpha - static_cast<std::int32_t>(0.25 * static_cast<double>(alpha)) + 1;
  }
  const std::int32_t b = a + 1524;
  const std::int32_t c = static_cast<std::int32_t>(6680.0 + (static_cast<double>(b - 2439870) - c122) / 365.25);
  const std::int32_t d = 365 * c + static_cast<std::int32_t>(0.25 * static_cast<double>(c));
  const std::int32_t e = static_cast<std::int32_t>(static_cast<double>(b - d) / c306);
  Date r{};
  r.day = b - d - static_cast<std::int32_t>(c306 * static_cast<double>(e));
  r.month = e - 1;
  if (r.month > 12) r.month = r.month - 12;
  r.year = c - 4715;
  if (r.month > 2) r.year = r.year - 1;
  if (r.year <= 0) r.year = r.year - 1;
  return r;
}

// The same dates as the literal steps with either precision of the constants, over the
// day numbers of the suite and some negative ones, which go through the same steps.
TEST(Caldat, SameDatesAsTheLiteralSteps) {
  int failures = 0;
  for (std::int32_t j = -200000; j <= 2600000 && failures < 10; ++j) {
    const Date d = date_of(j), s = by_the_steps<double>(j), f = by_the_steps<float>(j);
    if (d.year != s.year || d.month != s.month || d.day != s.day ||
        (j >= 0 && (d.year != f.year || d.month != f.month || d.day != f.day))) {
      ++failures;
      ADD_FAILURE() << "julian " << j << " gives " << d.year << " " << d.month << " " << d.day
                    << ", the steps " << s.year << " " << s.month << " " << s.day << " / "
                    << f.year << " " << f.month << " " << f.day;
    }
  }
}

}  // namespace

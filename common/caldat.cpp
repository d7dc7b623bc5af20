#include "caldat.hpp"

// The integer part of a Real, toward zero. The steps below keep their intermediate
// integers in 64 bits so that no day number can overflow them; over the day numbers of
// the calendars they are the same values as in 32 bits.
static std::int64_t cut(double r) { return static_cast<std::int64_t>(r); }

void caldat(std::int32_t julian, std::int32_t& month, std::int32_t& day, std::int32_t& year) {
  const std::int64_t jd = julian;
  std::int64_t a;
  if (jd > 2299160) {
    const std::int64_t alpha = cut((static_cast<double>(jd - 1867216) - 0.25) / 36524.25);
    a = jd + alpha - cut(0.25 * static_cast<double>(alpha)) + 1;
  } else {
    a = jd;
  }
  const std::int64_t b = a + 1524;
  const std::int64_t c = cut(6680.0 + (static_cast<double>(b - 2439870) - 122.1) / 365.25);
  const std::int64_t d = 365 * c + cut(0.25 * static_cast<double>(c));
  const std::int64_t e = cut(static_cast<double>(b - d) / 30.6001);
  std::int64_t dd = b - d - cut(30.6001 * static_cast<double>(e));
  std::int64_t mm = e - 1;
  if (mm > 12) mm = mm - 12;
  std::int64_t yy = c - 4715;
  if (mm > 2) yy = yy - 1;
  if (yy <= 0) yy = yy - 1;
  month = static_cast<std::int32_t>(mm);
  day = static_cast<std::int32_t>(dd);
  year = static_cast<std::int32_t>(yy);
}

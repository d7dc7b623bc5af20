// Calendar dates of the times of a pole series, and times of calendar dates.
#pragma once

#include <string>

namespace polespec {

// date_text(t): the civil date (UTC) of the time t, days on the scale of the EOP series
// (JD - 2400000), as YYYY-MM-DD: the caldat date of the Julian day number of the noon
// of that day, floor(t + 2400000 + 0.5).
// Watch for: the chain dates its records by cutting t + 2400000 toward zero, which
// gives the day before for times before noon; polespec's tables show the civil date.
std::string date_text(double t);

// day_start(text, t): the time of 0h UTC of the date YYYY-MM-DD in text (Gregorian
// calendar, from 1583 on); false when text is not such a date (2021-02-30 is not).
bool day_start(const std::string& text, double& t);

// The calendar year of a time as a decimal year (for the plots' and tables' year axes):
// the year plus the fraction of its days gone.
double decimal_year(double t);

}  // namespace polespec

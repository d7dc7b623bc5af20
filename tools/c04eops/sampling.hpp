// Which days of a daily series go into the EOP input series and the nutation series.
#pragma once

#include <vector>

#include "nutation_series.hpp"
#include "pole_series.hpp"

// The record counts are those that the programs read: pole::EOP_RECORDS in the EOP
// series, of which veltrop passes over the first pole::NSKIP (before 4.0 years) and
// resamples the next pole::NGRID (strictly between 4.0 and 30.25 years), and
// nutation::SERIES_RECORDS in the nutation series.

// years_of: the time in years from the origin epoch of a day at 0h UTC given by its
// MJD, as the chain forms it: field 1 = MJD + 0.5 on the series' day scale, minus the
// origin epoch, divided by the year length.
double years_of(int mjd);

// eops_days: returns the MJDs of the 4443 EOP records, in order:
// - records 1 .. 47 spread evenly (rounded to whole days) over the days from 0 to
//   under 4.0 years, the first and last such days included;
// - records 48 .. 3560 spread evenly over the days strictly between 4.0 and 30.25
//   years, the first and last such days included (steps of 2 and 3 days);
// - records 3561 .. 4443 on the days that follow record 3560, one after the other.
std::vector<int> eops_days();

// nut_days: given the first and the last MJD that may be used, returns the MJDs of the
// 3343 nutation records: the first day and then a regular step, the largest whole
// number of days that keeps the 3343rd record within the last day. Returns an empty
// vector when the span holds fewer than 3343 days.
std::vector<int> nut_days(int first, int last);

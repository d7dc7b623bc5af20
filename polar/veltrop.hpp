// veltrop: resamples the dated pole series on a uniform time grid with a not-a-knot
// cubic spline.
#pragma once

#include <vector>

#include "record.hpp"

// The knots: TK(1 .. NGRID+2) in years, the front pad at 4.0 and the closing pad at
// 30.25 around the data times of records 48 .. 3560 of the dated pole file.
// check_knot_order(TK): refuses knots that do not increase strictly, with a report that
// names the first offending records of ppy2009a.dat (or pad) and their times and how
// many places are out of order.
void check_knot_order(const std::vector<double>& TK);

// run_veltrop: reads the 3560 records of ppy2009a.dat (unit 1, OLD), discards the first
// 47, pads the 3513 that follow at 4.0 and 30.25 years on the lines through the first
// two and the last two points, sets up the spline on those 3515 knots, and writes
// veltrop.dat (unit 2, UNKNOWN): for grid point i = 1 .. 3513 at the accumulated time
// TG = 4.0 + (i - 1/2) 26.25 / 3513 years, i, the calendar date of TG, TG and the spline
// values of 100 x and -100 y.
// Watch for: every record is read, and the knots checked, before anything is written,
// so a short or malformed input, or times that do not increase strictly between 4.0
// and 30.25 years, leave veltrop.dat empty.
void run_veltrop(rec::Units& units);

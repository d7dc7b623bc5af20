// marlune: dates the extracted pole series and turns its time into years.
#pragma once

#include "record.hpp"

// run_marlune: reads the first 3560 records of oskarn.dat (unit 1, OLD) and writes
// ppy2009a.dat (unit 2, UNKNOWN): for each, its record number as read, the calendar date
// of the Julian day number cut from (t + 44089.99375) + 2400000, the time t / 365.25636
// in years, and x * 100, y * (-100), sx * 100, sy * 100 in that order.
// Watch for: a missing input ends the run before ppy2009a.dat is opened; a short input
// or a bad field ends it at that record, with the records before it written.
void run_marlune(rec::Units& units);

// gannix: the two-sided power spectrum of the resampled pole series x + i y.
#pragma once

#include "record.hpp"

// run_gannix: reads the 3513 records of veltrop.dat (unit 1, OLD), forms the Complex
// samples x + i y, removes their mean, tapers them with the data window centred at
// 17.125 over the width 26.25, transforms them forward with fftn and writes gannix.dat
// (unit 2, UNKNOWN): 3513 records of frequency (cycles per time unit, from -1756/26.25
// to +1756/26.25 in steps of 1/26.25) and power spectral density, the squared
// magnitude of DT times the coefficient divided by the window's mean square 151/560
// and by the series length 26.25.
//
// Watch for: nothing is written before every sample has been read and transformed, so
// a short or malformed veltrop.dat leaves gannix.dat empty; records after the 3513th
// and the four integer fields of each record are not used.
void run_gannix(rec::Units& units);

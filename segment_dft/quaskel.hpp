// quaskel: the DFT of one segment of a complex series as a weighted least-squares fit
// of complex exponentials, solved through a truncated singular value decomposition.
#pragma once

#include "record.hpp"

// The whole run, through the unit table: the console dialogue, the input sequence
// file (unit 1, a dated pole file under a typed name), err.dat (unit 2), the output
// DFT file (unit 3, typed name), sv.dat (unit 4) and rec.dat (unit 7).
//
// Refuses, before the first pass and with a report naming what is wrong: a file name
// typed with more than 20 characters, a last point number before the first, a segment
// of fewer than 3 or more than 4000 points, a segment length of 0, and a sample whose
// two uncertainties are both zero.
void run_quaskel(rec::Units& units);

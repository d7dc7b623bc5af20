// brindor: the three fundamental solutions, regular at the centre, of the deformation
// equations of a rotating, self-gravitating elastic Earth model for one degree, period
// and azimuthal number.
#pragma once

#include "record.hpp"
#include "run_data.hpp"

// run_brindor: asks for the Earth model file name (at most 20 characters) and opens it
// (unit 1, OLD), then creates fsolns.dat, fs1.dat, fs2.dat, fs3.dat (units 2, 3, 4, 7);
// asks for the period in hours, the azimuthal number and the inertial and Coriolis
// switches; echoes the title to fsolns.dat and the console and the model rows, as
// read, to the console; prepares the tables and their spline; asks for the degree; and
// integrates the solutions (earth::fundamental_solutions).
//
// Refused with a report naming the answer or record: a file name longer than 20
// characters, a zero period, a model row count outside 4 .. 100 (before the rows are
// read), radii that do not increase strictly from the 1.2 km that replaces the first,
// a zero central density, a negative degree. The output files exist after any refusal
// that comes after the file name.
void run_brindor(rec::Units& units);

namespace earth {

// The dialogue and the model file up to the degree: fills and returns the run data.
RunData read_run(rec::Units& units);

}  // namespace earth

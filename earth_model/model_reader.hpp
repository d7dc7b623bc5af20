// Reading the Earth model file (its layout: formats/model_files.hpp) and checking its rows.
// brindor reads it in its dialogue, echoing what it reads as it goes; lovenum reads it
// for the surface and the central values of the run it was given.
#pragma once

#include <string>
#include <vector>

#include "record.hpp"
#include "run_data.hpp"

namespace earth {

// The model rows as the file holds them, in file units.
struct ModelRows {
  std::vector<double> radius, rho, lambda, mu, g;
};

// Record 1: the title as ten fields of 7 characters.
std::vector<std::string> read_model_title(rec::Units& units, int unit);

// Records 2 (not used) and 3: returns the row count, the first
// integer of record 3. file is the file's name as reports quote it.
// Refused with a report naming record 3: a count outside 4 .. RunData::MAXKNOT.
int read_model_count(rec::Units& units, int unit, const std::string& file);

// The n model rows, records 4 .. 3 + n.
ModelRows read_model_rows(rec::Units& units, int unit, int n);

// set_model(run, rows, file): the rows into the SI tables of run (NKNOT, RADIUS, RHO,
// LAMBDA, MU, GZERO), checked, and then the tables prepared (set_tables: RSURF, GAMMA0,
// the first knot replaced by R0, the spline matrix). Needs OMEGA2 (set_period first
// when the run rotates).
// Refused with a report naming the record and its columns: radii that do not increase
// strictly from the R0 that replaces the first; a shear modulus that is not positive
// (the system divides by it); a zero central density (no finite first step); a cubic
// spline of the density, lambda or mu through the rows (what the integration reads) that
// falls to zero or below between two rows.
void set_model(RunData& run, const ModelRows& rows, const std::string& file);

}  // namespace earth

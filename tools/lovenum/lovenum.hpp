// lovenum: the Love numbers of a brindor run, for tidal forcing and for surface
// loading, from the three fundamental solutions at the surface.
//
//   lovenum MODEL-FILE [FOLDER]
//
// Reads in FOLDER (default: the working folder) fsolns.dat and the last records of
// fs1.dat, fs2.dat, fs3.dat, and the Earth model file of the run (its name as given,
// relative to the working folder) for the surface radius and gravity. Prints the six
// numbers on standard output and writes love.dat in FOLDER: one record of the degree,
// the period in seconds, the azimuthal number, h, k, l, h', k', l'.
#pragma once

#include <filesystem>
#include <iosfwd>
#include <string>

#include "love_file.hpp"
#include "love_numbers.hpp"
#include "record.hpp"
#include "replacement.hpp"
#include "solution_reader.hpp"
#include "tool_line.hpp"

namespace earth {

// The record of love.dat: LOVE_RECORD (love_file.hpp).

// One run's Love numbers and what they belong to.
struct LoveRun {
  RunHeader header;
  double radius = 0.0;   // surface radius of the model, m
  double gravity = 0.0;  // surface gravity of the model, m/s^2
  LoveNumbers love;
  // How far each number may be off through the rounding of the fs fields to six
  // digits: the sum over the fields used of the change that half a unit of the last
  // digit of each makes (first order).
  LoveNumbers rounding;
};

// love_run(units, model, folder): reads the model file (unit 1) and the run's files in
// folder (fsolns.dat unit 2, fs1.dat, fs2.dat, fs3.dat units 3, 4, 7) and solves the
// surface conditions.
// Refused with a report: a missing or malformed file; a degree below 2; a model file
// that is not the run's (another title in fsolns.dat, or leading series terms that its
// central values do not give); solution files that are not of the run of fsolns.dat
// (their first records, the leading terms, not those of fsolns.dat: another degree or
// another run; record counts that differ); a torn first or last record of a solution
// file; a solution file whose last record is not at the model's surface radius; a
// singular surface system.
LoveRun love_run(rec::Units& units, const std::string& model, const std::filesystem::path& folder);

// write_love_file(units, outputs, love, run): the record of love.dat written through
// unit 2 to love.written(), the temporary file of the output love of outputs (or a
// device), which reports name as love.dat; outputs.commit() then puts it in place. A
// failed write throws rec::Failure with outputs' report of it.
void write_love_file(rec::Units& units, const rec::OutputSet& outputs, const rec::Replacement& love,
                     const LoveRun& run);

// rounding_bound(Z, n, a, g, GCONST, PI): LoveRun::rounding for the surface values Z as
// the fs files hold them (D14.6: half a unit of the sixth digit).
LoveNumbers rounding_bound(const Mat63& Z, int n, double a, double g, double GCONST, double PI);

// print_love(out, run): the small table of the six numbers and their rounding bounds.
void print_love(std::ostream& out, const LoveRun& run);

}  // namespace earth

// The whole tool on its command line (tool_line.hpp), on the given console, in the
// current working folder: returns the exit status (0 done or help, 2 a wrong call or a
// refused input, 3 a fault of the program). Before anything is read, love.dat is refused
// when it is one of the run's files (a model file named love.dat) or the file of a
// standard stream, a folder or a FIFO; a device is written to, never replaced.
int lovenum(int argc, const char* const* argv, std::istream& in, std::ostream& out, std::ostream& err);
// The same as the plain mode of lovenum's command line, beside --degrees, --green and --chandler.
rec::ToolMode lovenum_mode();
// The same with an empty console input.
int lovenum(int argc, const char* const* argv, std::ostream& out, std::ostream& err);

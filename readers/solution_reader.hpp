// Reading back the files that brindor writes (their layout: formats/model_files.hpp):
// fsolns.dat (the model's title, the degree, period and azimuthal number, then for each
// solution the three terms of its power series at the starting radius) and the last
// record of a solution file fs1.dat, fs2.dat or fs3.dat.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "record.hpp"
#include "run_data.hpp"

namespace earth {

// What fsolns.dat holds.
struct RunHeader {
  std::vector<std::string> title;  // ten fields of 7 characters
  int degree = 0;
  double period = 0.0;  // seconds
  int mazim = 0;
  Mat63 terms[3];  // the first, second and third series terms of each solution
};

// read_fsolns(units, unit, file): all of fsolns.dat from a unit opened OLD. Every quoted
// text of the formats must stand where brindor writes it. A degree of 1000 or more,
// which I3 writes as asterisks, is recovered from the leading term 1/N of the second
// solution's potential; a degree field that disagrees with that term is refused.
// Refused with a report naming the record: a text that is not brindor's, a period or
// azimuthal number written as asterisks, a malformed value.
RunHeader read_fsolns(rec::Units& units, int unit, const std::string& file);

// One record of a solution file.
struct SolutionRecord {
  double km = 0.0;
  double z[6] = {};
};

// What a solution file holds for lovenum: its count of records, the first (the leading
// series terms at the centre) and the last (at the surface, when the run reached it).
struct SolutionTable {
  long records = 0;
  SolutionRecord first, last;
};

// read_solution_table(units, unit, path): reads the solution file at path, connected to
// unit (opened OLD), to its end.
// Refused: an empty file; a line longer than rec::MAX_RECORD; a first or last record
// shorter than the solution record (a torn record: a copy or a disk that stopped in it);
// a malformed record.
SolutionTable read_solution_table(rec::Units& units, int unit, const std::filesystem::path& path);

}  // namespace earth

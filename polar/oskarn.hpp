// oskarn: extracts the pole coordinates and their uncertainties from the EOP input series.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "record.hpp"

// The 31 fields of one EOP record, in the order of the format: fields 1-16 Reals,
// field 17 an integer, field 18 text, fields 19-22 Reals, 23-24 text, 25-27 Reals,
// 28-31 text. Text fields are held in 8-character items.
struct EopRecord {
  std::vector<double> f1_16 = std::vector<double>(16);
  std::int32_t f17 = 0;
  std::string f18 = std::string(8, ' ');
  std::vector<double> f19_22 = std::vector<double>(4);
  std::vector<std::string> f23_24 = std::vector<std::string>(2, std::string(8, ' '));
  std::vector<double> f25_27 = std::vector<double>(3);
  std::vector<std::string> f28_31 = std::vector<std::string>(4, std::string(8, ' '));

  double epoch() const { return f1_16[0]; }  // field 1
  double x() const { return f1_16[1]; }      // field 2
  double y() const { return f1_16[2]; }      // field 3
  double sx() const { return f1_16[6]; }     // field 7
  double sy() const { return f1_16[7]; }     // field 8
};

// read_eop(units, unit, r): reads the next record of the unit under the EOP format into
// r, all 31 fields. A field that holds no valid value (also one never used) or the end
// of the file is the record layer's Failure.
void read_eop(rec::Units& units, int unit, EopRecord& r);

// run_oskarn: reads the first 4443 records of 2009a.eops (unit 1, OLD) and writes
// oskarn.dat (unit 2, UNKNOWN): for record n = 1 .. 4443 the number n, t = epoch minus
// the origin epoch 44089.99375 in days, x, its uncertainty, y and its uncertainty.
// Watch for: a missing input ends the run before oskarn.dat is opened; a short input
// or a bad field ends it at that record, with the records before it written.
void run_oskarn(rec::Units& units);

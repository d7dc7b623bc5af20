// Made-up C04 series for the tests of c04eops: every value of a day tells its MJD
// apart, so a test can say which day a record was taken from.
#pragma once

#include <string>

#include "c04.hpp"

namespace c04_test {

// The C04 header lines, before the first data line (line 8).
extern const char* const HEADER;

// A made-up day; dX and dY are zero before MJD offsets_from (45700, 1984 January 1,
// in the real series).
C04Day made_up(int mjd, int offsets_from = 45700);

// One data line in the C04 layout, with its line feed.
std::string c04_line(const C04Day& d);

// A C04-like file of the made-up days from MJD first to last.
std::string c04_file(int first, int last, int offsets_from = 45700);

}  // namespace c04_test

// read_file_name: a file name typed at the console, read under (A20).
#pragma once

#include <string>

#include "record.hpp"

namespace rec {

// Reads one console record under (A20) and returns the 20-character item (open_unit
// removes its trailing blanks). A name typed with more than 20 characters is refused
// with a Failure naming it and `what` (for example "input sequence file"), rather
// than cut to 20: a cut name could be that of another file, which opening it for
// output would empty.
std::string read_file_name(Units& units, const std::string& what);

}  // namespace rec

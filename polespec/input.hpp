// Reading a pole series from a daily C04 file, an EOP series in the layout of
// 2009a.eops, or a dated pole file (the layout of ppy2009a.dat), of any length.
#pragma once

#include <string>

#include "analysis.hpp"

namespace polespec {

enum class Layout { Auto, C04, Eops, Dated };

// The name of a layout as the command line and the reports give it: c04, eops, dated.
const char* layout_name(Layout layout);

// read_input(name): the whole text of an input, read once, so that a pipe, a FIFO or
// /dev/stdin serves as well as a file. A line longer than the record layer's cap
// (MAX_RECORD characters) ends the reading there, the text holding one character of it
// beyond the cap: every reader below refuses it, naming its line.
// Watch for: a folder, a file that cannot be opened or read throw rec::Failure.
std::string read_input(const std::string& name);

// layout_of(text, name): the layout of an input's text (name: the input's name, for
// reports). Given the text once read, so that a pipe is not read twice.
//
// The layout of a file from its first line that is not blank: a
// C04 file begins with its header (letters in its first 30 columns) or with a year in
// column 1; the records of the other
// two begin with a blank column, and an EOP record holds its epoch, with a decimal
// point, in columns 2-13, where a dated pole record holds its record number and year.
// Watch for: a file that cannot be read, or holds no line that is not blank, throws
// rec::Failure.
Layout layout_of(const std::string& text, const std::string& name);

// series_of(text, name, layout): the series of an input's text, the reports naming the
// input by name; read_series(name, layout): the same of a file, read whole first.
// The series is in milliarcseconds, with the line
// of each record:
// - C04 (read_c04): t = MJD + 0.5 (0h UTC), x and y and their uncertainties times 1000;
// - EOP series: every record under the EOP format, t = field 1, x = 1000 field 2,
//   y = 1000 field 3, uncertainties 1000 fields 7 and 8 (the units that c04eops writes:
//   arcseconds);
// - dated pole file: t = years times the year length plus the origin epoch,
//   x = 10 (100 x), y = -10 (-100 y), uncertainties 10 times theirs.
// Watch for: a damaged line, a field that is not a number or not finite, a record out
// of order throw rec::Failure naming the file and the line; a file of no record too.
Series series_of(const std::string& text, const std::string& name, Layout layout);
Series read_series(const std::string& name, Layout layout);

}  // namespace polespec

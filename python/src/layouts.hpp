// The file layouts that rotation_suite.read knows, and their reading through the
// record layer: every field comes out of rec::Units::read_formatted under the format
// text of its layout (the header beside the program that writes or reads the file), so
// that the values are those the programs read, bit for bit, and a damaged file fails
// with the report the programs give.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace pysuite {

// One field of a record: its name in the structured array, its kind (i 32-bit integer,
// f Real, s text of `width` characters), and its unit and meaning for the docs.
struct Field {
  std::string name;
  char kind = 'f';
  int width = 0;
  std::string unit;
  std::string meaning;
};

// A layout: its name, the file it describes, the format of its records (those that
// hold data), the header records passed over before them, the unit number under which
// the suite's own reader connects the file (so that reports name the same unit) and
// the fields, one per data element of the format (the table of formats::Field beside
// the format in formats/, or in readers/c04.hpp for the C04 series).
struct Layout {
  std::string name;
  std::string description;
  std::string format;
  int header_records = 0;
  int unit = 1;
  std::vector<Field> fields;
};

// Every layout, in the order the docs list them. The layouts "model" and "fsolns" are
// read by brindor's own readers and have fields of their own (below).
const std::vector<Layout>& layouts();

// The '#'-headed text tables of the newer tools (lovenum's solver, Green's function and
// Chandler tables, polespec's outputs): '#' header lines, then rows of values separated
// by blanks, one per field (the last field, where rest is set, takes the rest of the
// line with its blanks). files: the names that tell the layout. The fields are those the
// tools' writers write, in their order (python/tests/test_read.py holds every table a
// tool writes to them); lovenum's solver table names its columns in its '# columns:' line,
// each one of love_columns().
struct TableLayout {
  std::string name;
  std::string description;
  std::vector<std::string> files;
  std::vector<Field> fields;
  bool rest = false;
};
const std::vector<TableLayout>& table_layouts();

// The columns of lovenum's solver table as its '# columns:' line names them, and their
// fields.
const std::vector<std::pair<std::string, Field>>& love_columns();

// The layout of a file known from its name (the base name), or "" when none fits.
std::string layout_for_name(const std::string& base_name);

// The columns of a file read under a layout: for each field, the values of every
// record in order (ints for kind i, reals for kind f, texts for kind s).
struct Table {
  const Layout* layout = nullptr;
  std::vector<std::vector<std::int32_t>> ints;
  std::vector<std::vector<double>> reals;
  std::vector<std::vector<std::string>> texts;
  std::size_t records = 0;
  // model and fsolns: the model's title (ten fields of 7 characters, run together);
  // fsolns: the degree, period (s) and azimuthal number of the run.
  std::string title;
  int degree = 0, mazim = 0;
  double period = 0.0;
};

// read_table(path, layout): every record of the file under the layout, through the
// record layer. Throws rec::Failure with the record layer's report (naming the file by
// its base name, the record and the columns) for a missing or damaged file, and
// std::invalid_argument for a layout name that is not known.
Table read_table(const std::string& path, const std::string& layout);

}  // namespace pysuite

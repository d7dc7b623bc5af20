// The fields of a fixed-column record, by name, for the readers that hand a file's
// records to the user (the Python package's read) and for the docs: each record format
// of formats/ has beside it a table of Field, one per data item of the format, in its
// order. The tables are the one home of the fields' names, units and meanings; a test of
// the Python package checks them against the files the programs write and against the
// docs (docs/python.md).
#pragma once

namespace formats {

// One field of a record: its name, its kind (i 32-bit integer, f Real, s text of `width`
// characters), its unit ("" for none) and its meaning.
struct Field {
  const char* name;
  char kind;
  int width;
  const char* unit;
  const char* meaning;
};

// Shorthands for the tables.
constexpr Field int_field(const char* name, const char* unit, const char* meaning) {
  return {name, 'i', 0, unit, meaning};
}
constexpr Field real_field(const char* name, const char* unit, const char* meaning) {
  return {name, 'f', 0, unit, meaning};
}
constexpr Field text_field(const char* name, int width, const char* unit, const char* meaning) {
  return {name, 's', width, unit, meaning};
}

}  // namespace formats

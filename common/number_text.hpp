// Numbers as the reports and tables of the tools show them: the one home of the
// conversions of a single number that the layers above share (the programs' records
// have their own, record_fields.cpp, in the layouts of their formats).
#pragma once

#include <string>

namespace rec {

// printed(format, v): v through the printf format `format`, which holds exactly one
// conversion, of a double (%g, %e, %E or %f, with any flags, width and precision), and
// may hold other text around it.
// Watch for: a format with another conversion is a fault of the caller; the text is
// cut at 255 characters (a "%f" of a number beyond 1e240 is longer: use %g or %e).
std::string printed(const char* format, double v);

// formatted(format, ...): the printf text of the arguments, of any length (a "%.3f" of
// 1e300 is 305 characters: a fixed buffer would cut the line and its newline).
std::string formatted(const char* format, ...) __attribute__((format(printf, 1, 2)));

// iso_date(year, month, day): the date as YYYY-MM-DD ("%04d-%02d-%02d").
std::string iso_date(int year, int month, int day);

// shown_number(v): v as a report shows it, six significant digits ("%.6g"): 0.001,
// 6371, 1e+300, inf.
std::string shown_number(double v);

// e_column(v, width, decimals): v as "%*.*E" writes it, in a column of `width`
// characters for a table of fixed columns.
// Throws rec::Failure (the report names v) when v is not finite, or when its text
// fills the whole column, leaving no blank between it and the column before: in a
// column of decimals + 8 characters, a negative number whose exponent needs three
// digits ("-1.0000000000000000E+200" in 24). A column of decimals + 9 or more holds
// every finite number.
std::string e_column(double v, int width, int decimals);

}  // namespace rec

// The conversions of single fields of a record: one value to its w columns on output,
// w columns to one value on input. Used by the record layer's format walk and by its
// free-form console input; they know nothing of units, files or reports.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace rec::fields {

// Output: each appends exactly w characters to the record.

// Iw: right-justified decimal, minus sign for a negative value; w asterisks when it
// does not fit.
void put_int(std::string& record, int w, std::int32_t value);

// Fw.d: rounded to d decimals (exact binary value, ties to even), right-justified; the
// zero before the point only where there is room; a negative value that rounds to zero
// keeps its sign; w asterisks when it does not fit. Non-finite values are written as
// NaN, Infinity, -Infinity (Inf, -Inf where the long form does not fit).
void put_fixed(std::string& record, int w, int d, double value);

// Dw.d: [-][0].dddd followed by the exponent "D+nn", or "+nnn" beyond 99; the mantissa
// lies in [0.1, 1). Zero has exponent +00. Same rules for room and non-finite values
// as put_fixed. d must be at least 1.
void put_exp(std::string& record, int w, int d, double value);

// Aw from a character item of length L: w-L blanks then the item if w >= L, else the
// leftmost w characters.
void put_chars(std::string& record, int w, std::string_view item);

// Input: the field holds the w columns (a field cut short by the end of the record is
// passed as what there is; the missing columns are blanks). Each returns false when
// the characters do not form a value of the kind, leaving the value unchanged.

// Iw: blanks ignored, optional sign and decimal digits; blanks only give 0.
bool get_int(std::string_view field, std::int32_t& value);

// Fw.d: blanks ignored; optional sign, digits with or without a point, optional
// exponent (E, e, D or d and an optionally signed integer, or a sign and an integer).
// Without a point the last d digits are the fraction. Blanks only give 0. Correctly
// rounded; a value beyond the range of a double is refused.
bool get_real(std::string_view field, int d, double& value);

// Aw into a character item of length L (its size): the rightmost L characters of the
// field if w >= L, else the w characters followed by L-w blanks. The field passed may
// be shorter than w; the missing columns are blanks.
void get_chars(std::string_view field, int w, std::string& item);

// How much of a text a report shows: the escaped text is cut after this many
// characters, and the mark "...[cut, N characters in all]" follows.
constexpr std::size_t kShownLength = 80;

// A field's text as it is shown in an error report: surrounding blanks removed,
// characters outside printable ASCII written as \xNN (so that no control character,
// carriage return or escape sequence reaches the terminal), '"' and '\' escaped, cut
// after kShownLength characters with a mark.
std::string shown(std::string_view field);

// The same escapes and cut without removing blanks: a file name as it is shown in a
// report.
std::string escaped(std::string_view text);

// The same escapes with no cut: a name that a file's header records, whole (its path
// is part of what the file says).
std::string escaped_whole(std::string_view text);

// The escapes of characters outside printable ASCII alone ('"' and '\' kept as they
// are), cut after limit characters with the same mark: a whole report line, whose
// quoted parts are shown already (they hold printable ASCII only and pass unchanged).
std::string escaped_line(std::string_view text, std::size_t limit);

}  // namespace rec::fields

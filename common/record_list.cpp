// Free-form console input: one read_list statement.
//
// The statement starts on a new console line and reads further lines until every item
// has a value; the rest of the last line read is discarded. Values are separated by
// blanks, by a comma with optional blanks around it, or by the end of a line. A comma
// at the start of the statement or right after another comma is a null value: its
// item keeps the value it had. r*c is r copies of c, and r* is r null values. A slash
// ends the statement; the items not reached keep their values. Integer items take an
// optionally signed string of digits; Real items the numbers of an F field (point and
// exponent optional). A Complex item takes two Reals, real part first.
#include "record.hpp"
#include "record_fields.hpp"
#include "record_impl.hpp"

namespace rec {
namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }
bool ends_value(char c) { return is_blank(c) || c == ',' || c == '/'; }

// The repeat count of r*c: a positive integer, or 0 when the text before the star is
// not one (then the whole token is taken as a value, and refused as one).
long repeat_count(std::string_view r) {
  if (r.empty() || r.size() > 9) return 0;
  long v = 0;
  for (char ch : r) {
    if (ch < '0' || ch > '9') return 0;
    v = v * 10 + (ch - '0');
  }
  return v;
}

}  // namespace

void Units::read_list(std::initializer_list<In> items) {
  Impl& u = *impl_;
  u.commit_opens();
  for (const In& item : items)
    if (item.kind() == In::Chars && item.count() > 0)
      throw std::invalid_argument("read_list reads integers and Reals only, not character items");
  std::size_t wanted = 0, filled = 0;
  for (const In& item : items) wanted += item.count() * (item.kind() == In::Complex_ ? 2 : 1);

  ItemCursor<In> c(items.begin(), items.end());
  if (!u.console_line()) throw Failure("end of console input (unit 5)");
  std::size_t p = 0;
  bool after_value = false;  // a value has been read since the last comma
  while (!c.done()) {
    const std::string& line = u.console_last;
    while (p < line.size() && is_blank(line[p])) ++p;
    if (p >= line.size()) {
      if (!u.console_line())
        throw Failure("end of console input after " + std::to_string(filled) + " of the " +
                      std::to_string(wanted) + " values of the statement (unit 5)");
      p = 0;
      continue;
    }
    const char ch = line[p];
    if (ch == '/') break;
    if (ch == ',') {
      if (!after_value) {  // null value
        c.advance();
        ++filled;
      }
      after_value = false;
      ++p;
      continue;
    }
    const std::size_t begin = p;
    while (p < line.size() && !ends_value(line[p])) ++p;
    const std::string_view token = std::string_view(line).substr(begin, p - begin);
    std::string_view value = token;
    long repeat = 1;
    if (std::size_t star = token.find('*'); star != std::string_view::npos) {
      if (long r = repeat_count(token.substr(0, star)); r > 0) {
        repeat = r;
        value = token.substr(star + 1);
      }
    }
    for (long k = 0; k < repeat && !c.done(); ++k) {
      if (!value.empty()) {
        bool ok = c.kind() == In::Int ? fields::get_int(value, *c.int_ptr())
                                      : fields::get_real(value, 0, *c.real_ptr());
        // Blanks cannot occur inside a token, so get_int and get_real see the bare value;
        // a value with an inner blank is two values.
        if (!ok)
          throw Failure(std::string("bad ") + (c.kind() == In::Int ? "integer" : "real") + " value \"" +
                        fields::shown(token) + "\" in columns " + std::to_string(begin + 1) + "-" +
                        std::to_string(p) + " of line " + std::to_string(u.console_lines) +
                        " of console input (unit 5)");
      }
      c.advance();
      ++filled;
    }
    after_value = true;
  }
}

}  // namespace rec

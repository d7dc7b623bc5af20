/*
 * Turns fixed-width text into doubles: fields walks the widths and calls column for each, and
 * column checks the bounds and hands its slice to number, which rewrites the exponent into the
 * form strtod accepts.
 */
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "test_support.hpp"

namespace testing_support {

double number(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return 0.0;
  std::string s(text.substr(first, text.find_last_not_of(' ') + 1 - first));
  const std::size_t letter = s.find_first_of("DdEe");
  if (letter != std::string::npos) {
    s[letter] = 'E';
  } else if (s.find_first_of("0123456789") != std::string::npos) {
    // A bare sign after the first character begins a three-digit exponent.
    const std::size_t sign = s.find_last_of("+-");
    // In "1.0-100" the last sign is at index 3, giving "1.0E-100"; a sign at index 0, as in "-5",
    // belongs to the number itself.
    if (sign != std::string::npos && sign > 0) s.insert(sign, "E");
  }
  char* end = nullptr;
  const double v = std::strtod(s.c_str(), &end);
  // strtod stops at the first character it cannot use, so "1.5 abc" is refused.
  if (end == s.c_str() || *end != '\0')
    throw std::invalid_argument("no number in the field \"" + std::string(text) + "\"");
  return v;
}

double column(const std::string& record, int from, int to) {
  if (from < 1 || static_cast<std::size_t>(to) > record.size() || to < from)
    throw std::out_of_range("columns " + std::to_string(from) + "-" + std::to_string(to) +
                            " are not in the record \"" + record + "\"");
  return number(std::string_view(record).substr(from - 1, to - from + 1));
}

std::vector<double> fields(const std::string& record, int first, const std::vector<int>& widths) {
  std::vector<double> v;
  for (int w : widths) {
    v.push_back(column(record, first, first + w - 1));
    first += w;
  }
  return v;
}

}  // namespace testing_support

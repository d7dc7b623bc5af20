/*
 * Reads a name through a fixed 20-character item, then measures the whole record to catch a longer
 * one.
 */
#include "file_name.hpp"

namespace rec {

std::string read_file_name(Units& units, const std::string& what) {
  static const Format name_format("(A20)");
  std::string name(20, ' ');
  units.read_formatted(5, name_format, {name});
  // Leading blanks stay and count toward the 20.
  const std::string typed = trimmed(units.last_record(5));
  if (typed.size() > name.size()) {
    throw Failure("the name of the " + what + " \"" + shown_text(typed) + "\" has " +
                  std::to_string(typed.size()) + " characters; at most 20 are allowed");
  }
  return name;
}

}  // namespace rec

/*
 * Takes characters straight from the stream's buffer and checks the cap before storing each one,
 * so an overlong line never grows beyond it in memory.
 */
#include "text_lines.hpp"

#include "record.hpp"

namespace rec {

bool LineReader::next(std::string& line) {
  line.clear();
  std::streambuf* sb = in_.rdbuf();
  if (sb == nullptr) return false;
  bool any = false;
  ended_ = false;
  for (int c = sb->sbumpc(); c != std::char_traits<char>::eof(); c = sb->sbumpc()) {
    any = true;
    if (c == '\n') {
      ended_ = true;
      break;
    }
    if (line.size() >= MAX_RECORD)
      throw Failure("line " + std::to_string(number_ + 1) + " of " + what_ + " is too long: more than " +
                    std::to_string(MAX_RECORD) + " characters");
    line.push_back(static_cast<char>(c));
  }
  if (!any) return false;
  // Removed after the loop, so a carriage return counts towards the cap.
  if (!line.empty() && line.back() == '\r') line.pop_back();
  ++number_;
  return true;
}

}  // namespace rec

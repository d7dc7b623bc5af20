// Parsing of the angle list.
#include "angle_list.hpp"

#include <cmath>

#include "failure.hpp"
#include "tool_line.hpp"

namespace love {

namespace {

// Turns the text of an angle list into a vector of degrees. The two public functions differ only
// in whether 0 is accepted, a flag angles_of hands down to angle for every field. angles_of cuts
// the text at commas, expands each item and appends through add, which enforces the cap on the
// whole list. Any bad item throws, so a caller gets either the complete list or none of it.
constexpr std::size_t MAX_ANGLES = 100000;

[[noreturn]] void refuse(const std::string& text, const std::string& item, const std::string& why) {
  throw rec::Failure("the angle list \"" + rec::shown_text(text) + "\": \"" + rec::shown_text(item) + "\" " + why);
}

double angle(const std::string& text, const std::string& item, const std::string& field, bool zero) {
  double x = 0.0;
  if (!rec::read_number(field, x)) refuse(text, item, "is not a number, a range A-B, A-B/K or A-B:S");
  // Written as a negated conjunction so that a NaN, which fails both comparisons, is refused too.
  if (zero && !(x >= 0.0 && x <= 180.0)) refuse(text, item, "lies outside 0 <= angle <= 180 degrees");
  if (!zero && !(x > 0.0 && x <= 180.0)) refuse(text, item, "lies outside 0 < angle <= 180 degrees");
  return x;
}

void add(std::vector<double>& out, const std::string& text, double x) {
  if (out.size() >= MAX_ANGLES)
    throw rec::Failure("the angle list \"" + rec::shown_text(text) + "\" holds more than 100000 angles");
  out.push_back(x);
}

}  // namespace

namespace {

std::vector<double> angles_of(const std::string& text, bool zero) {
  std::vector<double> out;
  if (text.empty()) throw rec::Failure("the angle list is empty");
  std::size_t start = 0;
  while (true) {
    const std::size_t comma = text.find(',', start);
    const std::string item = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    if (item.empty()) refuse(text, item, "is an empty item");
    // The range's minus: one not at the start and not after an exponent letter.
    std::size_t dash = std::string::npos;
    // Starting at 1 leaves a leading minus with its number, so "-5" is read as one angle and
    // refused by the bounds. In "1e-4-1" the minus at index 2 follows an e and is passed over; the
    // one at index 4 splits the range.
    for (std::size_t i = 1; i < item.size(); ++i)
      if (item[i] == '-' && item[i - 1] != 'e' && item[i - 1] != 'E') {
        dash = i;
        break;
      }
    if (dash == std::string::npos) {
      add(out, text, angle(text, item, item, zero));
    } else {
      const std::string rest = item.substr(dash + 1);
      const std::size_t mark = rest.find_first_of("/:");
      const double a = angle(text, item, item.substr(0, dash), zero);
      const double b = angle(text, item, rest.substr(0, mark), zero);
      if (!(a < b)) refuse(text, item, "is a range whose end is not above its start");
      if (mark == std::string::npos || rest[mark] == '/') {
        // With a = 0 every x below would be 0 and never reach b.
        if (!(a > 0.0)) refuse(text, item, "is a range per decade from 0 (give A-B:S, or start above 0)");
        double count = 10.0;
        if (mark != std::string::npos &&
            (!rec::read_number(rest.substr(mark + 1), count) || count < 1.0 || count > 1000.0 ||
             count != std::floor(count)))
          refuse(text, item, "needs a whole number of angles per decade from 1 to 1000 after '/'");
        for (long j = 0;; ++j) {
          const double x = a * std::pow(10.0, static_cast<double>(j) / count);
          // The margin drops a point that rounding leaves just under b, which would nearly repeat
          // the b appended after the loop. "1-10/2" gives 1 and 3.162..., stops at j = 2, then
          // takes 10.
          if (!(x < b * (1.0 - 1e-12))) break;
          add(out, text, x);
        }
      } else {
        double step = 0.0;
        if (!rec::read_number(rest.substr(mark + 1), step) || !(step > 0.0))
          refuse(text, item, "needs a positive step after ':'");
        // Refuses a tiny step before any point is made; add still counts the points of earlier
        // items and b itself.
        if ((b - a) / step > static_cast<double>(MAX_ANGLES))
          throw rec::Failure("the angle list \"" + rec::shown_text(text) + "\" holds more than 100000 angles");
        for (long j = 0;; ++j) {
          const double x = a + static_cast<double>(j) * step;
          if (!(x < b - 1e-12 * step)) break;
          add(out, text, x);
        }
      }
      add(out, text, b);
    }
    if (comma == std::string::npos) break;
    // After a trailing comma, start equals the text's length, so the next pass finds an empty item
    // and refuses it.
    start = comma + 1;
  }
  return out;
}

}  // namespace

std::vector<double> angle_list(const std::string& text) { return angles_of(text, false); }

std::vector<double> angle_list_from_zero(const std::string& text) { return angles_of(text, true); }

}  // namespace love

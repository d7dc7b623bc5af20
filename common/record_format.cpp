// Parsing a format text into its list of elements, once, with repeat counts expanded.
//
// Accepted: "(" elements separated by commas ")", where an element is rIw, rFw.d,
// rDw.d, rAw or rA, nX (X alone is 1X), r/ or apostrophe-quoted text ('' inside the
// quotes is one apostrophe). The comma may be left out next to a slash. Letters may be
// upper or lower case; blanks outside quoted text are ignored. Nested parentheses are
// not part of the suite's formats and are refused. Every refusal is a fault of the
// program that holds the format text: std::invalid_argument.
#include <cctype>
#include <stdexcept>

#include "record.hpp"

namespace rec {
namespace {

// Widths and digit counts are bounded so that one field always fits the conversion
// buffers; no format of the suite comes near.
constexpr int kMaxWidth = 255;

class Parser {
 public:
  explicit Parser(std::string_view text) : t_(text) {}

  std::vector<Element> parse() {
    skip_blanks();
    if (!take('(')) fail("it does not begin with \"(\"");
    skip_blanks();
    if (take(')')) return finish();
    while (true) {
      skip_blanks();
      std::size_t at = p_;
      bool was_slash = element();
      skip_blanks();
      if (take(')')) break;
      if (take(',')) {
        skip_blanks();
        if (peek() == ')') fail("an element is missing before \")\"");
        continue;
      }
      // A slash needs no comma on either side.
      if (was_slash || peek() == '/') continue;
      p_ = at;
      fail("a comma is missing after column " + std::to_string(at + 1));
    }
    return finish();
  }

 private:
  std::vector<Element> finish() {
    skip_blanks();
    if (p_ != t_.size()) fail("there is text after its closing parenthesis");
    return std::move(out_);
  }

  // Parses one element (with its repeat count); returns whether it was a slash.
  bool element() {
    if (peek() == '\'') {
      text();
      return false;
    }
    int repeat = -1;
    if (std::isdigit(static_cast<unsigned char>(peek()))) repeat = number();
    skip_blanks();
    char c = static_cast<char>(std::toupper(static_cast<unsigned char>(peek())));
    if (c == '/') {
      ++p_;
      for (int r = 0; r < (repeat < 0 ? 1 : repeat); ++r) out_.push_back({Element::Slash, 0, 0, {}});
      return true;
    }
    if (c == '(') fail("groups in parentheses are not supported");
    if (c == '\'') fail("quoted text cannot have a repeat count");
    if (repeat == 0) fail("a repeat count or X count is zero");
    ++p_;
    switch (c) {
      case 'X':
        out_.push_back({Element::X, repeat < 0 ? 1 : repeat, 0, {}});
        return false;
      case 'I': {
        int w = width();
        add(repeat, {Element::I, w, 0, {}});
        return false;
      }
      case 'F':
      case 'D': {
        int w = width();
        skip_blanks();
        if (!take('.')) fail(std::string("the element ") + c + " needs the form " + c + "w.d");
        skip_blanks();
        int d = digits_count();
        if (c == 'D' && d == 0) fail("a D element needs at least one mantissa digit");
        add(repeat, {c == 'F' ? Element::F : Element::D, w, d, {}});
        return false;
      }
      case 'A': {
        skip_blanks();
        int w = std::isdigit(static_cast<unsigned char>(peek())) ? width() : 0;  // 0: the item's length
        add(repeat, {Element::A, w, 0, {}});
        return false;
      }
      default:
        --p_;
        fail(std::string("unknown element at column ") + std::to_string(p_ + 1));
    }
  }

  void text() {
    ++p_;  // opening apostrophe
    std::string s;
    while (true) {
      if (p_ >= t_.size()) fail("quoted text is not closed");
      char c = t_[p_++];
      if (c == '\'') {
        if (p_ < t_.size() && t_[p_] == '\'') {
          s += '\'';
          ++p_;
        } else {
          break;
        }
      } else {
        s += c;
      }
    }
    out_.push_back({Element::Text, 0, 0, std::move(s)});
  }

  void add(int repeat, const Element& e) {
    if (e.kind != Element::X) has_data_ = true;
    for (int r = 0; r < (repeat < 0 ? 1 : repeat); ++r) out_.push_back(e);
  }

  int width() {
    skip_blanks();
    if (!std::isdigit(static_cast<unsigned char>(peek()))) fail("an element lacks its width");
    int w = number();
    if (w < 1 || w > kMaxWidth) fail("a width is outside 1 to " + std::to_string(kMaxWidth));
    return w;
  }

  int digits_count() {
    if (!std::isdigit(static_cast<unsigned char>(peek()))) fail("an element lacks its digit count");
    int d = number();
    if (d > kMaxWidth) fail("a digit count is beyond " + std::to_string(kMaxWidth));
    return d;
  }

  int number() {
    long v = 0;
    while (std::isdigit(static_cast<unsigned char>(peek()))) {
      v = v * 10 + (t_[p_++] - '0');
      if (v > 100000) fail("a number is too large");
    }
    return static_cast<int>(v);
  }

  char peek() const { return p_ < t_.size() ? t_[p_] : '\0'; }
  bool take(char c) {
    if (peek() != c) return false;
    ++p_;
    return true;
  }
  void skip_blanks() {
    while (p_ < t_.size() && t_[p_] == ' ') ++p_;
  }
  [[noreturn]] void fail(const std::string& why) const {
    throw std::invalid_argument("format text \"" + std::string(t_) + "\": " + why);
  }

  std::string_view t_;
  std::size_t p_ = 0;
  std::vector<Element> out_;

 public:
  bool has_data_ = false;
};

}  // namespace

Format::Format(std::string_view text) : text_(text) {
  Parser parser(text_);
  elements_ = parser.parse();
  has_data_ = parser.has_data_;
}

}  // namespace rec

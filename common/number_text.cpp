/*
 * Turns numbers into text through the C printf family, into a fixed buffer or into a string
 * measured first, and refuses a table number that would touch its neighbour.
 */
#include "number_text.hpp"

#include <cmath>
#include <cstdarg>
#include <cstdio>

#include "failure.hpp"

namespace rec {

std::string printed(const char* format, double v) {
  char text[256];
  std::snprintf(text, sizeof text, format, v);
  return text;
}

std::string formatted(const char* format, ...) {
  std::va_list args;
  va_start(args, format);
  std::va_list again;
  // The measuring pass uses up args, so the writing pass needs its own copy, taken beforehand.
  va_copy(again, args);
  const int n = std::vsnprintf(nullptr, 0, format, args);
  va_end(args);
  std::string text(n > 0 ? static_cast<std::size_t>(n) : 0, '\0');
  // The extra byte is for the terminating NUL; an empty or failed conversion leaves the text
  // empty.
  if (n > 0) std::vsnprintf(text.data(), text.size() + 1, format, again);
  va_end(again);
  return text;
}

std::string iso_date(int year, int month, int day) { return formatted("%04d-%02d-%02d", year, month, day); }

std::string shown_number(double v) { return printed("%.6g", v); }

std::string e_column(double v, int width, int decimals) {
  // Infinities and NaN print short enough to pass the width test below, so they are refused here.
  if (!std::isfinite(v)) throw Failure("the value " + shown_number(v) + " is not a finite number");
  char text[64];
  const int n = std::snprintf(text, sizeof text, "%.*E", decimals, v);  // the number alone, unpadded
  // With width 24 and 16 decimals, 1e300 takes 23 characters and passes, -1e300 takes 24 and is
  // refused.
  if (n < 0 || n >= static_cast<int>(sizeof text) || n >= width) {
    const std::string t = text;
    const bool long_exponent = t.size() - t.rfind('E') == 5;  // E+ddd
    throw Failure("the value " + shown_number(v) + " needs " + std::to_string(n) + " characters" +
                  (long_exponent ? " (its exponent has three digits)" : "") + ", more than the " +
                  std::to_string(width - 1) + " that its column of " + std::to_string(width) + " holds beside a blank");
  }
  return std::string(static_cast<std::size_t>(width - n), ' ') + text;
}

}  // namespace rec

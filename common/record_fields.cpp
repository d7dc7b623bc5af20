// Single-field conversions of the record layer (see record_fields.hpp).
//
// Output goes through std::to_chars with a precision, which gives the digits of printf's
// %f and %e: the exact binary value rounded to the nearest decimal, ties to even; the
// layout around the digits (sign, the optional zero, the exponent) is ours. Input is
// normalised into a plain decimal string and converted by std::from_chars, so that
// reading is correctly rounded too.
#include "record_fields.hpp"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstdint>
#include <cstring>

namespace rec::fields {
namespace {

// 10^n for the widths of a field, 0 <= n <= 255, as a bound.
double power_of_ten(int n) {
  static const auto table = [] {
    std::array<double, 256> t{};
    double p = 1.0;
    for (double& v : t) {
      v = p;
      p *= 10.0;
    }
    return t;
  }();
  return table[static_cast<std::size_t>(n)];
}

// The digits of |value| rounded to d decimals, as printf's "%.*f" gives them (without
// the sign), by exact integer arithmetic: |value| = m * 2^-s, so |value| * 10^d is
// m * 10^d / 2^s, rounded to the nearest integer, ties to even. Handles d <= 17 and
// |value| < 2^53, which covers the fields of the suite; returns 0 for the other cases,
// which go to std::to_chars.
std::size_t fixed_digits_fast(char* out, int d, double value) {
  if (d > 17) return 0;
  std::uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  const int biased = static_cast<int>((bits >> 52) & 0x7ff);
  std::uint64_t m = bits & ((std::uint64_t{1} << 52) - 1);
  int s;  // |value| = m * 2^-s
  if (biased == 0) {
    s = 1074;
  } else {
    m |= std::uint64_t{1} << 52;
    s = 1075 - biased;
  }
  if (s < 0) return 0;  // |value| >= 2^53
  static const std::uint64_t kTen[18] = {1ULL,
                                         10ULL,
                                         100ULL,
                                         1000ULL,
                                         10000ULL,
                                         100000ULL,
                                         1000000ULL,
                                         10000000ULL,
                                         100000000ULL,
                                         1000000000ULL,
                                         10000000000ULL,
                                         100000000000ULL,
                                         1000000000000ULL,
                                         10000000000000ULL,
                                         100000000000000ULL,
                                         1000000000000000ULL,
                                         10000000000000000ULL,
                                         100000000000000000ULL};
  using u128 = unsigned __int128;
  const u128 p = static_cast<u128>(m) * kTen[d];  // < 2^53 * 10^17 < 2^110
  u128 q;
  if (s == 0) {
    q = p;
  } else if (s >= 111) {
    q = 0;  // p < 2^110 <= 2^(s-1): below one half
  } else {
    q = p >> s;
    const u128 rem = p & ((u128{1} << s) - 1), half = u128{1} << (s - 1);
    if (rem > half || (rem == half && (q & 1) != 0)) ++q;
  }
  if ((q >> 64) != 0) return 0;
  char digits[24];
  const std::size_t n =
      static_cast<std::size_t>(std::to_chars(digits, digits + sizeof digits, static_cast<std::uint64_t>(q)).ptr - digits);
  const std::size_t fraction = static_cast<std::size_t>(d);
  std::size_t k = 0;
  if (n <= fraction) {  // the integer part is 0
    out[k++] = '0';
    out[k++] = '.';
    std::memset(out + k, '0', fraction - n);
    k += fraction - n;
    std::memcpy(out + k, digits, n);
    k += n;
  } else {
    std::memcpy(out, digits, n - fraction);
    k = n - fraction;
    out[k++] = '.';
    std::memcpy(out + k, digits + n - fraction, fraction);
    k += fraction;
  }
  return k;
}

void put_stars(std::string& record, int w) { record.append(static_cast<std::size_t>(w), '*'); }

// Right-justifies text in w columns, or w asterisks when it is wider.
void put_right(std::string& record, int w, const char* text, std::size_t n) {
  if (n > static_cast<std::size_t>(w)) {
    put_stars(record, w);
    return;
  }
  record.append(static_cast<std::size_t>(w) - n, ' ');
  record.append(text, n);
}

// NaN, Infinity, -Infinity; the short forms Inf, -Inf where the long ones do not fit.
void put_nonfinite(std::string& record, int w, double value) {
  if (std::isnan(value)) {
    put_right(record, w, "NaN", 3);
    return;
  }
  const bool neg = std::signbit(value);
  const char* longer = neg ? "-Infinity" : "Infinity";
  const char* shorter = neg ? "-Inf" : "Inf";
  std::size_t n = std::strlen(longer);
  if (n <= static_cast<std::size_t>(w))
    put_right(record, w, longer, n);
  else
    put_right(record, w, shorter, std::strlen(shorter));
}

}  // namespace

void put_int(std::string& record, int w, std::int32_t value) {
  char buf[16];
  const char* end = std::to_chars(buf, buf + sizeof buf, value).ptr;
  put_right(record, w, buf, static_cast<std::size_t>(end - buf));
}

void put_fixed(std::string& record, int w, int d, double value) {
  if (!std::isfinite(value)) {
    put_nonfinite(record, w, value);
    return;
  }
  // A value of w or more integer digits cannot fit; this also bounds the buffer.
  if (std::fabs(value) >= power_of_ten(w)) {
    put_stars(record, w);
    return;
  }
  char buf[640];  // sign, at most w (<= 255) integer digits, point, d (<= 255) digits
  int n = 0;
  if (std::signbit(value)) buf[n++] = '-';
  if (std::size_t k = fixed_digits_fast(buf + n, d, value); k > 0) {
    n += static_cast<int>(k);
  } else {
    n = static_cast<int>(std::to_chars(buf, buf + sizeof buf - 1, value, std::chars_format::fixed, d).ptr - buf);
    if (d == 0) buf[n++] = '.';  // "%.0f" has no point; the field always shows one
  }
  char* s = buf;
  // Leave out the zero before the point when the field has no room for it.
  if (n > w && d > 0) {
    if (s[0] == '0' && s[1] == '.') {
      ++s;
      --n;
    } else if (s[0] == '-' && s[1] == '0' && s[2] == '.') {
      s[1] = '-';
      ++s;
      --n;
    }
  }
  put_right(record, w, s, static_cast<std::size_t>(n));
}

void put_exp(std::string& record, int w, int d, double value) {
  if (!std::isfinite(value)) {
    put_nonfinite(record, w, value);
    return;
  }
  char body[320];  // [-]0.<d digits><exponent>, d <= 255
  std::size_t n = 0;
  if (std::signbit(value)) body[n++] = '-';
  std::size_t zero_at = n;
  body[n++] = '0';
  body[n++] = '.';
  int exponent = 0;
  if (value == 0) {
    std::memset(body + n, '0', static_cast<std::size_t>(d));
    n += static_cast<std::size_t>(d);
  } else {
    // "%.*e" with d-1 decimals gives the d significant digits correctly rounded,
    // carry included (9.996 -> 1.00e+01); the exponent of 0.ddd is one more.
    char buf[320];
    char* end = std::to_chars(buf, buf + sizeof buf - 1, std::fabs(value), std::chars_format::scientific, d - 1).ptr;
    *end = '\0';
    const char* p = buf;
    body[n++] = *p++;
    if (*p == '.') ++p;
    while (*p != 'e') body[n++] = *p++;
    exponent = std::atoi(p + 1) + 1;
  }
  const int mag = exponent < 0 ? -exponent : exponent;
  if (mag <= 99) body[n++] = 'D';
  body[n++] = exponent < 0 ? '-' : '+';
  if (mag > 99) body[n++] = static_cast<char>('0' + mag / 100);
  body[n++] = static_cast<char>('0' + mag / 10 % 10);
  body[n++] = static_cast<char>('0' + mag % 10);
  const char* s = body;
  if (n > static_cast<std::size_t>(w)) {  // no room for the zero before the point
    std::memmove(body + zero_at, body + zero_at + 1, n - zero_at - 1);
    --n;
  }
  put_right(record, w, s, n);
}

void put_chars(std::string& record, int w, std::string_view item) {
  const std::size_t width = static_cast<std::size_t>(w);
  if (width >= item.size()) {
    record.append(width - item.size(), ' ');
    record.append(item);
  } else {
    record.append(item.substr(0, width));
  }
}

bool get_int(std::string_view field, std::int32_t& value) {
  bool neg = false, sign_seen = false, digit_seen = false;
  std::int64_t v = 0;
  for (char c : field) {
    if (c == ' ') continue;
    if ((c == '+' || c == '-') && !sign_seen && !digit_seen) {
      sign_seen = true;
      neg = c == '-';
    } else if (c >= '0' && c <= '9') {
      digit_seen = true;
      v = v * 10 + (c - '0');
      if (v > 2147483648LL) return false;
    } else {
      return false;
    }
  }
  if (sign_seen && !digit_seen) return false;
  if (neg) v = -v;
  if (v > 2147483647LL) return false;
  value = static_cast<std::int32_t>(v);
  return true;
}

bool get_real(std::string_view field, int d, double& value) {
  // The field without its blanks.
  char packed[512];
  std::size_t m = 0;
  for (char c : field) {
    if (c == ' ') continue;
    if (m == sizeof packed) return false;
    packed[m++] = c;
  }
  if (m == 0) {
    value = 0.0;
    return true;
  }
  // The normalised form: [-]<digits>e<exponent>, for from_chars.
  char norm[600];
  std::size_t k = 0;
  std::size_t i = 0;
  if (packed[i] == '+' || packed[i] == '-') {
    if (packed[i] == '-') norm[k++] = '-';
    ++i;
  }
  const bool negative = k == 1;
  std::size_t digits = 0, fraction = 0, significant = 0;
  std::uint64_t mantissa = 0;  // the digit string as an integer, while it has <= 19 digits
  bool point = false;
  for (; i < m; ++i) {
    char c = packed[i];
    if (c >= '0' && c <= '9') {
      norm[k++] = c;
      ++digits;
      if (point) ++fraction;
      if (significant > 0 || c != '0') {
        if (++significant <= 19) mantissa = mantissa * 10 + static_cast<std::uint64_t>(c - '0');
      }
    } else if (c == '.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  if (digits == 0) return false;
  long exponent = 0;
  if (i < m) {
    char c = packed[i];
    if (c == 'E' || c == 'e' || c == 'D' || c == 'd') ++i;
    else if (c != '+' && c != '-') return false;
    bool neg = false;
    if (i < m && (packed[i] == '+' || packed[i] == '-')) {
      neg = packed[i] == '-';
      ++i;
    }
    if (i == m) return false;
    for (; i < m; ++i) {
      char e = packed[i];
      if (e < '0' || e > '9') return false;
      if (exponent < 100000) exponent = exponent * 10 + (e - '0');
    }
    if (neg) exponent = -exponent;
  }
  exponent -= static_cast<long>(point ? fraction : static_cast<std::size_t>(d));
  // The exact case: an integer below 2^53 times or divided by a power of ten up to
  // 10^22, both exact doubles, so that the one multiplication or division is the
  // correctly rounded result.
  static const double kExact[23] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                    1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  if (significant <= 19 && mantissa < (std::uint64_t{1} << 53) && exponent >= -22 && exponent <= 22) {
    double v = static_cast<double>(mantissa);
    v = exponent < 0 ? v / kExact[-exponent] : v * kExact[exponent];
    value = negative ? -v : v;
    return true;
  }
  norm[k++] = 'e';
  k = static_cast<std::size_t>(std::to_chars(norm + k, norm + sizeof norm - 1, exponent).ptr - norm);
  norm[k] = '\0';
  double v = 0;
  auto [end, ec] = std::from_chars(norm, norm + k, v);
  if (ec == std::errc::result_out_of_range) {
    // Beyond the range of a double, or below its smallest normal value: strtod tells
    // the two apart and gives the subnormal or zero result.
    v = std::strtod(norm, nullptr);
    if (std::isinf(v)) return false;
  } else if (ec != std::errc() || end != norm + k) {
    return false;
  }
  value = v;
  return true;
}

void get_chars(std::string_view field, int w, std::string& item) {
  const std::size_t width = static_cast<std::size_t>(w);
  const std::size_t L = item.size();
  if (field.size() > width) field = field.substr(0, width);
  // The field as w columns, the missing ones blank.
  auto column = [&](std::size_t j) { return j < field.size() ? field[j] : ' '; };
  if (width >= L) {
    for (std::size_t j = 0; j < L; ++j) item[j] = column(width - L + j);
  } else {
    for (std::size_t j = 0; j < L; ++j) item[j] = j < width ? column(j) : ' ';
  }
}

std::string shown(std::string_view field) {
  std::size_t b = field.find_first_not_of(' ');
  if (b == std::string_view::npos) return {};
  std::size_t e = field.find_last_not_of(' ');
  return escaped(field.substr(b, e - b + 1));
}

namespace {

// The escapes of shown() and escaped_line(): bytes outside printable ASCII as \xNN,
// with quotes also '"' and '\' behind a backslash; cut after limit characters.
std::string escape(std::string_view text, std::size_t limit, bool quotes) {
  std::string s;
  std::size_t used = 0;
  for (char c : text) {
    if (s.size() >= limit) break;
    ++used;
    unsigned char u = static_cast<unsigned char>(c);
    if (quotes && (c == '"' || c == '\\')) {
      s += '\\';
      s += c;
    } else if (u < 0x20 || u >= 0x7f) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02X", u);
      s += buf;
    } else {
      s += c;
    }
  }
  // A text longer than a report line can show is cut, with the mark and its length.
  if (used < text.size()) s += "...[cut, " + std::to_string(text.size()) + " characters in all]";
  return s;
}

}  // namespace

std::string escaped(std::string_view text) { return escape(text, kShownLength, true); }

std::string escaped_whole(std::string_view text) { return escape(text, std::string_view::npos, true); }

std::string escaped_line(std::string_view text, std::size_t limit) { return escape(text, limit, false); }

}  // namespace rec::fields

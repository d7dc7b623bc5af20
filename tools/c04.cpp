#include "c04.hpp"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "failure.hpp"

namespace {

// The text of columns col .. col + width - 1 (from 1) without blanks around it; empty
// when the line ends before them.
std::string field_text(const std::string& line, int col, int width) {
  if (static_cast<int>(line.size()) < col - 1 + width) return "";
  std::string s = line.substr(col - 1, width);
  const std::size_t a = s.find_first_not_of(' ');
  if (a == std::string::npos) return "";
  const std::size_t b = s.find_last_not_of(' ');
  return s.substr(a, b - a + 1);
}

bool int_field(const std::string& line, int col, int width, int& v) {
  const std::string s = field_text(line, col, width);
  if (s.empty()) return false;
  char* end = nullptr;
  errno = 0;
  const long r = std::strtol(s.c_str(), &end, 10);
  if (*end != '\0' || errno != 0) return false;
  v = static_cast<int>(r);
  return true;
}

bool real_field(const std::string& line, int col, int width, double& v) {
  const std::string s = field_text(line, col, width);
  if (s.empty()) return false;
  char* end = nullptr;
  v = std::strtod(s.c_str(), &end);
  return *end == '\0';
}

}  // namespace

std::vector<C04Day> read_c04(const std::string& name) {
  std::ifstream in(name);
  if (!in) throw rec::Failure("cannot open C04 file " + name + ": " + std::strerror(errno));
  std::vector<C04Day> days;
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    C04Day d;
    if (!int_field(line, 1, 4, d.year) || !int_field(line, 5, 4, d.month) ||
        !int_field(line, 9, 4, d.day) || !int_field(line, 13, 7, d.mjd))
      continue;
    struct {
      int col, width;
      double* v;
    } const reals[] = {{20, 11, &d.x},    {31, 11, &d.y},     {42, 12, &d.ut1},   {54, 12, &d.lod},
                       {66, 11, &d.dX},   {77, 11, &d.dY},    {88, 11, &d.ex},    {99, 11, &d.ey},
                       {110, 11, &d.eut1}, {121, 11, &d.elod}, {132, 12, &d.edX}, {144, 12, &d.edY}};
    for (const auto& r : reals) {
      if (!real_field(line, r.col, r.width, *r.v))
        throw rec::Failure("no number in columns " + std::to_string(r.col) + "-" +
                           std::to_string(r.col + r.width - 1) + " of line " + std::to_string(number) +
                           " of C04 file " + name);
    }
    if (!days.empty() && d.mjd <= days.back().mjd)
      throw rec::Failure("MJD " + std::to_string(d.mjd) + " on line " + std::to_string(number) +
                         " of C04 file " + name + " does not follow MJD " + std::to_string(days.back().mjd));
    days.push_back(d);
  }
  if (days.empty()) throw rec::Failure("no data lines in C04 file " + name);
  return days;
}

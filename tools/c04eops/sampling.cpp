#include "sampling.hpp"

#include <cmath>

namespace {

// The first day whose time in years is at least y (strict: greater than y).
int first_day_after(double y, bool strict) {
  int m = static_cast<int>(std::floor(suite::ORIGIN_EPOCH - 0.5 + y * suite::YEAR_LENGTH)) - 2;
  while (strict ? years_of(m) <= y : years_of(m) < y) ++m;
  return m;
}

// n days spread from a to b, both included: a + round(k (b - a) / (n - 1)).
void spread(int a, int b, int n, std::vector<int>& days) {
  const long long span = b - a, d = n - 1;
  for (long long k = 0; k < n; ++k) days.push_back(static_cast<int>(a + (2 * k * span + d) / (2 * d)));
}

}  // namespace

double years_of(int mjd) { return ((mjd + 0.5) - suite::ORIGIN_EPOCH) / suite::YEAR_LENGTH; }

std::vector<int> eops_days() {
  std::vector<int> days;
  const int a0 = first_day_after(0.0, false);
  const int b0 = first_day_after(pole::GRID_FIRST_YEAR, false) - 1;
  spread(a0, b0, pole::NSKIP, days);
  const int a1 = first_day_after(pole::GRID_FIRST_YEAR, true);
  const int b1 = first_day_after(pole::GRID_LAST_YEAR, false) - 1;
  spread(a1, b1, pole::NGRID, days);
  for (int m = b1 + 1; static_cast<int>(days.size()) < pole::EOP_RECORDS; ++m) days.push_back(m);
  return days;
}

std::vector<int> nut_days(int first, int last) {
  std::vector<int> days;
  if (last - first < nutation::SERIES_RECORDS - 1) return days;
  const int step = (last - first) / (nutation::SERIES_RECORDS - 1);
  for (int k = 0; k < nutation::SERIES_RECORDS; ++k) days.push_back(first + k * step);
  return days;
}

// The ladder of solved degrees and the interpolation between its rungs.
#include "load_degrees.hpp"

#include <cmath>
#include <stdexcept>
#include <string>

namespace love {

std::vector<int> load_degrees(int every_to, int last, int per_decade) {
  if (every_to < 3 || last < every_to || per_decade < 1)
    throw std::invalid_argument("load_degrees: needs 3 <= every_to <= last and per_decade >= 1");
  std::vector<int> out;
  for (int n = 0; n <= every_to; ++n) out.push_back(n);
  // Rungs at every_to · 10^(j/per_decade), rounded, strictly increasing, ending at last.
  for (int j = 1;; ++j) {
    const double x = static_cast<double>(every_to) *
                     std::pow(10.0, static_cast<double>(j) / static_cast<double>(per_decade));
    if (!(x < static_cast<double>(last))) break;
    const int n = static_cast<int>(std::lround(x));
    if (n > out.back() && n < last) out.push_back(n);
  }
  if (last > out.back()) out.push_back(last);
  return out;
}

namespace {

// The three remainders of a solved degree, each tending to a constant.
struct Remainders {
  double h, k, l;
};

Remainders remainders(const LoadNumbersAt& x, const LoadAsymptotes& a) {
  const double n = static_cast<double>(x.n);
  return {n * (x.h - a.h), n * (n * x.k - a.nk), n * (n * x.l - a.nl)};
}

}  // namespace

LoadNumbersByDegree fill_load_numbers(const std::vector<LoadNumbersAt>& solved,
                                      const LoadAsymptotes& limits) {
  if (solved.size() < 4 || solved.front().n != 0)
    throw std::invalid_argument("fill_load_numbers: needs the solved degrees from 0, at least four");
  for (std::size_t i = 1; i < solved.size(); ++i)
    if (solved[i].n <= solved[i - 1].n)
      throw std::invalid_argument("fill_load_numbers: the solved degrees must increase");
  const int last = solved.back().n;
  LoadNumbersByDegree out;
  out.h.assign(static_cast<std::size_t>(last) + 1, 0.0);
  out.k.assign(out.h.size(), 0.0);
  out.l.assign(out.h.size(), 0.0);
  for (std::size_t i = 0; i < solved.size(); ++i) {
    const LoadNumbersAt& x = solved[i];
    out.h[x.n] = x.h;
    out.k[x.n] = x.k;
    out.l[x.n] = x.l;
    if (i + 1 == solved.size() || solved[i + 1].n == x.n + 1) continue;
    // The cubic in ln n through the four solved degrees nearest to the gap
    // (x.n, next): two on each side where the list allows. The gaps lie above the
    // run of consecutive degrees, so the degrees used are all positive.
    std::size_t first = (i >= 1) ? i - 1 : 0;
    if (first + 4 > solved.size()) first = solved.size() - 4;
    double t[4];
    Remainders r[4];
    for (int j = 0; j < 4; ++j) {
      if (solved[first + j].n <= 0)
        throw std::invalid_argument("fill_load_numbers: a gap next to degree 0");
      t[j] = std::log(static_cast<double>(solved[first + j].n));
      r[j] = remainders(solved[first + j], limits);
    }
    for (int n = x.n + 1; n < solved[i + 1].n; ++n) {
      const double tn = std::log(static_cast<double>(n));
      Remainders y{0.0, 0.0, 0.0};
      for (int j = 0; j < 4; ++j) {
        double w = 1.0;
        for (int m = 0; m < 4; ++m)
          if (m != j) w *= (tn - t[m]) / (t[j] - t[m]);
        y.h += w * r[j].h;
        y.k += w * r[j].k;
        y.l += w * r[j].l;
      }
      const double dn = static_cast<double>(n);
      out.h[n] = limits.h + y.h / dn;
      out.k[n] = (limits.nk + y.k / dn) / dn;
      out.l[n] = (limits.nl + y.l / dn) / dn;
    }
  }
  return out;
}

}  // namespace love

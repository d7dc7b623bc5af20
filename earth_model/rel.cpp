// The largest relative size of the elements of one solution matrix against another.
#include <cmath>

#include "rk4.hpp"

namespace earth {

double rel(const Mat63& D, const Mat63& YREF, int N) {
  double EMAX = 0.0;
  for (int i = 1; i <= 6; ++i) {
    for (int j = 1; j <= 3; ++j) {
      if (N == 0 && (i == 3 || i == 4 || j != 3)) continue;
      if (YREF(i, j) == 0.0) continue;
      const double v = std::abs(D(i, j) / YREF(i, j));
      if (v > EMAX) EMAX = v;
    }
  }
  return EMAX;
}

}  // namespace earth

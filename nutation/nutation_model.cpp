/*
 * Turns the two periods into angular frequencies, then uses them to subtract ten terms from one
 * data value. Nothing is kept between calls, so the caller passes the frequencies in each time.
 */
#include "nutation_model.hpp"

#include <cmath>

#include "constants.hpp"

namespace nutation {

Frequencies frequencies() {
  const double twopi = suite::PI_SHORT + suite::PI_SHORT;
  Frequencies w;
  w.W1 = twopi / P1;
  w.W12 = w.W1 + w.W1;
  w.W2 = twopi / P2;
  w.W22 = w.W2 + w.W2;
  return w;
}

double correct(double x, double t, const Frequencies& w, Column column) {
  double c[NTERM];
  // Copies one column of COEF, so c[k] keeps its row order.
  for (int k = 0; k < NTERM; ++k) c[k] = column == Column::U ? COEF[k].U : COEF[k].V;
  x = x - c[0] * std::cos(w.W1 * t);
  x = x - c[1] * std::sin(w.W1 * t);
  x = x - c[2] * std::cos(w.W12 * t);
  x = x - c[3] * std::sin(w.W12 * t);
  x = x - c[4] * std::cos(w.W2 * t);
  x = x - c[5] * std::sin(w.W2 * t);
  x = x - c[6] * std::cos(w.W22 * t);
  x = x - c[7] * std::sin(w.W22 * t);
  x = x - c[8] * t;
  x = x - c[9];
  return x;
}

}  // namespace nutation

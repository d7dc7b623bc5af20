#include "window.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace {

double weight(double x, double c, double L) {
  double w = -99.0;
  window(x, c, L, w);
  return w;
}

// Centre 10, width 8: a = (x - 10) / 4, so these sample times give exact offsets.
struct Case {
  double x;
  double w;
};

TEST(Window, ValuesAtExactOffsets) {
  const Case cases[] = {
      {10.0, 1.0},                     // centre
      {11.0, 0.71875}, {9.0, 0.71875},  // |a| = 0.25
      {12.0, 0.25},    {8.0, 0.25},     // |a| = 0.5, a quarter width out: inner formula
      {13.0, 0.03125}, {7.0, 0.03125},  // |a| = 0.75
      {14.0, 0.0},     {6.0, 0.0},      // the ends of the interval
      {16.0, -0.25},   {4.0, -0.25},    // |a| = 1.5: the outer formula goes on, negative
  };
  for (const Case& k : cases) {
    EXPECT_EQ(weight(k.x, 10.0, 8.0), k.w) << "x = " << k.x;
    EXPECT_EQ(weight(k.x, 10.0, -8.0), k.w) << "negative width, x = " << k.x;
  }
}

TEST(Window, SymmetricAboutTheCentre) {
  // Offsets in steps of 1/128 keep c + d and c - d exact, so both give the same |a|.
  const double c = 17.125, L = 26.25;
  for (int i = 0; i <= 1680; ++i) {
    const double d = i / 128.0;  // 0 to L/2
    EXPECT_EQ(weight(c + d, c, L), weight(c - d, c, L)) << "d = " << d;
  }
}

TEST(Window, PiecesJoinAtTheSwitchPoint) {
  // Just inside and just outside |a| = 0.5 the two formulas meet at 0.25.
  const double inner = weight(std::nextafter(0.5, 0.0), 0.0, 2.0);
  const double outer = weight(std::nextafter(0.5, 1.0), 0.0, 2.0);
  EXPECT_NEAR(inner, 0.25, 1e-15);
  EXPECT_NEAR(outer, 0.25, 1e-15);
  EXPECT_GT(inner, outer);
}

TEST(Window, MeanSquareOverTheIntervalIs151Over560) {
  // w^2 is a polynomial of degree 6 on each quarter of the interval, so a 4-point
  // Gauss-Legendre rule per quarter integrates it exactly, up to rounding.
  const double node[4] = {-0.8611363115940526, -0.3399810435848563, 0.3399810435848563,
                          0.8611363115940526};
  const double gw[4] = {0.3478548451374538, 0.6521451548625461, 0.6521451548625461,
                        0.3478548451374538};
  const double edges[5] = {-1.0, -0.5, 0.0, 0.5, 1.0};
  double integral = 0.0;
  for (int q = 0; q < 4; ++q) {
    const double mid = 0.5 * (edges[q] + edges[q + 1]), half = 0.5 * (edges[q + 1] - edges[q]);
    for (int i = 0; i < 4; ++i) {
      const double w = weight(mid + half * node[i], 0.0, 2.0);
      integral += half * gw[i] * w * w;
    }
  }
  EXPECT_NEAR(integral / 2.0, 151.0 / 560.0, 1e-15);
}

}  // namespace

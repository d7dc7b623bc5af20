// The harmonic transforms against closed forms (a single harmonic, a cap, a band, a
// hemisphere of longitudes) and the ocean function's land fraction.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "constants.hpp"
#include "failure.hpp"
#include "ocean_function.hpp"
#include "sea_level.hpp"
#include "sh_transform.hpp"

namespace {

#define NEED_TRANSFORMS()                                         \
  do {                                                            \
    std::string why;                                              \
    if (!ocean::transforms_available(&why)) GTEST_SKIP() << why;  \
  } while (0)

double colatitude(const ocean::Grid& g, std::size_t i) { return (90.0 - g.lats[i]) * suite::PI / 180.0; }
double longitude(const ocean::Grid& g, std::size_t j) { return g.lons[j] * suite::PI / 180.0; }

// Legendre P_n(x) by the three-term recurrence (the closed forms' own).
double legendre_p(int n, double x) {
  if (n < 0) return 1.0;  // P_{-1} = P_0 in the cap's formula
  double p0 = 1.0, p1 = x;
  if (n == 0) return p0;
  for (int k = 2; k <= n; ++k) {
    const double p2 = ((2.0 * k - 1.0) * x * p1 - (k - 1.0) * p0) / k;
    p0 = p1;
    p1 = p2;
  }
  return p1;
}

// The cap θ < α: C_00 = (1 − cos α)/2, C_l0 = (P_{l−1} − P_{l+1})(cos α) / (2√(2l+1)).
double cap_coefficient(int l, double alpha) {
  const double x = std::cos(alpha);
  if (l == 0) return 0.5 * (1.0 - x);
  return (legendre_p(l - 1, x) - legendre_p(l + 1, x)) / (2.0 * std::sqrt(2.0 * l + 1.0));
}

// One harmonic synthesised at the centres comes back alone, to rounding, from the
// point analysis, at every degree it is exact to; its values are the closed form's.
TEST(ShTransform, SingleHarmonicsComeBackAlone) {
  NEED_TRANSFORMS();
  ocean::Grid g = ocean::regular_grid(4.0);
  const int lmax = ocean::exact_degree(g);
  ASSERT_EQ(lmax, 22);
  struct Case {
    int l, m;
    bool sine;
  };
  for (const Case c : {Case{0, 0, false}, Case{2, 1, false}, Case{2, 1, true}, Case{7, 3, true}, Case{22, 22, false},
                       Case{22, 0, false}, Case{15, 14, true}}) {
    ocean::Harmonics h(lmax);
    (c.sine ? h.S(c.l, c.m) : h.C(c.l, c.m)) = 1.0;
    ocean::synthesis(h, g, 3);
    const ocean::Harmonics back = ocean::analysis(g, lmax, ocean::Samples::points, 2);
    for (int l = 0; l <= lmax; ++l)
      for (int m = 0; m <= l; ++m) {
        const bool here = l == c.l && m == c.m;
        EXPECT_NEAR(back.C(l, m), here && !c.sine ? 1.0 : 0.0, 1e-13) << c.l << " " << c.m << ": " << l << " " << m;
        EXPECT_NEAR(back.S(l, m), here && c.sine ? 1.0 : 0.0, 1e-13) << c.l << " " << c.m << ": " << l << " " << m;
      }
  }
  // P̄_21 cos λ = √15 sin θ cos θ cos λ at every centre.
  ocean::Harmonics h(lmax);
  h.C(2, 1) = 1.0;
  ocean::synthesis(h, g, 1);
  for (std::size_t i = 0; i < g.nlat(); i += 5)
    for (std::size_t j = 0; j < g.nlon(); j += 7) {
      const double t = colatitude(g, i), l = longitude(g, j);
      EXPECT_NEAR(g.at(i, j), std::sqrt(15.0) * std::sin(t) * std::cos(t) * std::cos(l), 1e-14);
    }
}

// Fields constant on the cells, with their edges on the cells' edges: the cell analysis
// integrates them exactly. A polar cap and a band of latitudes (zonal: only C_l0), and the
// hemisphere of eastern longitudes 0 ≤ λ < 180 (C_00 = 1/2, S_11 = √3/4, S_lm = 0 for
// even m > 0, C_lm = 0 for m > 0).
TEST(ShTransform, CapBandAndHemisphereOfCellsAgainstClosedForms) {
  NEED_TRANSFORMS();
  ocean::Grid cap = ocean::regular_grid(1.0), band = cap, east = cap;
  const double alpha = 30.0 * suite::PI / 180.0, top = 50.0 * suite::PI / 180.0, bottom = 110.0 * suite::PI / 180.0;
  for (std::size_t i = 0; i < cap.nlat(); ++i)
    for (std::size_t j = 0; j < cap.nlon(); ++j) {
      const double t = colatitude(cap, i);
      cap.at(i, j) = t < alpha ? 1.0 : 0.0;
      band.at(i, j) = t > top && t < bottom ? 1.0 : 0.0;
      east.at(i, j) = cap.lons[j] > 0.0 ? 1.0 : 0.0;
    }
  const int lmax = 60;
  const ocean::Harmonics hc = ocean::analysis(cap, lmax, ocean::Samples::cells, 4);
  const ocean::Harmonics hb = ocean::analysis(band, lmax, ocean::Samples::cells, 1);
  const ocean::Harmonics he = ocean::analysis(east, lmax, ocean::Samples::cells, 2);
  for (int l = 0; l <= lmax; ++l) {
    EXPECT_NEAR(hc.C(l, 0), cap_coefficient(l, alpha), 1e-15) << l;
    EXPECT_NEAR(hb.C(l, 0), cap_coefficient(l, bottom) - cap_coefficient(l, top), 1e-15) << l;
    EXPECT_NEAR(he.C(l, 0), l == 0 ? 0.5 : 0.0, 1e-15) << l;
    for (int m = 1; m <= l; ++m) {
      EXPECT_NEAR(hc.C(l, m), 0.0, 1e-15);
      EXPECT_NEAR(hc.S(l, m), 0.0, 1e-15);
      EXPECT_NEAR(hb.C(l, m), 0.0, 1e-15);
      EXPECT_NEAR(he.C(l, m), 0.0, 1e-15);
      if (m % 2 == 0) {
        EXPECT_NEAR(he.S(l, m), 0.0, 1e-15);
      }
    }
  }
  EXPECT_NEAR(he.S(1, 1), std::sqrt(3.0) / 4.0, 1e-15);
  // The cap's mean by the cells' areas is the same number.
  EXPECT_NEAR(ocean::cell_area_mean(cap), cap_coefficient(0, alpha), 1e-15);
  // The same bits on any number of threads.
  const ocean::Harmonics again = ocean::analysis(cap, lmax, ocean::Samples::cells, 7);
  EXPECT_EQ(again.c, hc.c);
}

TEST(ShTransform, RefusesWhatItCannotDo) {
  const ocean::Grid g = ocean::regular_grid(10.0);
  EXPECT_THROW(ocean::analysis(g, ocean::exact_degree(g) + 1, ocean::Samples::points, 1), std::invalid_argument);
  EXPECT_THROW(ocean::analysis(g, 2, ocean::Samples::points, 0), std::invalid_argument);
  EXPECT_THROW(ocean::regular_grid(0.7), std::invalid_argument);
  EXPECT_THROW(ocean::regular_grid(0.0), std::invalid_argument);
}

// A uniform global ocean on a rigid Earth (h' = k' = 0): the equilibrium tide of degree
// 2 with the water's own attraction, S₂ = F₂/(1 − 3ρ_w/(5ρ̄)), and nothing else. An ocean
// over the northern hemisphere, tilted by a degree-1 forcing, keeps its mass. An ocean heavier than the Earth can hold (γ₂ ≥ 1)
// has no equilibrium and says so.
TEST(SeaLevel, RigidEarthUniformOceanAndMassKept) {
  NEED_TRANSFORMS();
  const int lmax = 12;
  ocean::Grid global = ocean::regular_grid(5.0), half = global;
  for (double& v : global.values) v = 1.0;
  for (std::size_t i = 0; i < half.nlat(); ++i)
    for (std::size_t j = 0; j < half.nlon(); ++j) half.at(i, j) = half.lats[i] > 0.0 ? 1.0 : 0.0;
  ocean::LoadEarth rigid;
  rigid.hp.assign(lmax + 1, 0.0);
  rigid.kp.assign(lmax + 1, 0.0);
  rigid.density_ratio = 3.0 * 1020.0 / 5514.0;
  ocean::Harmonics forcing(lmax);
  forcing.C(2, 1) = 0.7;
  forcing.S(2, 1) = -0.2;
  const ocean::SeaLevel s = ocean::sea_level(global, forcing, rigid, 3);
  const double gain = 1.0 / (1.0 - rigid.density_ratio / 5.0);
  for (int l = 0; l <= lmax; ++l)
    for (int m = 0; m <= l; ++m) {
      EXPECT_NEAR(s.thickness.C(l, m), l == 2 && m == 1 ? 0.7 * gain : 0.0, 1e-14) << l << " " << m;
      EXPECT_NEAR(s.thickness.S(l, m), l == 2 && m == 1 ? -0.2 * gain : 0.0, 1e-14) << l << " " << m;
    }
  EXPECT_NEAR(s.constant, 0.0, 1e-15);
  ocean::Harmonics tilted = forcing;
  tilted.C(1, 0) = 0.5;
  const ocean::SeaLevel h = ocean::sea_level(half, tilted, rigid, 2);
  EXPECT_NEAR(h.thickness.C(0, 0), 0.0, 1e-15);
  EXPECT_GT(std::fabs(h.constant), 1e-3);  // the half ocean's mean level moves to keep its mass
  ocean::LoadEarth heavy = rigid;
  heavy.density_ratio = 6.0;
  EXPECT_THROW(ocean::sea_level(global, forcing, heavy, 1), rec::Failure);
}

// The ocean function covers 71 % of the sphere, at every step from a degree down.
TEST(OceanFunction, LandFractionAndSteps) {
  std::string why;
  if (!ocean::ocean_function_available(&why)) GTEST_SKIP() << why;
  for (double step : {1.0, 0.25}) {
    const ocean::Grid o = ocean::ocean_function(step);
    ASSERT_EQ(o.nlat(), static_cast<std::size_t>(std::lround(180.0 / step)));
    const double land = 1.0 - ocean::cell_area_mean(o);
    EXPECT_NEAR(land, 0.29, 0.01) << step;
    for (double v : o.values) ASSERT_TRUE(v == 0.0 || v == 1.0);
    // The north pole is in the Arctic Ocean, the south pole on Antarctica.
    EXPECT_EQ(o.at(0, 0), 1.0);
    EXPECT_EQ(o.at(o.nlat() - 1, 0), 0.0);
  }
  EXPECT_THROW(ocean::ocean_function(20.0), rec::Failure);
}

}  // namespace

// Tests of the moments against closed forms and of the steps of the Chandler period at
// their limits.
#include <gtest/gtest.h>

#include <cmath>

#include "chandler_period.hpp"
#include "constants.hpp"
#include "moments.hpp"

namespace {

TEST(Moments, HomogeneousSphereAndTwoConstantLayers) {
  const double a = 6371e3, b = 3480e3;
  struct Case {
    double rho_core, rho_mantle, core_radius;
  };
  for (const Case& c : {Case{5515.0, 5515.0, 0.0}, Case{10900.0, 4450.0, b}, Case{10900.0, 4450.0, 0.0}}) {
    const love::Moments m = love::moments(
        [&](double r) { return r < b ? c.rho_core : c.rho_mantle; }, {0.0, b, a}, c.core_radius);
    const double mass = 4.0 * suite::PI / 3.0 * (c.rho_core * std::pow(b, 3) + c.rho_mantle * (std::pow(a, 3) - std::pow(b, 3)));
    const double inertia = 8.0 * suite::PI / 15.0 * (c.rho_core * std::pow(b, 5) + c.rho_mantle * (std::pow(a, 5) - std::pow(b, 5)));
    const double core = c.core_radius > 0.0 ? 8.0 * suite::PI / 15.0 * c.rho_core * std::pow(b, 5) : 0.0;
    EXPECT_NEAR(m.mass, mass, 1e-14 * mass);
    EXPECT_NEAR(m.inertia, inertia, 1e-14 * inertia);
    EXPECT_NEAR(m.core_inertia, core, 1e-14 * inertia);
    EXPECT_EQ(m.inner_core_inertia, 0.0);
    if (c.rho_core == c.rho_mantle) {
      EXPECT_NEAR(m.inertia / (m.mass * a * a), 0.4, 1e-15);
    }
  }
  // An inner core below the core: its own moment, held in the core's.
  const double c = 1221.5e3;
  const love::Moments three = love::moments([&](double r) { return r < c ? 13000.0 : r < b ? 10900.0 : 4450.0; },
                                            {0.0, c, b, a}, b, c);
  const double ii = 8.0 * suite::PI / 15.0 * 13000.0 * std::pow(c, 5);
  EXPECT_NEAR(three.inner_core_inertia, ii, 1e-14 * ii);
  EXPECT_NEAR(three.core_inertia - three.inner_core_inertia, 8.0 * suite::PI / 15.0 * 10900.0 * (std::pow(b, 5) - std::pow(c, 5)),
              1e-13 * ii);
  // An inner core radius that is no boundary, or lies above the core's, is refused.
  for (double bad : {1000e3, a})
    EXPECT_THROW(love::moments([](double) { return 5000.0; }, {0.0, c, b, a}, b, bad), std::invalid_argument);
  // A density that is a cubic in r is integrated exactly.
  const love::Moments m = love::moments([](double r) { return 13000.0 - 2e-10 * r * r + 1e-18 * r * r * r; },
                                        {0.0, a}, 0.0);
  const double i = 8.0 * suite::PI / 3.0 * (13000.0 * std::pow(a, 5) / 5 - 2e-10 * std::pow(a, 7) / 7 + 1e-18 * std::pow(a, 8) / 8);
  EXPECT_NEAR(m.inertia, i, 1e-14 * i);
}

// k2 referred to another radius: the ratio of the deformation's potential (r^-3) to the
// applied one (r^2); there and back is the identity.
TEST(ChandlerSteps, K2ReferredToAnotherRadius) {
  EXPECT_NEAR(love::k2_referred(0.3, 6371e3, 2.0 * 6371e3), 0.3 / 32.0, 1e-17);
  const double there = love::k2_referred(0.3, 6371e3, suite::EQUATORIAL_RADIUS);
  EXPECT_NEAR(there, 0.3 * 0.99441, 1e-5);
  EXPECT_NEAR(love::k2_referred(there, suite::EQUATORIAL_RADIUS, 6371e3), 0.3, 1e-15);
  EXPECT_THROW(love::k2_referred(0.3, 0.0, 1.0), std::invalid_argument);
}

// A k2 that is the same for both components gives the fluid core step; a matrix, the
// root of its determinant; one that takes all the torque, no wobble. A step's change is
// the difference of its periods, or none with the reason.
TEST(ChandlerSteps, MatrixK2AndTheChangeOfAStep) {
  const love::ChandlerConstants c = love::published_chandler_constants();
  const love::ChandlerSteps s = love::chandler_steps(c, 0.1, 0.3, std::nullopt);
  const love::WobblePeriod same = love::matrix_period(c, 0.1, 0.3, 0.0, 0.3);
  EXPECT_NEAR(same.days, s.fluid_core.days, 1e-12 * s.fluid_core.days);
  const double a11 = 1.0 - 0.35 / s.k_s, a22 = 1.0 - 0.33 / s.k_s, a12 = -0.01 / s.k_s;
  const love::WobblePeriod tilted = love::matrix_period(c, 0.1, 0.35, -0.01, 0.33);
  EXPECT_NEAR(tilted.days, s.fluid_core.days * (1.0 - 0.3 / s.k_s) / std::sqrt(a11 * a22 - a12 * a12), 1e-9);
  EXPECT_FALSE(love::matrix_period(c, 0.1, 0.5, 0.6, 0.5).exists);
  const love::WobblePeriod d = love::period_change(s.fluid_core, s.rigid);
  EXPECT_TRUE(d.exists);
  EXPECT_EQ(d.days, s.fluid_core.days - s.rigid.days);
  const love::WobblePeriod none = love::period_change(s.anelastic, s.fluid_core);
  EXPECT_FALSE(none.exists);
  EXPECT_EQ(none.why_not, s.anelastic.why_not);
}

// A complex k2 that lags: the period that of its real part, Q the closed form
// (k_s - k_r)/(-2 k_i); with the real ocean's matrix on top the period is that of
// matrix_period for real elements; a k2 without a lag gives no Q, and one that takes
// all the torque no period.
TEST(ChandlerSteps, DampedPeriodAndItsQ) {
  const love::ChandlerConstants c = love::published_chandler_constants();
  const love::ChandlerSteps s = love::chandler_steps(c, 0.1, 0.33, std::nullopt);
  double q = -1.0;
  const std::complex<double> k(0.33, -0.01);
  const love::WobblePeriod p = love::damped_period(c, 0.1, k, 0.0, k, q);
  ASSERT_TRUE(p.exists);
  EXPECT_NEAR(p.days, s.fluid_core.days, 1e-12 * p.days);
  EXPECT_NEAR(q, (s.k_s - 0.33) / 0.02, 1e-10 * q);
  const love::WobblePeriod real = love::damped_period(c, 0.1, 0.35, -0.01, 0.33, q);
  EXPECT_NEAR(real.days, love::matrix_period(c, 0.1, 0.35, -0.01, 0.33).days, 1e-12 * real.days);
  EXPECT_EQ(q, 0.0);
  const love::WobblePeriod lead = love::damped_period(c, 0.1, {0.33, 0.01}, 0.0, {0.33, 0.01}, q);
  EXPECT_TRUE(lead.exists);
  EXPECT_EQ(q, 0.0);
  EXPECT_FALSE(love::damped_period(c, 0.1, {1.0, -0.01}, 0.0, {1.0, -0.01}, q).exists);
}

TEST(ChandlerSteps, RigidYieldingAndNoRestoringForce) {
  const love::ChandlerConstants c = love::published_chandler_constants();
  // A rigid Earth without a fluid layer: every step is Euler's period, A/(C−A)
  // sidereal days = 304.46, or 303.62 days of 86400 s.
  const love::ChandlerSteps rigid = love::chandler_steps(c, 0.0, 0.0, 0.0);
  EXPECT_NEAR(rigid.euler_sidereal_days, 304.456, 1e-3);
  EXPECT_NEAR(rigid.rigid.days, rigid.euler_sidereal_days * 2.0 * suite::PI / suite::OMEGA / 86400.0, 1e-10);
  EXPECT_NEAR(rigid.rigid.days, 303.62, 0.01);
  EXPECT_EQ(rigid.elastic.days, rigid.rigid.days);
  EXPECT_EQ(rigid.fluid_core.days, rigid.rigid.days);
  ASSERT_TRUE(rigid.ocean.has_value());
  EXPECT_EQ(rigid.ocean->days, rigid.rigid.days);
  // k_s = 3 J2 / m from the published constants.
  EXPECT_NEAR(rigid.m, 3.46139e-3, 1e-8);
  EXPECT_NEAR(rigid.k_s, 0.93832, 1e-5);
  // Yielding lengthens the period by 1/(1 − k2/k_s), leaving the core behind shortens
  // it by 1 − A_c/A.
  const love::ChandlerSteps s = love::chandler_steps(c, 0.25, 0.5 * rigid.k_s, std::nullopt);
  EXPECT_NEAR(s.elastic.days, 2.0 * rigid.rigid.days, 1e-9);
  EXPECT_NEAR(s.fluid_core.days, 1.5 * rigid.rigid.days, 1e-9);
  EXPECT_FALSE(s.ocean.has_value());
  // k2 at or above k_s leaves no restoring torque: no period, and why.
  for (double k2 : {rigid.k_s, 1.2 * rigid.k_s}) {
    const love::ChandlerSteps none = love::chandler_steps(c, 0.1, k2, k2);
    EXPECT_TRUE(none.rigid.exists);
    EXPECT_FALSE(none.elastic.exists);
    EXPECT_FALSE(none.fluid_core.exists);
    EXPECT_FALSE(none.ocean->exists);
    EXPECT_NE(none.elastic.why_not.find("k2 >= k_s"), std::string::npos);
  }
}

}  // namespace

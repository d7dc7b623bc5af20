// The Chandler wobble's frequency in four steps.
#include "chandler_period.hpp"

#include <cmath>
#include <stdexcept>

#include "constants.hpp"

namespace love {

// Turns the Earth's constants, the core's share and a Love number into wobble periods in days. The
// three public period functions first run check_constants, which throws on bad input; they then
// scale the rigid frequency by what the yielding leaves of the restoring torque. A torque used up
// entirely is a result and not an error: the period comes back with `exists` false and a reason,
// which period_change passes on.
ChandlerConstants published_chandler_constants() {
  return {suite::DYNAMICAL_FLATTENING, suite::J2, suite::GM, suite::EQUATORIAL_RADIUS, suite::OMEGA};
}

namespace {

WobblePeriod period(double sigma_rigid, double a_over_am, double k2, double k_s) {
  WobblePeriod p;
  // With k2 = 0.3 and k_s = 0.938 this is 0.680, so the period grows by a factor of 1.47.
  const double yield = 1.0 - k2 / k_s;
  // Negated so that a NaN also ends here, before the division by the frequency.
  if (!(yield > 0.0)) {
    p.why_not = "no free wobble: k2 >= k_s, the yielding of the Earth takes all of the restoring torque";
    return p;
  }
  p.exists = true;
  p.frequency = sigma_rigid * a_over_am * yield;
  p.days = 2.0 * suite::PI / p.frequency / 86400.0;
  return p;
}

void check_constants(const ChandlerConstants& c, double core_share) {
  // The bounds on the flattening keep 1 − H and H above 0, as both are divisors later; the other
  // constants keep k_s positive and finite for ordinary magnitudes. A NaN fails each test.
  if (!(c.flattening > 0.0 && c.flattening < 1.0) || !(c.j2 > 0.0) || !(c.gm > 0.0) ||
      !(c.radius > 0.0) || !(c.omega > 0.0))
    throw std::invalid_argument("chandler_steps: constants out of range");
  if (!(core_share >= 0.0 && core_share < 1.0))
    throw std::invalid_argument("chandler_steps: the core's share must lie in [0, 1)");
}

double secular_love_number(const ChandlerConstants& c) {
  const double m = c.omega * c.omega * c.radius * c.radius * c.radius / c.gm;
  return 3.0 * c.j2 / m;
}

double rigid_frequency(const ChandlerConstants& c) { return c.omega * c.flattening / (1.0 - c.flattening); }

}  // namespace

WobblePeriod period_change(const WobblePeriod& to, const WobblePeriod& from) {
  WobblePeriod d;
  if (to.exists && from.exists) {
    d.exists = true;
    d.days = to.days - from.days;
  } else {
    // When neither period exists, the reason of `to` wins.
    d.why_not = to.exists ? from.why_not : to.why_not;
  }
  return d;
}

WobblePeriod matrix_period(const ChandlerConstants& c, double core_share, double k11, double k12, double k22) {
  check_constants(c, core_share);
  const double k_s = secular_love_number(c);
  // The off-diagonal element of I − K/k_s is −k12/k_s; the sign is dropped because a12 enters only
  // squared.
  const double a11 = 1.0 - k11 / k_s, a22 = 1.0 - k22 / k_s, a12 = k12 / k_s;
  const double det = a11 * a22 - a12 * a12;
  WobblePeriod p;
  // The determinant alone is not enough: diagonals of −0.5 and −0.5 with a12 = 0 give +0.25.
  if (!(a11 > 0.0 && a22 > 0.0 && det > 0.0)) {
    p.why_not = "no free wobble: the yielding of the Earth and its ocean takes all of the restoring torque";
    return p;
  }
  p.exists = true;
  p.frequency = rigid_frequency(c) / (1.0 - core_share) * std::sqrt(det);
  p.days = 2.0 * suite::PI / p.frequency / 86400.0;
  return p;
}

WobblePeriod damped_period(const ChandlerConstants& c, double core_share, std::complex<double> k11,
                           std::complex<double> k12, std::complex<double> k22, double& q) {
  check_constants(c, core_share);
  // Set before the early return, so that a missing wobble also leaves 0; a throw above leaves the
  // caller's value as it was.
  q = 0.0;
  const double k_s = secular_love_number(c);
  const std::complex<double> a11 = 1.0 - k11 / k_s, a22 = 1.0 - k22 / k_s, a12 = k12 / k_s;
  const std::complex<double> det = a11 * a22 - a12 * a12;
  WobblePeriod p;
  if (!(a11.real() > 0.0 && a22.real() > 0.0 && det.real() > 0.0)) {
    p.why_not = "no free wobble: the yielding of the Earth and its ocean takes all of the restoring torque";
    return p;
  }
  // As Re det > 0, the principal root lies within 45° of the real axis, so the real part divided
  // by below is positive.
  const std::complex<double> sigma = rigid_frequency(c) / (1.0 - core_share) * std::sqrt(det);
  p.exists = true;
  p.frequency = sigma.real();
  p.days = 2.0 * suite::PI / p.frequency / 86400.0;
  // For k2 = 0.33 − 0.01i on the diagonal and k_s = 0.938, Q is 0.608 / 0.02, about 30.
  if (sigma.imag() > 0.0) q = sigma.real() / (2.0 * sigma.imag());
  return p;
}

double k2_referred(double k2, double from, double to) {
  if (!(from > 0.0) || !(to > 0.0)) throw std::invalid_argument("k2_referred: the radii must be positive");
  const double q = from / to;
  return k2 * (q * q * q * q * q);
}

ChandlerSteps chandler_steps(const ChandlerConstants& c, double core_share, double k2,
                             std::optional<double> k2_ocean) {
  check_constants(c, core_share);
  ChandlerSteps s;
  s.m = c.omega * c.omega * c.radius * c.radius * c.radius / c.gm;
  s.k_s = secular_love_number(c);
  s.euler_sidereal_days = (1.0 - c.flattening) / c.flattening;
  const double sigma_rigid = rigid_frequency(c);
  s.rigid = period(sigma_rigid, 1.0, 0.0, s.k_s);
  s.elastic = period(sigma_rigid, 1.0, k2, s.k_s);
  const double a_over_am = 1.0 / (1.0 - core_share);
  s.fluid_core = period(sigma_rigid, a_over_am, k2, s.k_s);
  // A reason is set so that period_change has one to report while the caller has not filled this
  // step.
  s.anelastic.why_not = "not computed";
  if (k2_ocean) s.ocean = period(sigma_rigid, a_over_am, *k2_ocean, s.k_s);
  return s;
}

}  // namespace love

// The period of the Chandler wobble, step by step from a rigid Earth to an elastic one
// with a fluid core and an ocean.
//
// Given the published constants (the dynamical flattening H = (C−A)/C, J₂, GM, the
// equatorial radius a and the rotation rate Ω), the share A_c/A of the equatorial moment
// that does not follow the wobble (the core) and the model's k₂ (and k₂ with a global
// ocean, when there is one), returns:
//   m   = Ω² a³ / GM,   k_s = 3 J₂ / m   (= 3G(C−A)/(Ω² a⁵) with C − A = J₂ M a²)
//   σ_r = Ω (C−A)/A = Ω H/(1−H)                                   rigid (Euler)
//   σ_e = σ_r (1 − k₂/k_s)                                        elastic, all wobbling
//   σ_c = Ω (C−A)/A_m (1 − k₂/k_s),  A_m = A (1 − A_c/A)          fluid core left behind
//   (the fluid core step with the mantle's anelastic, complex k₂ at the wobble's period:
//   damped_period below; chandler_steps leaves `anelastic` for its caller to fill)
//   σ_o = as σ_c with k₂ of the model with a global ocean         an upper bound
// and the periods 2π/σ in days of 86400 s (docs/chandler.md derives them).
//
// k₂ and k_s must refer to one radius: k₂ of a model is defined at its surface, k_s
// here at the equatorial radius a of J₂; k2_referred takes k₂ from one to the other.
//
// Watch for: with k₂ ≥ k_s the yielding takes all the restoring torque and there is no
// free wobble: that step has no period (`exists` false) and says why.
#pragma once

#include <complex>
#include <optional>
#include <string>

namespace love {

struct ChandlerConstants {
  double flattening = 0.0;  // H = (C−A)/C
  double j2 = 0.0;
  double gm = 0.0;          // m³/s²
  double radius = 0.0;      // equatorial radius, m
  double omega = 0.0;       // rad/s
};

// The published values: H of the IAU 2006 precession, J₂, GM and a of the IERS
// Conventions (2010), and the suite's Ω.
ChandlerConstants published_chandler_constants();

struct WobblePeriod {
  bool exists = false;
  double frequency = 0.0;  // σ, rad/s
  double days = 0.0;       // 2π/σ / 86400
  std::string why_not;     // when it does not exist
};

struct ChandlerSteps {
  double m = 0.0;
  double k_s = 0.0;
  double euler_sidereal_days = 0.0;  // A/(C−A) = (1−H)/H
  WobblePeriod rigid, elastic, fluid_core;
  WobblePeriod anelastic;  // filled by the caller with damped_period (complex k₂)
  std::optional<WobblePeriod> ocean;
};

// k₂ referred to the radius `to` from the radius `from` it was computed at: the
// deformation's potential falls off as r⁻³ outside the body, the applied degree-2
// potential grows as r², so their ratio at `to` is k₂ (from/to)⁵.
double k2_referred(double k2, double from, double to);

ChandlerSteps chandler_steps(const ChandlerConstants& c, double core_share, double k2,
                             std::optional<double> k2_ocean);

// The fluid core step with a k₂ that differs between the wobble's two components: an
// ocean held by its coastlines answers the potential that follows m₁ (the pole towards
// Greenwich) and m₂ (90° east) each in both components, so that k₂ is a symmetric
// matrix K (k11 = K_11, k12 = K_12 = K_21, k22 = K_22, every element referred to the
// radius of k_s). The linearised Liouville equation ṁ = σ_r (A/A_m) J (I − K/k_s) m,
// J the rotation by 90°, has the frequency
//   σ = σ_r (A/A_m) √det(I − K/k_s)
// (for K = k₂ I the σ_c above), and the pole runs on an ellipse. No free wobble when
// the determinant is not above 0 or a diagonal element of I − K/k_s is not.
// What a step changes: the period `to` less the period `from` (days in `days`, the
// frequency left 0), or none with the reason of the one that does not exist.
WobblePeriod period_change(const WobblePeriod& to, const WobblePeriod& from);

WobblePeriod matrix_period(const ChandlerConstants& c, double core_share, double k11, double k12, double k22);

// The matrix step with complex elements: an anelastic k₂ (k11 = k22 = k₂, k12 = 0) and
// the real ocean's increments on top. The frequency σ = σ_r (A/A_m) √det(I − K/k_s) is
// complex (principal root); with the time dependence exp(iσt) of m = m₁ + i m₂ and a k₂
// that lags (negative imaginary part), Im σ > 0 and the wobble decays as exp(−Im σ t).
// The period is 2π/Re σ, and
//   Q = Re σ / (2 Im σ)
// (the energy falls by 2π/Q a cycle). Returns the period (none as matrix_period when
// the real parts of the diagonal or of the determinant are not above 0) and sets q to
// Q, or to 0 when Im σ is not above 0 (no damping: an elastic k₂, or a k₂ that leads).
// For real elements the period is that of matrix_period.
WobblePeriod damped_period(const ChandlerConstants& c, double core_share, std::complex<double> k11,
                           std::complex<double> k12, std::complex<double> k22, double& q);

}  // namespace love

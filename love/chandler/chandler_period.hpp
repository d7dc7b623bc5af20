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
//   (the fluid core step with the mantle's anelastic k₂ at the wobble's period is not
//   computed: `anelastic` has no period and says it needs the anelastic Love numbers)
//   σ_o = as σ_c with k₂ of the model with a global ocean         an upper bound
// and the periods 2π/σ in days of 86400 s (docs/chandler.md derives them).
//
// k₂ and k_s must refer to one radius: k₂ of a model is defined at its surface, k_s
// here at the equatorial radius a of J₂; k2_referred takes k₂ from one to the other.
//
// Watch for: with k₂ ≥ k_s the yielding takes all the restoring torque and there is no
// free wobble: that step has no period (`exists` false) and says why.
#pragma once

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
  WobblePeriod anelastic;  // not computed yet: it needs the anelastic (complex) k₂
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

}  // namespace love

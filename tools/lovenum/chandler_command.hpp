// lovenum --chandler: the steps of the Chandler period of a model, as a table.
//
// Given the model, the dynamical flattening H, how the inner core is taken and the
// solver's options, computes the model's moments and the share of its core, its k2
// (static, non-rotating), with a global ocean where the model has one (or, for
// prem-noocean, from prem), with the moments of that ocean model, the real ocean's pole
// tide over the ocean function (pole_tide.hpp; left out, with the reason, when the suite
// was built without GMT or FFTW), the periods of chandler_period.hpp and what each step
// changes, and writes them to `out`: `#` lines, then one line per quantity "key value
// unit what", the value with 17 significant digits, and at the end what the model leaves
// out. The pole tide's load Love numbers and transforms run on options.threads.
//
// The anelastic step takes the complex k2 of the solid model (love_numbers_at, with
// the given Anelasticity: by default alpha 0.15 and the model's reference period) at
// the wobble's own period, found by fixed-point iteration from the fluid core step's
// (until the period settles to ANELASTIC_TOLERANCE: the period moves k2 only through
// the slow dispersion, and each pass cuts the change by a factor of about ten); the real ocean's pole tide is then
// added to that k2, iterated the same way, and Q is that of the last step computed
// (damped_period). A model without quality factors has no anelastic step and no Q.
//
// Every k2 is computed at the model's surface and referred to the equatorial radius of
// J2 (k2_referred), where k_s is: the periods take both at that one radius.
#pragma once

#include <complex>
#include <optional>
#include <ostream>
#include <string>

#include "chandler_period.hpp"
#include "love_solver.hpp"
#include "moments.hpp"
#include "pole_tide.hpp"

namespace love {

// The inner core in the wobble: it follows the mantle (held to it by their mutual
// gravitation, the default), or it is left behind with the fluid outer core.
enum class InnerCore { with_mantle, with_core };

// The exponent of Q's frequency dependence in the anelastic step by default, that of
// the IERS Conventions (2010) for the mantle's dispersion at tidal periods.
inline constexpr double DEFAULT_ALPHA = 0.15;
inline constexpr int ANELASTIC_ITERATIONS_MOST = 50;
inline constexpr double ANELASTIC_TOLERANCE = 1e-12;

struct ChandlerRequest {
  std::string model;
  double flattening = 0.0;  // 0: the published H
  InnerCore inner_core = InnerCore::with_mantle;
  Anelasticity anelastic{DEFAULT_ALPHA, 0.0};
  Options options;
};

// The quantities of the table, for a model in memory.
struct ChandlerReport {
  std::string model;             // the model given
  std::string solid_model;       // the one of the solid Earth's steps
  std::string ocean_model;       // the one with a global ocean ("" for none)
  ChandlerConstants constants;
  bool flattening_given = false;
  double G = 0.0;
  InnerCore inner_core = InnerCore::with_mantle;
  Moments moments;               // of the solid Earth's model
  double core_share = 0.0;       // A_c/A: what the wobble leaves behind
  double k2 = 0.0;               // at the model's surface
  double k2_a = 0.0;             // referred to the equatorial radius
  std::optional<Moments> ocean_moments;  // of the ocean model
  double ocean_core_share = 0.0;
  std::optional<double> k2_ocean, k2_ocean_a;
  ChandlerSteps steps;           // the ocean step with the ocean model's own core share
  // The real ocean's pole tide (models with an ocean): made, or why not.
  double ocean_step = 0.0;       // degrees, of the ocean function's cells
  double land_fraction = 0.0;
  double water_density = 0.0;    // kg/m³, of the ocean model's ocean
  std::optional<PoleTide> pole_tide;
  double referral = 1.0;         // (surface/a)⁵, from the model's surface to a
  Anelasticity anelastic;        // as given (reference period 0: the model's)
  double reference_period = 0.0; // s, the one used
  std::complex<double> k2_anelastic, k2_anelastic_a;  // at the anelastic step's period
  std::complex<double> k2_final_a;                     // at the real ocean step's period
  double anelastic_last_change = 0.0;  // s, of the period in the last iteration
  WobblePeriod real_ocean;       // the anelastic step with the pole tide (or the fluid core step's without Q)
  WobblePeriod q_anelastic;      // Q of the anelastic step (in days: the value)
  WobblePeriod q;                // Q of the last step computed
  WobblePeriod predicted;        // the period of the last step computed
};

// The ocean function's cells and the last degree of the pole tide: converged to 1e-5 in
// the increment of k₂ (docs/chandler.md).
inline constexpr double POLE_TIDE_STEP = 0.25;
inline constexpr int POLE_TIDE_DEGREE = 64;

// The share of A that the wobble leaves behind: the fluid core without the inner core
// (with_mantle) or with it.
double left_behind_share(const Moments& m, InnerCore inner_core);

ChandlerReport chandler_report(const Model& given, double flattening, const Options& options,
                               InnerCore inner_core = InnerCore::with_mantle,
                               const Anelasticity& anelastic = Anelasticity{DEFAULT_ALPHA, 0.0});
void write_chandler_table(std::ostream& out, const ChandlerReport& report);

void chandler_command(const ChandlerRequest& request, std::ostream& out);

}  // namespace love

// The Chandler period's table of a model.
#include "chandler_command.hpp"

#include <cmath>
#include <cstdio>
#include <sstream>

#include "failure.hpp"
#include "model_surface.hpp"
#include "moments.hpp"
#include "number_text.hpp"
#include "ocean_function.hpp"
#include "sh_transform.hpp"

namespace love {

namespace {

// The key, value and unit fields take 24, 24 and 6 columns with a space after each, 57 characters
// in all, so they fit buf with its terminator. The free text goes to the stream directly, so its
// length has no bound here. The longest key, "ocean_inner_core_radius", has 23 characters; one
// over 24 would push its row out of line.
void line(std::ostream& out, const char* key, double value, const char* unit, const std::string& what) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%-24s %s %-6s ", key, rec::e_column(value, 24, 16).c_str(), unit);
  out << buf << what << "\n";
}

// The unit can be changed because Q values travel in a WobblePeriod too and are printed with "1".
void period_line(std::ostream& out, const char* key, const WobblePeriod& p, const std::string& what,
                 const char* unit = "d") {
  if (p.exists) {
    line(out, key, p.days, unit, what);
  } else {
    // "none" is right-aligned in the 24 columns of the value, so a missing period keeps the
    // table's columns, and the reason follows the description after a colon.
    char buf[64];
    std::snprintf(buf, sizeof buf, "%-24s %24s %-6s ", key, "none", unit);
    out << buf << what << ": " << p.why_not << "\n";
  }
}

// What a step changes: its period less the one it starts from, or none with the reason.
void change_line(std::ostream& out, const char* key, const WobblePeriod& to, const WobblePeriod& from,
                 const std::string& what) {
  period_line(out, key, period_change(to, from), what);
}

// One degree is asked for, so front() is degree 2.
double k2_of(const Model& model, const Options& options) {
  return love_numbers(model, {2}, options).front().k;
}


}  // namespace

// core_inertia counts the whole core, inner core included, which is why with_mantle subtracts the
// inner part. With moments 9 for the core, 0.06 for the inner core and 80 for the whole, with_core
// gives 9/80 = 0.1125 and with_mantle 8.94/80 = 0.11175.
double left_behind_share(const Moments& m, InnerCore inner_core) {
  const double behind = inner_core == InnerCore::with_core ? m.core_inertia : m.core_inertia - m.inner_core_inertia;
  return behind / m.inertia;
}

namespace {

// The complex k₂ of the solid model at a period (s), referred to a by `referral`.
std::complex<double> k2_at(const Model& solid, const Options& options, double period, const Anelasticity& a) {
  return love_numbers_at(solid, {2}, options, period, a).front().k;
}

// The step of damped_period at its own period: from `start` (s), passes of k₂ at the
// period and the period of k₂ + dK until the period moves by at most ANELASTIC_TOLERANCE
// of itself (at most ANELASTIC_ITERATIONS_MOST passes); k2 is left at the last period
// used, so the period returned is a period past it by that tolerance at most.
WobblePeriod iterated_step(const Model& solid, const Options& options, const Anelasticity& a,
                           const ChandlerConstants& c, double core_share, double referral, double start,
                           double dk11, double dk12, double dk22, std::complex<double>& k2, double& q,
                           double& last_change) {
  // The increments dk11, dk12 and dk22 must already be referred to a, since they are added to a k2
  // that referral has just brought there. All three zero gives the anelastic step without an
  // ocean.
  WobblePeriod p;
  double period = start;
  for (int i = 0; i < ANELASTIC_ITERATIONS_MOST; ++i) {
    k2 = k2_at(solid, options, period, a) * referral;
    p = damped_period(c, core_share, k2 + dk11, std::complex<double>(dk12, 0.0), k2 + dk22, q);
    // A step without a period ends the iteration at once, and its own why_not goes back to the
    // caller.
    if (!p.exists) return p;
    // Periods are days in WobblePeriod but seconds in k2_at, in the limits and in last_change.
    const double next = p.days * 86400.0;
    last_change = next - period;
    // Written as a negated range so that a NaN, which fails both comparisons, is turned away as
    // well, before it can reach k2_at in the next pass.
    if (!(next >= LEAST_PERIOD && next <= MOST_PERIOD)) {
      // Starting from a fresh WobblePeriod drops the period just found, so the caller sees none
      // with a reason and not a number outside the range.
      p = WobblePeriod{};
      p.why_not = "no period: the iteration left the periods of the anelastic Love numbers";
      return p;
    }
    period = next;
    // The tolerance is relative: for a period of 430 days, about 3.7e7 s, the iteration stops once
    // a pass moves it by less than about 3.7e-5 s.
    if (std::fabs(last_change) <= ANELASTIC_TOLERANCE * period) return p;
  }
  // All passes are used up: the last period is discarded, though k2, q and last_change still hold
  // the values of the last pass.
  p = WobblePeriod{};
  p.why_not = "no period: the fixed-point iteration did not settle";
  return p;
}

// Carries Q in the days field of a WobblePeriod, so that the table can print a missing Q with its
// reason just as it prints a missing period. The reason of a missing period comes first; a q that
// is zero, negative or NaN counts as undamped.
WobblePeriod q_value(double q, const WobblePeriod& of) {
  WobblePeriod v;
  if (!of.exists) {
    v.why_not = of.why_not;
  } else if (q > 0.0) {
    v.exists = true;
    v.days = q;
  } else {
    v.why_not = "not damped (Im sigma not above 0)";
  }
  return v;
}

}  // namespace

// Works through the steps in order, each starting from the one before: the elastic steps, the
// anelastic step iterated from the fluid core's period, then the real ocean iterated from the
// anelastic period. A step that can't be made leaves its reason in why_not and the report goes on.
ChandlerReport chandler_report(const Model& given, double flattening, const Options& options,
                               InnerCore inner_core, const Anelasticity& anelastic) {
  ChandlerReport r;
  r.anelastic = anelastic;
  r.inner_core = inner_core;
  r.constants = published_chandler_constants();
  // Zero stands for the published H. Anything else must lie strictly between 0 and 0.1, and the
  // negated test also refuses a NaN.
  if (flattening != 0.0) {
    if (!(flattening > 0.0 && flattening < 0.1))
      throw rec::Failure("the dynamical flattening H must lie between 0 and 0.1");
    r.constants.flattening = flattening;
    r.flattening_given = true;
  }
  r.G = options.G;
  // The solid Earth's steps take the model without an ocean, the last step the model
  // with one.
  const Model solid = ocean_made_solid(given);
  // Stays empty for a model without an ocean, except that prem-noocean borrows the ocean of prem;
  // every ocean step below depends on it.
  std::optional<Model> oceanic;
  if (given.has_ocean()) {
    oceanic = given;
  } else if (given.name == "prem-noocean") {
    oceanic = builtin_model("prem");
  }
  r.model = given.name;
  r.solid_model = solid.name;
  r.moments = model_moments(solid);
  r.core_share = left_behind_share(r.moments, inner_core);
  r.k2 = k2_of(solid, options);
  r.k2_a = k2_referred(r.k2, r.moments.radius, r.constants.radius);
  // std::nullopt leaves the global ocean step unset here; it is filled in further down from the
  // ocean model's own numbers.
  r.steps = chandler_steps(r.constants, r.core_share, r.k2_a, std::nullopt);
  // The anelastic step: the solid model's complex k₂ at the wobble's period.
  r.reference_period = anelastic.reference_period != 0.0 ? anelastic.reference_period : solid.reference_period;
  // Decides both whether there is an anelastic step and which form the real ocean's step takes
  // below. A solid model with brindor set is treated as one without Q.
  const bool with_q = solid.has_q() && !solid.brindor;
  double q_anelastic = 0.0, q_final = 0.0;
  bool ocean_done = false;
  if (!with_q) {
    r.steps.anelastic.why_not = "not computed: the model has no quality factors";
  } else if (r.steps.fluid_core.exists) {
    // Referring a k2 of 1 gives the bare factor (surface/a)^5. With the surface at 6371000 m and a
    // at 6378136.6 m it is about 0.9944, so a k2 of 0.3 at the surface becomes about 0.2983 at a.
    const double referral = k2_referred(1.0, r.moments.radius, r.constants.radius);
    r.steps.anelastic = iterated_step(solid, options, anelastic, r.constants, r.core_share, referral,
                                      r.steps.fluid_core.days * 86400.0, 0.0, 0.0, 0.0, r.k2_anelastic_a,
                                      q_anelastic, r.anelastic_last_change);
    // The iteration works at a; dividing by the factor brings k2 back to the model's surface for
    // the table.
    r.k2_anelastic = r.k2_anelastic_a / referral;
  } else {
    r.steps.anelastic.why_not = r.steps.fluid_core.why_not;
  }
  // Without Q the step itself is copied: it has no period, so the Q row prints none with the same
  // reason.
  r.q_anelastic = with_q ? q_value(q_anelastic, r.steps.anelastic) : r.steps.anelastic;
  if (oceanic) {
    r.ocean_model = oceanic->name;
    r.ocean_moments = model_moments(*oceanic);
    r.ocean_core_share = left_behind_share(*r.ocean_moments, inner_core);
    r.k2_ocean = k2_of(*oceanic, options);
    r.k2_ocean_a = k2_referred(*r.k2_ocean, r.ocean_moments->radius, r.constants.radius);
    // Takes just the ocean member of a second set of steps, so the solid Earth's steps computed
    // above stay as they are while the ocean step uses the ocean model's core share and k2.
    r.steps.ocean = chandler_steps(r.constants, r.ocean_core_share, *r.k2_ocean_a, *r.k2_ocean_a).ocean;
    // The density at the outermost radius, which in a model with an ocean is that of the water.
    r.water_density = density(*oceanic, oceanic->radius());
    std::string why;
    // The second check is skipped when the first fails, so why names the first thing that is
    // lacking.
    if (!ocean::ocean_function_available(&why) || !ocean::transforms_available(&why)) {
      r.real_ocean.why_not = "left out: " + why;
    } else {
      const ocean::Grid o = ocean::ocean_function(POLE_TIDE_STEP);
      r.ocean_step = o.step;
      // The area mean of the ocean function is the ocean's share of the sphere: a mean of 0.71
      // gives a land fraction of 0.29.
      r.land_fraction = 1.0 - ocean::cell_area_mean(o);
      // The tide loads the solid model, not the oceanic one, so the global water layer isn't
      // counted on top of the real ocean.
      r.pole_tide = pole_tide(solid, r.water_density, o, POLE_TIDE_DEGREE, options);
      const PoleTide& t = *r.pole_tide;
      // ΔK is a k₂ of the same kind: referred to a the same way. K₁₂ and K₂₁ agree to the
      // truncation; the period takes their mean.
      r.referral = k2_referred(1.0, r.moments.radius, r.constants.radius);
      if (!with_q) {
        r.real_ocean = matrix_period(r.constants, r.core_share, r.k2_a + r.referral * t.k11,
                                     r.referral * 0.5 * (t.k12 + t.k21), r.k2_a + r.referral * t.k22);
      } else if (r.steps.anelastic.exists) {
        // A local variable, so that r.anelastic_last_change keeps the value of the anelastic step
        // that the table prints.
        double change = 0.0;
        r.real_ocean = iterated_step(solid, options, anelastic, r.constants, r.core_share, r.referral,
                                     r.steps.anelastic.days * 86400.0, r.referral * t.k11,
                                     r.referral * 0.5 * (t.k12 + t.k21), r.referral * t.k22, r.k2_final_a,
                                     q_final, change);
      } else {
        r.real_ocean.why_not = r.steps.anelastic.why_not;
      }
      // Set once the pole tide has been made, even if no period came of it; the choice of the
      // result therefore tests r.real_ocean.exists as well.
      ocean_done = true;
    }
  } else {
    r.real_ocean.why_not = "left out: the model has no ocean";
  }
  // The result: the real ocean's step when it was computed, else the anelastic step
  // (else the fluid core's, elastic and without Q).
  if (ocean_done && r.real_ocean.exists) {
    r.predicted = r.real_ocean;
    r.q = with_q ? q_value(q_final, r.real_ocean) : r.q_anelastic;
  } else if (r.steps.anelastic.exists) {
    r.predicted = r.steps.anelastic;
    r.q = r.q_anelastic;
  } else {
    // The fluid core's step may itself lack a period; period_predicted then prints none with that
    // step's reason.
    r.predicted = r.steps.fluid_core;
    r.q = r.q_anelastic;
  }
  return r;
}

// The table is put together in a local stream and handed to `out` in one piece at the end, so an
// exception on the way leaves `out` untouched, and format flags set on `out` don't alter the
// numbers.
void write_chandler_table(std::ostream& out, const ChandlerReport& r) {
  const Moments& m = r.moments;
  const ChandlerSteps& s = r.steps;
  const bool ic_with_mantle = r.inner_core == InnerCore::with_mantle;
  std::ostringstream t;
  t << "# Chandler period of the model " << r.model << " (solid Earth: " << r.solid_model;
  if (!r.ocean_model.empty()) t << "; with its ocean as a global layer: " << r.ocean_model;
  t << ")\n";
  char g[40], ae[40];
  std::snprintf(g, sizeof g, "%.16E", r.G);
  std::snprintf(ae, sizeof ae, "%.1f", r.constants.radius);
  t << "# k2: static, non-rotating, degree 2, G = " << g << "; "
    << (r.flattening_given ? "H as given" : "H of the IAU 2006 precession")
    << "; J2, GM, a of the IERS Conventions (2010)\n";
  t << "# one radius: k_s and every k2 of the periods refer to a = " << ae
    << " m, the equatorial radius of J2 (k2 at the model's surface times (surface/a)^5)\n";
  t << "# inner core: " << (ic_with_mantle ? "follows the mantle (--inner-core with-mantle, the default)"
                                            : "left behind with the fluid outer core (--inner-core with-core)")
    << "\n";
  t << "# columns: quantity, value, unit, what it is (docs/chandler.md has every formula)\n";
  auto moment_lines = [&](const char* prefix, const Moments& mm, double share, const std::string& of) {
    // The prefix keeps the keys of the two models apart: "mass" for the solid Earth, "ocean_mass"
    // for the ocean model.
    const std::string p = prefix;
    const double a = mm.radius;
    line(t, (p + "mass").c_str(), mm.mass, "kg", "M = 4 pi int rho r^2 dr (" + of + ")");
    line(t, (p + "radius").c_str(), a, "m", "the model's surface (" + of + ")");
    // A uniform sphere would give 0.4; mass gathered towards the centre lowers the value.
    line(t, (p + "C/(Ma^2)").c_str(), mm.inertia / (mm.mass * a * a), "1",
         "I/(M a^2), I = (8 pi/3) int rho r^4 dr (spherical; " + of + ")");
    line(t, (p + "core_radius").c_str(), mm.core_radius, "m", "top of the fluid core (0: none)");
    line(t, (p + "inner_core_radius").c_str(), mm.inner_core_radius, "m", "top of the inner core (0: none)");
    line(t, (p + "core_share").c_str(), share, "1",
         ic_with_mantle ? "A_c/A = (I_core - I_inner)/I: the fluid outer core, left behind by the wobble"
                        : "A_c/A = I_core/I: the fluid core and the inner core in it, left behind by the wobble");
  };
  moment_lines("", m, r.core_share, r.solid_model);
  line(t, "A_m/A", 1.0 - r.core_share, "1",
       ic_with_mantle ? "the share of A that follows the wobble (mantle, crust and inner core)"
                      : "the share of A that follows the wobble (mantle and crust)");
  line(t, "H", r.constants.flattening, "1", "(C-A)/C, dynamical flattening");
  line(t, "m", s.m, "1", "Omega^2 a^3/GM, a the equatorial radius");
  line(t, "k_s", s.k_s, "1", "3 J2/m = 3G(C-A)/(Omega^2 a^5), secular (fluid) Love number at a");
  line(t, "k2", r.k2, "1", "the model's k2 at its surface (" + r.solid_model + ")");
  line(t, "k2_a", r.k2_a, "1", "the same referred to a, as k_s: the k2 of the periods");
  // The ocean moments and both ocean k2 values are set in the same branch of chandler_report, so
  // this one test covers all the dereferences below.
  if (r.ocean_moments) {
    moment_lines("ocean_", *r.ocean_moments, r.ocean_core_share, r.ocean_model + ", of the ocean step");
    line(t, "k2_ocean", *r.k2_ocean, "1",
         "k2 with the ocean as a global layer at the model's surface (" + r.ocean_model + ")");
    line(t, "k2_ocean_a", *r.k2_ocean_a, "1", "the same referred to a, as k_s");
  }
  // From H = (C-A)/C follows A/C = 1-H, hence the ratio (1-H)/H. H = 0.00327 gives about 304.8
  // sidereal days.
  line(t, "euler_sidereal", s.euler_sidereal_days, "sid.d", "A/(C-A) = (1-H)/H, in sidereal days");
  period_line(t, "period_rigid", s.rigid, "rigid Earth (Euler): 2 pi/sigma_r, sigma_r = Omega H/(1-H)");
  period_line(t, "period_elastic", s.elastic, "elastic, the whole Earth wobbling: sigma_r (1 - k2_a/k_s)");
  period_line(t, "period_fluid_core", s.fluid_core,
              "elastic, fluid core left behind: Omega (C-A)/A_m (1 - k2_a/k_s)");
  // A failed iteration can leave k2 values of an unsettled pass in the report, so these rows
  // depend on the step having a period; the period_anelastic row below gives the reason otherwise.
  if (s.anelastic.exists) {
    line(t, "alpha", r.anelastic.alpha, "1", "the exponent of Q(omega) = Q0 (omega/omega0)^alpha (--anelastic)");
    line(t, "reference_period", r.reference_period, "s", "the period of the model's moduli and Q0");
    line(t, "k2_anelastic_re", r.k2_anelastic.real(), "1",
         "the solid model's k2 at its surface at period_anelastic, anelastic: real part");
    line(t, "k2_anelastic_im", r.k2_anelastic.imag(), "1", "its imaginary part (exp(i omega t): negative, a lag)");
    line(t, "k2_anelastic_a_re", r.k2_anelastic_a.real(), "1", "the same referred to a, as k_s: real part");
    line(t, "k2_anelastic_a_im", r.k2_anelastic_a.imag(), "1", "its imaginary part");
    line(t, "anelastic_last_change", r.anelastic_last_change, "s",
         "the period's change in the last of the fixed-point iterations");
  }
  period_line(t, "period_anelastic", s.anelastic,
              "the fluid core step with the mantle's complex k2 at the wobble's period: 2 pi/Re sigma_a, "
              "sigma_a = Omega (C-A)/A_m (1 - k2_a/k_s)");
  period_line(t, "Q_anelastic", r.q_anelastic, "the anelastic step's Q = Re sigma_a/(2 Im sigma_a)", "1");
  // These rows appear whenever the pole tide was made, even if period_real_ocean is none. The
  // increments are multiplied by the referral here because PoleTide holds them at the model's
  // surface.
  if (r.pole_tide) {
    const PoleTide& p = *r.pole_tide;
    line(t, "ocean_function_step", r.ocean_step, "deg",
         "the cells of the ocean function (GSHHG low-resolution coastlines, GMT's grdlandmask)");
    line(t, "land_fraction", r.land_fraction, "1", "the land's share of the sphere in the ocean function");
    line(t, "water_density", r.water_density, "kg/m^3", "rho_w, of the ocean of " + r.ocean_model);
    line(t, "pole_tide_degree", p.lmax, "1", "the last degree of the sea-level equation (Farrell and Clark 1976)");
    line(t, "dk_ocean_11", r.referral * p.k11, "1", "the real ocean's increment of k2, (2,1) cos part per m1, referred to a");
    line(t, "dk_ocean_22", r.referral * p.k22, "1", "the same, (2,1) sin part per m2");
    line(t, "dk_ocean_12", r.referral * 0.5 * (p.k12 + p.k21), "1",
         "the same, cos part per m2 and sin part per m1 (their mean)");
    line(t, "dk_ocean", r.referral * p.isotropic, "1", "(dk_ocean_11 + dk_ocean_22)/2, its isotropic part");
  }
  period_line(t, "period_real_ocean", r.real_ocean,
              s.anelastic.exists
                  ? "the anelastic step with the real ocean's pole tide: Re of sigma_a sqrt(det(I - dK/(k_s - k2_a)))"
                  : "the fluid core step with the real ocean's pole tide: sigma_c sqrt(det(I - dK/(k_s - k2_a)))");
  period_line(t, "Q", r.q, "the wobble's quality factor Re sigma/(2 Im sigma), of period_predicted's step", "1");
  period_line(t, "period_predicted", r.predicted,
              "the period of the last step computed (period_real_ocean, else period_anelastic)");
  if (s.ocean)
    period_line(t, "period_global_ocean", *s.ocean,
                "the fluid core step with the ocean as a global layer in equilibrium: an upper bound");
  // The changes form a chain: period_rigid plus change_elastic, change_fluid_core,
  // change_anelastic and change_real_ocean gives period_real_ocean when every step exists. Without
  // an anelastic step the real ocean's change is counted from the fluid core, so the chain still
  // closes.
  change_line(t, "change_elastic", s.elastic, s.rigid, "period_elastic - period_rigid: the yielding of the Earth (Love 1909)");
  change_line(t, "change_fluid_core", s.fluid_core, s.elastic,
              "period_fluid_core - period_elastic: the fluid core left behind (Smith and Dahlen 1981)");
  change_line(t, "change_anelastic", s.anelastic, s.fluid_core,
              "period_anelastic - period_fluid_core: the mantle's anelasticity (Smith and Dahlen 1981)");
  if (s.anelastic.exists)
    change_line(t, "change_real_ocean", r.real_ocean, s.anelastic,
                "period_real_ocean - period_anelastic: the real ocean's pole tide (Dahlen 1976)");
  else
    change_line(t, "change_real_ocean", r.real_ocean, s.fluid_core,
                "period_real_ocean - period_fluid_core: the real ocean's pole tide (Dahlen 1976)");
  // Stands beside the chain, not in it: the global ocean is measured from the fluid core's step
  // and doesn't enter period_predicted.
  if (s.ocean)
    change_line(t, "change_global_ocean", *s.ocean, s.fluid_core,
                "period_global_ocean - period_fluid_core: a global ocean (the bound)");
  t << "# left out: the currents and the losses of the ocean's pole tide (taken in equilibrium, with\n"
       "# elastic load numbers: it adds no damping); the coupling of the core to the mantle and the inner\n"
       "# core's own wobble; a Q law other than a power of the frequency with the model's Q0. Each moves the\n"
       "# period or Q by an amount that this table does not give.\n";
  out << t.str();
}

void chandler_command(const ChandlerRequest& request, std::ostream& out) {
  // A built-in name wins over a file of the same name; any other string is read as a model file.
  const Model given = is_builtin_model(request.model) ? builtin_model(request.model) : read_model(request.model);
  write_chandler_table(out, chandler_report(given, request.flattening, request.options, request.inner_core,
                                            request.anelastic));
}

}  // namespace love

// The Chandler period's table of a model.
#include "chandler_command.hpp"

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

void line(std::ostream& out, const char* key, double value, const char* unit, const std::string& what) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%-24s %s %-6s ", key, rec::e_column(value, 24, 16).c_str(), unit);
  out << buf << what << "\n";
}

void period_line(std::ostream& out, const char* key, const WobblePeriod& p, const std::string& what,
                 const char* unit = "d") {
  if (p.exists) {
    line(out, key, p.days, unit, what);
  } else {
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

double k2_of(const Model& model, const Options& options) {
  return love_numbers(model, {2}, options).front().k;
}

}  // namespace

double left_behind_share(const Moments& m, InnerCore inner_core) {
  const double behind = inner_core == InnerCore::with_core ? m.core_inertia : m.core_inertia - m.inner_core_inertia;
  return behind / m.inertia;
}

ChandlerReport chandler_report(const Model& given, double flattening, const Options& options,
                               InnerCore inner_core) {
  ChandlerReport r;
  r.inner_core = inner_core;
  r.constants = published_chandler_constants();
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
  r.steps = chandler_steps(r.constants, r.core_share, r.k2_a, std::nullopt);
  if (oceanic) {
    r.ocean_model = oceanic->name;
    r.ocean_moments = model_moments(*oceanic);
    r.ocean_core_share = left_behind_share(*r.ocean_moments, inner_core);
    r.k2_ocean = k2_of(*oceanic, options);
    r.k2_ocean_a = k2_referred(*r.k2_ocean, r.ocean_moments->radius, r.constants.radius);
    r.steps.ocean = chandler_steps(r.constants, r.ocean_core_share, *r.k2_ocean_a, *r.k2_ocean_a).ocean;
    r.water_density = density(*oceanic, oceanic->radius());
    std::string why;
    if (!ocean::ocean_function_available(&why) || !ocean::transforms_available(&why)) {
      r.real_ocean.why_not = "left out: " + why;
    } else {
      const ocean::Grid o = ocean::ocean_function(POLE_TIDE_STEP);
      r.ocean_step = o.step;
      r.land_fraction = 1.0 - ocean::cell_area_mean(o);
      r.pole_tide = pole_tide(solid, r.water_density, o, POLE_TIDE_DEGREE, options);
      const PoleTide& t = *r.pole_tide;
      // ΔK is a k₂ of the same kind: referred to a the same way. K₁₂ and K₂₁ agree to the
      // truncation; the period takes their mean.
      r.referral = k2_referred(1.0, r.moments.radius, r.constants.radius);
      r.real_ocean = matrix_period(r.constants, r.core_share, r.k2_a + r.referral * t.k11,
                                   r.referral * 0.5 * (t.k12 + t.k21), r.k2_a + r.referral * t.k22);
    }
  } else {
    r.real_ocean.why_not = "left out: the model has no ocean";
  }
  r.q.why_not = "not computed: every step here is elastic and in equilibrium (no loss); needs the anelastic Love numbers";
  return r;
}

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
    const std::string p = prefix;
    const double a = mm.radius;
    line(t, (p + "mass").c_str(), mm.mass, "kg", "M = 4 pi int rho r^2 dr (" + of + ")");
    line(t, (p + "radius").c_str(), a, "m", "the model's surface (" + of + ")");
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
  if (r.ocean_moments) {
    moment_lines("ocean_", *r.ocean_moments, r.ocean_core_share, r.ocean_model + ", of the ocean step");
    line(t, "k2_ocean", *r.k2_ocean, "1",
         "k2 with the ocean as a global layer at the model's surface (" + r.ocean_model + ")");
    line(t, "k2_ocean_a", *r.k2_ocean_a, "1", "the same referred to a, as k_s");
  }
  line(t, "euler_sidereal", s.euler_sidereal_days, "sid.d", "A/(C-A) = (1-H)/H, in sidereal days");
  period_line(t, "period_rigid", s.rigid, "rigid Earth (Euler): 2 pi/sigma_r, sigma_r = Omega H/(1-H)");
  period_line(t, "period_elastic", s.elastic, "elastic, the whole Earth wobbling: sigma_r (1 - k2_a/k_s)");
  period_line(t, "period_fluid_core", s.fluid_core,
              "elastic, fluid core left behind: Omega (C-A)/A_m (1 - k2_a/k_s)");
  period_line(t, "period_anelastic", s.anelastic,
              "the fluid core step with the mantle's anelasticity at the wobble's period");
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
              "the fluid core step with the real ocean's pole tide: sigma_c sqrt(det(I - dK/(k_s - k2_a)))");
  period_line(t, "Q", r.q, "the wobble's quality factor", "1");
  if (s.ocean)
    period_line(t, "period_global_ocean", *s.ocean,
                "the fluid core step with the ocean as a global layer in equilibrium: an upper bound");
  change_line(t, "change_elastic", s.elastic, s.rigid, "period_elastic - period_rigid: the yielding of the Earth (Love 1909)");
  change_line(t, "change_fluid_core", s.fluid_core, s.elastic,
              "period_fluid_core - period_elastic: the fluid core left behind (Smith and Dahlen 1981)");
  change_line(t, "change_anelastic", s.anelastic, s.fluid_core, "period_anelastic - period_fluid_core");
  change_line(t, "change_real_ocean", r.real_ocean, s.fluid_core,
              "period_real_ocean - period_fluid_core: the real ocean's pole tide (Dahlen 1976)");
  if (s.ocean)
    change_line(t, "change_global_ocean", *s.ocean, s.fluid_core,
                "period_global_ocean - period_fluid_core: a global ocean (the bound)");
  t << "# left out: the anelasticity of the mantle (period_anelastic, Q), which makes k2 at the wobble's\n"
       "# period larger than at 1 s and damps the wobble; the currents and the losses of the ocean's pole\n"
       "# tide (taken in equilibrium); the coupling of the core to the mantle and the inner core's own\n"
       "# wobble. Each moves the period by an amount that this table does not give.\n";
  out << t.str();
}

void chandler_command(const ChandlerRequest& request, std::ostream& out) {
  const Model given = is_builtin_model(request.model) ? builtin_model(request.model) : read_model(request.model);
  write_chandler_table(out, chandler_report(given, request.flattening, request.options, request.inner_core));
}

}  // namespace love

// The Chandler period's table of a model.
#include "chandler_command.hpp"

#include <cstdio>
#include <sstream>

#include "failure.hpp"
#include "model_surface.hpp"
#include "moments.hpp"
#include "number_text.hpp"

namespace love {

namespace {

void line(std::ostream& out, const char* key, double value, const char* unit, const std::string& what) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%-22s %s %-6s ", key, rec::e_column(value, 24, 16).c_str(), unit);
  out << buf << what << "\n";
}

void period_line(std::ostream& out, const char* key, const WobblePeriod& p, const std::string& what) {
  if (p.exists) {
    line(out, key, p.days, "d", what);
  } else {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%-22s %24s %-6s ", key, "none", "d");
    out << buf << what << ": " << p.why_not << "\n";
  }
}

double k2_of(const Model& model, const Options& options) {
  return love_numbers(model, {2}, options).front().k;
}

}  // namespace

ChandlerReport chandler_report(const Model& given, double flattening, const Options& options) {
  ChandlerReport r;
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
  r.core_share = r.moments.core_inertia / r.moments.inertia;
  r.k2 = k2_of(solid, options);
  r.steps = chandler_steps(r.constants, r.core_share, r.k2, std::nullopt);
  if (oceanic) {
    r.ocean_model = oceanic->name;
    r.k2_ocean = k2_of(*oceanic, options);
    const Moments mo = model_moments(*oceanic);
    r.steps.ocean = chandler_steps(r.constants, mo.core_inertia / mo.inertia, *r.k2_ocean, *r.k2_ocean).ocean;
  }
  return r;
}

void write_chandler_table(std::ostream& out, const ChandlerReport& r) {
  const Moments& m = r.moments;
  const ChandlerSteps& s = r.steps;
  const double a = m.radius;
  std::ostringstream t;
  t << "# Chandler period of the model " << r.model << " (solid Earth: " << r.solid_model;
  if (!r.ocean_model.empty()) t << "; with its ocean as a global layer: " << r.ocean_model;
  t << ")\n";
  char g[40];
  std::snprintf(g, sizeof g, "%.16E", r.G);
  t << "# k2: static, non-rotating, degree 2, G = " << g << "; "
    << (r.flattening_given ? "H as given" : "H of the IAU 2006 precession")
    << "; J2, GM, a of the IERS Conventions (2010)\n";
  t << "# columns: quantity, value, unit, what it is (docs/chandler.md has every formula)\n";
  line(t, "mass", m.mass, "kg", "M = 4 pi int rho r^2 dr");
  line(t, "radius", a, "m", "a, the model's surface");
  line(t, "C/(Ma^2)", m.inertia / (m.mass * a * a), "1", "I/(M a^2), I = (8 pi/3) int rho r^4 dr (spherical)");
  line(t, "core_radius", m.core_radius, "m", "top of the fluid core (0: none)");
  line(t, "core_share", r.core_share, "1",
       "A_c/A = I_core/I: the fluid core and the inner core in it, left behind by the wobble");
  line(t, "A_m/A", 1.0 - r.core_share, "1", "the share of A that follows the wobble (mantle and crust)");
  line(t, "H", r.constants.flattening, "1", "(C-A)/C, dynamical flattening");
  line(t, "m", s.m, "1", "Omega^2 a^3/GM, a the equatorial radius");
  line(t, "k_s", s.k_s, "1", "3 J2/m = 3G(C-A)/(Omega^2 a^5), secular (fluid) Love number");
  line(t, "k2", r.k2, "1", "the model's k2 (" + r.solid_model + ")");
  if (r.k2_ocean) line(t, "k2_ocean", *r.k2_ocean, "1", "k2 with the ocean as a global layer (" + r.ocean_model + ")");
  line(t, "euler_sidereal", s.euler_sidereal_days, "sid.d", "A/(C-A) = (1-H)/H, in sidereal days");
  period_line(t, "period_rigid", s.rigid, "rigid Earth (Euler): 2 pi/sigma_r, sigma_r = Omega H/(1-H)");
  period_line(t, "period_elastic", s.elastic, "elastic, the whole Earth wobbling: sigma_r (1 - k2/k_s)");
  period_line(t, "period_fluid_core", s.fluid_core, "elastic, fluid core left behind: Omega (C-A)/A_m (1 - k2/k_s)");
  if (s.ocean)
    period_line(t, "period_global_ocean", *s.ocean,
                "the same with the ocean as a global layer in equilibrium: an upper bound");
  t << "# left out: the pole tide of the real ocean, held by its coastlines (smaller than the global\n"
       "# layer's); the anelasticity of the mantle, which makes k2 at the wobble's period larger than at\n"
       "# 1 s; the coupling of the core to the mantle and the inner core's own motion. Each moves the\n"
       "# period by an amount that this model does not give.\n";
  out << t.str();
}

void chandler_command(const ChandlerRequest& request, std::ostream& out) {
  const Model given = is_builtin_model(request.model) ? builtin_model(request.model) : read_model(request.model);
  write_chandler_table(out, chandler_report(given, request.flattening, request.options));
}

}  // namespace love

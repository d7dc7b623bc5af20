// The Green's functions and the Chandler period of real models: PREM near the load
// against the half-space, far from it against Farrell's table, a cap load two ways, the
// degrees filled in between the solved ones; the Chandler steps of PREM, of a rigid
// model, of one that cannot wobble, and the moments of two constant layers.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <sstream>
#include <string>

#include "chandler_command.hpp"
#include "constants.hpp"
#include "failure.hpp"
#include "disk_load.hpp"
#include "green_command.hpp"
#include "green_sums.hpp"
#include "legendre.hpp"
#include "model_surface.hpp"
#include "ocean_function.hpp"
#include "pole_tide.hpp"
#include "sh_transform.hpp"

namespace {

constexpr double DEG = suite::PI / 180.0;

love::Options options() {
  love::Options o;
  o.threads = 4;
  return o;
}

// A model of constant layers (top radius, density, vp, vs), from the centre out.
struct ConstantLayer {
  double top, rho, vp, vs;
};
love::Model constant_layers(const std::string& name, const std::vector<ConstantLayer>& layers) {
  love::Model m;
  m.name = name;
  double bottom = 0.0;
  for (const ConstantLayer& c : layers) {
    love::Layer layer;
    layer.r_bottom = bottom;
    layer.r_top = c.top;
    layer.fluid = c.vs == 0.0;
    layer.velocities = true;
    love::Piece p;
    p.r0 = bottom;
    p.r1 = c.top;
    p.rho.c[0] = c.rho;
    p.e1.c[0] = c.vp;
    p.e2.c[0] = c.vs;
    layer.pieces.push_back(p);
    layer.name = name;
    m.layers.push_back(layer);
    bottom = c.top;
  }
  return m;
}

const love::GreenRun& prem_run() {
  static const love::GreenRun run = [] {
    love::GreenRequest settings;
    settings.options = options();
    return love::green_run(love::builtin_model("prem-noocean"), {1e-4, 1.0, 10.0, 90.0}, settings);
  }();
  return run;
}

// Within 10 m of the load (1e-4 degrees) the sphere is a half-space of PREM's upper
// crust: 10¹²·aθ·u → 10¹²·(a²/M_e)·h′_∞ and 10¹²·aθ·v → −10¹²·(a²/M_e)·(n l′)_∞.
TEST(PremGreen, BoussinesqNearTheLoad) {
  const love::GreenRun& run = prem_run();
  const double a = run.earth.radius, scale = 1e12 * a * a / run.earth.mass;
  const love::NormalisedGreen n = love::normalised(run.points[0], a);
  EXPECT_NEAR(n.u, scale * run.limits.h, 1e-3 * std::fabs(scale * run.limits.h));
  EXPECT_NEAR(n.v, -scale * run.limits.nl, 1e-3 * std::fabs(scale * run.limits.nl));
}

// Far from the load, PREM's vertical displacement against Farrell's (1972) values for
// the Gutenberg-Bullen model: within a few per cent (docs/green.md lists the
// differences: -1.1 %, -0.1 %, -2.4 %).
TEST(PremGreen, FarrellsTableFarFromTheLoad) {
  const love::GreenRun& run = prem_run();
  const double farrell[3] = {-13.01, -3.640, 1.643};
  for (int i = 0; i < 3; ++i) {
    const double u = love::normalised(run.points[i + 1], run.earth.radius).u;
    EXPECT_NEAR(u, farrell[i], 0.03 * std::fabs(farrell[i])) << run.points[i + 1].theta;
  }
}

// Degrees between the rungs of the ladder, solved, against the numbers filled in: to
// 1e-7 of the numbers (the solved ones of neighbouring degrees scatter by 1e-9).
TEST(PremGreen, InterpolatedDegreesAgainstSolvedOnes) {
  const love::GreenRun& run = prem_run();
  const std::vector<int> between{2050, 3000, 7500, 20000, 55555, 99000};
  const std::vector<love::LoveNumbers> solved = love::love_numbers(love::builtin_model("prem-noocean"), between, options());
  for (const love::LoveNumbers& x : solved) {
    const double n = x.n;
    EXPECT_NEAR(run.numbers.h[x.n], x.hp, 1e-7 * std::fabs(x.hp)) << x.n;
    EXPECT_NEAR(n * run.numbers.k[x.n], n * x.kp, 1e-7 * std::fabs(n * x.kp)) << x.n;
    EXPECT_NEAR(n * run.numbers.l[x.n], n * x.lp, 1e-7 * std::fabs(n * x.lp)) << x.n;
  }
}

// A cap of 0.5 degrees: the displacement at its centre from the cap's Legendre
// coefficients times PREM's h′_n, and from PREM's Green's function integrated over it.
TEST(PremGreen, SphericalCapTwoWays) {
  const love::GreenRun& run = prem_run();
  const double alpha = 0.5 * DEG, a = run.earth.radius;
  const int nmax = static_cast<int>(run.numbers.h.size()) - 1;
  std::vector<double> p, dp;
  love::legendre_table(alpha, nmax + 1, p, dp);
  double sum = run.numbers.h[0] * (1.0 - p[1]) / 2.0;
  for (int n = 1; n <= nmax; ++n) sum += run.numbers.h[n] * (p[n - 1] - p[n + 1]) / 2.0 / (2.0 * n + 1.0);
  const double by_coefficients = a / run.earth.mass * 4.0 * suite::PI * a * a * sum;
  // θ = α τ², Gauss-Legendre on 4 nodes in each of 200 pieces of τ.
  static const double gx[2] = {0.3399810435848563, 0.8611363115940526};
  static const double gw[2] = {0.6521451548625461, 0.3478548451374538};
  const int pieces = 200;
  std::vector<double> tau, weight, thetas;
  for (int i = 0; i < pieces; ++i)
    for (int j = 0; j < 2; ++j)
      for (int sgn : {-1, 1}) {
        const double t = (i + 0.5 + sgn * 0.5 * gx[j]) / pieces;
        tau.push_back(t);
        weight.push_back(gw[j] * 0.5 / pieces);
        thetas.push_back(alpha * t * t / DEG);
      }
  const std::vector<love::GreenPoint> g = love::green_functions(run.numbers, run.limits, run.earth, thetas);
  double integral = 0.0;
  for (std::size_t i = 0; i < g.size(); ++i)
    integral += weight[i] * g[i].u * std::sin(thetas[i] * DEG) * 2.0 * alpha * tau[i];
  const double by_green = integral * 2.0 * suite::PI * a * a;
  EXPECT_NEAR(by_green, by_coefficients, 1e-4 * std::fabs(by_coefficients));
}

// The frames differ in degree 1 alone: u and v of CM and CF less those of CE are the
// shift of h'_1 and l'_1 times P_1 and dP_1/dθ, and the change of gravity and the tilt,
// whose degree-1 terms hold h'_1 − k'_1 only, are the same in every frame. The header
// states each frame with its degree-1 numbers.
TEST(PremGreen, FramesDifferByTheShiftOfDegreeOne) {
  const love::Model prem = love::builtin_model("prem-noocean");
  const std::vector<double> thetas{1e-3, 0.1, 1.0, 10.0, 90.0, 150.0, 180.0};
  love::GreenRequest settings;
  settings.options = options();
  settings.every_to = 100;
  settings.last_degree = 2000;
  settings.per_decade = 10;
  const love::GreenRun ce = love::green_run(prem, thetas, settings);
  const love::LoadNumbersAt& one = ce.solved[1];
  EXPECT_NEAR(one.k, 0.0, 1e-15);
  struct Case {
    love::Frame frame;
    double shift;  // of h'_1, k'_1 and l'_1 from CE's
    const char* says;
  };
  for (const Case& c : {Case{love::Frame::CM, -1.0, "CM (the centre of mass of the Earth and its load; degree 1"},
                        Case{love::Frame::CF, -(one.h + 2.0 * one.l) / 3.0,
                             "CF (the centre of figure of the surface; degree 1"}}) {
    SCOPED_TRACE(c.says);
    settings.options.frame = c.frame;
    const love::GreenRun f = love::green_run(prem, thetas, settings);
    EXPECT_NEAR(f.solved[1].h - one.h, c.shift, 1e-14);
    EXPECT_NEAR(f.solved[1].k - one.k, c.shift, 1e-14);
    EXPECT_NEAR(f.solved[1].l - one.l, c.shift, 1e-14);
    EXPECT_EQ(f.header.frame.find(c.says), 0u) << f.header.frame;
    const double scale = ce.earth.radius / ce.earth.mass;
    for (std::size_t i = 0; i < thetas.size(); ++i) {
      SCOPED_TRACE(thetas[i]);
      const double t = thetas[i] * DEG;
      const love::GreenPoint &a = ce.points[i], &b = f.points[i];
      const double tol = 1e-13 * scale;  // the shift's scale is scale·|c.shift|, about 1e-18 m/kg
      EXPECT_NEAR(b.u - a.u, scale * c.shift * std::cos(t), tol + 1e-15 * std::fabs(a.u));
      EXPECT_NEAR(b.v - a.v, -scale * c.shift * std::sin(t), tol + 1e-15 * std::fabs(a.v));
      EXPECT_NEAR(b.g, a.g, 1e-14 * std::fabs(a.g));
      EXPECT_NEAR(b.tilt, a.tilt, 1e-14 * std::fabs(a.tilt));
    }
  }
  EXPECT_EQ(ce.header.frame, "CE (the centre of mass of the solid Earth)");
}

// A uniform load over the whole sphere (a cap of 180 degrees) has degree 0 alone:
// u = (a/M_e) h'_0 m and g = (g/M_e)(2h'_0 − k'_0) m for its mass m, everywhere, and no
// horizontal displacement or tilt. Every other degree of the sum is absent, so this
// checks that the asymptotes' integral over the sphere is their degree 0.
TEST(DiskLoad, UniformLoadOverTheSphereIsDegreeZero) {
  const love::GreenRun& run = prem_run();
  const double a = run.earth.radius, sigma = 100.0;
  const double mass = 4.0 * suite::PI * a * a * sigma;
  const double h0 = run.numbers.h[0], k0 = run.numbers.k[0];
  const double u = a / run.earth.mass * h0 * mass;
  const double g = run.earth.gravity / run.earth.mass * (2.0 * h0 - k0) * mass;
  const std::vector<double> thetas{0.0, 1e-3, 30.0, 90.0, 179.0, 180.0};
  const std::vector<love::GreenPoint> got =
      love::disk_response(run.numbers, run.limits, run.earth, {suite::PI, sigma}, thetas);
  for (std::size_t i = 0; i < thetas.size(); ++i) {
    SCOPED_TRACE(thetas[i]);
    EXPECT_NEAR(got[i].u, u, 1e-6 * std::fabs(u));
    EXPECT_NEAR(got[i].g, g, 1e-6 * std::fabs(g));
    EXPECT_NEAR(got[i].v, 0.0, 1e-6 * std::fabs(u));
    EXPECT_NEAR(got[i].tilt, 0.0, 1e-6 * std::fabs(u) / a);
  }
}

// A 100 km disk two ways: by the cap's Legendre coefficients (disk_response), and by the
// point Green's functions, summed in full at each distance, integrated over the disk
// (cap_integral, on the circles about the station): at the centre, inside, at the rim
// (without the tilt, infinite there), just outside, and far.
TEST(DiskLoad, LegendreSumAgainstThePointGreensFunctionsIntegrated) {
  love::GreenRequest settings;
  settings.options = options();
  settings.every_to = 200;
  settings.last_degree = 1500;
  settings.per_decade = 20;
  const love::GreenRun run = love::green_run(love::builtin_model("prem-noocean"), {1.0}, settings);
  const double a = run.earth.radius, sigma = 100.0, alpha = 100e3 / a;
  const std::vector<double> thetas{0.0, 0.5, alpha / DEG, 0.95, 10.0, 120.0};
  const std::vector<love::GreenPoint> disk =
      love::disk_response(run.numbers, run.limits, run.earth, {alpha, sigma}, thetas);
  love::GreenWork work;
  const auto point = [&](double psi) {
    return love::green_sums(run.numbers.h, run.numbers.k, run.numbers.l, run.limits, psi, work);
  };
  const double scale = sigma * a * a / run.earth.mass;
  for (std::size_t i = 0; i < thetas.size(); ++i) {
    SCOPED_TRACE(thetas[i]);
    const bool rim = i == 2;
    love::GreenSums c = love::cap_integral(point, alpha, thetas[i] * DEG, rim);
    c.g += love::gravity_delta(thetas[i] * DEG < alpha ? 1.0 : rim ? 0.5 : 0.0);
    const double u = a * scale * c.u, v = a * scale * c.v, g = run.earth.gravity * scale * c.g;
    EXPECT_NEAR(disk[i].u, u, 1e-6 * std::fabs(u));
    EXPECT_NEAR(disk[i].v, v, 1e-6 * std::fabs(v) + 1e-12 * std::fabs(u));
    EXPECT_NEAR(disk[i].g, g, 1e-6 * std::fabs(g));
    if (rim)
      EXPECT_TRUE(std::isinf(disk[i].tilt) && disk[i].tilt > 0.0);
    else
      EXPECT_NEAR(disk[i].tilt, scale * c.tilt, 1e-6 * std::fabs(scale * c.tilt) + 1e-12 * std::fabs(u) / a);
  }
}

// A small disk's centre against the half-space of the top layer: u = −σ g R (1−ν)/μ
// (the integral of Boussinesq's −g(1−ν)/(2πμr) per kg over the disk), v = 0, and the
// tilt 0. The disk departs from it by the curvature and the layering below, by 2.3e-5
// of u per metre of radius (checked at 1 m and 10 cm): at 1 cm by 2.3e-7.
TEST(DiskLoad, SmallDiskCentreAgainstTheHalfSpace) {
  const love::GreenRun& run = prem_run();
  const love::Surface s = love::surface_of(love::builtin_model("prem-noocean"), options().G);
  const double sigma = 1000.0, radius = 0.01;
  const std::vector<love::GreenPoint> got =
      love::disk_response(run.numbers, run.limits, run.earth, {radius / run.earth.radius, sigma}, {0.0});
  const double u = -sigma * s.gravity * radius * (1.0 - s.poisson) / s.mu;
  EXPECT_NEAR(got[0].u, u, 1e-6 * std::fabs(u));
  EXPECT_EQ(got[0].v, 0.0);
  EXPECT_EQ(got[0].tilt, 0.0);
}

TEST(PremGreen, AnOceanAtTheSurfaceIsRefused) {
  love::GreenRequest settings;
  try {
    love::green_run(love::builtin_model("prem"), {1.0}, settings);
    ADD_FAILURE() << "accepted";
  } catch (const rec::Failure& e) {
    EXPECT_NE(std::string(e.what()).find("prem-noocean"), std::string::npos) << e.what();
  }
}

TEST(Chandler, PremStepByStep) {
  const love::ChandlerReport r = love::chandler_report(love::builtin_model("prem-noocean"), 0.0, options());
  EXPECT_EQ(r.solid_model, "prem-noocean");
  EXPECT_EQ(r.ocean_model, "prem");
  EXPECT_NEAR(r.moments.inertia / (r.moments.mass * 6371e3 * 6371e3), 0.3308, 2e-4);
  EXPECT_NEAR(r.k2, 0.298, 1e-3);
  EXPECT_NEAR(r.steps.rigid.days, 303.62, 0.01);
  // k2 and k_s at one radius, the equatorial one of J2; the inner core follows the
  // mantle by default, and left behind with the outer core it shortens the period by
  // its 0.07 % of A (an independent calculation at the model's radius: 394.8 and 394.5 d).
  EXPECT_NEAR(r.k2_a, r.k2 * std::pow(6371e3 / suite::EQUATORIAL_RADIUS, 5), 1e-15);
  EXPECT_NEAR(r.steps.fluid_core.days, 393.81, 0.01);
  const love::ChandlerReport behind =
      love::chandler_report(love::builtin_model("prem-noocean"), 0.0, options(), love::InnerCore::with_core);
  EXPECT_NEAR(behind.steps.fluid_core.days, 393.49, 0.01);
  EXPECT_NEAR(behind.core_share - r.core_share, r.moments.inner_core_inertia / r.moments.inertia, 1e-15);
  // Referred back to the model's radius, both periods are those of the independent calculation.
  const double back = std::pow(suite::EQUATORIAL_RADIUS / 6371e3, 5);
  const love::ChandlerSteps at_model = love::chandler_steps(
      love::published_chandler_constants(), r.core_share, r.k2_a * back, std::nullopt);
  EXPECT_NEAR(at_model.fluid_core.days, 394.8, 0.05);
  EXPECT_NEAR(love::chandler_steps(love::published_chandler_constants(), behind.core_share, r.k2_a * back,
                                   std::nullopt).fluid_core.days, 394.5, 0.05);
  ASSERT_TRUE(r.steps.ocean && r.steps.ocean->exists);
  ASSERT_TRUE(r.ocean_moments.has_value());
  EXPECT_NEAR(r.ocean_moments->inertia / (r.ocean_moments->mass * 6371e3 * 6371e3), 0.3308, 2e-4);
  EXPECT_GT(r.steps.ocean->days, r.steps.fluid_core.days);
  EXPECT_LT(r.steps.fluid_core.days, r.steps.elastic.days);
  // prem gives the same steps: its solid Earth is prem-noocean.
  const love::ChandlerReport p = love::chandler_report(love::builtin_model("prem"), 0.0, options());
  EXPECT_EQ(p.solid_model, "prem-noocean");
  EXPECT_EQ(p.steps.fluid_core.days, r.steps.fluid_core.days);
  EXPECT_EQ(p.steps.ocean->days, r.steps.ocean->days);
  // The anelastic step is a fixed point: k2 at its own period gives that period back,
  // and its Q is (k_s - k_r)/(-2 k_i); the real ocean is added on top of it and lowers Q.
  ASSERT_TRUE(r.steps.anelastic.exists && r.q_anelastic.exists);
  const std::complex<double> k = love::love_numbers_at(love::builtin_model("prem-noocean"), {2}, options(),
                                                       r.steps.anelastic.days * 86400.0,
                                                       love::Anelasticity{0.15, 0.0}).front().k;
  EXPECT_NEAR(std::abs(k - r.k2_anelastic), 0.0, 1e-12);
  const double referral = std::pow(6371e3 / suite::EQUATORIAL_RADIUS, 5);
  EXPECT_NEAR(r.steps.anelastic.days,
              r.steps.fluid_core.days * (r.steps.k_s - r.k2_a) / (r.steps.k_s - referral * k.real()), 1e-6);
  EXPECT_NEAR(r.q_anelastic.days, (r.steps.k_s - r.k2_anelastic_a.real()) / (-2.0 * r.k2_anelastic_a.imag()), 1e-9);
  EXPECT_GT(r.steps.anelastic.days, r.steps.fluid_core.days);
  ASSERT_TRUE(r.real_ocean.exists && r.q.exists);
  EXPECT_GT(r.real_ocean.days, r.steps.anelastic.days);
  EXPECT_LT(r.q.days, r.q_anelastic.days);
  EXPECT_EQ(r.predicted.days, r.real_ocean.days);
  // A later start of the power law softens the mantle less: a shorter period, a larger Q.
  const love::ChandlerReport later = love::chandler_report(love::builtin_model("prem-noocean"), 0.0, options(),
                                                           love::InnerCore::with_mantle, love::Anelasticity{0.15, 200.0});
  EXPECT_LT(later.steps.anelastic.days, r.steps.anelastic.days);
  EXPECT_GT(later.q.days, r.q.days);
}

// A homogeneous sphere made all but rigid (μ 10¹⁴ times PREM's mantle's, no fluid
// layer) wobbles with the Euler period; a homogeneous fluid sphere, k2 = 3/2 > k_s,
// cannot wobble and says so.
TEST(Chandler, RigidModelGivesEulerAndAFluidOneNoWobble) {
  const love::Model rigid = constant_layers("rigid", {{6371e3, 5515.0, 2e9, 1e9}});
  const love::ChandlerReport r = love::chandler_report(rigid, 0.0, options());
  EXPECT_EQ(r.core_share, 0.0);
  EXPECT_LT(r.k2, 1e-9);
  EXPECT_NEAR(r.steps.fluid_core.days, r.steps.rigid.days, 1e-8 * r.steps.rigid.days);
  EXPECT_FALSE(r.steps.ocean.has_value());

  const love::Model fluid = constant_layers("fluid", {{6371e3, 5515.0, 8000.0, 0.0}});
  const love::ChandlerReport f = love::chandler_report(fluid, 0.0, options());
  EXPECT_NEAR(f.k2, 1.5, 1e-6);
  EXPECT_FALSE(f.steps.elastic.exists);
  EXPECT_FALSE(f.steps.fluid_core.exists);
  std::ostringstream table;
  love::write_chandler_table(table, f);
  EXPECT_NE(table.str().find("period_fluid_core                            none"), std::string::npos) << table.str();
  EXPECT_NE(table.str().find("k2 >= k_s"), std::string::npos);
}

// Two constant layers, a fluid core under a solid mantle: the moments and the core's
// share against their closed forms.
TEST(Chandler, MomentsOfTwoConstantLayers) {
  const double a = 6371e3, b = 3480e3, rc = 10900.0, rm = 4450.0;
  const love::Model m = constant_layers("two layers", {{b, rc, 9000.0, 0.0}, {a, rm, 11000.0, 6000.0}});
  const love::ChandlerReport r = love::chandler_report(m, 0.0, options());
  const double ic = rc * std::pow(b, 5), im = rm * (std::pow(a, 5) - std::pow(b, 5));
  const double mass = 4.0 * suite::PI / 3.0 * (rc * std::pow(b, 3) + rm * (std::pow(a, 3) - std::pow(b, 3)));
  EXPECT_NEAR(r.moments.mass, mass, 1e-13 * mass);
  EXPECT_NEAR(r.moments.inertia, 8.0 * suite::PI / 15.0 * (ic + im), 1e-13 * 8.0 * suite::PI / 15.0 * (ic + im));
  EXPECT_EQ(r.moments.core_radius, b);
  EXPECT_NEAR(r.core_share, ic / (ic + im), 1e-14);
}

// An inner core under the fluid core: it follows the mantle (default), or is left
// behind with the outer core, and the shares are the closed forms of three constant layers.
TEST(Chandler, InnerCoreFollowsTheMantleOrTheCore) {
  const double a = 6371e3, b = 3480e3, c = 1221.5e3, ri = 13000.0, ro = 10900.0, rm = 4450.0;
  const love::Model m = constant_layers(
      "three layers", {{c, ri, 11000.0, 3500.0}, {b, ro, 9000.0, 0.0}, {a, rm, 11000.0, 6000.0}});
  const double ii = ri * std::pow(c, 5), io = ro * (std::pow(b, 5) - std::pow(c, 5)),
               im = rm * (std::pow(a, 5) - std::pow(b, 5));
  const love::ChandlerReport follows = love::chandler_report(m, 0.0, options());
  const love::ChandlerReport behind = love::chandler_report(m, 0.0, options(), love::InnerCore::with_core);
  EXPECT_EQ(follows.moments.inner_core_radius, c);
  EXPECT_NEAR(follows.core_share, io / (ii + io + im), 1e-14);
  EXPECT_NEAR(behind.core_share, (ii + io) / (ii + io + im), 1e-14);
  EXPECT_EQ(follows.k2, behind.k2);
  EXPECT_GT(follows.steps.fluid_core.days, behind.steps.fluid_core.days);
  std::ostringstream t1, t2;
  love::write_chandler_table(t1, follows);
  love::write_chandler_table(t2, behind);
  EXPECT_NE(t1.str().find("# inner core: follows the mantle"), std::string::npos) << t1.str();
  EXPECT_NE(t2.str().find("# inner core: left behind"), std::string::npos) << t2.str();
  EXPECT_NE(t1.str().find("not computed: the model has no quality factors"), std::string::npos);
}

// The pole tide of a global ocean on prem-noocean is the closed form of the sea-level
// equation at degree 2, and within 1 % of what the solver gives for PREM's ocean as a
// layer; with a polar cap of land that shrinks, the increment climbs to it.
TEST(PoleTide, GlobalOceanBoundAndTheLimit) {
  std::string why;
  if (!ocean::transforms_available(&why)) GTEST_SKIP() << why;
  const love::Model solid = love::builtin_model("prem-noocean");
  const int lmax = 8;
  ocean::Grid o = ocean::regular_grid(2.0);
  for (double& v : o.values) v = 1.0;
  const love::PoleTide global = love::pole_tide(solid, 1020.0, o, lmax, options());
  const love::LoveNumbers n = love::love_numbers(solid, {2}, options()).front();
  const double beta = 3.0 * 1020.0 / (5.0 * love::mass_below(solid, 6371e3) / (4.0 * suite::PI / 3.0 * std::pow(6371e3, 3)));
  const double closed = (1.0 + n.kp) * beta * (1.0 + n.k - n.h) / (1.0 - (1.0 + n.kp - n.hp) * beta);
  EXPECT_NEAR(global.k11, closed, 1e-13);
  EXPECT_NEAR(global.k22, closed, 1e-13);
  EXPECT_NEAR(global.k12, 0.0, 1e-14);
  const double layer = love::love_numbers(love::builtin_model("prem"), {2}, options()).front().k - n.k;
  EXPECT_NEAR(global.isotropic, layer, 0.01 * layer);
  double last = 0.0;
  for (double cap : {20.0, 10.0, 4.0}) {
    for (std::size_t i = 0; i < o.nlat(); ++i)
      for (std::size_t j = 0; j < o.nlon(); ++j) o.at(i, j) = 90.0 - o.lats[i] < cap ? 0.0 : 1.0;
    const love::PoleTide t = love::pole_tide(solid, 1020.0, o, lmax, options());
    EXPECT_GT(t.isotropic, last) << cap;
    EXPECT_LT(t.isotropic, global.isotropic) << cap;
    EXPECT_NEAR(t.k12, t.k21, 1e-12);
    last = t.isotropic;
  }
  EXPECT_NEAR(last, global.isotropic, 0.01 * global.isotropic);
}

// The real ocean: its increment of k2 lies below the global ocean's, its two
// off-diagonal responses agree (the sea-level equation is self-adjoint), and its period
// between the fluid core step and the global ocean's.
TEST(PoleTide, RealOceanStepOfPrem) {
  std::string why;
  if (!ocean::ocean_function_available(&why) || !ocean::transforms_available(&why)) GTEST_SKIP() << why;
  const love::ChandlerReport r = love::chandler_report(love::builtin_model("prem-noocean"), 0.0, options());
  ASSERT_TRUE(r.pole_tide.has_value());
  const love::PoleTide& t = *r.pole_tide;
  EXPECT_NEAR(r.land_fraction, 0.29, 0.01);
  EXPECT_NEAR(t.isotropic, 0.045, 0.001);
  EXPECT_LT(t.isotropic, *r.k2_ocean - r.k2);
  EXPECT_NEAR(t.k12, t.k21, 1e-6 * t.isotropic);
  // On the elastic fluid core step the real ocean does less than the global one; the
  // table adds it on top of the anelastic step, and the result is damped.
  const love::WobblePeriod elastic =
      love::matrix_period(r.constants, r.core_share, r.k2_a + r.referral * t.k11,
                          r.referral * 0.5 * (t.k12 + t.k21), r.k2_a + r.referral * t.k22);
  ASSERT_TRUE(elastic.exists);
  EXPECT_GT(elastic.days, r.steps.fluid_core.days);
  EXPECT_LT(elastic.days, r.steps.ocean->days);
  EXPECT_NEAR(elastic.days, 423.4, 0.1);
  ASSERT_TRUE(r.real_ocean.exists);
  EXPECT_GT(r.real_ocean.days, r.steps.anelastic.days);
  EXPECT_TRUE(r.q.exists);
}

}  // namespace

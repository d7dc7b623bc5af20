// The Love number solver against what shares nothing with it: closed forms of
// homogeneous spheres, the half-space limit, published PREM values, its own convergence, and the refusals of bad models.
#include "love_solver.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "test_support.hpp"

namespace {

namespace ts = testing_support;

double rel(double got, double want) { return std::fabs(got - want) / std::fabs(want); }

// One layer of constant density and Lame parameters (mu = 0: a fluid).
love::Model homogeneous(double a, double rho, double lam, double mu) {
  love::Model m;
  m.name = "homogeneous";
  love::Layer l;
  l.r_bottom = 0.0;
  l.r_top = a;
  l.fluid = mu == 0.0;
  l.velocities = false;
  love::Piece p;
  p.r0 = 0.0;
  p.r1 = a;
  p.rho.c[0] = rho;
  p.e1.c[0] = lam;
  p.e2.c[0] = mu;
  l.pieces.push_back(p);
  m.layers.push_back(l);
  return m;
}

std::vector<int> range(int from, int to) {
  std::vector<int> v;
  for (int n = from; n <= to; ++n) v.push_back(n);
  return v;
}

// A homogeneous incompressible self-gravitating sphere (Love 1911): with
// q = 1 + (2n^2 + 4n + 3) mu / (n rho g a), h = (2n+1) / (2(n-1)) / q,
// k = 3 / (2(n-1)) / q, l = 3 / (2n(n-1)) / q, and the load numbers -2(n-1)/3 times
// these (docs/lovenum.md). What a finite lambda leaves is physical, of order n mu /
// lambda (l' moves most, by 0.7 to 1.2 n mu / lambda): at lambda = 1e8 mu every number
// is within 1e-7 but l', within 2 n mu / lambda; at lambda = 1e10 mu all within 1e-8, which
// bounds what the integration adds.
TEST(LoveSolver, HomogeneousIncompressibleSphere) {
  const double a = 6371e3, rho = 5500.0, mu = 1.46e11, G = suite::GCONST;
  const double g = 4.0 * suite::PI * G * rho * a / 3.0;
  for (const double ratio : {1e8, 1e10}) {
    const love::Model m = homogeneous(a, rho, ratio * mu, mu);
    const std::vector<love::LoveNumbers> r = love::love_numbers(m, range(2, 100), love::Options{});
    for (const love::LoveNumbers& L : r) {
      const double n = L.n;
      const double q = 1.0 + (2.0 * n * n + 4.0 * n + 3.0) * mu / (n * rho * g * a);
      const double h = (2.0 * n + 1.0) / (2.0 * (n - 1.0)) / q, k = 3.0 / (2.0 * (n - 1.0)) / q,
                   l = 3.0 / (2.0 * n * (n - 1.0)) / q, f = -2.0 * (n - 1.0) / 3.0;
      const double got[6] = {L.h, L.k, L.l, L.hp, L.kp, L.lp}, want[6] = {h, k, l, f * h, f * k, f * l};
      for (int i = 0; i < 6; ++i) {
        const double bound = ratio == 1e8 ? (i == 5 ? 2.0 * n / ratio : 1e-7) : 1e-8;
        EXPECT_LT(rel(got[i], want[i]), bound) << "lambda/mu " << ratio << " degree " << L.n << " number " << i;
      }
    }
  }
}

using Cplx = std::complex<double>;

// The homogeneous sphere of the test above with quality factors: Q_mu = q, and no loss of
// compression (Q_kappa so large that its factor is 1 to the last bit).
love::Model attenuating(double a, double rho, double lam, double mu, double q) {
  love::Model m = homogeneous(a, rho, lam, mu);
  love::Cubic qm, qk;
  qm.c[0] = q;
  qk.c[0] = 1e300;
  m.layers[0].q_mu = {qm};
  m.layers[0].q_kappa = {qk};
  return m;
}

double crel(const Cplx& got, const Cplx& want) { return std::abs(got - want) / std::abs(want); }

// The incompressible sphere with a complex mu: Love's formulas hold for it as they
// stand (the correspondence principle), with mu the modulus at the period. Power laws of
// two exponents (0, the constant-Q law, and 0.15), each at two periods and a reference
// period of its own.
TEST(LoveSolver, AttenuatingIncompressibleSphereAgainstLovesFormulasAtTwoPeriods) {
  const double a = 6371e3, rho = 5500.0, mu = 1.46e11, G = suite::GCONST, Q = 50.0;
  const double g = 4.0 * suite::PI * G * rho * a / 3.0;
  const love::Model m = attenuating(a, rho, 1e10 * mu, mu, Q);
  for (const double alpha : {0.0, 0.15})
    for (const double period : {12.42 * 3600.0, 433.0 * 86400.0}) {
      const love::Anelasticity an{alpha, 200.0};
      const Cplx cmu = mu * love::dispersion_factor(Q, period, 200.0, alpha);
      const auto r = love::love_numbers_at(m, {2, 3, 10, 100}, love::Options{}, period, an);
      for (const love::ComplexLoveNumbers& L : r) {
        const double n = L.n;
        const Cplx q = 1.0 + (2.0 * n * n + 4.0 * n + 3.0) * cmu / (n * rho * g * a);
        const Cplx h = (2.0 * n + 1.0) / (2.0 * (n - 1.0)) / q, k = 3.0 / (2.0 * (n - 1.0)) / q,
                   l = 3.0 / (2.0 * n * (n - 1.0)) / q;
        const double f = -2.0 * (n - 1.0) / 3.0;
        const Cplx got[6] = {L.h, L.k, L.l, L.hp, L.kp, L.lp}, want[6] = {h, k, l, f * h, f * k, f * l};
        for (int i = 0; i < 6; ++i) {
          EXPECT_LT(crel(got[i], want[i]), 1e-8) << "alpha " << alpha << " period " << period << " degree " << n
                                                 << " number " << i << ": " << got[i] << " " << want[i];
          // A lagging response: the imaginary part against the real part's sign.
          EXPECT_LT(got[i].imag() * got[i].real(), 0.0) << "alpha " << alpha << " degree " << n << " number " << i;
        }
      }
    }
}

// The dispersion: at alpha -> 0 the power law meets the constant-Q law,
// 1 + (2/(pi Q)) ln(w/w0) + i/Q, to first order in alpha; at the reference period the
// factor is 1 + i/Q; and at every alpha causality (Kramers-Kronig) ties the real part's
// change between two periods to the imaginary parts, Re M(w2) - Re M(w1) =
// cot(alpha pi/2) (Im M(w1) - Im M(w2)), of which the constant-Q law is the limit
// (2/pi) ln(w2/w1) Im M.
TEST(LoveSolver, DispersionLawItsConstantQLimitAndCausality) {
  const double Q = 80.0, ref = 1.0;
  for (const double period : {1.0, 60.0, 12.42 * 3600.0, 433.0 * 86400.0, 1e6 * 365.25 * 86400.0}) {
    const Cplx c = love::dispersion_factor(Q, period, ref, 0.0);
    EXPECT_DOUBLE_EQ(c.real(), 1.0 + 2.0 / (suite::PI * Q) * std::log(ref / period)) << period;
    EXPECT_DOUBLE_EQ(c.imag(), 1.0 / Q) << period;
    for (const double alpha : {1e-4, 1e-6}) {
      const Cplx p = love::dispersion_factor(Q, period, ref, alpha);
      const double L = std::log(period / ref);
      EXPECT_LT(std::abs(p - c), 2.0 * alpha * (1.0 + L * L) / Q) << period << " alpha " << alpha;
    }
  }
  EXPECT_EQ(love::dispersion_factor(Q, 200.0, 200.0, 0.15), Cplx(1.0, 1.0 / Q));
  for (const double alpha : {0.05, 0.15, 0.3}) {
    const double p1 = 12.42 * 3600.0, p2 = 433.0 * 86400.0;
    const Cplx a = love::dispersion_factor(Q, p1, ref, alpha), b = love::dispersion_factor(Q, p2, ref, alpha);
    EXPECT_NEAR(b.real() - a.real(), (a.imag() - b.imag()) / std::tan(0.5 * alpha * suite::PI), 1e-15) << alpha;
    EXPECT_LT(b.real(), a.real()) << "softer at the longer period, alpha " << alpha;
  }
}

// Kramers-Kronig for the Love numbers of PREM: to first order in 1/Q the change of a
// number is linear in the moduli's, with real (elastic) coefficients, so the relation
// of the moduli carries over: Re k(w2) - Re k(w1) = cot(alpha pi/2) (Im k(w1) - Im k(w2)),
// and with alpha = 0 (2/pi) ln(w2/w1) Im k. PREM's Q is taken a thousand times larger, so
// that the second order (what the relation leaves out, of the size of the moduli's own
// change: 52 / Q at alpha = 0.15 from 1 s to 433 d, 6.5e-4 in the low-velocity zone) is
// small: it holds to 2e-5 of the change at alpha = 0 and 1e-3 at alpha = 0.15 (l of degree
// 10, which the low-velocity zone moves most); with PREM's own Q to 5 %.
TEST(LoveSolver, KramersKronigForPremsLoveNumbers) {
  love::Model m = love::builtin_model("prem-noocean");
  for (love::Layer& l : m.layers) {
    for (love::Cubic& c : l.q_mu) c.c[0] = 1000.0 * c.c[0];
    for (love::Cubic& c : l.q_kappa) c.c[0] = 1000.0 * c.c[0];
  }
  const double p1 = 12.42 * 3600.0, p2 = 433.0 * 86400.0;
  for (const double alpha : {0.0, 0.15}) {
    const auto a = love::love_numbers_at(m, {2, 10}, love::Options{}, p1, love::Anelasticity{alpha, 0.0});
    const auto b = love::love_numbers_at(m, {2, 10}, love::Options{}, p2, love::Anelasticity{alpha, 0.0});
    for (std::size_t i = 0; i < a.size(); ++i) {
      const Cplx x[2][6] = {{a[i].h, a[i].k, a[i].l, a[i].hp, a[i].kp, a[i].lp},
                            {b[i].h, b[i].k, b[i].l, b[i].hp, b[i].kp, b[i].lp}};
      for (int j = 0; j < 6; ++j) {
        const double change = x[1][j].real() - x[0][j].real();
        const double implied = alpha == 0.0 ? 2.0 / suite::PI * std::log(p1 / p2) * x[0][j].imag()
                                            : (x[0][j].imag() - x[1][j].imag()) / std::tan(0.5 * alpha * suite::PI);
        EXPECT_NEAR(change, implied, 2e-3 * std::fabs(change))
            << "alpha " << alpha << " degree " << a[i].n << " number " << j;
      }
    }
  }
}

// PREM at 12.42 h: the anelastic change of k2 from the elastic number (alpha = 0.15,
// reference period 200 s) against that of the IERS Conventions (2010, Table 6.3),
// k22 0.30102 - 0.00130 i anelastic against 0.29801 elastic, a change of 0.00301 -
// 0.00130 i. Their numbers hold rotation and ellipticity, which ours do not; the change
// between the two is much less sensitive to them, and agrees to 8 % (ours 0.00320 -
// 0.00140 i; their Earth model is PREM with its own Q). At the Chandler period (433 d)
// the numbers are softer still and lag more. Without --anelastic, or without Q, the
// numbers are the elastic ones to the bit with imaginary parts exactly 0, and on every
// thread count the complex numbers are the same bits.
TEST(LoveSolver, PremAtTidalAndChandlerPeriods) {
  const love::Model m = love::builtin_model("prem-noocean");
  const std::vector<int> degrees = {0, 1, 2, 3, 10, 100, 1000, 3000, 10000};
  const auto elastic = love::love_numbers(m, degrees, love::Options{});
  const love::Anelasticity an{0.15, 200.0};
  const auto tide = love::love_numbers_at(m, degrees, love::Options{}, 12.42 * 3600.0, an);
  const auto chandler = love::love_numbers_at(m, degrees, love::Options{}, 433.0 * 86400.0, an);
  const Cplx change = tide[2].k - elastic[2].k;
  EXPECT_NEAR(change.real(), 0.00301, 0.08 * 0.00301) << change;
  EXPECT_NEAR(change.imag(), -0.00130, 0.08 * 0.00130) << change;
  EXPECT_GT(chandler[2].k.real(), tide[2].k.real());
  EXPECT_LT(chandler[2].k.imag(), tide[2].k.imag());
  for (std::size_t i = 2; i < degrees.size(); ++i) {
    EXPECT_LT(tide[i].k.imag(), 0.0) << degrees[i];
    EXPECT_LT(tide[i].h.imag(), 0.0) << degrees[i];
    EXPECT_GT(tide[i].hp.imag(), 0.0) << degrees[i];  // h' < 0: its lag is a positive imaginary part
  }
  for (const love::Model& e : {m, homogeneous(6371e3, 5500.0, 1e11, 5e10)}) {
    const auto base = love::love_numbers(e, degrees, love::Options{});
    const auto at = love::love_numbers_at(e, degrees, love::Options{}, 433.0 * 86400.0,
                                          e.has_q() ? std::optional<love::Anelasticity>() : an);
    for (std::size_t i = 0; i < degrees.size(); ++i) {
      const double x[6] = {base[i].h, base[i].k, base[i].l, base[i].hp, base[i].kp, base[i].lp};
      const Cplx y[6] = {at[i].h, at[i].k, at[i].l, at[i].hp, at[i].kp, at[i].lp};
      for (int j = 0; j < 6; ++j) {
        EXPECT_EQ(std::memcmp(&x[j], &reinterpret_cast<const double(&)[2]>(y[j])[0], sizeof(double)), 0);
        EXPECT_EQ(y[j].imag(), 0.0);
      }
    }
  }
  love::Options o;
  o.threads = 4;
  const auto par = love::love_numbers_at(m, degrees, o, 12.42 * 3600.0, an);
  for (std::size_t i = 0; i < degrees.size(); ++i) {
    const Cplx a[6] = {tide[i].h, tide[i].k, tide[i].l, tide[i].hp, tide[i].kp, tide[i].lp};
    const Cplx b[6] = {par[i].h, par[i].k, par[i].l, par[i].hp, par[i].kp, par[i].lp};
    EXPECT_EQ(std::memcmp(a, b, sizeof a), 0) << degrees[i];
  }
}

// prem with its ocean as a fluid layer: every sea-floor number solved (degree 0's load
// h', and at degrees whose start would lie in the ocean, above some 34300, the start
// goes below the sea floor: the floor's numbers fall on across that degree as x_floor^n,
// with no step); the CF frame is the sea floor's centre of figure, one translation for
// every column; and prem-noocean is prem with its ocean replaced by crust, to the bit.
TEST(LoveSolver, OceanFloorInEveryDegreeAndFrame) {
  const love::Model prem = love::builtin_model("prem");
  const auto d0 = love::love_numbers(prem, {0}, love::Options{})[0];
  EXPECT_LT(d0.floor_hp, 0.0);
  EXPECT_NEAR(d0.floor_hp / d0.hp, 1.0, 0.2);  // the floor below the 3 km of water over it
  const std::vector<int> across = {34200, 34250, 34300, 34350, 34400, 34450, 34500};
  const auto r = love::love_numbers(prem, across, love::Options{});
  for (std::size_t i = 0; i + 2 < across.size(); ++i) {
    const double a[2] = {r[i + 1].floor_h / r[i].floor_h, r[i + 2].floor_h / r[i + 1].floor_h};
    const double b[2] = {r[i + 1].l / r[i].l, r[i + 2].l / r[i + 1].l};
    EXPECT_GT(r[i].floor_h, 0.0) << across[i];
    EXPECT_NEAR(a[1] / a[0], 1.0, 1e-4) << across[i];
    EXPECT_NEAR(b[1] / b[0], 1.0, 1e-4) << across[i];
  }
  EXPECT_GT(love::love_numbers(prem, {100000}, love::Options{})[0].floor_h, 0.0);
  love::Options cf;
  cf.frame = love::Frame::CF;
  const auto one = love::love_numbers(prem, {1}, cf)[0];
  const auto ce = love::love_numbers(prem, {1}, love::Options{})[0];
  EXPECT_NEAR(one.floor_hp + 2.0 * one.floor_lp, 0.0, 1e-13);
  EXPECT_NEAR(ce.hp - one.hp, ce.floor_hp - one.floor_hp, 1e-13);
  EXPECT_NEAR(ce.kp - one.kp, ce.floor_hp - one.floor_hp, 1e-13);
  const std::vector<int> degrees = {0, 1, 2, 10, 1000, 50000};
  const auto a = love::love_numbers(love::ocean_as_crust(prem), degrees, love::Options{});
  const auto b = love::love_numbers(love::builtin_model("prem-noocean"), degrees, love::Options{});
  for (std::size_t i = 0; i < degrees.size(); ++i) {
    const double x[6] = {a[i].h, a[i].k, a[i].l, a[i].hp, a[i].kp, a[i].lp};
    const double y[6] = {b[i].h, b[i].k, b[i].l, b[i].hp, b[i].kp, b[i].lp};
    EXPECT_EQ(std::memcmp(x, y, sizeof x), 0) << degrees[i];
  }
}

// A homogeneous fluid sphere: h = (2n+1) / (2(n-1)), k = 3 / (2(n-1)), k' = -1, h' =
// -(2n+1)/3 (the load floats: the surface sinks until it bears the load's weight).
TEST(LoveSolver, HomogeneousFluidSphere) {
  const love::Model m = homogeneous(6371e3, 5500.0, 1e11, 0.0);
  for (const love::LoveNumbers& L : love::love_numbers(m, {2, 3, 5, 10, 100, 1000}, love::Options{})) {
    const double n = L.n;
    // To rounding, on the scale of the unit potential: k = y5 - 1 keeps the absolute
    // error of y5.
    EXPECT_LT(std::fabs(L.h - (2.0 * n + 1.0) / (2.0 * (n - 1.0))), 1e-13) << n;
    EXPECT_LT(std::fabs(L.k - 3.0 / (2.0 * (n - 1.0))), 1e-13) << n;
    EXPECT_LT(std::fabs(L.kp + 1.0), 1e-14) << n;
    EXPECT_LT(rel(L.hp, -(2.0 * n + 1.0) / 3.0), 1e-14) << n;
  }
}

// Gegout et al. (2010): PREM without its ocean, static fluid core, CE, G = 6.670e-11.
TEST(LoveSolver, PublishedPremLoadNumbers) {
  struct Case {
    int n;
    double hp, kp, lp;
  };
  const Case cases[] = {{1, -0.28587776, 0.0, 0.10391821},
                        {2, -0.99158103, -0.30540202, 0.023532940},
                        {10, -1.4232829, -0.069134015, 0.028412175},
                        {1000, -5.8833217, -0.0028310105, 0.0016731032}};
  love::Options o;
  o.G = 6.670e-11;
  const love::Model m = love::builtin_model("prem-noocean");
  for (const Case& c : cases) {
    const love::LoveNumbers L = love::love_numbers(m, {c.n}, o)[0];
    EXPECT_LT(rel(L.hp, c.hp), 1e-5) << c.n;
    EXPECT_LT(rel(L.lp, c.lp), 1e-5) << c.n;
    if (c.n == 1)
      EXPECT_LT(std::fabs(L.kp), 1e-14);
    else
      EXPECT_LT(rel(L.kp, c.kp), 1e-5) << c.n;
    std::printf("n %4d  h' %+.3e  k' %+.3e  l' %+.3e (relative differences from the published values)\n", c.n,
                (L.hp - c.hp) / std::fabs(c.hp), c.n == 1 ? L.kp : (L.kp - c.kp) / std::fabs(c.kp),
                (L.lp - c.lp) / std::fabs(c.lp));
  }
}

// At high degree the load numbers approach those of a point load on an elastic
// half-space with the top layer's nu, mu and rho (Farrell 1972): h' -> -(1-nu) g^2 /
// (2 pi G mu), n l' -> (1-2nu) g^2 / (4 pi G mu), n k' -> -rho g a / (2 mu).
TEST(LoveSolver, HalfSpaceLimitAtDegree100000) {
  const love::Model m = love::builtin_model("prem-noocean");
  const double a = m.radius(), G = suite::GCONST;
  const double g = G * love::mass_below(m, a) / (a * a);
  const double rho = 2600.0, vp = 5800.0, vs = 3200.0;
  const double mu = rho * vs * vs, lam = rho * (vp * vp - 2.0 * vs * vs), nu = lam / (2.0 * (lam + mu));
  const love::LoveNumbers L = love::love_numbers(m, {100000}, love::Options{})[0];
  const double n = L.n;
  EXPECT_LT(rel(L.hp, -(1.0 - nu) * g * g / (2.0 * suite::PI * G * mu)), 1e-4);
  EXPECT_LT(rel(n * L.lp, (1.0 - 2.0 * nu) * g * g / (4.0 * suite::PI * G * mu)), 1e-4);
  EXPECT_LT(rel(n * L.kp, -rho * g * a / (2.0 * mu)), 1e-4);
}

// The degree-1 frames: CM is CE shifted by 1, CF by (h' + 2 l')/3 of CE; degree 0 keeps
// the mass (k'_0 = 0) and has no tangential or tidal part.
TEST(LoveSolver, DegreeOneFramesAndDegreeZero) {
  const love::Model m = love::builtin_model("prem-noocean");
  love::Options o;
  const love::LoveNumbers ce = love::love_numbers(m, {1}, o)[0];
  o.frame = love::Frame::CM;
  const love::LoveNumbers cm = love::love_numbers(m, {1}, o)[0];
  o.frame = love::Frame::CF;
  const love::LoveNumbers cf = love::love_numbers(m, {1}, o)[0];
  EXPECT_NEAR(ce.kp, 0.0, 1e-14);
  EXPECT_NEAR(cm.hp, ce.hp - 1.0, 1e-14);
  EXPECT_NEAR(cm.kp, -1.0, 1e-14);
  EXPECT_NEAR(cm.lp, ce.lp - 1.0, 1e-14);
  EXPECT_NEAR(cf.hp, 2.0 * (ce.hp - ce.lp) / 3.0, 1e-14);
  EXPECT_NEAR(cf.lp, -(ce.hp - ce.lp) / 3.0, 1e-14);
  EXPECT_NEAR(cf.kp, -(ce.hp + 2.0 * ce.lp) / 3.0, 1e-14);
  EXPECT_EQ(ce.h, 0.0);
  const love::LoveNumbers z = love::love_numbers(m, {0}, love::Options{})[0];
  EXPECT_LT(z.hp, -0.1);
  EXPECT_LT(std::fabs(z.kp), 1e-13);
  EXPECT_EQ(z.lp, 0.0);
  EXPECT_LT(std::fabs(z.h) + std::fabs(z.k), 1e-13);
}

// The tidal and load numbers of prem-noocean at degrees 2 to 10^5 against a solution of
// the same equations by other means (love/reference/make_tidal_reference.py: the total
// solution, not the tide's deformation alone, in unscaled variables, 45 digits, another
// start and step control; converged to 20 digits). h and k agree to 5e-13, l (which
// falls as 1/n^3, some 6e-7 of the tangential terms that make it at degree 10^5) to
// 2e-11 up to degree 2000 and 2.2e-9 above; the load numbers to 2e-10.
TEST(LoveSolver, TidalNumbersAgainstTheHighPrecisionReference) {
  std::vector<int> degrees;
  std::vector<std::vector<double>> want;
  for (const std::string& line : ts::read_lines(ts::source_path("love/reference/tidal_prem_noocean.dat"))) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream in(line);
    int n = 0;
    std::vector<double> v(6);
    in >> n >> v[0] >> v[1] >> v[2] >> v[3] >> v[4] >> v[5];
    ASSERT_TRUE(in) << line;
    degrees.push_back(n);
    want.push_back(v);
  }
  ASSERT_EQ(degrees.size(), 30u);
  ASSERT_EQ(degrees.back(), 100000);
  const auto got = love::love_numbers(love::builtin_model("prem-noocean"), degrees, love::Options{});
  for (std::size_t i = 0; i < degrees.size(); ++i) {
    const int n = degrees[i];
    const double v[6] = {got[i].h, got[i].k, got[i].l, got[i].hp, got[i].kp, got[i].lp};
    const double l_bound = n <= 2000 ? 1e-10 : 1e-8;
    const double bound[6] = {1e-11, 1e-11, l_bound, 1e-9, 1e-9, 1e-9};
    for (int j = 0; j < 6; ++j) EXPECT_LT(rel(v[j], want[i][j]), bound[j]) << "degree " << n << " number " << j;
  }
}

// Tightening the tolerance and epsilon tenfold moves no number by more than 1e-9 of
// itself, or by 5e-11 for the numbers below 0.05, which come out of the cancellation of
// terms of order one (the load's k' = y5 - 1 at high degree): what is left there is
// rounding (it stays when the tolerance goes down to 1e-15); the thread count changes
// no bit.
TEST(LoveSolver, ConvergesAndRepeatsOverThreads) {
  for (const char* name : {"prem", "prem-noocean"}) {
    const love::Model m = love::builtin_model(name);
    const std::vector<int> degrees = {0, 1, 2, 3, 4, 5, 7, 10, 15, 20, 30, 50, 70, 100, 200, 300, 500, 700, 1000};
    love::Options o;
    const std::vector<love::LoveNumbers> base = love::love_numbers(m, degrees, o);
    for (int which = 0; which < 2; ++which) {
      love::Options t;
      if (which == 0) t.tolerance = o.tolerance / 10.0;
      if (which == 1) t.epsilon = o.epsilon / 10.0;
      const std::vector<love::LoveNumbers> r = love::love_numbers(m, degrees, t);
      for (std::size_t i = 0; i < degrees.size(); ++i) {
        const double a[6] = {base[i].h, base[i].k, base[i].l, base[i].hp, base[i].kp, base[i].lp};
        const double b[6] = {r[i].h, r[i].k, r[i].l, r[i].hp, r[i].kp, r[i].lp};
        for (int j = 0; j < 6; ++j)
          EXPECT_LE(std::fabs(a[j] - b[j]), 1e-9 * std::max(std::fabs(a[j]), 0.05))
              << name << " degree " << degrees[i] << " number " << j << (which ? " epsilon" : " tolerance");
      }
    }
    // Fewer threads than degrees, as many, and more (the pool takes one per degree).
    for (const int threads : {2, 3, 7, 19, 64}) {
      o.threads = threads;
      const std::vector<love::LoveNumbers> par = love::love_numbers(m, degrees, o);
      ASSERT_EQ(par.size(), degrees.size());
      for (std::size_t i = 0; i < degrees.size(); ++i) {
        const double a[10] = {base[i].h,       base[i].k,       base[i].l,        base[i].hp,      base[i].kp,
                              base[i].lp,      base[i].floor_h, base[i].floor_l, base[i].floor_hp, base[i].floor_lp};
        const double b[10] = {par[i].h,        par[i].k,        par[i].l,        par[i].hp,       par[i].kp,
                              par[i].lp,       par[i].floor_h,  par[i].floor_l,  par[i].floor_hp, par[i].floor_lp};
        EXPECT_EQ(par[i].n, base[i].n);
        for (int j = 0; j < 10; ++j)
          EXPECT_EQ(std::memcmp(&a[j], &b[j], sizeof(double)), 0)
              << name << " degree " << degrees[i] << " number " << j << " on " << threads << " threads";
      }
    }
  }
}

// When several degrees fail, the one reported is the first of the list, whatever the
// threads and whichever ends first (a tolerance of 0 fails every integration).
TEST(LoveSolver, FirstFailingDegreeOfTheListIsReportedOnAnyThreads) {
  const love::Model m = love::builtin_model("prem-noocean");
  const std::vector<int> degrees = {700, 2, 30, 3, 500, 4, 5, 6};
  for (const int threads : {1, 3, 8}) {
    love::Options o;
    o.tolerance = 0.0;
    o.threads = threads;
    try {
      love::love_numbers(m, degrees, o);
      ADD_FAILURE() << "no failure on " << threads << " threads";
    } catch (const rec::Failure& e) {
      EXPECT_NE(std::string(e.what()).find("degree 700"), std::string::npos) << threads << ": " << e.what();
    }
  }
}

// A model file of the layered layout from rows (radius, density, vp, vs).
std::string layered_file(const ts::TempDir& dir, const std::string& name, const std::string& rows) {
  const std::string path = (dir / name).string();
  ts::write_file(path, rows);
  return path;
}

// prem-noocean written as a layered file, five rows per layer from the polynomials:
// the not-a-knot spline of each layer reproduces its cubics, so the file gives the
// built-in model's numbers.
TEST(LoveSolver, LayeredFileReproducesTheBuiltInModel) {
  const love::Model prem = love::builtin_model("prem-noocean");
  std::string text = "# prem-noocean, five rows per layer\n# columns: radius density vp vs\n";
  for (const love::Layer& l : prem.layers) {
    const love::Piece& p = l.pieces.at(0);
    for (int i = 0; i <= 4; ++i) {
      const double r = l.r_bottom + (l.r_top - l.r_bottom) * i / 4.0;
      char buf[160];
      std::snprintf(buf, sizeof buf, "%.17g %.17g %.17g %.17g\n", r, p.rho(r), p.e1(r), l.fluid ? 0.0 : p.e2(r));
      text += buf;
    }
  }
  ts::TempDir dir;
  const love::Model file = love::read_model(layered_file(dir, "prem.txt", text));
  ASSERT_EQ(file.layers.size(), prem.layers.size());
  EXPECT_TRUE(file.layers[1].fluid);
  EXPECT_NEAR(love::mass_below(file, 6371e3) / love::mass_below(prem, 6371e3), 1.0, 1e-14);
  const std::vector<int> degrees = {1, 2, 10, 100, 1000};
  const auto a = love::love_numbers(prem, degrees, love::Options{});
  const auto b = love::love_numbers(file, degrees, love::Options{});
  for (std::size_t i = 0; i < degrees.size(); ++i) {
    EXPECT_NEAR(a[i].hp, b[i].hp, 1e-10 * std::fabs(a[i].hp)) << degrees[i];
    EXPECT_NEAR(a[i].lp, b[i].lp, 1e-10 * std::fabs(a[i].lp)) << degrees[i];
    EXPECT_NEAR(a[i].h, b[i].h, 1e-10) << degrees[i];
  }
  // PREM's mass, with its ocean, times G is the Earth's GM (IERS 2010) to 1.6e-4.
  EXPECT_NEAR(suite::GCONST * love::mass_below(love::builtin_model("prem"), 6371e3) / 3.986004418e14, 1.0, 3e-4);
  // With its Q as two more columns, the numbers at a period too.
  std::string with_q = "# prem-noocean with Q\n# columns: radius density vp vs Q_mu Q_kappa\n";
  for (const love::Layer& l : prem.layers) {
    const love::Piece& p = l.pieces.at(0);
    for (int i = 0; i <= 4; ++i) {
      const double r = l.r_bottom + (l.r_top - l.r_bottom) * i / 4.0;
      char buf[200];
      std::snprintf(buf, sizeof buf, "%.17g %.17g %.17g %.17g %.17g %.17g\n", r, p.rho(r), p.e1(r),
                    l.fluid ? 0.0 : p.e2(r), l.q_mu[0](r), l.q_kappa[0](r));
      with_q += buf;
    }
  }
  const love::Model qfile = love::read_model(layered_file(dir, "prem-q.txt", with_q));
  EXPECT_TRUE(qfile.has_q());
  EXPECT_FALSE(file.has_q());
  const love::Anelasticity an{0.15, 0.0};
  const auto qa = love::love_numbers_at(prem, degrees, love::Options{}, 433.0 * 86400.0, an);
  const auto qb = love::love_numbers_at(qfile, degrees, love::Options{}, 433.0 * 86400.0, an);
  for (std::size_t i = 0; i < degrees.size(); ++i) {
    EXPECT_LT(std::abs(qa[i].hp - qb[i].hp), 1e-10 * std::abs(qa[i].hp)) << degrees[i];
    EXPECT_LT(std::abs(qa[i].k - qb[i].k), 1e-10) << degrees[i];
  }
  EXPECT_DOUBLE_EQ(love::density(prem, 3480e3), 1000.0 * (7.9565 - 6.4761 * (3480.0 / 6371.0) +
                                                          5.5283 * std::pow(3480.0 / 6371.0, 2) -
                                                          3.0807 * std::pow(3480.0 / 6371.0, 3)));
}

// Each bad model: one line naming the file, the line (row) and the radius.
TEST(LoveSolver, BadModelsAreRefused) {
  struct Case {
    const char* what;
    const char* rows;
    const char* report;
  };
  const Case cases[] = {
      {"discontinuities out of order", "0 5000 8000 4000\n2e6 5000 8000 4000\n1e6 5000 8000 4000\n3e6 5000 8000 4000\n",
       "line 4 (radius 1000.0000 km): the radius is below the 2000.0000 km of line 3"},
      {"negative shear", "0 5000 8000 4000\n1e6 5000 8000 -4000\n",
       "line 3 (radius 1000.0000 km): vp and vs must be positive"},
      {"lambda negative", "0 5000 8000 4000\n1e6 5000 5000 4000\n",
       "lines 2-3: the layer's spline makes vp - sqrt(2) vs (lambda over rho)"},
      {"a fluid layer with shear", "0 5000 8000 0\n1e6 5000 8000 0\n2e6 5000 8000 10\n",
       "line 4 (radius 2000.0000 km): a fluid layer (zero shear at line 2) has shear here"},
      {"a layer of one row", "0 5000 8000 4000\n1e6 5000 8000 4000\n1e6 4000 8000 4000\n1e6 3000 8000 4000\n2e6 3000 8000 4000\n",
       "line 5 (radius 1000.0000 km): the layer ending at line 4 has a single row"},
      {"a single row at the top", "0 5000 8000 4000\n1e6 5000 8000 4000\n1e6 4000 8000 4000\n",
       "line 4 (radius 1000.0000 km): the top layer has a single row"},
      {"a field that is not finite", "0 5000 8000 4000\n1e6 nan 8000 4000\n", "line 3: column 2 is not a finite number"},
      {"a density that dips below zero between the rows",
       "0 3000 8000 4000\n1e6 3000 8000 4000\n1.1e6 50 8000 4000\n2e6 3000 8000 4000\n",
       "lines 4-5: the layer's spline makes the density"},
      {"not from the centre", "10 5000 8000 4000\n1e6 5000 8000 4000\n",
       "line 2 (radius 0.0100 km): the first row must be at the centre"},
      {"three columns", "0 5000 8000\n1e6 5000 8000 4000\n", "line 2: a row holds four numbers"},
      {"five columns", "0 5000 8000 4000 80\n1e6 5000 8000 4000 80\n", "line 2: a row holds four numbers"},
      {"Q on some rows only", "0 5000 8000 4000 80 1000\n1e6 5000 8000 4000\n", "line 3: a row holds six numbers"},
      {"a Q of zero in a solid", "0 5000 8000 4000 80 1000\n1e6 5000 8000 4000 0 1000\n",
       "line 3 (radius 1000.0000 km): Q_mu and Q_kappa must be positive (Q_mu 0 in a fluid)"},
      {"a Q_kappa of zero in a fluid", "0 5000 8000 0 0 0\n1e6 5000 8000 0 0 0\n",
       "line 2 (radius 0.0000 km): Q_mu and Q_kappa must be positive"},
      {"zero density", "0 5000 8000 4000\n1e6 0 8000 4000\n", "line 3 (radius 1000.0000 km): the density 0 is not positive"},
      // Units: metres and kg/m^3, within the bounds of any planet-like body.
      {"radii in km", "0 5500 8000 4500\n6371 3300 8000 4500\n",
       "line 3 (radius 6.3710 km): the surface radius is 6371 m, not that of a planet-like body (100000 to 1e+08 m): "
       "the radii must be in metres (a file in km?)"},
      {"radii in mm", "0 5500 8000 4500\n6.371e9 3300 8000 4500\n", "line 3 (radius 6371000.0000 km): the surface radius is 6.371e+09 m, not that"},
      {"densities in g/cm^3", "0 5.5 8000 4500\n6371000 3.3 8000 4500\n",
       "line 2 (radius 0.0000 km): the largest density of the model is 5.5 kg/m^3, below the 100 kg/m^3 of any "
       "planet-like body's densest matter: the densities must be in kg/m^3 (a file in g/cm^3?)"},
      {"a density in g/m^3", "0 5500 8000 4500\n6371000 3.3e6 8000 4500\n",
       "line 3 (radius 6371.0000 km): the density 3.3e+06 kg/m^3 is beyond 100000 kg/m^3"},
  };
  ts::TempDir dir;
  for (const Case& c : cases) {
    const std::string path = layered_file(dir, "bad.txt", std::string("# a bad model\n") + c.rows);
    try {
      love::read_model(path);
      ADD_FAILURE() << c.what << ": accepted";
    } catch (const rec::Failure& f) {
      const std::string m = f.what();
      EXPECT_NE(m.find("model file '" + path + "', " + c.report), std::string::npos) << c.what << ": " << m;
      EXPECT_EQ(m.find('\n'), std::string::npos) << m;
    }
  }
  // A line over the record layer's cap is refused before the rest is read.
  const std::string path = layered_file(dir, "endless.txt", "0 5000 8000 4000\n" + std::string(1048586, '7') + "\n");
  try {
    love::read_model(path);
    ADD_FAILURE() << "an endless line: accepted";
  } catch (const rec::Failure& f) {
    EXPECT_STREQ(f.what(), ("line 2 of model file '" + path + "' is too long: more than 1048576 characters").c_str());
  }
}

}  // namespace

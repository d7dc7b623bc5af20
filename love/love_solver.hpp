// The static, non-rotating, self-gravitating elastic response of a spherically
// symmetric Earth model with solid and fluid layers: tidal and load Love numbers of any
// degree from 0 to 10^5 and beyond, integrated in memory at full precision.
//
// A model is a stack of layers from the centre outwards. Within a layer density and
// the elastic properties are smooth (polynomials, or a cubic spline of the layer's own
// rows); between layers they may jump. A layer whose shear modulus is zero is fluid.
// Gravity is always computed from the density (the mass inside each radius), except
// for a model read from a file in brindor's layout, which keeps brindor's reading of
// it: one spline through all rows and the file's own gravity column.
//
// Solid layers carry the six variables y1 .. y6 of docs/lovenum.md; fluid layers the
// static pair y5, y7 = dy5/dr - 4 pi G rho y5 / g (docs/love-solver.md derives the
// system, its boundary conditions and its signs).
#pragma once

#include <complex>
#include <optional>
#include <string>
#include <vector>

#include "constants.hpp"
#include "love_numbers.hpp"

namespace love {

// A polynomial c0 + c1 u + c2 u^2 + c3 u^3 in u = (r - base) * inv_scale, r in m.
struct Cubic {
  double base = 0.0, inv_scale = 1.0;
  double c[4] = {0.0, 0.0, 0.0, 0.0};
  double operator()(double r) const {
    const double u = (r - base) * inv_scale;
    return c[0] + u * (c[1] + u * (c[2] + u * c[3]));
  }
  double slope(double r) const {  // d/dr
    const double u = (r - base) * inv_scale;
    return (c[1] + u * (2.0 * c[2] + u * 3.0 * c[3])) * inv_scale;
  }
};

// One stretch of a layer between two radii over which the properties are single
// polynomials: density (kg/m^3) and two elastic properties, either the velocities vp
// and vs (m/s) or the Lame parameters lambda and mu (Pa), as the layer says.
struct Piece {
  double r0 = 0.0, r1 = 0.0;  // m, r0 < r1
  Cubic rho, e1, e2;
};

struct Layer {
  double r_bottom = 0.0, r_top = 0.0;  // m
  bool fluid = false;                  // no shear: mu (or vs) is zero throughout
  bool velocities = true;              // e1, e2 are vp, vs (else lambda, mu)
  std::vector<Piece> pieces;           // covering r_bottom .. r_top in order
  std::string name;                    // "outer core", or "rows 12-40" of a file
  // The quality factors of shear and of compression, Q_mu and Q_kappa, at the model's
  // reference period, one cubic per piece (pieces[i] with q_mu[i], q_kappa[i]; q_mu is
  // unused in a fluid). Empty: no attenuation, the layer is elastic at every period.
  std::vector<Cubic> q_mu, q_kappa;
};

// The rows of a model file in brindor's layout, in the file's units (km, g/cm^3, kbar,
// kbar, cm/s^2), which brindor's own conversion turns into SI; title is the file's.
struct BrindorRows {
  std::string title;
  std::vector<double> radius, rho, lambda, mu, g;
};

struct Model {
  std::string name;
  std::vector<Layer> layers;
  // Set for a model read in brindor's layout: the properties are then brindor's spline
  // through these rows (layers holds one solid layer over the whole radius, without
  // pieces) and gravity is the file's.
  std::optional<BrindorRows> brindor;
  // The period (s) at which the moduli are given, the reference of their dispersion
  // (PREM's is 1 s, and so is that of a model file; Anelasticity may name another).
  double reference_period = 1.0;
  double radius() const;  // surface radius, m
  bool has_q() const;     // some layer has quality factors
  bool has_ocean() const { return !layers.empty() && layers.back().fluid; }
};

// The built-in models: "prem" (Dziewonski and Anderson 1981, isotropic, 1 s reference
// period, its 3 km ocean as a fluid layer) and "prem-noocean" (the ocean replaced by the
// upper crust up to 6371 km, the model of published PREM Love number tables).
bool is_builtin_model(const std::string& name);
Model builtin_model(const std::string& name);  // rec::Failure if unknown

// The model with its ocean (the fluid layers at the top) replaced by crust: the solid
// layer below carried up to the surface, its top piece's polynomials (and Q) extended
// over the ocean's depth, as prem-noocean is made from prem (whose upper crust is
// constant). The name is kept. A model without an ocean, a fluid body (no solid layer)
// or a model in brindor's layout comes back as it is.
Model ocean_as_crust(const Model& model);

// A model file: the suite's layered layout (docs/love-solver.md) or brindor's layout.
// rec::Failure naming the file, the row (line) and the radius of what is wrong.
Model read_model(const std::string& path);

// A model in the layered layout from its rows given as arrays of one length (radius m,
// density kg/m^3, and vp, vs in m/s, or lambda, mu in Pa where velocities is false):
// the model that read_model makes of a file holding these rows, bit for bit. Its name
// and reports say "the model arrays" and number the rows from 1.
Model model_from_arrays(const std::vector<double>& radius, const std::vector<double>& density,
                        const std::vector<double>& e1, const std::vector<double>& e2, bool velocities = true);

// Density (kg/m^3) at radius r (m): at a discontinuity the value of the layer above it
// (at the surface, the top layer's). mass_below: the mass (kg) inside radius r, from the
// model's own density (exact for its cubic pieces). r is clamped to 0 .. radius().
double density(const Model&, double r);
double mass_below(const Model&, double r);

// The frame of degree 1: CE the centre of mass of the solid Earth (k'_1 = 0), CM the
// centre of mass of the Earth and its load, CF the centre of figure of the surface.
enum class Frame { CE, CM, CF };
const char* frame_name(Frame f);
// What the frame's origin is, in words ("centre of mass of the solid Earth, k'_1 = 0").
const char* frame_meaning(Frame f);

// For cross-checks with brindor on a solid model in its layout: the rotation of a
// brindor run (period in hours, azimuthal number m, inertial and Coriolis switches),
// which brings in the centrifugal, inertial and Coriolis terms as brindor has them.
struct Rotation {
  double period_hours = 0.0;
  int m = 0, inertial = 0, coriolis = 0;
};

struct Options {
  double G = suite::GCONST;  // gravitational constant, SI
  Frame frame = Frame::CE;
  int threads = 1;           // degrees are solved in parallel; results do not depend on it
  double tolerance = 1e-13;  // local error tolerance of each integration step
  double epsilon = 1e-14;    // start of degree n at a * epsilon^(1/(2n+1))
  std::optional<Rotation> rotation;  // brindor's rotation (brindor-layout solid models only)
};

// Love numbers of degree n: tidal h, k, l (per unit external potential at the surface)
// and load h', k', l' (per unit potential of the load at the surface; a point load
// normalised by the mass of the Earth). With an ocean (a fluid top layer) h and k are
// those of the sea surface, l (the sea surface has no tangential displacement of its
// own) that of the sea floor, and floor_* the sea floor's h, l, h', l' (radial and
// tangential displacement times surface gravity, per unit potential at the surface).
// Degree 0: hp and kp solved (kp comes out 0 to rounding: the deformation keeps the
// mass), lp = 0; the tidal numbers are 0 (a constant potential exerts no force).
// Degree 1: the load numbers in the frame asked for; the tidal numbers are 0 (a
// uniform field accelerates the body as a whole and deforms nothing).
// The six numbers are those of earth::LoveNumbers (h, k, l, hp, kp, lp), which this
// adds the degree and the sea floor's numbers to.
struct LoveNumbers : earth::LoveNumbers {
  int n = 0;
  double floor_h = 0.0, floor_l = 0.0, floor_hp = 0.0, floor_lp = 0.0;
};

// The same numbers at a period, complex: each of h, k, l, h', k', l' and the floor's as
// re + i im, for a time dependence exp(i omega t) (a response that lags the forcing by
// the phase delta is |x| exp(-i delta): tidal k and h of an anelastic Earth have
// negative imaginary parts). docs/love-solver.md derives them.
struct ComplexLoveNumbers {
  int n = 0;
  std::complex<double> h, k, l, hp, kp, lp;
  std::complex<double> floor_h, floor_l, floor_hp, floor_lp;
};

// The anelasticity of the mantle's and the core's moduli: a quality factor Q(omega) =
// Q0 (omega / omega0)^alpha with Q0 the model's Q at the reference period, and the
// moduli that causality (Kramers-Kronig) gives with it (Smith and Dahlen 1981),
//   M(omega) = M(omega0) [1 + (1/Q0) (cot(alpha pi/2) (1 - (omega0/omega)^alpha)
//                                      + i (omega0/omega)^alpha)],
// alpha from 0 (its limit, the constant-Q law M(omega0) [1 + (2/(pi Q0)) ln(omega/omega0)
// + i/Q0]) to below 1. reference_period 0: the model's own.
struct Anelasticity {
  double alpha = 0.0;
  double reference_period = 0.0;  // s; 0 for Model::reference_period
};

// The complex factor M(omega) / M(omega0) of a modulus of quality factor q (> 0) at the
// period (s), of the dispersion anelastic with reference period reference (s).
std::complex<double> dispersion_factor(double q, double period, double reference, double alpha);

// The numbers of every degree in the list, in its order. rec::Failure for a degree
// below 0, an unknown combination (rotation with a fluid layer or a layered model), or
// an integration that does not converge (naming degree and radius); the first failing
// degree of the list is the one reported, whatever the threads. The degrees are shared
// among min(threads, degrees) threads of a suite::WorkerPool (the caller one of them):
// suite::ThreadStartFailure, a rec::Failure, when the system refuses one.
std::vector<LoveNumbers> love_numbers(const Model&, const std::vector<int>& degrees, const Options&);

// love_numbers_at(model, degrees, options, period, anelastic): the Love numbers at a
// period (s, from 1 s to 1e6 years): each layer's moduli at that period from its Q, by
// the dispersion of anelastic. Without anelastic, or for a model without Q, the moduli
// are those of the reference period and the numbers are love_numbers' to the bit, with
// imaginary parts exactly 0 (a static fluid core and ocean, no inertia: the period
// enters through the moduli alone; docs/love-solver.md says at what periods that
// holds). rec::Failure as love_numbers, and for a period or alpha out of range, or
// anelastic with a rotation or a model in brindor's layout.
std::vector<ComplexLoveNumbers> love_numbers_at(const Model&, const std::vector<int>& degrees, const Options&,
                                                double period, const std::optional<Anelasticity>& anelastic);

// The bounds of the period of love_numbers_at, s (1 s to 1e6 Julian years).
constexpr double LEAST_PERIOD = 1.0;
constexpr double MOST_PERIOD = 1e6 * 365.25 * 86400.0;

}  // namespace love

// What the solver's parts share: the model as the integration sees it, in the
// nondimensional units of the solve.
//
// Units: length the surface radius a, gravity the surface gravity g_s, density
// rho_u = 3 g_s / (4 pi G a) (the mean density when gravity comes from the density),
// stress and moduli rho_u g_s a, potential g_s a. In them 4 pi G = 3 / (length * density)
// exactly, G disappears from the equations and enters only through the moduli.
#pragma once

#include <complex>
#include <vector>

#include "love_solver.hpp"
#include "run_data.hpp"

namespace love {

// Properties at one radius, nondimensional: density, lambda, mu, gravity, and the
// density's gradient d rho / dx (of a layered model; 0 in brindor's layout, which has
// no fluid layer, the one place where it is used).
struct Props {
  double rho = 0.0, lam = 0.0, mu = 0.0, g = 0.0, drho = 0.0;
};

// The same with the moduli at a period: complex, lambda = kappa - 2 mu / 3 from the
// dispersed kappa and mu.
struct ComplexProps {
  double rho = 0.0, g = 0.0, drho = 0.0;
  std::complex<double> lam, mu;
};

// A stretch of radius over which the properties are smooth (one piece of a layer, or
// one interval between brindor's knots).
struct Segment {
  double x0 = 0.0, x1 = 0.0;  // nondimensional radii
  int layer = 0;              // index into Model::layers (0 for brindor's layout)
  int piece = 0;              // index into the layer's pieces
  bool fluid = false;
  double mass0 = 0.0;         // kg inside x0 (gravity from the density)
};

class Profile {
 public:
  Profile(const Model& model, const Options& options);
  Props at(const Segment& s, double x) const;
  // The properties with the moduli at the period of disperse() (at() itself, with zero
  // imaginary parts, in a layer without Q or before disperse()).
  ComplexProps at_period(const Segment& s, double x) const;
  // The moduli at the given period (s), by the dispersion with exponent alpha from the
  // reference period (s): every later at_period().
  void disperse(double period, double reference, double alpha);

  const Model& model;
  double a = 0.0, gs = 0.0, rho_u = 0.0, stress_u = 0.0, G = 0.0;
  // The rotation's terms (zero without one): Omega^2, sigma^2 (inertial) and 2 m Omega
  // sigma (Coriolis), in units of g_s / a.
  double W = 0.0, S = 0.0, F = 0.0;
  std::vector<Segment> segments;

 private:
  bool brindor_ = false;
  bool dispersed_ = false;
  double shift_ = 0.0, loss_ = 0.0;  // the factor is 1 + (shift_ + i loss_) / Q
  earth::RunData run_;
};

// The mass (kg) of a piece of a layer between r0 and r (m): 4 pi times the integral of
// rho r^2 by three-point Gauss-Legendre quadrature, exact for a cubic density.
double piece_mass(const Piece& p, double r0, double r);

// The brindor run data of a model in brindor's layout (rows converted and prepared as
// brindor does), with the rotation rate omega (0 for none) and the constant G.
earth::RunData brindor_run(const BrindorRows& rows, double omega, double G);

}  // namespace love

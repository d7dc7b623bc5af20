// The model as the solver evaluates it, the density and the mass inside a radius.
#include <algorithm>
#include <cmath>

#include "love_internal.hpp"
#include "yprime.hpp"

namespace love {

// Returned in metres: the table's radii are in km, the layers' already in m. Both are read from
// their last entry, so rows and layers must be ordered from the centre upwards. A model with
// neither gives 0.
double Model::radius() const {
  if (brindor) return brindor->radius.back() * 1000.0;
  return layers.empty() ? 0.0 : layers.back().r_top;
}

// One layer with a Q_kappa is enough. Layers without one may be mixed in, and at_period leaves
// their moduli real.
bool Model::has_q() const {
  for (const Layer& l : layers)
    if (!l.q_kappa.empty()) return true;
  return false;
}

namespace {

// The factor of a modulus of quality factor Q at the period is 1 + (shift + i loss) / Q:
// with w0 / w = period / reference, shift = cot(alpha pi/2) (1 - (w0/w)^alpha) and loss
// = (w0/w)^alpha, or at alpha = 0 shift = (2/pi) ln(w/w0) and loss = 1.
void dispersion_terms(double period, double reference, double alpha, double& shift, double& loss) {
  // At the reference period the ratio is 1, so shift is 0 and loss is 1: the real modulus is
  // unchanged but the imaginary part 1/Q remains.
  const double ratio = period / reference;  // w0 / w
  // The power-law form would divide 0 by tan(0) here; this is its limit. With period 10 s,
  // reference 1 s and Q = 312, shift is -1.466 and the modulus drops by about 0.47 %.
  if (alpha == 0.0) {
    shift = -2.0 / suite::PI * std::log(ratio);
    loss = 1.0;
    return;
  }
  loss = std::pow(ratio, alpha);
  shift = (1.0 - loss) / std::tan(0.5 * alpha * suite::PI);
}

}  // namespace

std::complex<double> dispersion_factor(double q, double period, double reference, double alpha) {
  double shift = 0.0, loss = 0.0;
  dispersion_terms(period, reference, alpha, shift, loss);
  return std::complex<double>(1.0 + shift / q, loss / q);
}

// The two terms depend on the period alone, so they are computed once here and divided by the
// local Q in at_period. Until this is called at_period returns the elastic moduli; call it before
// the profile is shared between threads.
void Profile::disperse(double period, double reference, double alpha) {
  dispersion_terms(period, reference, alpha, shift_, loss_);
  dispersed_ = true;
}

ComplexProps Profile::at_period(const Segment& s, double x) const {
  const Props p = at(s, x);
  ComplexProps c;
  c.rho = p.rho;
  c.g = p.g;
  c.drho = p.drho;
  c.lam = p.lam;
  c.mu = p.mu;
  if (!dispersed_ || brindor_) return c;
  const Layer& l = model.layers[s.layer];
  // Only q_kappa is tested, so a solid layer that has it must have q_mu as well, each with one
  // cubic per piece.
  if (l.q_kappa.empty()) return c;
  const double r = x * a;
  const double qk = l.q_kappa[s.piece](r);
  // Q is given for the bulk and shear moduli, not for lambda, so lambda is turned into kappa, both
  // moduli are dispersed, and lambda is rebuilt from them.
  const double kappa = p.lam + 2.0 * p.mu / 3.0;
  const std::complex<double> ck = kappa * std::complex<double>(1.0 + shift_ / qk, loss_ / qk);
  std::complex<double> cm = p.mu;
  // A fluid can carry Q_mu = 0, as PREM's does, and dividing by it would turn the zero rigidity
  // into NaN.
  if (!l.fluid) {
    const double qm = l.q_mu[s.piece](r);
    cm = p.mu * std::complex<double>(1.0 + shift_ / qm, loss_ / qm);
  }
  c.mu = cm;
  c.lam = ck - 2.0 * cm / 3.0;
  return c;
}

const char* frame_name(Frame f) {
  switch (f) {
    case Frame::CE: return "CE";
    case Frame::CM: return "CM";
    case Frame::CF: return "CF";
  }
  return "?";
}

const char* frame_meaning(Frame f) {
  switch (f) {
    case Frame::CE: return "centre of mass of the solid Earth, k'_1 = 0";
    case Frame::CM: return "centre of mass of the Earth and its load";
    case Frame::CF: return "centre of figure of the surface";
  }
  return "?";
}

// Three-point Gauss quadrature is exact up to degree 5, which is just the cubic density times r^2,
// so the shell's mass has no truncation error. r may lie inside the piece; r = r0 gives 0.
double piece_mass(const Piece& p, double r0, double r) {
  static const double node = std::sqrt(0.6);
  const double mid = 0.5 * (r0 + r), half = 0.5 * (r - r0);
  const double t[3] = {mid - half * node, mid, mid + half * node};
  const double w[3] = {5.0 / 9.0, 8.0 / 9.0, 5.0 / 9.0};
  double s = 0.0;
  for (int i = 0; i < 3; ++i) s = s + w[i] * p.rho(t[i]) * t[i] * t[i];
  return 4.0 * suite::PI * half * s;
}

earth::RunData brindor_run(const BrindorRows& rows, double omega, double G) {
  earth::RunData run;
  run.OMEGA = omega;
  run.GCONST = G;
  run.OMEGA2 = omega * omega;
  run.NKNOT = static_cast<int>(rows.radius.size());
  // set_row counts rows from 1, while the arrays of the run are read from index 0 below.
  for (int i = 0; i < run.NKNOT; ++i)
    earth::set_row(run, i + 1, rows.radius[i], rows.rho[i], rows.lambda[i], rows.mu[i], rows.g[i]);
  earth::set_tables(run);
  return run;
}

namespace {

// The index of the layer holding r: the one above a discontinuity.
std::size_t layer_at(const Model& m, double r) {
  // The strict comparison sends a boundary radius upwards: in PREM, r = 3480 km is not below the
  // outer core's top and yields D''. The surface itself passes every test and falls to the last
  // layer.
  for (std::size_t i = 0; i < m.layers.size(); ++i)
    if (r < m.layers[i].r_top) return i;
  return m.layers.size() - 1;
}

std::size_t piece_at(const Layer& l, double r) {
  for (std::size_t i = 0; i < l.pieces.size(); ++i)
    if (r < l.pieces[i].r1) return i;
  return l.pieces.size() - 1;
}

}  // namespace

double density(const Model& m, double r) {
  r = std::clamp(r, 0.0, m.radius());
  if (m.brindor) {
    const earth::RunData run = brindor_run(*m.brindor, 0.0, suite::GCONST);
    double rho, mu, lam, g;
    earth::model_at(r, run, rho, mu, lam, g);
    return rho;
  }
  const Layer& l = m.layers[layer_at(m, r)];
  return l.pieces[piece_at(l, r)].rho(r);
}

double mass_below(const Model& m, double r) {
  r = std::clamp(r, 0.0, m.radius());
  if (m.brindor) {
    // The spline is one cubic between knots: three-point quadrature of rho r^2 is
    // exact on each interval; the centre, up to R0, holds the central density.
    const earth::RunData run = brindor_run(*m.brindor, 0.0, suite::GCONST);
    Piece p;
    double total = 0.0, below = 0.0;
    auto add = [&](double r0, double r1) {
      static const double node = std::sqrt(0.6);
      const double mid = 0.5 * (r0 + r1), half = 0.5 * (r1 - r0);
      const double t[3] = {mid - half * node, mid, mid + half * node};
      const double w[3] = {5.0 / 9.0, 8.0 / 9.0, 5.0 / 9.0};
      double s = 0.0;
      for (int i = 0; i < 3; ++i) {
        double rho, mu, lam, g;
        earth::model_at(t[i], run, rho, mu, lam, g);
        s = s + w[i] * rho * t[i] * t[i];
      }
      total = total + 4.0 * suite::PI * half * s;
    };
    // Within R0 the ball of constant density is the whole answer, since the loop below then does
    // not run.
    const double r0 = std::min(r, run.R0);
    total = 4.0 * suite::PI * run.RHO[0] * r0 * r0 * r0 / 3.0;
    below = run.R0;
    for (int k = 1; k < run.NKNOT && below < r; ++k) {
      const double top = std::min(r, run.RADIUS[k]);
      add(below, top);
      below = top;
    }
    (void)p;
    return total;
  }
  double total = 0.0;
  for (const Layer& l : m.layers)
    for (const Piece& p : l.pieces) {
      // Relies on pieces ordered from the centre upwards: the first one starting at or above r
      // ends the sum.
      if (r <= p.r0) return total;
      total = total + piece_mass(p, p.r0, std::min(r, p.r1));
    }
  return total;
}

// Sets the units of the solve: length a, gravity gs, density rho_u and stress stress_u. Each
// segment is a stretch of x = r / a with smooth properties, so the integrator never steps across a
// knot or discontinuity.
Profile::Profile(const Model& m, const Options& o) : model(m), G(o.G) {
  a = m.radius();
  if (m.brindor) {
    brindor_ = true;
    run_ = brindor_run(*m.brindor, o.rotation ? suite::OMEGA : 0.0, o.G);
    if (o.rotation) {
      earth::set_period(run_, o.rotation->period_hours, o.rotation->m, o.rotation->inertial,
                        o.rotation->coriolis);
    }
    double rho, mu, lam, g;
    earth::model_at(run_.RSURF, run_, rho, mu, lam, g);
    gs = g;
    Segment s;
    s.x0 = 0.0;
    s.x1 = run_.R0 / a;
    segments.push_back(s);
    for (int k = 1; k < run_.NKNOT; ++k) {
      s.x0 = run_.RADIUS[k - 1] / a;
      // The last segment ends at exactly 1, free of the rounding of a division, because the
      // surface conditions are applied at x = 1.
      s.x1 = k + 1 == run_.NKNOT ? 1.0 : run_.RADIUS[k] / a;
      segments.push_back(s);
    }
    // Rotation terms in units of gs / a. They are set for this layout alone; check_call refuses
    // rotation for a layered model.
    W = run_.OMEGA2 * a / gs;
    S = run_.SIGI2 * a / gs;
    F = run_.CORF * a / gs;
  } else {
    double mass = 0.0;
    for (std::size_t i = 0; i < m.layers.size(); ++i) {
      const Layer& l = m.layers[i];
      for (std::size_t j = 0; j < l.pieces.size(); ++j) {
        const Piece& p = l.pieces[j];
        Segment s;
        s.x0 = p.r0 / a;
        s.x1 = p.r1 / a;
        s.layer = static_cast<int>(i);
        s.piece = static_cast<int>(j);
        s.fluid = l.fluid;
        // The mass beneath the segment is stored so that at() needs to integrate only the part of
        // one piece below its radius.
        s.mass0 = mass;
        segments.push_back(s);
        mass = mass + piece_mass(p, p.r0, p.r1);
      }
    }
    segments.back().x1 = 1.0;
    // Needs the finished sum over all pieces, so gravity scaled by gs is 1 at the surface.
    gs = o.G * mass / (a * a);
  }
  // This is the body's mean density, about 5514 kg/m^3 for PREM. With it 4 pi G rho becomes 3 rho
  // in scaled form, the factor 3 that the solver's equations use throughout.
  rho_u = 3.0 * gs / (4.0 * suite::PI * o.G * a);
  stress_u = rho_u * gs * a;
}

Props Profile::at(const Segment& s, double x) const {
  const double r = x * a;
  Props p;
  if (brindor_) {
    double rho, mu, lam, g;
    earth::model_at(r, run_, rho, mu, lam, g);
    p.rho = rho / rho_u;
    p.lam = lam / stress_u;
    p.mu = mu / stress_u;
    p.g = g / gs;
    return p;
  }
  const Layer& l = model.layers[s.layer];
  const Piece& q = l.pieces[s.piece];
  const double rho = q.rho(r);
  double lam, mu;
  if (l.velocities) {
    // e1 and e2 hold vp and vs here, but lambda and mu in the other branch. The layer's fluid flag
    // forces zero rigidity in both, whatever e2 contains.
    const double vp = q.e1(r), vs = l.fluid ? 0.0 : q.e2(r);
    mu = rho * vs * vs;
    lam = rho * (vp * vp - 2.0 * vs * vs);
  } else {
    lam = q.e1(r);
    mu = l.fluid ? 0.0 : q.e2(r);
  }
  const double mass = s.mass0 + piece_mass(q, q.r0, r);
  p.rho = rho / rho_u;
  p.lam = lam / stress_u;
  p.mu = mu / stress_u;
  // x must be above 0, since the centre would give 0 / 0; the solver starts each degree at a
  // positive radius.
  p.g = G * mass / (r * r) / gs;
  // The slope per metre times a is the slope per unit of x, which the tide's source term in a
  // fluid needs.
  p.drho = q.rho.slope(r) * a / rho_u;
  return p;
}

}  // namespace love

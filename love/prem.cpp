// The built-in models: PREM (Dziewonski and Anderson 1981, Table I), isotropic, at its
// reference period of 1 s, from its published polynomials in x = r / 6371 km, with the
// quality factors Q_mu and Q_kappa of its Table II.
#include <array>
#include <string>
#include <vector>

#include "failure.hpp"
#include "love_solver.hpp"

namespace love {

namespace {

constexpr double PREM_RADIUS = 6371000.0;  // m, the x = 1 of the polynomials

struct PremRegion {
  const char* name;
  double from_km, to_km;
  std::array<double, 4> rho, vp, vs;  // g/cm^3 and km/s, coefficients of 1, x, x^2, x^3
};

// PREM's Q_mu and Q_kappa (Table II of Dziewonski and Anderson 1981) by depth: the inner
// core; the fluid outer core and ocean (no shear); the lower mantle with D''; the
// transition zone; the low-velocity zone; the lid and the crust.
void prem_q(const std::string& region, double& q_mu, double& q_kappa) {
  q_kappa = 57823.0;
  if (region == "inner core") {
    q_mu = 84.6;
    q_kappa = 1327.7;
  } else if (region == "outer core" || region == "ocean") {
    q_mu = 0.0;
  } else if (region == "D''" || region.rfind("lower mantle", 0) == 0) {
    q_mu = 312.0;
  } else if (region.rfind("transition zone", 0) == 0) {
    q_mu = 143.0;
  } else if (region == "low-velocity zone") {
    q_mu = 80.0;
  } else {
    q_mu = 600.0;  // lid, lower and upper crust
  }
}

// Table I of Dziewonski and Anderson (1981), isotropic. 6151 and 6291 km are kept as
// boundaries (the same polynomials on both sides: no discontinuity there).
const std::vector<PremRegion>& prem_regions() {
  static const std::vector<PremRegion> regions = {
      {"inner core", 0.0, 1221.5, {13.0885, 0.0, -8.8381, 0.0}, {11.2622, 0.0, -6.3640, 0.0},
       {3.6678, 0.0, -4.4475, 0.0}},
      {"outer core", 1221.5, 3480.0, {12.5815, -1.2638, -3.6426, -5.5281}, {11.0487, -4.0362, 4.8023, -13.5732},
       {0.0, 0.0, 0.0, 0.0}},
      {"D''", 3480.0, 3630.0, {7.9565, -6.4761, 5.5283, -3.0807}, {15.3891, -5.3181, 5.5242, -2.5514},
       {6.9254, 1.4672, -2.0834, 0.9783}},
      {"lower mantle", 3630.0, 5600.0, {7.9565, -6.4761, 5.5283, -3.0807}, {24.9520, -40.4673, 51.4832, -26.6419},
       {11.1671, -13.7818, 17.4575, -9.2777}},
      {"lower mantle, top", 5600.0, 5701.0, {7.9565, -6.4761, 5.5283, -3.0807}, {29.2766, -23.6027, 5.5242, -2.5514},
       {22.3459, -17.2473, -2.0834, 0.9783}},
      {"transition zone 5701-5771 km", 5701.0, 5771.0, {5.3197, -1.4836, 0.0, 0.0}, {19.0957, -9.8672, 0.0, 0.0},
       {9.9839, -4.9324, 0.0, 0.0}},
      {"transition zone 5771-5971 km", 5771.0, 5971.0, {11.2494, -8.0298, 0.0, 0.0}, {39.7027, -32.6166, 0.0, 0.0},
       {22.3512, -18.5856, 0.0, 0.0}},
      {"transition zone 5971-6151 km", 5971.0, 6151.0, {7.1089, -3.8045, 0.0, 0.0}, {20.3926, -12.2569, 0.0, 0.0},
       {8.9496, -4.4597, 0.0, 0.0}},
      {"low-velocity zone", 6151.0, 6291.0, {2.6910, 0.6924, 0.0, 0.0}, {4.1875, 3.9382, 0.0, 0.0},
       {2.1519, 2.3481, 0.0, 0.0}},
      {"lid", 6291.0, 6346.6, {2.6910, 0.6924, 0.0, 0.0}, {4.1875, 3.9382, 0.0, 0.0}, {2.1519, 2.3481, 0.0, 0.0}},
      {"lower crust", 6346.6, 6356.0, {2.900, 0.0, 0.0, 0.0}, {6.800, 0.0, 0.0, 0.0}, {3.900, 0.0, 0.0, 0.0}},
      {"upper crust", 6356.0, 6368.0, {2.600, 0.0, 0.0, 0.0}, {5.800, 0.0, 0.0, 0.0}, {3.200, 0.0, 0.0, 0.0}},
      {"ocean", 6368.0, 6371.0, {1.020, 0.0, 0.0, 0.0}, {1.450, 0.0, 0.0, 0.0}, {0.0, 0.0, 0.0, 0.0}},
  };
  return regions;
}

// Coefficients in g/cm^3 or km/s to a cubic in x = r / a in kg/m^3 or m/s.
Cubic in_si(const std::array<double, 4>& c) {
  Cubic p;
  p.base = 0.0;
  p.inv_scale = 1.0 / PREM_RADIUS;
  for (int i = 0; i < 4; ++i) p.c[i] = c[i] * 1000.0;
  return p;
}

Model prem(bool ocean) {
  Model m;
  m.name = "prem";
  for (const PremRegion& region : prem_regions()) {
    PremRegion g = region;
    Layer layer;
    layer.r_bottom = g.from_km * 1000.0;
    layer.r_top = g.to_km * 1000.0;
    layer.fluid = g.vs[0] == 0.0 && g.vs[1] == 0.0 && g.vs[2] == 0.0 && g.vs[3] == 0.0;
    layer.velocities = true;
    layer.name = g.name;
    Piece piece;
    piece.r0 = layer.r_bottom;
    piece.r1 = layer.r_top;
    piece.rho = in_si(g.rho);
    piece.e1 = in_si(g.vp);
    piece.e2 = in_si(g.vs);
    layer.pieces.push_back(piece);
    double q_mu = 0.0, q_kappa = 0.0;
    prem_q(g.name, q_mu, q_kappa);
    Cubic qm, qk;
    qm.c[0] = q_mu;
    qk.c[0] = q_kappa;
    layer.q_mu.push_back(qm);
    layer.q_kappa.push_back(qk);
    m.layers.push_back(layer);
  }
  if (ocean) return m;
  Model crust = ocean_as_crust(m);
  crust.name = "prem-noocean";
  return crust;
}

}  // namespace

Model ocean_as_crust(const Model& model) {
  if (model.brindor || !model.has_ocean()) return model;
  Model m = model;
  const double surface = m.radius();
  while (!m.layers.empty() && m.layers.back().fluid) m.layers.pop_back();
  if (m.layers.empty()) return model;  // a fluid body: no ocean over a solid Earth
  Layer& top = m.layers.back();
  top.r_top = surface;
  top.pieces.back().r1 = surface;
  return m;
}

bool is_builtin_model(const std::string& name) { return name == "prem" || name == "prem-noocean"; }

Model builtin_model(const std::string& name) {
  if (name == "prem") return prem(true);
  if (name == "prem-noocean") return prem(false);
  throw rec::Failure("unknown built-in model '" + name + "' (known: prem, prem-noocean)");
}

}  // namespace love

// The surface, core and moments of a layered model.
#include "model_surface.hpp"

#include <algorithm>
#include <cmath>

#include "constants.hpp"
#include "failure.hpp"

namespace love {

// Derives what other code needs from a layered model: surface values with their load limits, core
// radii, moments, and a copy whose ocean is solid. Layers run from the centre outwards, so back()
// is the top one. surface_of refuses a fluid top, so an ocean model goes through ocean_made_solid
// first. Gravity, λ and μ must be settled before the limits built from them; brindor rows supply
// all three from their last entries, replacing the computed gravity.
Surface surface_of(const Model& model, double G) {
  if (model.layers.empty()) throw rec::Failure("the model " + model.name + " has no layers");
  const Layer& top = model.layers.back();
  if (top.fluid)
    throw rec::Failure("the model " + model.name +
                       " has a fluid top layer (an ocean): a point load on it has no half-space "
                       "limit to sum in closed form; take the model with the ocean made solid "
                       "(for PREM: prem-noocean)");
  Surface s;
  s.radius = model.radius();
  s.mass = mass_below(model, s.radius);
  s.gravity = G * s.mass / (s.radius * s.radius);
  s.density = density(model, s.radius);
  if (model.brindor) {
    const BrindorRows& rows = *model.brindor;
    s.lambda = rows.lambda.back();
    s.mu = rows.mu.back();
    s.gravity = rows.g.back();
  } else {
    if (top.pieces.empty()) throw rec::Failure("the model " + model.name + ": its top layer has no properties");
    const Piece& p = top.pieces.back();
    const double e1 = p.e1(s.radius), e2 = p.e2(s.radius);
    // With velocities, e1 and e2 are P and S speeds: density 2600 with 5800 and 3200 m/s gives μ =
    // 2.66e10 and λ = 3.42e10 Pa, a Poisson's ratio near 0.28.
    if (top.velocities) {
      s.mu = s.density * e2 * e2;
      s.lambda = s.density * (e1 * e1 - 2.0 * e2 * e2);
    } else {
      s.lambda = e1;
      s.mu = e2;
    }
  }
  if (!(s.mu > 0.0)) throw rec::Failure("the model " + model.name + ": no rigidity at the surface");
  s.poisson = s.lambda / (2.0 * (s.lambda + s.mu));
  const double g2 = s.gravity * s.gravity;
  s.limits.h = -(1.0 - s.poisson) * g2 / (2.0 * suite::PI * G * s.mu);
  s.limits.nl = (1.0 - 2.0 * s.poisson) * g2 / (4.0 * suite::PI * G * s.mu);
  s.limits.nk = -s.density * s.gravity * s.radius / (2.0 * s.mu);
  return s;
}

// The loop stops short of the top layer, so an ocean is not taken for the core; an empty or
// one-layer model gives 0.
double core_radius(const Model& model) {
  for (std::size_t i = 0; i + 1 < model.layers.size(); ++i)
    if (model.layers[i].fluid) return model.layers[i].r_top;
  return 0.0;
}

double inner_core_radius(const Model& model) {
  for (std::size_t i = 0; i + 1 < model.layers.size(); ++i)
    if (model.layers[i].fluid) return model.layers[i].r_bottom;
  return 0.0;
}

Moments model_moments(const Model& model) {
  std::vector<double> radii{0.0};
  // Keeps the radii strictly increasing: a value not above the last is dropped, so 0, 5, 5, 8 is
  // stored as 0, 5, 8.
  auto add = [&](double r) {
    if (r > radii.back()) radii.push_back(r);
  };
  if (model.brindor) {
    for (double r : model.brindor->radius) add(r);
  }
  for (const Layer& layer : model.layers) {
    for (const Piece& p : layer.pieces) {
      add(p.r0);
      add(p.r1);
    }
    add(layer.r_bottom);
    add(layer.r_top);
  }
  add(model.radius());
  return moments([&](double r) { return density(model, r); }, radii, core_radius(model),
                 inner_core_radius(model));
}

Model ocean_made_solid(const Model& model) {
  if (!model.has_ocean() || model.layers.size() < 2) return model;
  if (model.name == "prem") return builtin_model("prem-noocean");
  Model out = model;
  // A copy, because pop_back destroys the layer whose r_top is still needed.
  const Layer ocean = out.layers.back();
  out.layers.pop_back();
  Layer& below = out.layers.back();
  const Piece& last = below.pieces.back();
  const double r = below.r_top;
  Piece cap;
  cap.r0 = r;
  cap.r1 = ocean.r_top;
  cap.rho.c[0] = last.rho(r);
  cap.e1.c[0] = last.e1(r);
  cap.e2.c[0] = last.e2(r);
  // This may reallocate the pieces and invalidate last, so its values are read beforehand.
  below.pieces.push_back(cap);
  below.r_top = ocean.r_top;
  out.name = model.name + " (ocean made solid)";
  return out;
}

}  // namespace love

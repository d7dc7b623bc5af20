// What the Green's functions and the Chandler period take from a layered Earth model:
// its surface (radius, mass, gravity, the top layer's elastic properties and the
// half-space limits of the load Love numbers they give), its core, its moments, and the
// model with its ocean made solid.
//
// Watch for: the half-space limits are those of the top layer at the surface; a model
// whose top layer is fluid (an ocean) has none (surface_of refuses it).
#pragma once

#include <string>

#include "green_sums.hpp"
#include "love_solver.hpp"
#include "moments.hpp"

namespace love {

struct Surface {
  double radius = 0.0;   // a, m
  double mass = 0.0;     // M_e, kg
  double gravity = 0.0;  // G M_e / a², m/s²
  double density = 0.0;  // of the top layer at the surface, kg/m³
  double lambda = 0.0, mu = 0.0;  // Pa
  double poisson = 0.0;  // ν = λ / (2(λ + μ))
  // Farrell (1972): h'_∞ = −(1−ν) g²/(2πGμ), (n l')_∞ = (1−2ν) g²/(4πGμ),
  // (n k')_∞ = −ρ g a/(2μ).
  LoadAsymptotes limits;
};

// rec::Failure for a model with a fluid top layer or none of its own elastic values.
Surface surface_of(const Model& model, double G);

// The lowest fluid layer below the surface is the core (with what it holds); its top
// radius, or 0 when the model has none.
double core_radius(const Model& model);

// The solid body below that fluid core (the inner core): its top radius, the bottom of
// the core, or 0 when the model has no core or nothing solid below it.
double inner_core_radius(const Model& model);

// M, I and the core's and inner core's I from the model's density, integrated between all its layer
// and piece boundaries.
Moments model_moments(const Model& model);

// The model with its ocean (fluid top layer) replaced by the solid layer below it,
// continued to the surface with the properties at its top. The built-in "prem" gives
// "prem-noocean", which is the same thing.
Model ocean_made_solid(const Model& model);

}  // namespace love

// The right-hand side of the differential system of spheroidal deformation of degree
// NDEG, for the three fundamental solutions in scaled form.
#pragma once

#include "run_data.hpp"

namespace earth {

// Model values at radius r: for r <= R0 the central values RHO(1), MU(1), LAMBDA(1)
// and the linear central gravity (4 PI GCONST rho - 2 OMEGA2) r / 3; beyond R0 the
// cubic-spline values of the four tables on the knots RADIUS(1 .. NKNOT).
// Watch for: at R0 the central gravity is the law that set GZERO(1) = GAMMA0 * R0,
// but rounded in another order ((... ) * r / 3 against (... / 3) * R0), so the two
// may differ in the last bit.
void model_at(double r, const RunData& run, double& rho, double& mu, double& lam, double& g);

// yprime(r, Y, DY, run): DY = dZ/dr for the scaled solutions Y at radius r. Builds the
// 6 x 6 system matrix (centrifugal term always, inertial term SIGI2 and Coriolis term
// CORF as the switches set them), scales it to the z variables, multiplies it into each
// column of Y (sums over k = 1 .. 6 ascending) and subtracts the exponent terms
// p Y(i,j) / r of the scaling. For NDEG = 0 rows 3 and 4 of the matrix and (6,1) ..
// (6,5) stay zero, so no division by L = N(N+1) happens.
// Watch for: r must be positive; a zero shear modulus divides by zero.
void yprime(double r, const Mat63& Y, Mat63& DY, const RunData& run);

}  // namespace earth

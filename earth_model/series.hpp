// The power series of the three fundamental solutions at the centre, where the
// differential system is singular: near the centre column j of the scaled solutions is
// Y0(.,j) + Y2(.,j) r^2 + Y4(.,j) r^4.
#pragma once

#include "run_data.hpp"

namespace earth {

// The four coefficient functions of the leading terms, of the degree N (as a Real) and
// the central Lame parameters:
//   p1 = 2N (N(N+2) lam0 + (N(N+2) - 1) mu0)     p2 = N ((N+5) + (N+3) lam0 / mu0)
//   q1 = 2N ((N+2) lam0 + (N+1) mu0)              q2 = 2(N+1) + (N+3) lam0 / mu0
double p1(double N, double lam0, double mu0);
double p2(double N, double lam0, double mu0);
double q1(double N, double lam0, double mu0);
double q2(double N, double lam0, double mu0);

// matrix(A0, rho0, lam0, mu0, PI, GCONST, N, OMEGA): the 6 x 6 matrix of the series
// recursion (stored by columns, leading dimension 6), all 36 entries. Takes the
// rotation rate itself and forms its square.
void matrix(double* A0, double rho0, double lam0, double mu0, double PI, double GCONST, double N,
            double OMEGA);

// series(run, Y0, Y2, Y4): the coefficients for degree NDEG from the central values
// RHO(1), LAMBDA(1), MU(1) and GAMMA0, OMEGA2, SIGI2, CORF. For N = 0 only solution 3
// exists and columns 1 and 2 are zero. For N != 0 the r^2 coefficient of solution 3 and
// the r^4 coefficients come from four solves with linsol.
// Watch for: NDEG must not be negative (the dialogue refuses it); a singular recursion
// matrix throws rec::Failure.
void series(const RunData& run, Mat63& Y0, Mat63& Y2, Mat63& Y4);

}  // namespace earth

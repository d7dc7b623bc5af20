// The classical fourth-order Runge-Kutta step, the relative error measure and the
// adaptive step by step doubling that the driver repeats up to the surface.
#pragma once

#include <vector>

#include "run_data.hpp"

namespace earth {

// rk4(r, Y, D, h, run): advances Y in place by one step of size h from radius r and r
// by h, as (r + h/2) + h/2. D is the derivative at (r, Y), from yprime; it is not
// changed. Calls yprime three times.
void rk4(double& r, Mat63& Y, const Mat63& D, double h, const RunData& run);

// rel(D, YREF, N): the largest |D(i,j) / YREF(i,j)|, scanning rows 1 .. 6 and within a
// row columns 1 .. 3; elements whose reference is exactly zero are skipped, and for
// N = 0 only rows 1, 2, 5, 6 of column 3 count. 0 when no element counts.
double rel(const Mat63& D, const Mat63& YREF, int N);

// rel_is_nan(D, YREF, N): whether an element that rel counts gives |D / YREF| not a
// number (rel itself passes over such an element, as no comparison with it holds).
bool rel_is_nan(const Mat63& D, const Mat63& YREF, int N);

// The step size after a rejected attempt with error ratio ERRS (EMAX / TOL):
// HSTEP * 0.9 * ERRS^(-0.25); and the proposed next step after an accepted one:
// HSTEP * 0.9 * ERRS^(-0.2) (infinite when ERRS is 0).
double shrunk_step(double HSTEP, double ERRS);
double next_step(double HSTEP, double ERRS);

// One attempt of the adaptive step, as a test may record it.
struct Attempt {
  double HSTEP;  // the step size tried
  double ERRS;   // its error ratio
};

// adaptive_step(r, Y, HSTEP, run, log): one full step and two half steps from (r, Y);
// ERRS = rel(full - halves, halves, NDEG) / TOL. When the estimate is not a number
// (ERRS, or an element that rel counts) the run ends with a rec::Failure naming the
// radius: such a step could never be accepted, or would carry the NaN on. Unless
// ERRS < 1 the attempt is rejected, r goes back by HSTEP, the step shrinks and the
// attempt is repeated from the same Y. On acceptance Y = (full - halves) / 15 + halves,
// r is at the end of the step and HSTEP is the proposed next step. There is no bound
// on the step size and no limit on the retries: a step shrinks by at least 0.9 per
// retry, and one lost in the rounding of the solutions has an estimate near zero and
// is accepted. Sound runs pass through stretches of steps far below the rounding of
// the radius and recover; integrate bounds the work of the whole run. log, when given,
// receives every attempt.
void adaptive_step(double& r, Mat63& Y, double& HSTEP, const RunData& run,
                   std::vector<Attempt>* log = nullptr);

}  // namespace earth

// The second half of a brindor run: the header of fsolns.dat, the series terms at the
// starting radius and the integration of the three solutions up to the surface.
#pragma once

#include <functional>

#include "record.hpp"
#include "run_data.hpp"

namespace earth {

// integrate(run, Y0, Y2, Y4, record): from R0 with the sum of the series as starting
// state and the first step (TOL / e0)^0.2, e0 = rel(Y2, Y0, NDEG), adaptive steps up
// to RSURF. record(r, Y) is called after every accepted step. A proposed step that
// would pass the surface is clamped to end there; the run ends when the remaining
// distance is at most 1e-09 of RSURF. Each stretch of run.FLOOR_STEPS accepted steps
// (counted from the start) that moves the radius by less than run.STEP_FLOOR times
// FLOOR_STEPS times the radius where it began, or more than run.MAXSTEPS accepted
// steps, ends the run with a rec::Failure naming the radius reached and the step.
// Watch for: e0 = 0 (central density zero) gives an infinite first step; the dialogue
// refuses such a model.
void integrate(const RunData& run, const Mat63& Y0, const Mat63& Y2, const Mat63& Y4,
               const std::function<void(double r, const Mat63& Y)>& record);

// fundamental_solutions(units, run): writes records 2 to 4 and the three solution
// blocks of fsolns.dat (unit 2), the first record of fs1.dat, fs2.dat, fs3.dat (units
// 3, 4, 7) at R0 with the leading coefficients Y0, and one record to each of them after
// every accepted step: radius in km and the six scaled components.
void fundamental_solutions(rec::Units& units, const RunData& run);

}  // namespace earth

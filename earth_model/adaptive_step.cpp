// The adaptive step by step doubling.
#include <cmath>
#include <cstdio>
#include <string>

#include "failure.hpp"
#include "rk4.hpp"
#include "yprime.hpp"

namespace earth {

double shrunk_step(double HSTEP, double ERRS) { return HSTEP * 0.9 * std::pow(ERRS, -0.25); }

double next_step(double HSTEP, double ERRS) { return HSTEP * 0.9 * std::pow(ERRS, -0.2); }

bool rel_is_nan(const Mat63& D, const Mat63& YREF, int N) {
  for (int i = 1; i <= 6; ++i) {
    for (int j = 1; j <= 3; ++j) {
      if (N == 0 && (i == 3 || i == 4 || j != 3)) continue;
      if (YREF(i, j) == 0.0) continue;
      if (std::isnan(D(i, j) / YREF(i, j))) return true;
    }
  }
  return false;
}

namespace {

// The run cannot go on from r_start: the error estimate of the step is not a number.
[[noreturn]] void estimate_not_a_number(double r_start, double HSTEP) {
  char where[96];
  std::snprintf(where, sizeof where, "%.6f km (step of %.6g m)", r_start * 0.001, HSTEP);
  throw rec::Failure(std::string("the error estimate of the integration step from radius ") + where +
                     " is not a number, so no step can be accepted there: the model gives the differential "
                     "system no finite value at that radius (for example an elastic parameter so large that "
                     "its products overflow)");
}

}  // namespace

void adaptive_step(double& r, Mat63& Y, double& HSTEP, const RunData& run, std::vector<Attempt>* log) {
  Mat63 D, YF, YH, DIF;
  for (;;) {
    yprime(r, Y, D, run);
    YF = Y;
    YH = Y;
    rk4(r, YF, D, HSTEP, run);
    r = r - HSTEP;
    rk4(r, YH, D, HSTEP * 0.5, run);
    yprime(r, YH, D, run);
    rk4(r, YH, D, HSTEP * 0.5, run);
    for (int n = 0; n < 18; ++n) DIF.v[n] = YF.v[n] - YH.v[n];
    const double ERRS = rel(DIF, YH, run.NDEG) / run.TOL;
    if (log) log->push_back({HSTEP, ERRS});
    // rel passes over a difference that is not a number (no comparison with one holds),
    // which would accept the step and carry the NaN to the surface; and an estimate that
    // is not a number could never be accepted, so the retries would never end. Either
    // way the integration cannot go on.
    if (std::isnan(ERRS) || rel_is_nan(DIF, YH, run.NDEG)) estimate_not_a_number(r - HSTEP, HSTEP);
    if (ERRS < 1.0) {
      for (int n = 0; n < 18; ++n) Y.v[n] = DIF.v[n] / 15.0 + YH.v[n];
      HSTEP = next_step(HSTEP, ERRS);
      return;
    }
    r = r - HSTEP;
    HSTEP = shrunk_step(HSTEP, ERRS);
  }
}

}  // namespace earth

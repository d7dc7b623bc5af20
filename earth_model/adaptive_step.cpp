// The adaptive step by step doubling.
#include <cmath>

#include "rk4.hpp"
#include "yprime.hpp"

namespace earth {

double shrunk_step(double HSTEP, double ERRS) { return HSTEP * 0.9 * std::pow(ERRS, -0.25); }

double next_step(double HSTEP, double ERRS) { return HSTEP * 0.9 * std::pow(ERRS, -0.2); }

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

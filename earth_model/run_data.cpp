// Unit conversion and the preparation of the model tables of a brindor run.
#include "run_data.hpp"

#include "spline.hpp"

namespace earth {

// Fills a RunData in stages: the period and switches, the model rows one at a time, then the
// tables derived from both. set_tables has to come last, since it reads OMEGA2, NKNOT and the
// stored rows.
void set_period(RunData& run, double hours, int mazim, int inert, int coriol) {
  run.PERIOD = hours * 3600.0;
  run.MAZIM = mazim;
  run.INERT = inert;
  run.CORIOL = coriol;
  run.OMEGA2 = run.OMEGA * run.OMEGA;
  const double sig = 2.0 * run.PI * static_cast<double>(inert) / run.PERIOD;
  run.SIGI2 = sig * sig;
  const double factor = 2.0 * static_cast<double>(mazim) * static_cast<double>(coriol);
  run.CORF = 2.0 * run.PI * factor * run.OMEGA / run.PERIOD;
}

void set_row(RunData& run, int i, double radius_km, double rho_gcc, double lambda_kbar,
             double mu_kbar, double g_cms2) {
  run.RADIUS[i - 1] = radius_km * 1000.0;
  run.RHO[i - 1] = rho_gcc * 1000.0;
  // For example, 1460 kbar becomes 1.46e11 Pa.
  run.LAMBDA[i - 1] = lambda_kbar * 1.0e8;
  run.MU[i - 1] = mu_kbar * 1.0e8;
  run.GZERO[i - 1] = g_cms2 * 0.01;
}

void set_tables(RunData& run) {
  const int n = run.NKNOT;
  run.RSURF = run.RADIUS[n - 1];
  run.GAMMA0 = (4.0 * run.PI * run.GCONST * run.RHO[0] - 2.0 * run.OMEGA2) / 3.0;
  // Replaced before spmat runs, so that C belongs to the knots the integration uses.
  run.RADIUS[0] = run.R0;
  run.GZERO[0] = run.GAMMA0 * run.R0;
  // Scratch for spmat, dropped on return; at n = 100 the sizes 2n - 2 = 198 and n - 2 = 98 just
  // reach NCB and LDB.
  std::vector<double> B(RunData::LDB * RunData::NCB, 0.0);
  spmat(n, 2 * n - 2, n - 2, run.C.data(), run.RADIUS.data(), B.data(), RunData::LDC, RunData::NCB,
        RunData::LDB);
}

}  // namespace earth

// The data of one run of brindor: the run constants, the answers typed at the console
// and the quantities derived from them, the Earth model tables in SI units and the
// spline matrix of their knots. The dialogue fills it once; afterwards every routine
// takes it by const reference and nothing changes it.
//
// Also the 6 x 3 matrix that carries the three fundamental solutions (column j is
// solution j, row i its scaled component z_i), indexed (i, j) from 1, stored by columns.
#pragma once

#include <array>
#include <vector>

#include "constants.hpp"

namespace earth {

struct Mat63 {
  std::array<double, 18> v{};
  double& operator()(int i, int j) { return v[(j - 1) * 6 + (i - 1)]; }
  double operator()(int i, int j) const { return v[(j - 1) * 6 + (i - 1)]; }
};

struct RunData {
  // Capacities: model rows, and the declared dimensions of C and of the spline work matrix.
  static constexpr int MAXKNOT = 100;
  static constexpr int LDC = 100;
  static constexpr int LDB = 98;
  static constexpr int NCB = 198;

  // Run constants. Tests may change them (for example OMEGA = 0 for a model without
  // rotation); the program never does.
  double OMEGA = suite::OMEGA;      // rotation rate, rad/s
  double PI = suite::PI;
  double GCONST = suite::GCONST;    // gravitational constant, SI
  double TOL = 1e-05;               // tolerance of the adaptive integration
  double R0 = 1200.0;               // starting radius, m
  // Bounds of the work of one integration, far from what any sound run comes near. A
  // single step may fall far below the rounding of the radius and recover, so the floor
  // holds for the mean step over a stretch: FLOOR_STEPS accepted steps that together
  // move the radius by less than FLOOR_STEPS * STEP_FLOOR times the radius where they
  // began, or more than MAXSTEPS accepted steps in all, end the run with a report of
  // the radius and the step.
  double STEP_FLOOR = 1e-08;
  long FLOOR_STEPS = 100000;
  long MAXSTEPS = 1000000;

  // Typed at the console.
  double PERIOD = 0.0;  // seconds, after conversion from hours
  int MAZIM = 0;
  int INERT = 0;
  int CORIOL = 0;
  int NDEG = 0;

  // Derived.
  double OMEGA2 = 0.0;
  double SIGI2 = 0.0;
  double CORF = 0.0;
  double GAMMA0 = 0.0;
  double RSURF = 0.0;

  // Model tables in SI units: m, kg/m^3, Pa, Pa, m/s^2; rows 1 .. NKNOT at 0 .. NKNOT-1.
  int NKNOT = 0;
  std::vector<double> RADIUS = std::vector<double>(MAXKNOT, 0.0);
  std::vector<double> RHO = std::vector<double>(MAXKNOT, 0.0);
  std::vector<double> LAMBDA = std::vector<double>(MAXKNOT, 0.0);
  std::vector<double> MU = std::vector<double>(MAXKNOT, 0.0);
  std::vector<double> GZERO = std::vector<double>(MAXKNOT, 0.0);

  // Spline matrix of the knots RADIUS(1 .. NKNOT), leading dimension LDC.
  std::vector<double> C = std::vector<double>(LDC * LDC, 0.0);
};

// Period and switches: PERIOD from hours to seconds, OMEGA2, SIGI2 = (2 PI INERT /
// PERIOD)^2 and CORF = 2 PI (2 MAZIM CORIOL) OMEGA / PERIOD. The switches are
// multipliers, used as typed. Watch for: a zero period divides by zero (the dialogue
// refuses it before calling this).
void set_period(RunData& run, double hours, int mazim, int inert, int coriol);

// Model row i (from 1) as read, in km, g/cm^3, kbar, kbar, cm/s^2, into the SI tables.
void set_row(RunData& run, int i, double radius_km, double rho_gcc, double lambda_kbar,
             double mu_kbar, double g_cms2);

// After all NKNOT rows are in: RSURF (the surface radius before the replacement),
// GAMMA0 = (4 PI GCONST RHO(1) - 2 OMEGA2) / 3, the first knot replaced by R0 with
// gravity GAMMA0 * R0, and the spline matrix C of the knots. Needs OMEGA2 (set_period
// first). Watch for: the knots must increase strictly; this is not checked here.
void set_tables(RunData& run);

}  // namespace earth

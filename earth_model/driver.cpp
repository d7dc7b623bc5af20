// The fundamental solution driver.
#include "driver.hpp"

#include <cmath>
#include <cstdio>
#include <vector>

#include "model_files.hpp"
#include "rk4.hpp"
#include "series.hpp"

namespace earth {

namespace {


// Indexed by solution number minus one. Solution 3 goes to unit 7, so a unit cannot be had by
// adding 2 to the number.
const int kSolutionUnit[3] = {3, 4, 7};

// The integration has taken MAXSTEPS steps and is still short of the surface.
[[noreturn]] void too_many_steps(const RunData& run, double r, double HSTEP) {
  char text[320];
  std::snprintf(text, sizeof text,
                "the integration has taken %ld steps and is at radius %.6f km of the surface's %.6f km, with a "
                "step of %.3g m: it cannot reach the surface in sane work (for example a degree or a switch far "
                "beyond any physical value)",
                run.MAXSTEPS, r * 0.001, run.RSURF * 0.001, HSTEP);
  throw rec::Failure(text);
}

// The last FLOOR_STEPS steps, from radius r_from, have together moved the radius by
// less than the floor on their mean: the solutions change too fast there for the step
// doubling, and the run would creep on for ever.
[[noreturn]] void step_too_small(const RunData& run, double r_from, double r, double HSTEP) {
  // The floor scales with the radius where the stretch began, the same r_from that integrate
  // tests, so the message quotes the figures that decided the stop.
  const double floor = run.STEP_FLOOR * r_from;
  const double moved = r - r_from;
  char text[400];
  std::snprintf(text, sizeof text,
                "the integration step at radius %.6f km has stayed below the floor of %.3g m (%.0e of the radius) "
                "for %ld steps, which took it %.3g m from %.6f km (a mean step of %.3g m), and is now %.3g m: the "
                "solutions change too fast there to be integrated to the surface (for example a degree or a "
                "switch far beyond any physical value)",
                r * 0.001, floor, run.STEP_FLOOR, run.FLOOR_STEPS, moved, r_from * 0.001,
                moved / static_cast<double>(run.FLOOR_STEPS), HSTEP);
  throw rec::Failure(text);
}

void write_solutions(rec::Units& units, double r, const Mat63& Y) {
  const double km = r * 0.001;
  for (int j = 1; j <= 3; ++j) {
    std::vector<double> z(6);
    for (int i = 1; i <= 6; ++i) z[i - 1] = Y(i, j);
    units.write_formatted(kSolutionUnit[j - 1], SOLUTION_RECORD, {km, z});
  }
}

}  // namespace

void integrate(const RunData& run, const Mat63& Y0, const Mat63& Y2, const Mat63& Y4,
               const std::function<void(double r, const Mat63& Y)>& record) {
  double r = run.R0;
  const double r2 = r * r;
  const double r4 = r2 * r2;
  const double e0 = rel(Y2, Y0, run.NDEG);
  // Chosen so that e0 * HSTEP^5 = TOL: TOL = 1e-05 with e0 = 1 would give 0.1 m.
  double HSTEP = std::pow(run.TOL / e0, 0.2);
  Mat63 Y;
  for (int n = 0; n < 18; ++n) Y.v[n] = (Y2.v[n] * r2 + Y0.v[n]) + Y4.v[n] * r4;
  double r_from = r;  // the radius FLOOR_STEPS steps back, taken afresh every FLOOR_STEPS steps
  for (long steps = 1;; ++steps) {
    // Tested before the step is taken, so a run that arrives on step MAXSTEPS itself still returns
    // normally.
    if (steps > run.MAXSTEPS) too_many_steps(run, r, HSTEP);
    // At the top of step n only n - 1 steps are done: with FLOOR_STEPS = 100 the tests fall at
    // steps 101, 201 and so on, each over exactly 100 finished steps.
    if (steps % run.FLOOR_STEPS == 1 && steps > 1) {
      if (r - r_from < run.STEP_FLOOR * r_from * static_cast<double>(run.FLOOR_STEPS))
        step_too_small(run, r_from, r, HSTEP);
      r_from = r;
    }
    adaptive_step(r, Y, HSTEP, run);
    record(r, Y);
    // An infinite proposal, which a step without error gives, also fails this test and is clamped
    // below.
    if (run.RSURF > r + HSTEP) continue;
    HSTEP = run.RSURF - r;
    // The clamped step can still be rejected and shortened by adaptive_step, so reaching the clamp
    // does not end the run. The loop goes on until the remainder is negligible, about 6 mm for a
    // radius of 6371 km.
    if (HSTEP / run.RSURF > 1e-09) continue;
    return;
  }
}

void fundamental_solutions(rec::Units& units, const RunData& run) {
  units.write_formatted(2, SOLUTIONS_DEGREE, {run.NDEG});
  units.write_formatted(2, SOLUTIONS_PERIOD, {run.PERIOD});
  units.write_formatted(2, SOLUTIONS_AZIMUTH, {run.MAZIM});

  Mat63 Y0, Y2, Y4;
  series(run, Y0, Y2, Y4);

  const double r = run.R0;
  const double r2 = r * r;
  const double r4 = r2 * r2;
  for (int j = 1; j <= 3; ++j) {
    units.write_formatted(2, SOLUTIONS_NUMBER, {j});
    units.write_formatted(2, SOLUTIONS_HEADINGS);
    std::vector<double> terms;
    for (int i = 1; i <= 6; ++i) {
      // Three terms for each component, already multiplied by their powers of r, so that a reader
      // can see how fast the series converges at R0.
      terms.push_back(Y0(i, j));
      terms.push_back(Y2(i, j) * r2);
      terms.push_back(Y4(i, j) * r4);
    }
    units.write_formatted(2, SOLUTIONS_TERMS, {terms});
  }

  // This record holds Y0 alone, whereas integrate starts from the full sum, so the first record is
  // not the state that the first step leaves from.
  write_solutions(units, r, Y0);
  integrate(run, Y0, Y2, Y4, [&](double rr, const Mat63& Y) { write_solutions(units, rr, Y); });
}

}  // namespace earth

// The fundamental solution driver.
#include "driver.hpp"

#include <cmath>
#include <vector>

#include "rk4.hpp"
#include "series.hpp"

namespace earth {

namespace {

// fsolns.dat: header after the title, then one block per solution.
const rec::Format kDegree("(/,5X,'Degree of computed fundamental solutions =',I3)");
const rec::Format kPeriod("(/,5X,'Period (sec.) of computed fundamental solutions',1X,'=',F9.1)");
const rec::Format kAzimuth("(/,5X,'Azimuthal number of computed fundamental solutions',1X,'=',I3)");
const rec::Format kSolution("(/,5X,'Fundamental solution number ',I3)");
const rec::Format kHeadings("(/,6X,'first term',10X,'second term',9X,'third term')");
const rec::Format kTerms("(5X,D15.8,5X,D15.8,5X,D15.8)");

// fs1.dat, fs2.dat, fs3.dat: radius in km and the six scaled components.
const rec::Format kSolutionRecord("(F7.2,6D14.6)");
const int kSolutionUnit[3] = {3, 4, 7};

void write_solutions(rec::Units& units, double r, const Mat63& Y) {
  const double km = r * 0.001;
  for (int j = 1; j <= 3; ++j) {
    std::vector<double> z(6);
    for (int i = 1; i <= 6; ++i) z[i - 1] = Y(i, j);
    units.write_formatted(kSolutionUnit[j - 1], kSolutionRecord, {km, z});
  }
}

}  // namespace

void integrate(const RunData& run, const Mat63& Y0, const Mat63& Y2, const Mat63& Y4,
               const std::function<void(double r, const Mat63& Y)>& record) {
  double r = run.R0;
  const double r2 = r * r;
  const double r4 = r2 * r2;
  const double e0 = rel(Y2, Y0, run.NDEG);
  double HSTEP = std::pow(run.TOL / e0, 0.2);
  Mat63 Y;
  for (int n = 0; n < 18; ++n) Y.v[n] = (Y2.v[n] * r2 + Y0.v[n]) + Y4.v[n] * r4;
  for (;;) {
    adaptive_step(r, Y, HSTEP, run);
    record(r, Y);
    if (run.RSURF > r + HSTEP) continue;
    HSTEP = run.RSURF - r;
    if (HSTEP / run.RSURF > 1e-09) continue;
    return;
  }
}

void fundamental_solutions(rec::Units& units, const RunData& run) {
  units.write_formatted(2, kDegree, {run.NDEG});
  units.write_formatted(2, kPeriod, {run.PERIOD});
  units.write_formatted(2, kAzimuth, {run.MAZIM});

  Mat63 Y0, Y2, Y4;
  series(run, Y0, Y2, Y4);

  const double r = run.R0;
  const double r2 = r * r;
  const double r4 = r2 * r2;
  for (int j = 1; j <= 3; ++j) {
    units.write_formatted(2, kSolution, {j});
    units.write_formatted(2, kHeadings);
    std::vector<double> terms;
    for (int i = 1; i <= 6; ++i) {
      terms.push_back(Y0(i, j));
      terms.push_back(Y2(i, j) * r2);
      terms.push_back(Y4(i, j) * r4);
    }
    units.write_formatted(2, kTerms, {terms});
  }

  write_solutions(units, r, Y0);
  integrate(run, Y0, Y2, Y4, [&](double rr, const Mat63& Y) { write_solutions(units, rr, Y); });
}

}  // namespace earth

// The surface conditions against the closed forms of a homogeneous, incompressible,
// self-gravitating sphere without rotation.
#include "love_numbers.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "constants.hpp"
#include "driver.hpp"
#include "series.hpp"

namespace {

const double kPI = suite::PI;
const double kG = suite::GCONST;

// A homogeneous sphere of radius 6371 km, 5.5 g/cm^3, mu = 1460 kbar and lambda =
// 1e5 mu (compressibility moves the numbers by about 6e-5 at most), gravity
// (4/3) pi G rho r unrounded, rows every 100 km; no rotation (OMEGA = 0, both switches
// 0). Returns the three solutions at the surface for degree n.
// The density rises by one part in a million from centre to surface. In an exactly
// homogeneous sphere without rotation the potential-gradient component z6 of solution 1
// is zero at every radius, and at degree 3 its r^2 series term is zero too; the step
// control, which measures relative differences, then follows rounding noise and takes
// 2.5 million steps. The tilt gives z6 a value of its own and moves the Love numbers by
// about 1e-6.
earth::Mat63 surface_solutions(int n, earth::RunData& run) {
  run.OMEGA = 0.0;
  earth::set_period(run, 1000.0, 0, 0, 0);
  const double a = 6371e3, rho = 5500.0;
  int k = 0;
  auto row = [&](double r) {
    earth::set_row(run, ++k, r / 1000.0, 5.5 * (1.0 + 1e-6 * r / a), 1e5 * 1460.0, 1460.0, 4.0 / 3.0 * kPI * kG * rho * r * 100.0);
  };
  for (double r = 0.0; r < a; r += 1e5) row(r);
  row(a);
  run.NKNOT = k;
  earth::set_tables(run);
  run.NDEG = n;
  earth::Mat63 Y0, Y2, Y4, last;
  earth::series(run, Y0, Y2, Y4);
  earth::integrate(run, Y0, Y2, Y4, [&](double, const earth::Mat63& Y) { last = Y; });
  return last;
}

// Tidal numbers: h = (2n+1)/(2(n-1)) / q, k = 3/(2(n-1)) / q, l = 3/(2n(n-1)) / q with
// q = 1 + (2n^2+4n+3) mu / (n rho g a). Load numbers: the weight of the load presses on
// the surface as a tidal potential of -(2n+1)/3 times the load's own potential would
// (for a homogeneous incompressible body a tidal potential W acts exactly as a surface
// pressure -rho W), and the load's potential acts as a tidal one, so each load number
// is 1 - (2n+1)/3 = -2(n-1)/3 times the tidal number.
TEST(LoveNumbers, HomogeneousIncompressibleSphereDegrees2To6) {
  for (int n = 2; n <= 6; ++n) {
    earth::RunData run;
    const earth::Mat63 Z = surface_solutions(n, run);
    const double a = 6371e3, rho = 5500.0, mu = 1.46e11, g = 4.0 / 3.0 * kPI * kG * rho * a, N = n;
    const earth::LoveNumbers L = earth::love_numbers(Z, n, a, g, kG, kPI);
    const double q = 1.0 + (2.0 * N * N + 4.0 * N + 3.0) * mu / (N * rho * g * a);
    const double h = (2.0 * N + 1.0) / (2.0 * (N - 1.0)) / q, k = 3.0 / (2.0 * (N - 1.0)) / q,
                 l = 3.0 / (2.0 * N * (N - 1.0)) / q, f = -2.0 * (N - 1.0) / 3.0;
    const double got[6] = {L.h, L.k, L.l, L.hp, L.kp, L.lp};
    const double want[6] = {h, k, l, f * h, f * k, f * l};
    const char* name[6] = {"h", "k", "l", "h'", "k'", "l'"};
    for (int i = 0; i < 6; ++i)
      EXPECT_NEAR(got[i] / want[i], 1.0, 1e-4) << "degree " << n << " " << name[i] << " " << got[i] << " closed form "
                                               << want[i];
  }
}

}  // namespace

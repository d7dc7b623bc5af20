// The Love numbers of degree n from the three fundamental solutions at the surface:
// the combination of the solutions that meets the surface conditions of tidal forcing
// and that of surface loading, and the displacements and potential it gives there.
#pragma once

#include "run_data.hpp"

namespace earth {

// Tidal Love numbers h, k, l (response to an external potential of degree n, unit
// amplitude at the surface) and load Love numbers h', k', l' (hp, kp, lp: response to
// a surface mass load of degree n whose own potential has unit amplitude at the
// surface; a unit point mass normalised by the mass of the Earth gives the same
// numbers). The one home of the six numbers: love::LoveNumbers adds to them.
struct LoveNumbers {
  double h = 0.0, k = 0.0, l = 0.0;
  double hp = 0.0, kp = 0.0, lp = 0.0;
};

// love_numbers(Z, n, a, g, GCONST, PI): Z holds the three solutions at the surface
// radius a (m) in the scaled form z_i of the integration (column j = solution j); g is
// the surface gravity (m/s^2). With y_i = r^(K_j + o_i) z_i, o = (0, -1, 0, -1, 1, 0),
// the factor a^K_j of each column is taken into the unknown weight of that solution,
// so no power a^n is formed (it overflows beyond degree 40 or so) and only the row
// factors a^o_i remain. The weights c_j solve
//   y2 = P, y4 = 0, y6 + (n+1)/a y5 = (2n+1)/a,
// with P = 0 for the tide and P = -(2n+1) g / (4 PI GCONST a) for the load (its weight
// on the surface); then h = g y1, l = g y3, k = y5 - 1, and the same for the load.
// The 3 x 3 system is solved by linsol after each row is scaled by a power of two
// that brings its largest entry into [0.5, 1) (the rows are stresses in Pa and
// potential gradients in 1/m, eighteen orders apart; a power of two changes no bit of
// the entries' digits).
// Watch for: n >= 2 (degree 1 moves the body as a whole and has no tidal solution of
// this kind); a singular system, or one whose entries are not finite, throws
// rec::Failure.
LoveNumbers love_numbers(const Mat63& Z, int n, double a, double g, double GCONST, double PI);

}  // namespace earth

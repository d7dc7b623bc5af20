// The power of one coefficient of a transform, with the time origin moved to a sample.
#pragma once

#include <complex>

// centred_power(z, k, L, NH, dt): given z, the coefficient of frequency index k (negative
// indices as they are, not folded) of an L-point transform of samples dt apart, and NH,
// the index of the sample taken as the time origin, returns the power of the coefficient
// turned to that origin and scaled by the step:
//   phi = ((2 pi / L) k) NH     (pi the double nearest to pi)
//   g   = (c z_r - s z_i, c z_i + s z_r) with c = cos phi, s = sin phi, each part times dt
//   P   = g_r g_r + g_i g_i
// Watch for: P is not yet normalised by the window or the length of the series
// (window_normalised_power in window.hpp does that for the Parzen window).
double centred_power(std::complex<double> z, int k, int L, int NH, double dt);

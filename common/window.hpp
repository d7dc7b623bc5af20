// The data window: the taper weight of one sample of a time series from its time.
#pragma once

// window(x, c, L, w): the Parzen weight of a sample at time x in the interval of
// centre c and full width L (L nonzero, same unit as x), returned in w.
//
// With a = ((x - c) * 2) / L and b = 1 - |a|:
//   |a| >  0.5  (outer quarters):  w = ((b + b) * b) * b      = 2 b^3
//   |a| <= 0.5  (inner half):      w = 1 - ((6 * b) * a) * a  = 1 - 6 a^2 b
// w is 1 at the centre, 0.25 at a quarter width from it and 0 at both ends; the mean
// of w^2 over the interval is 151/560.
//
// Watch for: samples outside the interval (|a| > 1) keep the outer formula and get a
// negative weight (|a| = 1.5 gives -0.25); callers keep their samples inside.
void window(double x, double c, double L, double& w);

// window_normalised_power(P, TL): the power P of a series of length TL tapered by the
// window, divided by the window's mean square 151/560 and by the length, in that form:
// (P * 560) / (TL * 151).
inline double window_normalised_power(double P, double TL) { return (P * 560.0) / (TL * 151.0); }

// Gragg-Bulirsch-Stoer extrapolation (Bulirsch and Stoer 1966; Hairer, Norsett and
// Wanner 1993, II.9) of fixed order for a linear system dz/dx = f(x, z) of up to 24
// components, with adaptive steps.
//
// One step of size H: the modified midpoint rule with Gragg's smoothing for
// n_j = 2, 4, ..., 2k substeps, extrapolated to zero step in powers of h^2 (Aitken-
// Neville). The result is the last diagonal entry T_kk, of order 2k; its error is
// estimated by its difference from T_k,k-1 and measured per column against the column's
// largest component (the solutions are carried normalised, so every column counts
// alike), over the first `checked` components only: what follows them (a particular
// solution carried along) goes with the steps that they choose. A step whose estimate
// exceeds the tolerance is taken again, smaller. With `increments` set the substeps
// carry and the extrapolation combines z - z(x) rather than z, so that their rounding
// is that of the increment, not of the state; the result is z(x) + T_kk.
// The components are real (double) or complex (std::complex<double>, the solutions of an
// anelastic model at a period): the error of a complex component is its modulus; the
// real instantiation is the same arithmetic as ever.
// Watch for: the order is fixed (k = 7, order 14: the systems are smooth within a
// segment and the tolerance tight, where high order pays); every result depends only
// on the inputs, so runs repeat bit for bit.
#pragma once

#include <algorithm>
#include <cmath>
#include <complex>

namespace love {

constexpr int GBS_K = 7;
constexpr int MAX_DIM = 24;

// The size of a component: |v| for a real one, the modulus for a complex one.
inline double magnitude(double v) { return std::fabs(v); }
inline double magnitude(const std::complex<double>& v) { return std::abs(v); }

template <class T>
struct StepStateOf {
  int dim = 0;      // number of components, rows * cols
  int rows = 0;     // components per column (columns are stored one after the other)
  int checked = 0;  // the leading components (whole columns) that the error is measured on
  bool increments = false;  // extrapolate the increments (see above)
  T z[MAX_DIM] = {};
};
using StepState = StepStateOf<double>;

// One attempted step of size H from x; returns the error measure (<= 1 accepted) and
// the extrapolated value in out.
template <class F, class V>
double gbs_attempt(F& f, double x, double H, const StepStateOf<V>& s, const V* f0, double tol, V* out) {
  V T[GBS_K][MAX_DIM];
  V zm[MAX_DIM], zc[MAX_DIM], zn[MAX_DIM], d[MAX_DIM], at[MAX_DIM];
  const int dim = s.dim;
  const bool inc = s.increments;
  // The state at which f is evaluated: zc itself, or z(x) + zc for increments.
  auto state = [&]() -> const V* {
    if (!inc) return zc;
    for (int i = 0; i < dim; ++i) at[i] = s.z[i] + zc[i];
    return at;
  };
  for (int j = 0; j < GBS_K; ++j) {
    const int n = 2 * (j + 1);
    const double h = H / n;
    for (int i = 0; i < dim; ++i) {
      zm[i] = inc ? V(0.0) : s.z[i];
      zc[i] = inc ? h * f0[i] : s.z[i] + h * f0[i];
    }
    for (int m = 1; m < n; ++m) {
      f(x + m * h, state(), d);
      for (int i = 0; i < dim; ++i) {
        zn[i] = zm[i] + 2.0 * h * d[i];
        zm[i] = zc[i];
        zc[i] = zn[i];
      }
    }
    f(x + H, state(), d);
    for (int i = 0; i < dim; ++i) T[j][i] = 0.5 * (zm[i] + zc[i] + h * d[i]);
    // Neville: T[j - l] holds T_{j, l+1} after pass l.
    for (int l = 1; l <= j; ++l) {
      const double ratio = static_cast<double>(n) / static_cast<double>(2 * (j - l + 1));
      const double den = ratio * ratio - 1.0;
      for (int i = 0; i < dim; ++i) T[j - l][i] = T[j - l + 1][i] + (T[j - l + 1][i] - T[j - l][i]) / den;
    }
  }
  // T[0] is T_kk, T[1] T_k,k-1.
  double err = 0.0;
  for (int c = 0; c * s.rows < s.checked; ++c) {
    double scale = 0.0;
    for (int i = c * s.rows; i < (c + 1) * s.rows; ++i) scale = std::max(scale, magnitude(s.z[i]));
    if (!(scale > 0.0)) scale = 1.0;
    for (int i = c * s.rows; i < (c + 1) * s.rows; ++i)
      err = std::max(err, magnitude(T[0][i] - T[1][i]) / (tol * scale));
  }
  for (int i = 0; i < dim; ++i) out[i] = inc ? s.z[i] + T[0][i] : T[0][i];
  if (!std::isfinite(err)) return HUGE_VAL;
  return err;
}

// The step factor after an attempt with error measure err.
inline double gbs_factor(double err) {
  if (!(err > 0.0)) return 4.0;
  const double f = 0.94 * std::pow(0.65 / err, 1.0 / (2.0 * GBS_K - 1.0));
  return std::clamp(f, 0.2, 4.0);
}

}  // namespace love

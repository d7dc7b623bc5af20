// The not-a-knot cubic spline: spmat prepares, from the knots alone, the matrix C that
// turns the values at the knots into the second derivatives of the spline there;
// intpl evaluates the spline of one series of values at one point with that C. One C
// serves every series tabulated on the same knots.
//
// Matrices are stored column by column with a leading dimension (row capacity):
// element (i, j), counted from 1, is at position (j - 1) * capacity + (i - 1) from 0.
// Arrays of knots and values hold t(1) .. t(n) at positions 0 .. n-1.
#pragma once

#include <cstddef>

// spmat(n, w, m, C, t, B, ldc, colcapB, ldb): the spline matrix of the n knots t,
// strictly increasing, n >= 4; the caller passes w = 2n - 2 and m = n - 2.
//   C: n by n, row capacity ldc >= n. Row i applied to the values y(1..n) gives the
//      second derivative M(i) of the spline at t(i).
//   B: work, m rows by w columns used, row capacity ldb >= m, column capacity
//      colcapB >= w. On return its first m columns hold the inverse of the interior
//      system and the next n its right-hand-side operator; callers do not use them.
// The interior tridiagonal system (rows 2 .. n-1 of C, with the not-a-knot end
// conditions folded into its first and last rows) is inverted explicitly by a forward
// and a backward sweep without pivoting; C's interior rows are the inverse times the
// right-hand-side operator, summed over its three nonzero entries per column in
// ascending order; rows 1 and n follow from the end conditions. B ends as the plain
// steps leave it; the sweeps themselves run as in spmat_lean, on a work array of some
// 66 n Reals that spmat allocates for the call.
//
// Watch for: the knots are not checked. Equal consecutive knots give infinities or
// not-a-number values in C; knots out of order give a matrix without meaning. Fewer
// than 4 knots, w or m other than 2n - 2 and n - 2, or counts beyond the capacities
// are faults of the caller: they throw std::invalid_argument.
void spmat(int n, int w, int m, double* C, const double* t, double* B, int ldc, int colcapB,
           int ldb);

// spmat_lean(n, C, t, ldc, W, lw): the same C as spmat, bit for bit, with a work array
// W of lw >= spmat_lean_size(n) Reals in place of B: two rows and a block of 64 rows of
// C, some 66 n Reals. This is the set-up for large knot counts: it sweeps along
// contiguous rows, leaves out the entries that stay exactly zero, keeps the lower
// triangle that the forward sweep leaves in the part of C not yet formed, and turns
// each row of the inverse into its row of C as soon as the backward sweep has finished
// it, so the whole inverse is never stored.
// Watch for: fewer than 4 knots, ldc < n or lw too small throw std::invalid_argument.
std::size_t spmat_lean_size(int n);
void spmat_lean(int n, double* C, const double* t, int ldc, double* W, std::size_t lw);

// intpl(point, result, n, C, t, y, ldc): the spline through the values y at the n knots
// t, with the C that spmat prepared for those knots, evaluated at point. The interval
// is the last k with t(k) <= point < t(k+1); when there is none (point before t(1), at
// t(n) or beyond, not a number) the last interval k = n-1 is used, so points outside
// the knots continue the cubic of the last interval. With M(k), M(k+1) the sums of
// C(k, i) y(i) and C(k+1, i) y(i) over i ascending, h = t(k+1) - t(k),
// u = point - t(k), v = point - t(k+1), b = u / h:
//   result = y(k) + (y(k+1) - y(k)) u / h + u v ((2 - b) M(k) + (1 + b) M(k+1)) / 6.
// Watch for: n < 4 or n > ldc throw std::invalid_argument.
void intpl(double point, double& result, int n, const double* C, const double* t,
           const double* y, int ldc);

// spline_moments(n, C, ldc, y, M): the second derivatives M(k) = the sum over i
// ascending of C(k, i) y(i), from 0, for every k = 1 .. n at once, walking C by columns:
// the same sums, bit for bit, as intpl forms for the two ends of its interval.
// spline_eval(point, result, n, t, y, M): intpl's result, bit for bit, from those M.
// For many evaluations of one series on large knot counts, where intpl's walk along two
// rows of C dominates.
// Watch for: n < 4 (or n > ldc for spline_moments) throw std::invalid_argument; M has
// n entries.
void spline_moments(int n, const double* C, int ldc, const double* y, double* M);
void spline_eval(double point, double& result, int n, const double* t, const double* y,
                 const double* M);

// spline_moments_band(n, t, y, M): the second derivatives M(1 .. n) of the same
// not-a-knot spline through the values y at the n knots t, for any number of knots:
// the tridiagonal interior system with the end conditions folded in (the one that
// spmat inverts) is solved by a forward sweep and a back substitution without
// pivoting, in O(n) time and memory, and M(1), M(n) follow from the end conditions.
// The same values as spline_moments over spmat's C to rounding, not bit for bit (C is
// the explicit inverse; this is the elimination): the route for knot counts at which
// the dense C (n by n Reals) does not fit.
// Watch for: n < 4 throws std::invalid_argument; the knots are not checked.
void spline_moments_band(int n, const double* t, const double* y, double* M);

// spline_eval_sorted(np, points, results, n, t, y, M): spline_eval at each of np points
// given in ascending order, bit for bit, with the interval found by one walk along the
// knots instead of a search per point: O(n + np) in all.
// Watch for: points out of order throw std::invalid_argument; n < 4 likewise.
void spline_eval_sorted(int np, const double* points, double* results, int n, const double* t,
                        const double* y, const double* M);

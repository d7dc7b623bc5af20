// The not-a-knot cubic spline: spmat prepares, from the knots alone, the matrix C that
// turns the values at the knots into the second derivatives of the spline there;
// intpl evaluates the spline of one series of values at one point with that C. One C
// serves every series tabulated on the same knots.
//
// Matrices are stored column by column with a leading dimension (row capacity):
// element (i, j), counted from 1, is at position (j - 1) * capacity + (i - 1) from 0.
// Arrays of knots and values hold t(1) .. t(n) at positions 0 .. n-1.
#pragma once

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
// ascending order; rows 1 and n follow from the end conditions.
//
// Watch for: the knots are not checked. Equal consecutive knots give infinities or
// not-a-number values in C; knots out of order give a matrix without meaning. Fewer
// than 4 knots, w or m other than 2n - 2 and n - 2, or counts beyond the capacities
// throw rec::Failure.
void spmat(int n, int w, int m, double* C, const double* t, double* B, int ldc, int colcapB,
           int ldb);

// spmat_lean(n, C, t, ldc, X, ldx): the same C as spmat, bit for bit, with a work
// array of only m = n - 2 rows of m Reals: X holds the interior inverse row by row, row
// i (from 1) at X + (i - 1) * ldx, ldx >= m. This is the set-up for large knot counts:
// it sweeps along contiguous rows and leaves out the entries that stay exactly zero
// (before the backward sweep the inverse is lower triangular).
// Watch for: fewer than 4 knots, ldc < n or ldx < m throw rec::Failure.
void spmat_lean(int n, double* C, const double* t, int ldc, double* X, int ldx);

// intpl(point, result, n, C, t, y, ldc): the spline through the values y at the n knots
// t, with the C that spmat prepared for those knots, evaluated at point. The interval
// is the last k with t(k) <= point < t(k+1); when there is none (point before t(1), at
// t(n) or beyond, not a number) the last interval k = n-1 is used, so points outside
// the knots continue the cubic of the last interval. With M(k), M(k+1) the sums of
// C(k, i) y(i) and C(k+1, i) y(i) over i ascending, h = t(k+1) - t(k),
// u = point - t(k), v = point - t(k+1), b = u / h:
//   result = y(k) + (y(k+1) - y(k)) u / h + u v ((2 - b) M(k) + (1 + b) M(k+1)) / 6.
// Watch for: n < 4 or n > ldc throw rec::Failure.
void intpl(double point, double& result, int n, const double* C, const double* t,
           const double* y, int ldc);

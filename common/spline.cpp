#include "spline.hpp"

#include <algorithm>
#include <cstddef>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Counts and capacities that do not fit are faults of the calling program (every
// program checks the counts of its input before it sets up a spline).
void refuse(const std::string& routine, const std::string& what) {
  throw std::invalid_argument(routine + ": " + what);
}

void check_knots(const char* routine, int n) {
  if (n < 4)
    refuse(routine, std::to_string(n) + " knots; the spline needs at least 4");
}

// The three nonzero entries of row i (from 1) of the right-hand-side operator:
// R(i, i) = a(i), R(i, i+1) = b(i), R(i, i+2) = c(i).
struct Operator {
  std::vector<double> a, b, c;
};

Operator right_hand_side(int m, const double* t) {
  auto T = [t](int i) { return t[i - 1]; };
  Operator r{std::vector<double>(m + 1), std::vector<double>(m + 1), std::vector<double>(m + 1)};
  for (int i = 1; i <= m; ++i) {
    const double s = 6.0 / ((T(i + 2) - T(i + 1)) * (T(i + 1) - T(i)));
    r.a[i] = (T(i + 2) - T(i + 1)) * s;
    r.b[i] = -((T(i + 2) - T(i)) * s);
    r.c[i] = (T(i + 1) - T(i)) * s;
  }
  return r;
}

// The work that the set-up uses besides C: two full rows of the inverse for the
// backward sweep and a block of rows of C on their way into C's columns.
constexpr int BLOCK = 64;

std::size_t work_size(int n) {
  const int m = n - 2;
  return 2 * static_cast<std::size_t>(m) + static_cast<std::size_t>(BLOCK) * n;
}

// Row i (from 1) of C's interior, C(i+1, j) for j = 1 .. n, from the final row x of the
// interior inverse: the sum over l ascending of x(l) R(l, j), from 0, where column j of
// R has its nonzero entries in rows j-2, j-1 and j (those within 1 .. m). The zero
// terms that a sum over every l would add leave the sum unchanged.
void interior_row(int n, const double* x, const Operator& r, double* out) {
  const int m = n - 2;
  double s = 0.0;
  s = s + x[0] * r.a[1];
  out[0] = s;
  s = 0.0;
  s = s + x[0] * r.b[1];
  s = s + x[1] * r.a[2];
  out[1] = s;
  for (int j = 3; j <= m; ++j) {
    s = 0.0;
    s = s + x[j - 3] * r.c[j - 2];
    s = s + x[j - 2] * r.b[j - 1];
    s = s + x[j - 1] * r.a[j];
    out[j - 1] = s;
  }
  s = 0.0;
  s = s + x[m - 2] * r.c[m - 1];
  s = s + x[m - 1] * r.b[m];
  out[m] = s;
  s = 0.0;
  s = s + x[m - 1] * r.c[m];
  out[m + 1] = s;
}

// tridiagonal(n, t, sub, dia, sup): the system of the interior moments M(2 .. n-1) of the
// not-a-knot spline through the knots t(1 .. n), in rows 1 .. n-2 (index 0 unused):
// row i holds sub(i) M(i), dia(i) M(i+1), sup(i) M(i+2), with the not-a-knot end
// conditions folded into the first and the last row. Both the set-up of the inverse and
// the band solve start from it, so the two see the same entries bit for bit.
void tridiagonal(int n, const double* t, std::vector<double>& sub, std::vector<double>& dia,
                 std::vector<double>& sup) {
  auto T = [t](int i) { return t[i - 1]; };
  const int m = n - 2;
  sub.assign(m + 1, 0.0);
  dia.assign(m + 1, 0.0);
  sup.assign(m + 1, 0.0);
  for (int i = 1; i <= m; ++i) {
    dia[i] = 2.0 * (T(i + 2) - T(i));
    if (1 < i && i < m) {
      sub[i] = T(i + 1) - T(i);
      sup[i] = T(i + 2) - T(i + 1);
    }
  }
  // The not-a-knot end conditions, in the first and the last row.
  sup[1] = (T(3) - T(2)) - (T(2) - T(1)) * (T(2) - T(1)) / (T(3) - T(2));
  sub[m] = (T(n - 1) - T(n - 2)) - (T(n) - T(n - 1)) * (T(n) - T(n - 1)) / (T(n - 1) - T(n - 2));
  dia[1] = (T(3) - T(1)) * (T(2) - T(1)) / (T(3) - T(2)) + dia[1];
  dia[m] = (T(n) - T(n - 1)) * (T(n) - T(n - 2)) / (T(n - 1) - T(n - 2)) + dia[m];
}

// The set-up of C's rows 2 .. n-1 from the sweeps over [A | I], A the tridiagonal
// interior system with the end conditions folded in.
//
// Each column of [A | I] evolves on its own under the row operations, so A is carried
// as its band alone (sub, dia, sup for row r: its entries in columns r-1, r, r+1),
// which gives the pivots p and the factors f; every other entry of A stays exactly
// zero. In the right half, the forward sweep leaves row i nonzero only in columns
// 1 .. i: that lower triangle is kept in C itself, row i of it in the first i entries
// of C's column i. The backward sweep then forms the full rows from the last up; row k
// is final once it is divided (row 1 once it is updated), and is turned into row k+1
// of C at once, so the whole inverse is never stored. When the rows of C from k+1 down
// are copied into C's columns, the rows of the triangle still to be read (1 .. k-1) lie
// above them, in rows 1 .. k-1 of their columns, and rows 1 and n of C are formed only
// afterwards, so the triangle is never overwritten while it is needed. Every
// entry that is not left out goes through the same operations, in the same order, as
// in sweeps over all columns; entries first formed in the backward sweep are formed
// as 0 - x f, as they are from their zero.
//
// If B is given, each final row of the inverse is also stored there, by columns with
// row capacity ldb.
void setup(int n, const double* t, double* C, std::size_t ldc, double* W, double* B,
           std::size_t ldb) {
  const int m = n - 2;
  std::vector<double> sub, dia, sup;
  tridiagonal(n, t, sub, dia, sup);

  double* cur = W;
  double* prev = cur + m;
  double* block = prev + m;
  // Row i (from 1) of the triangle: i entries, from the top of C's column i.
  auto lower = [C, ldc](int i) { return C + static_cast<std::size_t>(i - 1) * ldc; };

  // Forward sweep: row i divided by its pivot, then row i+1 less f times row i.
  lower(1)[0] = 1.0;
  for (int i = 1; i <= m - 1; ++i) {
    const double p = dia[i];
    const double f = sub[i + 1];
    sub[i] = sub[i] / p;
    dia[i] = dia[i] / p;
    sup[i] = sup[i] / p;
    sub[i + 1] = sub[i + 1] - dia[i] * f;
    dia[i + 1] = dia[i + 1] - sup[i] * f;
    double* xi = lower(i);
    double* xn = lower(i + 1);
    for (int j = 0; j < i; ++j) {
      xi[j] = xi[j] / p;
      xn[j] = 0.0 - xi[j] * f;
    }
    xn[i] = 1.0;  // the identity entry: 1 - 0 f
  }

  // Rows of C leave in descending order (m+1, m, ... 2) through a block of rows, which
  // is copied into C's columns when it is full.
  const Operator r = right_hand_side(m, t);
  int in_block = 0, block_top = m + 1;  // block_top: the C row of the block's slot 0
  // The copy goes by tiles of 8 columns, so that it reads whole cache lines of the
  // block and writes each column of the tile down its rows.
  auto flush = [&] {
    for (int j0 = 0; j0 < n; j0 += 8) {
      const int j1 = std::min(n, j0 + 8);
      for (int s = in_block - 1; s >= 0; --s) {
        const double* bs = block + static_cast<std::size_t>(s) * n;
        const int row = block_top - 1 - s;  // from 0
        for (int j = j0; j < j1; ++j) C[static_cast<std::size_t>(j) * ldc + row] = bs[j];
      }
    }
    block_top -= in_block;
    in_block = 0;
  };
  auto finished = [&](int k, const double* x) {
    if (B)
      for (int l = 0; l < m; ++l) B[static_cast<std::size_t>(l) * ldb + (k - 1)] = x[l];
    interior_row(n, x, r, block + static_cast<std::size_t>(in_block) * n);
    if (++in_block == BLOCK) flush();
  };

  // Backward sweep: row k divided by its pivot, then row k-1 less f times row k. Row 1
  // is divided only in the forward sweep.
  std::copy(lower(m), lower(m) + m, cur);
  for (int k = m; k >= 2; --k) {
    const double p = dia[k];
    const double f = sup[k - 1];
    sub[k] = sub[k] / p;
    dia[k] = dia[k] / p;
    if (k < m) sup[k] = sup[k] / p;
    dia[k - 1] = dia[k - 1] - sub[k] * f;
    sup[k - 1] = sup[k - 1] - dia[k] * f;
    // Below the last row the pivot comes out exactly 1, and x / 1 is x: the division is
    // carried out only for a pivot that is not 1.
    if (p != 1.0)
      for (int j = 0; j < m; ++j) cur[j] = cur[j] / p;
    finished(k, cur);
    const double* lo = lower(k - 1);
    for (int j = 0; j < k - 1; ++j) prev[j] = lo[j] - cur[j] * f;
    for (int j = k - 1; j < m; ++j) prev[j] = 0.0 - cur[j] * f;
    std::swap(cur, prev);
  }
  finished(1, cur);
  flush();
}

// Rows 1 and n of C from the end conditions.
void end_rows(int n, double* C, std::size_t ldc, const double* t) {
  auto T = [t](int i) { return t[i - 1]; };
  for (int j = 1; j <= n; ++j) {
    double* cj = C + static_cast<std::size_t>(j - 1) * ldc;
    cj[0] = (T(3) - T(1)) * cj[1] / (T(3) - T(2)) - (T(2) - T(1)) * cj[2] / (T(3) - T(2));
    cj[n - 1] = (T(n) - T(n - 2)) * cj[n - 2] / (T(n - 1) - T(n - 2)) -
                (T(n) - T(n - 1)) * cj[n - 3] / (T(n - 1) - T(n - 2));
  }
}

}  // namespace

std::size_t spmat_lean_size(int n) { return n < 4 ? 0 : work_size(n); }

void spmat_lean(int n, double* C, const double* t, int ldc, double* W, std::size_t lw) {
  check_knots("spmat", n);
  if (ldc < n)
    refuse("spmat", std::to_string(n) + " knots exceed the " + std::to_string(ldc) +
                        " rows of the spline matrix");
  if (lw < work_size(n))
    refuse("spmat", "a work array of " + std::to_string(lw) + " Reals is smaller than the " +
                        std::to_string(work_size(n)) + " that " + std::to_string(n) + " knots need");
  setup(n, t, C, static_cast<std::size_t>(ldc), W, nullptr, 0);
  end_rows(n, C, static_cast<std::size_t>(ldc), t);
}

void spmat(int n, int w, int m, double* C, const double* t, double* B, int ldc, int colcapB,
           int ldb) {
  check_knots("spmat", n);
  if (w != 2 * n - 2 || m != n - 2)
    refuse("spmat", "for " + std::to_string(n) + " knots the work columns must be " +
                        std::to_string(2 * n - 2) + " and the interior knots " +
                        std::to_string(n - 2) + ", not " + std::to_string(w) + " and " +
                        std::to_string(m));
  if (ldc < n)
    refuse("spmat", std::to_string(n) + " knots exceed the " + std::to_string(ldc) +
                        " rows of the spline matrix");
  if (ldb < m || colcapB < w)
    refuse("spmat", "the work matrix of " + std::to_string(ldb) + " rows and " +
                        std::to_string(colcapB) + " columns is smaller than the " +
                        std::to_string(m) + " by " + std::to_string(w) + " that " +
                        std::to_string(n) + " knots need");
  // B's first m columns receive the inverse, the next n the right-hand-side operator.
  const std::size_t ld = static_cast<std::size_t>(ldb);
  std::vector<double> W(work_size(n));
  setup(n, t, C, static_cast<std::size_t>(ldc), W.data(), B, ld);
  end_rows(n, C, static_cast<std::size_t>(ldc), t);
  const Operator r = right_hand_side(m, t);
  for (int i = 1; i <= m; ++i) {
    for (int j = 1; j <= n; ++j) B[static_cast<std::size_t>(m + j - 1) * ld + (i - 1)] = 0.0;
    B[static_cast<std::size_t>(m + i - 1) * ld + (i - 1)] = r.a[i];
    B[static_cast<std::size_t>(m + i) * ld + (i - 1)] = r.b[i];
    B[static_cast<std::size_t>(m + i + 1) * ld + (i - 1)] = r.c[i];
  }
}

void spline_moments(int n, const double* C, int ldc, const double* y, double* M) {
  check_knots("spline_moments", n);
  if (n > ldc)
    refuse("spline_moments", std::to_string(n) + " knots exceed the " + std::to_string(ldc) +
                                 " rows of the spline matrix");
  for (int k = 0; k < n; ++k) M[k] = 0.0;
  for (int i = 0; i < n; ++i) {
    const double* ci = C + static_cast<std::size_t>(i) * ldc;
    const double yi = y[i];
    for (int k = 0; k < n; ++k) M[k] = M[k] + ci[k] * yi;
  }
}

namespace {

// The interval of point: the last k with t(k) <= point < t(k+1), else n-1. The last
// match of an ascending search is the first of a descending one.
int interval(double point, int n, const double* t) {
  for (int i = n - 1; i >= 1; --i)
    if (t[i - 1] <= point && point < t[i]) return i;
  return n - 1;
}

// The cubic of interval k at point, from the second derivatives mk and mk1 at its ends.
double cubic(double point, int k, const double* t, const double* y, double mk, double mk1) {
  const double h = t[k] - t[k - 1];
  const double u = point - t[k - 1];
  const double v = point - t[k];
  const double b = u / h;
  return y[k - 1] + (y[k] - y[k - 1]) * u / h + u * v * ((2.0 - b) * mk + (1.0 + b) * mk1) / 6.0;
}

}  // namespace

void intpl(double point, double& result, int n, const double* C, const double* t,
           const double* y, int ldc) {
  check_knots("intpl", n);
  if (n > ldc)
    refuse("intpl", std::to_string(n) + " knots exceed the " + std::to_string(ldc) +
                        " rows of the spline matrix");
  const int k = interval(point, n, t);
  const std::size_t ld = static_cast<std::size_t>(ldc);
  double mk = 0.0, mk1 = 0.0;
  for (int i = 1; i <= n; ++i) {
    const double* ci = C + static_cast<std::size_t>(i - 1) * ld;
    mk = mk + ci[k - 1] * y[i - 1];
    mk1 = mk1 + ci[k] * y[i - 1];
  }
  result = cubic(point, k, t, y, mk, mk1);
}

void spline_eval(double point, double& result, int n, const double* t, const double* y,
                 const double* M) {
  check_knots("spline_eval", n);
  const int k = interval(point, n, t);
  result = cubic(point, k, t, y, M[k - 1], M[k]);
}

void spline_moments_band(int n, const double* t, const double* y, double* M) {
  check_knots("spline_moments_band", n);
  auto T = [t](int i) { return t[i - 1]; };
  const int m = n - 2;
  std::vector<double> sub, dia, sup, rhs(m + 1, 0.0);
  tridiagonal(n, t, sub, dia, sup);
  const Operator r = right_hand_side(m, t);
  for (int i = 1; i <= m; ++i) rhs[i] = r.a[i] * y[i - 1] + r.b[i] * y[i] + r.c[i] * y[i + 1];
  // Forward sweep: row i+1 less f times row i, with f = sub(i+1) / dia(i).
  for (int i = 1; i <= m - 1; ++i) {
    const double f = sub[i + 1] / dia[i];
    dia[i + 1] = dia[i + 1] - f * sup[i];
    rhs[i + 1] = rhs[i + 1] - f * rhs[i];
  }
  // Back substitution into M(2 .. n-1).
  M[m] = rhs[m] / dia[m];
  for (int i = m - 1; i >= 1; --i) M[i] = (rhs[i] - sup[i] * M[i + 1]) / dia[i];
  M[0] = (T(3) - T(1)) * M[1] / (T(3) - T(2)) - (T(2) - T(1)) * M[2] / (T(3) - T(2));
  M[n - 1] = (T(n) - T(n - 2)) * M[n - 2] / (T(n - 1) - T(n - 2)) -
             (T(n) - T(n - 1)) * M[n - 3] / (T(n - 1) - T(n - 2));
}

void spline_eval_sorted(int np, const double* points, double* results, int n, const double* t,
                        const double* y, const double* M) {
  check_knots("spline_eval_sorted", n);
  int k = 1;  // the candidate interval, from 1
  for (int p = 0; p < np; ++p) {
    const double point = points[p];
    if (p > 0 && !(points[p - 1] <= point))
      refuse("spline_eval_sorted", "the points must be in ascending order");
    // The interval rule of spline_eval: the k with t(k) <= point < t(k+1), else n-1.
    while (k < n - 1 && !(point < t[k])) ++k;
    const int kk = (t[k - 1] <= point && point < t[k]) ? k : n - 1;
    results[p] = cubic(point, kk, t, y, M[kk - 1], M[kk]);
  }
}

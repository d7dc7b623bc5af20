#include "spline.hpp"

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "record.hpp"

namespace {

void refuse(const std::string& routine, const std::string& what) {
  throw rec::Failure(routine + ": " + what);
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

// The interior inverse, row by row into X, by the forward and backward sweeps over the
// matrix [A | I], A the tridiagonal interior system. Each column of [A | I] evolves on
// its own under the row operations, so A is carried as its band alone (sub, dia, sup
// for row r: its entries in columns r-1, r, r+1), which gives the pivots p and the
// factors f; every other entry of A stays exactly zero. In the right half, row i holds
// nonzero entries only in columns 1 .. i until the backward sweep reaches it, and the
// entries beyond are not stored until they are first formed, as 0 - x f. Every entry
// that is not left out goes through the same operations, in the same order, as in
// sweeps over all columns.
void sweeps(int n, const double* t, double* X, std::size_t ldx) {
  auto T = [t](int i) { return t[i - 1]; };
  const int m = n - 2;
  std::vector<double> sub(m + 1, 0.0), dia(m + 1, 0.0), sup(m + 1, 0.0);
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

  auto row = [X, ldx](int i) { return X + static_cast<std::size_t>(i - 1) * ldx; };

  // Forward sweep: row i divided by its pivot, then row i+1 less f times row i.
  row(1)[0] = 1.0;
  for (int i = 1; i <= m - 1; ++i) {
    const double p = dia[i];
    const double f = sub[i + 1];
    sub[i] = sub[i] / p;
    dia[i] = dia[i] / p;
    sup[i] = sup[i] / p;
    sub[i + 1] = sub[i + 1] - dia[i] * f;
    dia[i + 1] = dia[i + 1] - sup[i] * f;
    double* xi = row(i);
    double* xn = row(i + 1);
    for (int j = 0; j < i; ++j) {
      xi[j] = xi[j] / p;
      xn[j] = 0.0 - xi[j] * f;
    }
    xn[i] = 1.0;  // the identity entry: 1 - 0 f
  }

  // Backward sweep: row k divided by its pivot, then row k-1 less f times row k. Row 1
  // is divided only in the forward sweep.
  for (int k = m; k >= 2; --k) {
    const double p = dia[k];
    const double f = sup[k - 1];
    sub[k] = sub[k] / p;
    dia[k] = dia[k] / p;
    if (k < m) sup[k] = sup[k] / p;
    dia[k - 1] = dia[k - 1] - sub[k] * f;
    sup[k - 1] = sup[k - 1] - dia[k] * f;
    double* xk = row(k);
    double* xp = row(k - 1);
    for (int j = 0; j < k - 1; ++j) {
      xk[j] = xk[j] / p;
      xp[j] = xp[j] - xk[j] * f;
    }
    for (int j = k - 1; j < m; ++j) {
      xk[j] = xk[j] / p;
      xp[j] = 0.0 - xk[j] * f;
    }
  }
}

// C(i+1, j) = the sum over l ascending of X(i, l) R(l, j), from 0, where column j of R
// has its nonzero entries in rows j-2, j-1 and j (those within 1 .. m). The zero terms
// that a sum over every l would add leave the sum unchanged. Rows of X are taken in
// blocks so that both X and the columns of C are walked forward.
void interior_rows(int n, double* C, std::size_t ldc, const double* X, std::size_t ldx,
                   const Operator& r) {
  const int m = n - 2;
  constexpr int block = 16;
  for (int i0 = 1; i0 <= m; i0 += block) {
    const int i1 = std::min(m, i0 + block - 1);
    for (int j = 1; j <= n; ++j) {
      const bool has_c = j - 2 >= 1, has_b = j - 1 >= 1 && j - 1 <= m, has_a = j <= m;
      const double rc = has_c ? r.c[j - 2] : 0.0;
      const double rb = has_b ? r.b[j - 1] : 0.0;
      const double ra = has_a ? r.a[j] : 0.0;
      double* cj = C + static_cast<std::size_t>(j - 1) * ldc;
      for (int i = i0; i <= i1; ++i) {
        const double* xi = X + static_cast<std::size_t>(i - 1) * ldx;
        double s = 0.0;
        if (has_c) s = s + xi[j - 3] * rc;
        if (has_b) s = s + xi[j - 2] * rb;
        if (has_a) s = s + xi[j - 1] * ra;
        cj[i] = s;
      }
    }
  }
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

void spmat_lean(int n, double* C, const double* t, int ldc, double* X, int ldx) {
  check_knots("spmat", n);
  if (ldc < n)
    refuse("spmat", std::to_string(n) + " knots exceed the " + std::to_string(ldc) +
                        " rows of the spline matrix");
  if (ldx < n - 2)
    refuse("spmat", std::to_string(n - 2) + " interior knots exceed the " +
                        std::to_string(ldx) + " Reals of a row of the work matrix");
  sweeps(n, t, X, static_cast<std::size_t>(ldx));
  interior_rows(n, C, static_cast<std::size_t>(ldc), X, static_cast<std::size_t>(ldx),
                right_hand_side(n - 2, t));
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
  // The inverse is formed row by row in the place of B's first m columns and then
  // turned into their column order.
  const std::size_t ld = static_cast<std::size_t>(ldb);
  spmat_lean(n, C, t, ldc, B, ldb);
  for (int i = 0; i < m; ++i)
    for (int l = i + 1; l < m; ++l) std::swap(B[i * ld + l], B[l * ld + i]);
  // The right-hand-side operator in the next n columns.
  const Operator r = right_hand_side(m, t);
  for (int i = 1; i <= m; ++i) {
    for (int j = 1; j <= n; ++j) B[static_cast<std::size_t>(m + j - 1) * ld + (i - 1)] = 0.0;
    B[static_cast<std::size_t>(m + i - 1) * ld + (i - 1)] = r.a[i];
    B[static_cast<std::size_t>(m + i) * ld + (i - 1)] = r.b[i];
    B[static_cast<std::size_t>(m + i + 1) * ld + (i - 1)] = r.c[i];
  }
}

void intpl(double point, double& result, int n, const double* C, const double* t,
           const double* y, int ldc) {
  check_knots("intpl", n);
  if (n > ldc)
    refuse("intpl", std::to_string(n) + " knots exceed the " + std::to_string(ldc) +
                        " rows of the spline matrix");
  // The last matching interval of an ascending search is the first of a descending one.
  int k = n - 1;
  for (int i = n - 1; i >= 1; --i) {
    if (t[i - 1] <= point && point < t[i]) {
      k = i;
      break;
    }
  }
  const std::size_t ld = static_cast<std::size_t>(ldc);
  double mk = 0.0, mk1 = 0.0;
  for (int i = 1; i <= n; ++i) {
    const double* ci = C + static_cast<std::size_t>(i - 1) * ld;
    mk = mk + ci[k - 1] * y[i - 1];
    mk1 = mk1 + ci[k] * y[i - 1];
  }
  const double h = t[k] - t[k - 1];
  const double u = point - t[k - 1];
  const double v = point - t[k];
  const double b = u / h;
  result = y[k - 1] + (y[k] - y[k - 1]) * u / h + u * v * ((2.0 - b) * mk + (1.0 + b) * mk1) / 6.0;
}

// Gauss-Jordan elimination with complete pivoting.
#include "linsol.hpp"

#include <cmath>
#include <string>
#include <vector>

#include "failure.hpp"

namespace earth {

// Each step scales the pivot row to put a 1 at the pivot and clears the pivot column from the
// other rows, so the left block of W ends as a permutation matrix while b and the identity turn
// into solution and inverse. Rows stay in place during elimination; prow and pcol record the
// pivots for the final reordering and the sign of the determinant. A and b are written only after
// the last step.
void linsol(double* A, double* b, int n, double* W, double& det, int LDA, int NCW) {
  auto w = [&](int i, int j) -> double& { return W[(j - 1) * LDA + (i - 1)]; };
  auto a = [&](int i, int j) -> double& { return A[(j - 1) * LDA + (i - 1)]; };
  const int ncol = 2 * n + 1;

  for (int i = 1; i <= n; ++i) {
    for (int j = 1; j <= n; ++j) w(i, j) = a(i, j);
    w(i, n + 1) = b[i - 1];
    for (int j = 1; j <= n; ++j) w(i, n + 1 + j) = (i == j) ? 1.0 : 0.0;
  }
  double d = 1.0;

  std::vector<int> prow(n + 1, 0), pcol(n + 1, 0);
  std::vector<char> row_used(n + 1, 0), col_used(n + 1, 0);
  for (int k = 1; k <= n; ++k) {
    double big = 0.0;
    int p = 0, q = 0;
    for (int i = 1; i <= n; ++i) {
      if (row_used[i]) continue;
      for (int j = 1; j <= n; ++j) {
        if (col_used[j]) continue;
        if (std::abs(w(i, j)) > big) {
          big = std::abs(w(i, j));
          p = i;
          q = j;
        }
      }
    }
    // Indices start at 1, so p stays 0 when no remaining magnitude exceeds 0; a NaN entry fails
    // that comparison too.
    if (p == 0) {
      throw rec::Failure("linsol: the " + std::to_string(n) + " x " + std::to_string(n) +
                         " matrix is singular: no non-zero pivot is left at elimination step " +
                         std::to_string(k));
    }
    prow[k] = p;
    pcol[k] = q;
    row_used[p] = 1;
    col_used[q] = 1;
    // Copied because the division below overwrites w(p, q) itself.
    const double v = w(p, q);
    d = d * v;
    for (int c = 1; c <= ncol; ++c) w(p, c) = w(p, c) / v;
    auto eliminate = [&](int l) {
      const double f = w(l, q);
      for (int c = 1; c <= ncol; ++c) w(l, c) = w(l, c) - f * w(p, c);
    };
    for (int l = p + 1; l <= n; ++l) eliminate(l);
    for (int l = 1; l <= p - 1; ++l) eliminate(l);
  }

  // Row p(k) carries its 1 in column q(k): move it to row q(k).
  std::vector<double> T(static_cast<std::size_t>(LDA) * NCW, 0.0);
  std::vector<int> perm(n + 1, 0);
  // Rows go through T because moving them within W could overwrite one not yet copied.
  for (int k = 1; k <= n; ++k) {
    for (int c = 1; c <= ncol; ++c) T[(c - 1) * LDA + (pcol[k] - 1)] = w(prow[k], c);
    perm[prow[k]] = pcol[k];
  }
  for (int i = 1; i <= n; ++i)
    for (int c = 1; c <= ncol; ++c) w(i, c) = T[(c - 1) * LDA + (i - 1)];

  // Sorting perm counts the exchanges that set the sign: for rows (0, 2) and (3, 0) the pivots 3
  // and 2 give d = 6, and one swap makes it -6.
  int swaps = 0;
  for (int i = 1; i <= n - 1; ++i) {
    for (int j = i + 1; j <= n; ++j) {
      if (perm[j] < perm[i]) {
        const int t = perm[i];
        perm[i] = perm[j];
        perm[j] = t;
        ++swaps;
      }
    }
  }
  if (swaps % 2 != 0) d = -d;

  for (int i = 1; i <= n; ++i) {
    b[i - 1] = w(i, n + 1);
    for (int j = 1; j <= n; ++j) a(i, j) = w(i, n + 1 + j);
  }
  det = d;
}

}  // namespace earth

// Tests of hholder, bidiag and svd: the properties each routine promises, the edge
// cases of its steps, and the singular values against LAPACK's zgesvd.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cmath>
#include <complex>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "bidiag.hpp"
#include "hholder.hpp"
#include "lapack_zgesvd.hpp"
#include "normal_matrix.hpp"
#include "svd.hpp"

namespace {

using Matrix = std::vector<Complex>;  // column by column, leading dimension NP


Complex& at(Matrix& m, int np, int i, int j) { return m[(i - 1) + (j - 1) * np]; }
Complex at(const Matrix& m, int np, int i, int j) { return m[(i - 1) + (j - 1) * np]; }

Matrix random_matrix(int n, int np, unsigned seed) {
  std::mt19937_64 gen(seed);
  std::uniform_real_distribution<double> d(-1.0, 1.0);
  Matrix m(static_cast<std::size_t>(np) * np, Complex(7.0, -7.0));  // junk outside n x n
  for (int j = 1; j <= n; ++j)
    for (int i = 1; i <= n; ++i) at(m, np, i, j) = Complex(d(gen), d(gen));
  return m;
}

// The normal matrix of a weighted fit of exponentials on unevenly spaced times: the
// Hermitian Toeplitz kind that the DFT program decomposes.
// Order n, from npts samples over a segment of length 10.
Matrix toeplitz_matrix(int n, int npts, unsigned seed) {
  return testing_support::normal_matrix(testing_support::uneven_samples(npts, seed, 10.0), 10.0, n);
}

// X * Y (op: 'N' as stored, 'H' conjugate transpose) over the leading n x n blocks,
// X with leading dimension npx, Y with npy; the product has leading dimension n.
Matrix product(const Matrix& x, char opx, int npx, const Matrix& y, char opy, int npy, int n) {
  auto get = [&](const Matrix& m, int np, char op, int i, int j) {
    return op == 'H' ? std::conj(at(m, np, j, i)) : at(m, np, i, j);
  };
  Matrix r(static_cast<std::size_t>(n) * n);
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j) {
      Complex s(0.0, 0.0);
      for (int k = 1; k <= n; ++k) s += get(x, npx, opx, i, k) * get(y, npy, opy, k, j);
      at(r, n, i, j) = s;
    }
  return r;
}

double max_diff(const Matrix& x, int npx, const Matrix& y, int npy, int n) {
  double d = 0.0;
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j) d = std::max(d, std::abs(at(x, npx, i, j) - at(y, npy, i, j)));
  return d;
}

double norm_max(const Matrix& x, int np, int n) {
  double d = 0.0;
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j) d = std::max(d, std::abs(at(x, np, i, j)));
  return d;
}

Matrix identity(int n) {
  Matrix r(static_cast<std::size_t>(n) * n);
  for (int i = 1; i <= n; ++i) at(r, n, i, i) = 1.0;
  return r;
}

// Largest deviation of X * X^H from the identity.
double unitarity_error(const Matrix& x, int n, int np) {
  return max_diff(product(x, 'N', np, x, 'H', np, n), n, identity(n), n, n);
}

std::vector<double> lapack_singular_values(const Matrix& a0, int n, int np) {
  Matrix a(static_cast<std::size_t>(n) * n);
  for (int j = 1; j <= n; ++j)
    for (int i = 1; i <= n; ++i) at(a, n, i, j) = at(a0, np, i, j);
  std::vector<double> s(n), rwork(5 * n);
  Complex dummy;
  int one = 1, info = 0, lwork = -1;
  Complex query;
  zgesvd_("N", "N", &n, &n, a.data(), &n, s.data(), &dummy, &one, &dummy, &one, &query, &lwork,
          rwork.data(), &info, 1, 1);
  lwork = static_cast<int>(query.real());
  std::vector<Complex> work(lwork);
  zgesvd_("N", "N", &n, &n, a.data(), &n, s.data(), &dummy, &one, &dummy, &one, work.data(),
          &lwork, rwork.data(), &info, 1, 1);
  EXPECT_EQ(info, 0);
  return s;
}

const PauseFn no_pause = [](std::string_view text) {
  throw std::runtime_error("unexpected pause: " + std::string(text));
};

// ---------------------------------------------------------------- hholder

TEST(Hholder, EqualBoundsLeaveBothVectorsAlone) {
  std::vector<Complex> x{{1, 2}, {3, 4}, {5, 6}}, w{{9, 9}, {8, 8}, {7, 7}};
  const auto x0 = x, w0 = w;
  hholder(x, w, 2, 2, 3);
  EXPECT_EQ(x, x0);
  EXPECT_EQ(w, w0);
}

TEST(Hholder, RangeAlreadyOnItsFirstPositionIsNegated) {
  std::vector<Complex> x{{1, 1}, {3, 4}, {0, 0}, {0, 0}}, w(4, {9, 9});
  hholder(x, w, 2, 4, 4);
  EXPECT_EQ(w[0], Complex(0, 0));
  EXPECT_NEAR(w[1].real(), 0.6, 1e-15);
  EXPECT_NEAR(w[1].imag(), 0.8, 1e-15);
  EXPECT_EQ(w[2], Complex(0, 0));
  EXPECT_EQ(w[3], Complex(0, 0));
  EXPECT_EQ(x[0], Complex(1, 1));
  EXPECT_NEAR(x[1].real(), -3.0, 1e-15);
  EXPECT_NEAR(x[1].imag(), -4.0, 1e-15);
}

// The reflection H = I - 2 w w^H of a general range: W is a unit vector that is zero
// before P, H maps the range onto -sigma e^{i theta} at P, and nothing outside 1..Q
// changes. Also a zero leading element, which takes the phase 1.
TEST(Hholder, ReflectsRangeOntoItsFirstPosition) {
  struct Case {
    int P, Q;
    bool zero_lead;
  };
  for (const Case& c : {Case{1, 6, false}, Case{3, 6, false}, Case{5, 6, false},
                        Case{2, 5, true}}) {
    SCOPED_TRACE("P=" + std::to_string(c.P) + " Q=" + std::to_string(c.Q));
    const int NP = 8;
    std::mt19937_64 gen(c.P * 31 + c.Q);
    std::uniform_real_distribution<double> d(-1.0, 1.0);
    std::vector<Complex> x(NP), w(NP, Complex(5, 5));
    for (auto& v : x) v = Complex(d(gen), d(gen));
    if (c.zero_lead) x[c.P - 1] = 0.0;
    const auto x0 = x;
    hholder(x, w, c.P, c.Q, NP);

    double sigma2 = 0.0, wnorm2 = 0.0;
    for (int i = c.P; i <= c.Q; ++i) sigma2 += std::norm(x0[i - 1]);
    for (int i = 1; i <= c.Q; ++i) wnorm2 += std::norm(w[i - 1]);
    EXPECT_NEAR(wnorm2, 1.0, 1e-15);
    for (int i = 1; i < c.P; ++i) {
      EXPECT_EQ(w[i - 1], Complex(0, 0));
      EXPECT_EQ(x[i - 1], x0[i - 1]);
    }
    for (int i = c.Q + 1; i <= NP; ++i) {
      EXPECT_EQ(w[i - 1], Complex(5, 5));
      EXPECT_EQ(x[i - 1], x0[i - 1]);
    }
    for (int i = c.P + 1; i <= c.Q; ++i) EXPECT_EQ(x[i - 1], Complex(0, 0));
    const Complex phase = c.zero_lead ? Complex(1, 0) : x0[c.P - 1] / std::abs(x0[c.P - 1]);
    EXPECT_NEAR(std::abs(x[c.P - 1] + std::sqrt(sigma2) * phase), 0.0, 1e-15);

    // H applied to the original range gives the image.
    Complex wx(0, 0);
    for (int i = c.P; i <= c.Q; ++i) wx += std::conj(w[i - 1]) * x0[i - 1];
    for (int i = c.P; i <= c.Q; ++i)
      EXPECT_NEAR(std::abs(x0[i - 1] - 2.0 * w[i - 1] * wx - x[i - 1]), 0.0, 1e-15);
  }
}

TEST(Hholder, ZeroRangeMakesNoReflection) {
  std::vector<Complex> x{{1, 2}, {0, 0}, {0, 0}, {4, 4}}, w(4, {9, 9});
  const auto x0 = x;
  hholder(x, w, 2, 3, 4);
  EXPECT_EQ(x, x0);
  EXPECT_EQ(w[0], Complex(0, 0));
  EXPECT_EQ(w[1], Complex(0, 0));
  EXPECT_EQ(w[2], Complex(0, 0));
  EXPECT_EQ(w[3], Complex(9, 9));
}

// ---------------------------------------------------------------- bidiag

// B = U A0 V is real upper bidiagonal with non-negative entries, exactly zero
// elsewhere; U and V are unitary; U^H B V^H reproduces A0.
void expect_bidiagonal_factorisation(const Matrix& a0, int n, int np) {
  Matrix a = a0, u(a0.size()), v(a0.size());
  bidiag(u, a, v, n, np);
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j) {
      const Complex b = at(a, np, i, j);
      if (j == i || j == i + 1) {
        EXPECT_EQ(b.imag(), 0.0) << i << "," << j;
        EXPECT_GE(b.real(), 0.0) << i << "," << j;
      } else {
        EXPECT_EQ(b, Complex(0, 0)) << i << "," << j;
      }
    }
  const double scale = std::max(1.0, norm_max(a0, np, n));
  const double tol = 1e-15 * n * scale * 8;
  EXPECT_LT(unitarity_error(u, n, np), 1e-15 * n * 8);
  EXPECT_LT(unitarity_error(v, n, np), 1e-15 * n * 8);
  const Matrix uhb = product(u, 'H', np, a, 'N', np, n);
  const Matrix uhbvh = product(uhb, 'N', n, v, 'H', np, n);
  EXPECT_LT(max_diff(uhbvh, n, a0, np, n), tol);
  // Outside the leading block nothing is touched.
  for (std::size_t k = 0; k < a0.size(); ++k) {
    const int i = k % np + 1, j = k / np + 1;
    if (i > n || j > n) {
      EXPECT_EQ(a[k], a0[k]);
    }
  }
}

TEST(Bidiag, ReducesGeneralMatricesWithUnitaryFactors) {
  for (int n : {2, 3, 4, 9}) {
    SCOPED_TRACE("N=" + std::to_string(n));
    expect_bidiagonal_factorisation(random_matrix(n, n + 2, 100 + n), n, n + 2);
  }
  expect_bidiagonal_factorisation(toeplitz_matrix(12, 15, 5), 12, 12);
}

// Zero columns and rows: zero ranges (no reflection) and zero bidiagonal elements
// (phase 1) still give a valid factorisation.
TEST(Bidiag, HandlesZeroRangesAndZeroElements) {
  const int n = 5;
  Matrix a = random_matrix(n, n, 7);
  for (int i = 1; i <= n; ++i) at(a, n, i, 1) = 0.0;   // column 1: zero range, B(1,1) = 0
  for (int j = 1; j <= n; ++j) at(a, n, 3, j) = 0.0;   // a zero row
  expect_bidiagonal_factorisation(a, n, n);
  Matrix z(n * n);
  expect_bidiagonal_factorisation(z, n, n);
}

TEST(Bidiag, OrderOneTakesOffThePhase) {
  Matrix u(1), a{Complex(3, -4)}, v(1);
  bidiag(u, a, v, 1, 1);
  EXPECT_EQ(a[0], Complex(5, 0));
  EXPECT_NEAR(std::abs(u[0] - Complex(0.6, 0.8)), 0.0, 1e-16);
  EXPECT_EQ(v[0], Complex(1, 0));
}

TEST(Bidiag, OrderTwoUsesOneLeftReflectionAndThreePhases) {
  Matrix a{Complex(1, 2), Complex(-0.5, 1), Complex(0.25, -3), Complex(2, 2)};
  const Matrix a0 = a;
  Matrix u(4), v(4);
  bidiag(u, a, v, 2, 2);
  // No right reflection: V is diagonal (the phase of column 2 only).
  EXPECT_EQ(v[0], Complex(1, 0));
  EXPECT_EQ(v[1], Complex(0, 0));
  EXPECT_EQ(v[2], Complex(0, 0));
  EXPECT_NEAR(std::abs(v[3]), 1.0, 1e-15);
  expect_bidiagonal_factorisation(a0, 2, 2);
}

// Real upper bidiagonal input with positive entries: every reflection is a sign
// change of one row or column, so B = A0 and U, V are diagonal with entries +-1.
TEST(Bidiag, RealBidiagonalInputComesBackUnchanged) {
  const int n = 5;
  Matrix a(n * n);
  for (int i = 1; i <= n; ++i) {
    at(a, n, i, i) = 1.0 + i;
    if (i < n) at(a, n, i, i + 1) = 0.5 * i;
  }
  const Matrix a0 = a;
  Matrix u(n * n), v(n * n);
  bidiag(u, a, v, n, n);
  EXPECT_LT(max_diff(a, n, a0, n, n), 1e-14);
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j) {
      if (i == j) {
        EXPECT_NEAR(std::abs(std::abs(at(u, n, i, j).real()) - 1.0), 0.0, 1e-15);
        EXPECT_NEAR(std::abs(std::abs(at(v, n, i, j).real()) - 1.0), 0.0, 1e-15);
        EXPECT_NEAR(at(u, n, i, j).imag(), 0.0, 1e-15);
        EXPECT_NEAR(at(v, n, i, j).imag(), 0.0, 1e-15);
      } else {
        EXPECT_NEAR(std::abs(at(u, n, i, j)), 0.0, 1e-15);
        EXPECT_NEAR(std::abs(at(v, n, i, j)), 0.0, 1e-15);
      }
    }
}

// ---------------------------------------------------------------- svd

// A0 = U diag(S) VH with unitary U and VH, S descending and equal to LAPACK's
// singular values.
void expect_svd(const Matrix& a0, int n, int np) {
  Matrix a = a0, u(a0.size()), vh(a0.size());
  std::vector<double> s(n, -99.0);
  svd(a, u, s, vh, n, np, no_pause);

  for (int k = 1; k < n; ++k) EXPECT_GE(s[k - 1], s[k]) << k;
  const double scale = std::max(1e-300, s[0]);
  const double tol = 1e-15 * n * scale * 16;
  EXPECT_LT(unitarity_error(u, n, np), 1e-15 * n * 16);
  EXPECT_LT(unitarity_error(vh, n, np), 1e-15 * n * 16);
  Matrix us(static_cast<std::size_t>(n) * n);
  for (int j = 1; j <= n; ++j)
    for (int i = 1; i <= n; ++i) at(us, n, i, j) = at(u, np, i, j) * s[j - 1];
  Matrix usvh(static_cast<std::size_t>(n) * n);
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j) {
      Complex t(0, 0);
      for (int k = 1; k <= n; ++k) t += at(us, n, i, k) * at(vh, np, k, j);
      at(usvh, n, i, j) = t;
    }
  EXPECT_LT(max_diff(usvh, n, a0, np, n), tol);

  const std::vector<double> ref = lapack_singular_values(a0, n, np);
  for (int k = 0; k < n; ++k) EXPECT_NEAR(s[k], ref[k], tol) << k;
}

TEST(Svd, RandomComplexMatrices) {
  for (int n : {1, 2, 3, 10, 60}) {
    SCOPED_TRACE("N=" + std::to_string(n));
    expect_svd(random_matrix(n, n, 1000 + n), n, n);
    expect_svd(random_matrix(n, n + 3, 2000 + n), n, n + 3);  // leading dimension > N
  }
}

TEST(Svd, HermitianToeplitzNormalMatrices) {
  expect_svd(toeplitz_matrix(11, 11, 1), 11, 11);
  expect_svd(toeplitz_matrix(31, 32, 2), 31, 31);
  expect_svd(toeplitz_matrix(61, 61, 3), 61, 61);
  // Fewer samples than frequencies: a singular normal matrix.
  expect_svd(toeplitz_matrix(21, 12, 4), 21, 21);
}

TEST(Svd, OrderOneIsTheModulus) {
  Matrix a{Complex(-3, 4)}, u(1), vh(1);
  std::vector<double> s(1);
  svd(a, u, s, vh, 1, 1, no_pause);
  EXPECT_EQ(s[0], 5.0);
  EXPECT_NEAR(std::abs(u[0] * s[0] * vh[0] - Complex(-3, 4)), 0.0, 1e-15);
}

// Zero superdiagonal from the start (the first sweep meets rotations of two zeros),
// and two equal largest values: the sort takes the last of them first, so their
// vectors change places.
TEST(Svd, DiagonalInputWithEqualValues) {
  const int n = 3;
  Matrix a(n * n);
  at(a, n, 1, 1) = 2.0;
  at(a, n, 2, 2) = Complex(0, 2);
  at(a, n, 3, 3) = 1.0;
  const Matrix a0 = a;
  Matrix u(n * n), vh(n * n);
  std::vector<double> s(n);
  svd(a, u, s, vh, n, n, no_pause);
  EXPECT_EQ(s, (std::vector<double>{2.0, 2.0, 1.0}));
  EXPECT_NEAR(std::abs(at(u, n, 2, 1)), 1.0, 1e-15);  // the value of row 2 comes first
  EXPECT_NEAR(std::abs(at(u, n, 1, 2)), 1.0, 1e-15);
  EXPECT_NEAR(std::abs(at(u, n, 3, 3)), 1.0, 1e-15);
  expect_svd(a0, n, n);
}

// Blocks on which the sweeps do not settle. Two equal diagonal values with a
// superdiagonal of half a unit in their last place: after the pause and the go-ahead,
// the superdiagonal counts as negligible at the unit roundoff and the decomposition
// ends. A zero first diagonal element with a non-zero superdiagonal ([[0,1],[0,1]]):
// no sweep changes anything, and the pause comes again after every 50 further sweeps,
// so the user keeps the choice to end the run instead of waiting for ever.
TEST(Svd, PausesWhenTheIterationDoesNotSettle) {
  const double d = std::ldexp(0x1900000000000dp0, -46);  // 100 + 13 units in the last place
  struct Stop {};
  {
    const Matrix a0{Complex(d, 0), Complex(0, 0), Complex(std::ldexp(1.0, -47), 0), Complex(d, 0)};
    Matrix a = a0, u(4), vh(4);
    std::vector<double> s(2);
    int pauses = 0;
    const PauseFn go_on = [&](std::string_view text) {
      EXPECT_EQ(text, "Maximum iterations reached.");
      if (++pauses > 1) throw Stop{};
    };
    svd(a, u, s, vh, 2, 2, go_on);
    EXPECT_EQ(pauses, 1);
    EXPECT_EQ(s[0], d);
    EXPECT_EQ(s[1], d);
    Matrix us = u;
    for (int j = 1; j <= 2; ++j)
      for (int i = 1; i <= 2; ++i) at(us, 2, i, j) *= s[j - 1];
    EXPECT_LT(max_diff(product(us, 'N', 2, vh, 'N', 2, 2), 2, a0, 2, 2), 1e-13);
    EXPECT_LT(unitarity_error(u, 2, 2), 1e-15);
    EXPECT_LT(unitarity_error(vh, 2, 2), 1e-15);
  }
  {
    Matrix a{Complex(0, 0), Complex(0, 0), Complex(1, 0), Complex(1, 0)}, u(4), vh(4);
    std::vector<double> s(2);
    int pauses = 0;
    const PauseFn third_ends = [&](std::string_view) {
      if (++pauses == 3) throw Stop{};
    };
    EXPECT_THROW(svd(a, u, s, vh, 2, 2, third_ends), Stop);
    EXPECT_EQ(pauses, 3);
  }
}


}  // namespace

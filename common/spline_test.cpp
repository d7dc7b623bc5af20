#include "constants.hpp"
#include "pole_series.hpp"
#include "spline.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <stdexcept>
#include <vector>


namespace {

// The plain transcription of the set-up, step by step, on the full work matrix B of m
// rows and w = 2n - 2 columns, stored by columns: the reference for spmat and
// spmat_lean. The product of step 7 sums over every l; on thousands of knots (4e10
// products) it adds only the three nonzero entries of column m+j of B, in ascending l,
// which the full sums on smaller counts show to give the same bits.
void spmat_plain(int n, int w, int m, double* Cm, const double* tk, double* Bm, int ldc,
                 int ldb, bool full_product) {
  auto T = [tk](int i) { return tk[i - 1]; };
  auto B = [Bm, ldb](int i, int j) -> double& {
    return Bm[static_cast<std::size_t>(j - 1) * ldb + (i - 1)];
  };
  auto C = [Cm, ldc](int i, int j) -> double& {
    return Cm[static_cast<std::size_t>(j - 1) * ldc + (i - 1)];
  };
  for (int i = 1; i <= m; ++i) {
    for (int j = 1; j <= w; ++j) B(i, j) = 0.0;
    B(i, i) = 2.0 * (T(i + 2) - T(i));
    B(i, m + i) = 1.0;
    if (1 < i && i < m) {
      B(i, i - 1) = T(i + 1) - T(i);
      B(i, i + 1) = T(i + 2) - T(i + 1);
    }
  }
  B(1, 2) = (T(3) - T(2)) - (T(2) - T(1)) * (T(2) - T(1)) / (T(3) - T(2));
  B(m, m - 1) = (T(n - 1) - T(n - 2)) - (T(n) - T(n - 1)) * (T(n) - T(n - 1)) / (T(n - 1) - T(n - 2));
  B(1, 1) = (T(3) - T(1)) * (T(2) - T(1)) / (T(3) - T(2)) + B(1, 1);
  B(m, m) = (T(n) - T(n - 1)) * (T(n) - T(n - 2)) / (T(n - 1) - T(n - 2)) + B(m, m);
  for (int i = 1; i <= m - 1; ++i) {
    const double p = B(i, i), f = B(i + 1, i);
    for (int j = 1; j <= w; ++j) {
      B(i, j) = B(i, j) / p;
      B(i + 1, j) = B(i + 1, j) - B(i, j) * f;
    }
  }
  for (int k = m; k >= 2; --k) {
    const double p = B(k, k), f = B(k - 1, k);
    for (int j = 1; j <= w; ++j) {
      B(k, j) = B(k, j) / p;
      B(k - 1, j) = B(k - 1, j) - B(k, j) * f;
    }
  }
  for (int i = 1; i <= m; ++i)
    for (int j = 1; j <= m; ++j) B(i, j) = B(i, m + j);
  for (int i = 1; i <= m; ++i) {
    for (int j = 1; j <= n; ++j) B(i, m + j) = 0.0;
    const double s = 6.0 / ((T(i + 2) - T(i + 1)) * (T(i + 1) - T(i)));
    B(i, m + i) = (T(i + 2) - T(i + 1)) * s;
    B(i, m + i + 1) = -((T(i + 2) - T(i)) * s);
    B(i, m + i + 2) = (T(i + 1) - T(i)) * s;
  }
  for (int i = 1; i <= m; ++i)
    for (int j = 1; j <= n; ++j) {
      double s = 0.0;
      if (full_product) {
        for (int l = 1; l <= m; ++l) s = s + B(i, l) * B(l, m + j);
      } else {
        for (int l = std::max(1, j - 2); l <= std::min(m, j); ++l) s = s + B(i, l) * B(l, m + j);
      }
      C(i + 1, j) = s;
    }
  for (int j = 1; j <= n; ++j) {
    C(1, j) = (T(3) - T(1)) * C(2, j) / (T(3) - T(2)) - (T(2) - T(1)) * C(3, j) / (T(3) - T(2));
    C(n, j) = (T(n) - T(n - 2)) * C(n - 1, j) / (T(n - 1) - T(n - 2)) -
              (T(n) - T(n - 1)) * C(n - 2, j) / (T(n - 1) - T(n - 2));
  }
}

// The plain transcription of the evaluation: ascending search, full sums.
double intpl_plain(double point, int n, const double* C, const double* t, const double* y,
                   int ldc) {
  int k = n - 1;
  for (int i = 1; i <= n - 1; ++i)
    if (t[i - 1] <= point && point < t[i]) k = i;
  double mk = 0.0, mk1 = 0.0;
  for (int i = 1; i <= n; ++i) mk = mk + C[(i - 1) * static_cast<std::size_t>(ldc) + k - 1] * y[i - 1];
  for (int i = 1; i <= n; ++i) mk1 = mk1 + C[(i - 1) * static_cast<std::size_t>(ldc) + k] * y[i - 1];
  const double h = t[k] - t[k - 1], u = point - t[k - 1], v = point - t[k], b = u / h;
  return y[k - 1] + (y[k] - y[k - 1]) * u / h + u * v * ((2.0 - b) * mk + (1.0 + b) * mk1) / 6.0;
}

// n strictly increasing knots with gaps drawn from [lo, hi) from a start time.
std::vector<double> random_knots(int n, double start, double lo, double hi, unsigned seed) {
  std::mt19937_64 gen(seed);
  std::uniform_real_distribution<double> gap(lo, hi);
  std::vector<double> t(n);
  t[0] = start;
  for (int i = 1; i < n; ++i) t[i] = t[i - 1] + gap(gen);
  return t;
}

// Knots of the shape that the resampling program passes: a pad at the start of the grid
// span (4.0 years), 3513 data times a few days apart, a pad at its end (30.25 years).
std::vector<double> real_shape_knots() {
  const int ngrid = pole::NGRID;
  std::vector<double> t(ngrid + 2);
  t[0] = pole::GRID_FIRST_YEAR;
  for (int i = 0; i < ngrid; ++i) {
    const double days = 1465.0 + (i * 8) / 3 + (i % 5 == 0 ? 0.5 : 0.0) + (i % 7) * 0.125;
    t[i + 1] = days / suite::YEAR_LENGTH;
  }
  t[ngrid + 1] = pole::GRID_LAST_YEAR;
  return t;
}

bool same_bits(const std::vector<double>& a, const std::vector<double>& b) {
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0;
}

struct Prepared {
  std::vector<double> C, B;
};

// The plain set-up with the capacities given; the unused parts of the matrices hold a
// fill pattern so that any stray write shows.
Prepared plain(const std::vector<double>& t, int ldc, int ldb, int colcapB) {
  const int n = static_cast<int>(t.size());
  Prepared p{std::vector<double>(static_cast<std::size_t>(ldc) * ldc, -7.25),
             std::vector<double>(static_cast<std::size_t>(ldb) * colcapB, -7.25)};
  spmat_plain(n, 2 * n - 2, n - 2, p.C.data(), t.data(), p.B.data(), ldc, ldb, n <= 100);
  return p;
}

Prepared fast(const std::vector<double>& t, int ldc, int ldb, int colcapB) {
  const int n = static_cast<int>(t.size());
  Prepared p{std::vector<double>(static_cast<std::size_t>(ldc) * ldc, -7.25),
             std::vector<double>(static_cast<std::size_t>(ldb) * colcapB, -7.25)};
  spmat(n, 2 * n - 2, n - 2, p.C.data(), t.data(), p.B.data(), ldc, colcapB, ldb);
  return p;
}

// C, and B as it is left, are bit for bit those of the plain steps, for small and
// medium counts with capacities larger than the counts (as in the Earth model).
TEST(Spmat, MatchesThePlainStepsBitForBit) {
  unsigned seed = 1;
  for (int n : {4, 5, 6, 7, 10, 33, 100}) {
    for (int trial = 0; trial < 3; ++trial) {
      const std::vector<double> t =
          trial == 0 ? random_knots(n, 0.0, 0.5, 1.5, seed++)
                     : random_knots(n, 6371.0 * trial - 3000.0, 1e-3, 50.0, seed++);
      const Prepared ref = plain(t, 100, 98, 198);
      const Prepared got = fast(t, 100, 98, 198);
      EXPECT_TRUE(same_bits(got.C, ref.C)) << "C, n = " << n << ", trial " << trial;
      EXPECT_TRUE(same_bits(got.B, ref.B)) << "B, n = " << n << ", trial " << trial;
      std::vector<double> C(100 * 100, -7.25), W(spmat_lean_size(n));
      spmat_lean(n, C.data(), t.data(), 100, W.data(), W.size());
      EXPECT_TRUE(same_bits(C, ref.C)) << "lean C, n = " << n << ", trial " << trial;
    }
  }
}

// The lean set-up on the real knot count gives C bit for bit, and so does the
// evaluation from the moments.
TEST(Spmat, LeanSetUpMatchesThePlainStepsOnTheRealShape) {
  for (int variant = 0; variant < 2; ++variant) {
    const std::vector<double> t =
        variant == 0 ? real_shape_knots() : random_knots(3515, 4.0, 1e-4, 0.02, 77);
    const int n = static_cast<int>(t.size()), m = n - 2;
    const Prepared ref = plain(t, n, m, 2 * n - 2);
    std::vector<double> C(static_cast<std::size_t>(n) * n, -7.25);
    std::vector<double> W(spmat_lean_size(n), -7.25);
    spmat_lean(n, C.data(), t.data(), n, W.data(), W.size());
    EXPECT_TRUE(same_bits(C, ref.C)) << "variant " << variant;
    // Evaluation from the moments equals intpl, at the grid of the resampling program.
    std::vector<double> y(n), M(n);
    for (int i = 0; i < n; ++i) y[i] = 20.0 * std::sin(5.3 * t[i]) + 0.01 * (i % 13);
    spline_moments(n, C.data(), n, y.data(), M.data());
    const double step = 26.25 / 3513;
    double point = 4.0 - step / 2.0;
    for (int i = 0; i < 3513 + 3; ++i) {
      point = point + step;
      double a = 0.0, b = 0.0;
      intpl(point, a, n, C.data(), t.data(), y.data(), n);
      spline_eval(point, b, n, t.data(), y.data(), M.data());
      ASSERT_EQ(std::memcmp(&a, &b, sizeof a), 0) << "variant " << variant << ", point " << i;
    }
  }
}

TEST(Intpl, MatchesThePlainEvaluationBitForBit) {
  const std::vector<double> t = random_knots(40, -3.0, 0.1, 1.0, 5);
  const int n = static_cast<int>(t.size());
  std::vector<double> y(n);
  std::mt19937_64 gen(9);
  std::uniform_real_distribution<double> val(-10.0, 10.0);
  for (double& v : y) v = val(gen);
  const Prepared p = fast(t, 100, 98, 198);
  for (double point = t[0] - 2.0; point < t[n - 1] + 2.0; point += 0.0371) {
    double r = 0.0;
    intpl(point, r, n, p.C.data(), t.data(), y.data(), 100);
    const double ref = intpl_plain(point, n, p.C.data(), t.data(), y.data(), 100);
    ASSERT_EQ(std::memcmp(&r, &ref, sizeof r), 0) << point;
  }
}

// At the knots, at t(n), outside the knots and at values that match no interval, intpl
// takes the interval of the plain ascending search and gives the plain result, and the
// evaluation from the moments gives the same bits.
TEST(Intpl, KnotsAndPointsOutsideMatchThePlainEvaluation) {
  const std::vector<double> t = random_knots(30, 4.0, 0.01, 0.9, 11);
  const int n = static_cast<int>(t.size());
  std::vector<double> y(n), M(n);
  for (int i = 0; i < n; ++i) y[i] = 7.0 * std::cos(1.7 * t[i]) - 0.3 * t[i];
  const Prepared p = fast(t, 100, 98, 198);
  spline_moments(n, p.C.data(), 100, y.data(), M.data());
  const double inf = std::numeric_limits<double>::infinity();
  std::vector<double> points = {std::nan(""), inf, -inf, t[0] - 5.0, t[n - 1] + 5.0, 1e300, -1e300};
  for (double k : t) {
    points.push_back(k);
    points.push_back(std::nextafter(k, -inf));
    points.push_back(std::nextafter(k, inf));
  }
  for (double point : points) {
    double r = 0.0, e = 0.0;
    intpl(point, r, n, p.C.data(), t.data(), y.data(), 100);
    spline_eval(point, e, n, t.data(), y.data(), M.data());
    const double ref = intpl_plain(point, n, p.C.data(), t.data(), y.data(), 100);
    EXPECT_EQ(std::memcmp(&r, &ref, sizeof r), 0) << "intpl at " << point;
    EXPECT_EQ(std::memcmp(&e, &ref, sizeof e), 0) << "spline_eval at " << point;
  }
}

double eval(const Prepared& p, const std::vector<double>& t, const std::vector<double>& y,
            double point, int ldc) {
  double r = 0.0;
  intpl(point, r, static_cast<int>(t.size()), p.C.data(), t.data(), y.data(), ldc);
  return r;
}

// A cubic polynomial on uneven knots is reproduced everywhere: inside the knots, before
// them (by the last interval's cubic, which is the same polynomial) and beyond them;
// its second derivatives come out of C; a straight line has none.
TEST(Spline, ReproducesCubicsAndLines) {
  for (int n : {4, 5, 12, 60}) {
    const std::vector<double> t = random_knots(n, -1.3, 0.05, 0.6, 100 + n);
    auto cubic = [](double x) { return ((0.7 * x - 1.1) * x + 0.4) * x - 2.0; };
    auto cubic2 = [](double x) { return 6.0 * 0.7 * x - 2.0 * 1.1; };
    auto line = [](double x) { return 3.5 - 0.8 * x; };
    std::vector<double> yc(n), yl(n);
    for (int i = 0; i < n; ++i) {
      yc[i] = cubic(t[i]);
      yl[i] = line(t[i]);
    }
    const Prepared p = fast(t, 100, 98, 198);
    for (int i = 0; i < n; ++i) {
      double mc = 0.0, ml = 0.0;
      for (int j = 0; j < n; ++j) {
        mc += p.C[j * 100 + i] * yc[j];
        ml += p.C[j * 100 + i] * yl[j];
      }
      EXPECT_NEAR(mc, cubic2(t[i]), 1e-9) << "n = " << n << ", knot " << i;
      EXPECT_NEAR(ml, 0.0, 1e-10) << "n = " << n << ", knot " << i;
    }
    const double span = t[n - 1] - t[0];
    // Points before t(1) take the cubic of the last interval, far from it: its rounding
    // grows with the cube of the distance, hence the wider tolerance there.
    for (double x = t[0] - 0.25 * span; x <= t[n - 1] + 0.25 * span; x += span / 97.0) {
      const double c = cubic(x), l = line(x), tol = x < t[0] ? 1e-6 : 1e-10;
      EXPECT_NEAR(eval(p, t, yc, x, 100), c, tol * (1.0 + std::abs(c))) << n << ", x = " << x;
      EXPECT_NEAR(eval(p, t, yl, x, 100), l, tol * (1.0 + std::abs(l))) << n << ", x = " << x;
    }
  }
}

TEST(Spline, KnotsRowSumsAndTheLastInterval) {
  const std::vector<double> t = random_knots(25, 2.0, 0.1, 2.0, 42);
  const int n = static_cast<int>(t.size());
  std::vector<double> y(n);
  for (int i = 0; i < n; ++i) y[i] = std::sin(t[i]) * 10.0;
  const Prepared p = fast(t, 100, 98, 198);
  for (int i = 0; i < n; ++i) {
    double sum = 0.0, size = 0.0;
    for (int j = 0; j < n; ++j) {
      sum += p.C[j * 100 + i];
      size += std::abs(p.C[j * 100 + i]);
    }
    EXPECT_LE(std::abs(sum), 1e-13 * size) << "row " << i + 1;
  }
  // At a knot the value itself; at t(n) the last interval gives y(n) exactly.
  for (int i = 0; i < n; ++i) EXPECT_NEAR(eval(p, t, y, t[i], 100), y[i], 1e-12) << i;
  EXPECT_EQ(eval(p, t, y, t[n - 1], 100), y[n - 1]);
  // Beyond t(n) the cubic of the last interval goes on: its third difference is constant.
  const double h = 0.25, x0 = t[n - 1] + 0.1;
  double d3[2];
  for (int s = 0; s < 2; ++s) {
    const double x = x0 + s * 3.0;
    d3[s] = eval(p, t, y, x + 3 * h, 100) - 3 * eval(p, t, y, x + 2 * h, 100) +
            3 * eval(p, t, y, x + h, 100) - eval(p, t, y, x, 100);
  }
  EXPECT_NEAR(d3[0], d3[1], 1e-9 * std::abs(d3[0]) + 1e-9);
}

TEST(Spline, RefusesCountsOutsideItsDomain) {
  std::vector<double> C(100 * 100), B(98 * 198), t = random_knots(101, 0.0, 1.0, 2.0, 3);
  auto refused = [](auto call, const char* words) {
    try {
      call();
    } catch (const std::invalid_argument& e) {
      EXPECT_NE(std::string(e.what()).find(words), std::string::npos) << e.what();
      return;
    }
    ADD_FAILURE() << "not refused: " << words;
  };
  refused([&] { spmat(3, 4, 1, C.data(), t.data(), B.data(), 100, 198, 98); }, "at least 4");
  refused([&] { spmat(101, 200, 99, C.data(), t.data(), B.data(), 100, 198, 98); }, "exceed");
  refused([&] { spmat(100, 198, 98, C.data(), t.data(), B.data(), 100, 197, 98); },
          "smaller than");
  refused([&] { spmat(10, 20, 8, C.data(), t.data(), B.data(), 100, 198, 98); },
          "work columns must be 18");
  refused([&] { spmat_lean(2, C.data(), t.data(), 100, B.data(), B.size()); }, "at least 4");
  refused([&] { spmat_lean(101, C.data(), t.data(), 100, B.data(), B.size()); }, "exceed");
  refused([&] { spmat_lean(100, C.data(), t.data(), 100, B.data(), spmat_lean_size(100) - 1); },
          "smaller than");
  std::vector<double> M(101);
  refused([&] { spline_moments(101, C.data(), 100, t.data(), M.data()); }, "exceed");
  double r = 0.0;
  refused([&] { intpl(0.5, r, 3, C.data(), t.data(), t.data(), 100); }, "at least 4");
  refused([&] { intpl(0.5, r, 101, C.data(), t.data(), t.data(), 100); }, "exceed");
}

// The banded solve gives the second derivatives of the dense route to rounding, on
// irregular knots (the smallest count and a few hundred), and the walk of the sorted
// evaluation gives spline_eval's bits at points inside, on and beyond the knots.
TEST(SplineBand, AgreesWithTheDenseRouteAndEvaluatesAlike) {
  for (int n : {4, 5, 300}) {
    std::mt19937_64 rng(n);
    std::uniform_real_distribution<double> step(0.5, 3.0), value(-50.0, 50.0);
    std::vector<double> t(n), y(n);
    double tk = 10.0;
    for (int i = 0; i < n; ++i) {
      t[i] = tk;
      tk += step(rng);
      y[i] = value(rng);
    }
    std::vector<double> C(static_cast<std::size_t>(n) * n), W(spmat_lean_size(n)), dense(n), band(n);
    spmat_lean(n, C.data(), t.data(), n, W.data(), W.size());
    spline_moments(n, C.data(), n, y.data(), dense.data());
    spline_moments_band(n, t.data(), y.data(), band.data());
    double scale = 0.0;
    for (double m : dense) scale = std::max(scale, std::abs(m));
    for (int i = 0; i < n; ++i) EXPECT_NEAR(band[i], dense[i], 1e-12 * scale) << "n " << n << " knot " << i;

    std::vector<double> points;
    for (double p = t[0] - 2.0; p < t[n - 1] + 2.0; p += 0.37) points.push_back(p);
    for (double k : t) points.push_back(k);
    std::sort(points.begin(), points.end());
    std::vector<double> sorted(points.size());
    spline_eval_sorted(static_cast<int>(points.size()), points.data(), sorted.data(), n, t.data(), y.data(), band.data());
    for (std::size_t p = 0; p < points.size(); ++p) {
      double r = 0.0;
      spline_eval(points[p], r, n, t.data(), y.data(), band.data());
      EXPECT_EQ(std::memcmp(&r, &sorted[p], sizeof r), 0) << "point " << points[p];
    }
  }
  const double t[4] = {0, 1, 2, 3}, y[4] = {0, 0, 0, 0}, back[2] = {2.0, 1.0};
  double M[4], r[2];
  EXPECT_THROW(spline_moments_band(3, t, y, M), std::invalid_argument);
  EXPECT_THROW(spline_eval_sorted(2, back, r, 4, t, y, M), std::invalid_argument);
}

}  // namespace

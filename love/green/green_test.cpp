// Tests of the Legendre recurrence, the Kummer sums of the Green's functions against
// closed forms, a spherical cap load computed two ways, the interpolation between
// solved degrees, and the angle lists.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "angle_list.hpp"
#include "disk_load.hpp"
#include "constants.hpp"
#include "failure.hpp"
#include "green_functions.hpp"
#include "green_sums.hpp"
#include "legendre.hpp"
#include "load_degrees.hpp"

namespace {

using love::LoadAsymptotes;

constexpr double DEG = suite::PI / 180.0;

// P_n and dP_n/dθ by the plain three-term recurrences in long double (cos θ rounded in
// long double, good to 1e-19), the associated function P_n^1 = sin θ P'_n for the
// derivative.
void reference_legendre(long double theta, int nmax, std::vector<long double>& p,
                        std::vector<long double>& dp) {
  const long double x = std::cos(theta);
  const long double sn = std::sin(theta);
  p.assign(nmax + 1, 0.0L);
  dp.assign(nmax + 1, 0.0L);
  std::vector<long double> p1(nmax + 1, 0.0L);
  p[0] = 1.0L;
  if (nmax >= 1) {
    p[1] = x;
    p1[1] = sn;
  }
  for (int n = 2; n <= nmax; ++n) {
    p[n] = ((2 * n - 1) * x * p[n - 1] - (n - 1) * p[n - 2]) / n;
    p1[n] = ((2 * n - 1) * x * p1[n - 1] - n * p1[n - 2]) / (n - 1);
  }
  for (int n = 0; n <= nmax; ++n) dp[n] = -p1[n];
}

TEST(Legendre, MatchesLongDoubleRecurrenceAtEveryAngle) {
  const int nmax = 3000;
  for (double deg : {1e-4, 0.01, 1.0, 45.0, 90.0, 91.0, 135.0, 179.99, 180.0}) {
    SCOPED_TRACE(deg);
    std::vector<double> p, dp;
    love::legendre_table(deg * DEG, nmax, p, dp);
    std::vector<long double> rp, rdp;
    reference_legendre(static_cast<long double>(deg) * (3.14159265358979323846264338327950288L / 180.0L),
                       nmax, rp, rdp);
    for (int n = 0; n <= nmax; ++n) {
      ASSERT_NEAR(p[n], static_cast<double>(rp[n]), 2e-13) << "n = " << n;
      ASSERT_NEAR(dp[n], static_cast<double>(rdp[n]), 2e-13 * (1.0 + n * (n + 1.0) / 2.0)) << "n = " << n;
    }
  }
}

// At a right angle the polynomials have closed forms: |P_2m(0)| = Γ(m+½)/(√π Γ(m+1)),
// dP_n/dθ = −P'_n(0) = −n P_{n−1}(0); near the pole P_n(cos θ) ≈ (θ/sin θ)^½ J0((n+½)θ)
// with an error of order θ², which a recurrence on cos θ itself misses by 5e-7 at
// 1e-4 degrees and degree 1e5.
TEST(Legendre, ClosedFormsAtLargeDegree) {
  const int nmax = 1000000;
  std::vector<double> p, dp;
  love::legendre_table(0.5 * suite::PI, nmax, p, dp);
  auto p_even_at_zero = [](int n) {
    const double m = n / 2;
    const double mag = std::exp(std::lgamma(m + 0.5) - std::lgamma(m + 1.0)) / std::sqrt(suite::PI);
    return (n / 2) % 2 == 0 ? mag : -mag;
  };
  for (int n : {10, 1000, 100000, 999998, 1000000}) {
    // Rounding accumulates as √n ε to n ε over the degrees, against values of 1/√n.
    EXPECT_NEAR(p[n], p_even_at_zero(n), 1e-12) << n;
    EXPECT_NEAR(p[n - 1], 0.0, 1e-12) << n;
    EXPECT_NEAR(dp[n - 1], -(n - 1) * p_even_at_zero(n - 2), 1e-12 * n) << n;
  }
  const double theta = 1e-4 * DEG;
  love::legendre_table(theta, 100000, p, dp);
  for (int n : {1000, 30000, 100000}) {
    const double mh = std::sqrt(theta / std::sin(theta)) * std::cyl_bessel_j(0.0, (n + 0.5) * theta);
    EXPECT_NEAR(p[n], mh, 1e-11) << n;
  }
}

// Synthetic load numbers whose series have closed forms that the Kummer pieces do not
// share: h'_n = H + c/(n+1), k'_n = K/(n+2), l'_n = L/(n+2), summed with
// Σ P_n/(n+1) = ln(1 + 1/s) and Σ P_n/(n+2) = 2s − 1 + cos θ ln(1 + 1/s) (s = sin(θ/2))
// and their θ-derivatives.
struct Synthetic {
  double H = -6.2, c = 3.0, K = -2.5, L = 1.3;
  love::LoadNumbersByDegree numbers(int nmax) const {
    love::LoadNumbersByDegree x;
    for (int n = 0; n <= nmax; ++n) {
      x.h.push_back(H + c / (n + 1.0));
      x.k.push_back(K / (n + 2.0));
      x.l.push_back(L / (n + 2.0));
    }
    return x;
  }
  // h'_n = H + c/n + …, n k'_n = K − 2K/(n+1) + …, n l'_n = L − 2L/(n+1) + …
  LoadAsymptotes limits() const { return {H, K, L, c, -2.0 * K, -2.0 * L}; }
};

// The normalised associated functions: their closed forms at low degree, √(2l+1) P_l for
// m = 0 at every degree, and the orthonormality ∫ P̄_lm P̄_l'm sin θ dθ = 2 (2 − δ_m0) δ_ll'
// by Gauss-Legendre quadrature exact for the products.
TEST(Legendre, NormalizedAssociatedFunctions) {
  std::vector<double> p, zonal, dz;
  for (double theta : {1e-3, 0.4, 1.3, 2.9}) {
    const double c = std::cos(theta), s = std::sin(theta);
    love::normalized_legendre_order(c, s, 0, 300, p);
    love::legendre_table(theta, 300, zonal, dz);
    for (int l = 0; l <= 300; ++l) EXPECT_NEAR(p[l], std::sqrt(2.0 * l + 1.0) * zonal[l], 1e-12 * std::sqrt(2.0 * l + 1.0));
    love::normalized_legendre_order(c, s, 1, 2, p);
    EXPECT_NEAR(p[0], std::sqrt(3.0) * s, 1e-15);
    EXPECT_NEAR(p[1], std::sqrt(15.0) * s * c, 1e-15);
    love::normalized_legendre_order(c, s, 2, 3, p);
    EXPECT_NEAR(p[0], std::sqrt(15.0) / 2.0 * s * s, 1e-15);
    EXPECT_NEAR(p[1], std::sqrt(105.0) / 2.0 * s * s * c, 1e-14);
  }
  // 200 Gauss-Legendre nodes in cos θ integrate polynomials to degree 399 exactly.
  const int n = 200;
  std::vector<double> x, w;
  love::gauss_legendre(n, x, w);
  for (int m : {0, 1, 7, 150}) {
    const int lmax = 199;
    std::vector<double> gram(static_cast<std::size_t>((lmax - m + 1) * (lmax - m + 1)), 0.0);
    for (int k = 0; k < n; ++k) {
      love::normalized_legendre_order(x[k], std::sqrt(1.0 - x[k] * x[k]), m, lmax, p);
      for (int a = 0; a <= lmax - m; ++a)
        for (int b = 0; b <= lmax - m; ++b) gram[static_cast<std::size_t>(a * (lmax - m + 1) + b)] += w[k] * p[a] * p[b];
    }
    for (int a = 0; a <= lmax - m; ++a)
      for (int b = 0; b <= lmax - m; ++b)
        ASSERT_NEAR(gram[static_cast<std::size_t>(a * (lmax - m + 1) + b)], a == b ? (m == 0 ? 2.0 : 4.0) : 0.0, 1e-11)
            << m << " " << a << " " << b;
  }
  EXPECT_THROW(love::normalized_legendre_order(1.0, 0.0, 3, 2, p), std::invalid_argument);
}

TEST(GreenSums, SyntheticLoveNumbersAgainstClosedForms) {
  const Synthetic syn;
  const love::LoadNumbersByDegree x = syn.numbers(100000);
  // The tolerances cover the remainder beyond degree 1e5: of order 1/n² a term, and
  // for the tilt, whose terms grow as √n (and as n² near 180 degrees) with the
  // derivative, falling as N^(-3/2) only. The derivatives' scale is at least 1 (they
  // vanish at 180 degrees).
  struct Case {
    double deg, tol, tol_tilt;
  };
  for (const Case& cs : {Case{1e-4, 1e-8, 1e-8}, Case{1e-2, 1e-9, 1e-8}, Case{1.0, 1e-10, 1e-8},
                         Case{10.0, 1e-10, 1e-8}, Case{90.0, 1e-9, 1e-7}, Case{179.0, 1e-9, 1e-6},
                         Case{180.0, 1e-9, 1e-6}}) {
    SCOPED_TRACE(cs.deg);
    const double theta = cs.deg * DEG;
    const double s = std::sin(theta / 2), c2 = std::cos(theta / 2);
    const double lg = std::log(1.0 + 1.0 / s);
    const double dlg = -c2 / (2.0 * s * (1.0 + s));
    const double q = 2.0 * s - 1.0 + std::cos(theta) * lg;
    const double dq = c2 - std::sin(theta) * lg + std::cos(theta) * dlg;
    const double sum_p = 1.0 / (2.0 * s), sum_dp = -c2 / (4.0 * s * s);
    love::GreenWork work;
    const love::GreenSums got = love::green_sums(x.h, x.k, x.l, syn.limits(), theta, work);
    const double u = syn.H * sum_p + syn.c * lg;
    const double v = syn.L * dq;
    // (n+1) k'_n = K − K/(n+2).
    const double g = -1.0 / (4.0 * s) + 2.0 * syn.H * sum_p + 2.0 * syn.c * lg - syn.K * (sum_p - q);
    const double tilt = (syn.H - 1.0) * sum_dp + syn.c * dlg - syn.K * dq;
    EXPECT_NEAR(got.u, u, cs.tol * std::fabs(u));
    EXPECT_NEAR(got.g, g, cs.tol * std::fabs(g));
    EXPECT_NEAR(got.v, v, 1e-8 * std::max(std::fabs(v), 1.0));
    EXPECT_NEAR(got.tilt, tilt, cs.tol_tilt * std::max(std::fabs(tilt), 1.0));
  }
}

TEST(GreenSums, SphericalCapTwoWays) {
  const int nmax = 100000;
  const double H = -6.0, n0 = 300.0;
  love::LoadNumbersByDegree x;
  for (int n = 0; n <= nmax; ++n) {
    x.h.push_back(H + 2.5 / (1.0 + n / n0));
    x.k.push_back(-1.0 / (n + 2.0));
    x.l.push_back(0.4 / (n + 1.0));
  }
  const LoadAsymptotes lim{H, -1.0, 0.4};
  const love::EarthScale earth{6.371e6, 5.97e24, 9.82};
  const double sigma0 = 1000.0;  // kg/m²
  for (double alpha_deg : {0.05, 1.0, 20.0}) {
    SCOPED_TRACE(alpha_deg);
    const double alpha = alpha_deg * DEG;
    // Path 1: Σ h'_n (4π a² σ_n / (2n+1)) (a/M_e), σ_n = σ0 (P_{n−1} − P_{n+1})(cos α)/2.
    std::vector<double> p, dp;
    love::legendre_table(alpha, nmax + 1, p, dp);
    const double a = earth.radius;
    double sum = x.h[0] * (1.0 - p[1]) / 2.0;
    for (int n = 1; n <= nmax; ++n) sum += x.h[n] * (p[n - 1] - p[n + 1]) / 2.0 / (2.0 * n + 1.0);
    const double by_coefficients = a / earth.mass * 4.0 * suite::PI * a * a * sigma0 * sum;
    // Path 2: ∫_0^α u(θ) σ0 2π a² sin θ dθ, θ = α τ² (which smooths the logarithm at
    // θ = 0), Gauss-Legendre on 48 nodes of each of 8 pieces of τ.
    static const double gx[4] = {0.1834346424956498, 0.5255324099163290, 0.7966664774136267,
                                 0.9602898564975363};
    static const double gw[4] = {0.3626837833783620, 0.3137066458778873, 0.2223810344533745,
                                 0.1012285362903763};
    std::vector<double> tau_nodes, weights;
    const int pieces = 48;
    for (int i = 0; i < pieces; ++i)
      for (int j = 0; j < 4; ++j)
        for (int sgn : {-1, 1}) {
          const double mid = (i + 0.5) / pieces, half = 0.5 / pieces;
          tau_nodes.push_back(mid + sgn * gx[j] * half);
          weights.push_back(gw[j] * half);
        }
    std::vector<double> thetas;
    for (double t : tau_nodes) thetas.push_back(alpha * t * t / DEG);
    const std::vector<love::GreenPoint> g = love::green_functions(x, lim, earth, thetas);
    double integral = 0.0;
    for (std::size_t i = 0; i < g.size(); ++i) {
      const double theta = thetas[i] * DEG;
      integral += weights[i] * g[i].u * std::sin(theta) * 2.0 * alpha * tau_nodes[i];
    }
    const double by_green = integral * sigma0 * 2.0 * suite::PI * a * a;
    EXPECT_NEAR(by_green, by_coefficients, 1e-4 * std::fabs(by_coefficients));
  }
}

// The cap's integral of a kernel of distance against Funk–Hecke: a zonal P_n(cos ψ)
// integrates to w_n P_n(cos θ) and its gradient dP_n/dψ, as a component away from the
// load, to w_n dP_n/dθ away from the cap's centre, with w_n = 2π ∫_{cos α}^1 P_n. Small,
// large and all but whole caps; stations at the centre, inside, at the rim, outside
// and with the antipode in the cap.
TEST(CapIntegral, ZonalKernelsAgainstFunkHecke) {
  for (double alpha : {0.01, 0.7, 2.9}) {
    for (double theta : {0.0, 0.3 * alpha, alpha, 1.2 * alpha, 0.5 * (alpha + suite::PI), suite::PI}) {
      if (theta > suite::PI) continue;
      for (int n : {0, 1, 2, 7}) {
        SCOPED_TRACE(::testing::Message() << "alpha " << alpha << " theta " << theta << " n " << n);
        std::vector<double> pa, dpa, pt, dpt;
        love::legendre_table(alpha, n + 1, pa, dpa);
        const double w = n == 0 ? 2.0 * suite::PI * (1.0 - std::cos(alpha))
                                : 2.0 * suite::PI * (pa[n - 1] - pa[n + 1]) / (2.0 * n + 1.0);
        double p = 1.0, dp = 0.0;
        if (theta > 0.0) {
          love::legendre_table(theta, n, pt, dpt);
          p = pt[n];
          dp = dpt[n];
        }
        const auto kernel = [n](double psi) {
          std::vector<double> q, dq;
          love::legendre_table(psi, n, q, dq);
          return love::GreenSums{q[n], dq[n], 2.0 * q[n], 3.0 * dq[n]};
        };
        const love::GreenSums got = love::cap_integral(kernel, alpha, theta);
        const double scale = std::fabs(w) + 1e-3 * alpha * alpha;
        EXPECT_NEAR(got.u, w * p, 1e-11 * scale);
        EXPECT_NEAR(got.g, 2.0 * w * p, 2e-11 * scale);
        EXPECT_NEAR(got.v, w * dp, 1e-11 * scale * (n + 1));
        EXPECT_NEAR(got.tilt, 3.0 * w * dp, 3e-11 * scale * (n + 1));
      }
    }
  }
}

TEST(LoadDegrees, LadderAndInterpolationBetweenRungs) {
  const std::vector<int> d = love::load_degrees(1000, 100000, 40);
  ASSERT_EQ(d[1000], 1000);
  for (int n = 0; n <= 1000; ++n) ASSERT_EQ(d[n], n);
  EXPECT_EQ(d.back(), 100000);
  for (std::size_t i = 1; i < d.size(); ++i) ASSERT_LT(d[i - 1], d[i]);
  EXPECT_EQ(d.size(), 1001u + 80u);
  // Smooth numbers with a transition near degree 3000; their values at the ladder's
  // degrees are filled in between to better than 1e-6 of the remainders.
  const LoadAsymptotes lim{-6.0, -1.2, 0.8};
  auto h = [](double n) { return -6.0 + 3.0 / (1.0 + n / 3000.0); };
  auto k = [](double n) { return (-1.2 + 500.0 / (n + 3000.0)) / n; };
  auto l = [](double n) { return (0.8 - 90.0 / (n + 2500.0)) / n; };
  std::vector<love::LoadNumbersAt> solved;
  for (int n : d) solved.push_back({n, h(n), n == 0 ? 0.0 : k(n), n == 0 ? 0.0 : l(n)});
  const love::LoadNumbersByDegree f = love::fill_load_numbers(solved, lim);
  ASSERT_EQ(f.h.size(), 100001u);
  for (int n : {1000, 1001, 1029, 1100, 3163, 5000, 31622, 77777, 99999, 100000}) {
    EXPECT_NEAR(f.h[n], h(n), 1e-6 * std::fabs(h(n) - lim.h)) << n;
    EXPECT_NEAR(n * f.k[n], n * k(n), 1e-6 * std::fabs(n * k(n) - lim.nk)) << n;
    EXPECT_NEAR(n * f.l[n], n * l(n), 1e-6 * std::fabs(n * l(n) - lim.nl)) << n;
  }
}

TEST(AngleList, ListsAndRanges) {
  EXPECT_EQ(love::angle_list("1,10,90"), (std::vector<double>{1, 10, 90}));
  EXPECT_EQ(love::angle_list("1e-4"), (std::vector<double>{1e-4}));
  EXPECT_EQ(love::angle_list("10-40:10"), (std::vector<double>{10, 20, 30, 40}));
  EXPECT_EQ(love::angle_list("10-35:10"), (std::vector<double>{10, 20, 30, 35}));
  const std::vector<double> r = love::angle_list("1e-4-180");
  ASSERT_EQ(r.size(), 64u);  // 1e-4 … 10^2.2 = 158.5 in tenths of a decade, then 180
  EXPECT_EQ(r.front(), 1e-4);
  EXPECT_NEAR(r[10], 1e-3, 1e-18);
  EXPECT_NEAR(r[62], 158.48931924611142, 1e-12);
  EXPECT_EQ(r.back(), 180.0);
  EXPECT_EQ(love::angle_list("1-10/1,90"), (std::vector<double>{1, 10, 90}));
  // The disk's list may hold its centre.
  EXPECT_EQ(love::angle_list_from_zero("0,0-2:1"), (std::vector<double>{0, 0, 1, 2}));
  EXPECT_THROW(love::angle_list("0"), rec::Failure);
  EXPECT_THROW(love::angle_list_from_zero("0-1"), rec::Failure);
}

TEST(AngleList, BadListsAreRefusedNamingTheItem) {
  struct Case {
    const char* text;
    const char* says;
  };
  for (const Case& c : {Case{"", "empty"}, Case{"1,,2", "\"\" is an empty item"},
                        Case{"abc", "\"abc\" is not a number"}, Case{"0", "outside"},
                        Case{"181", "outside"}, Case{"-1", "outside"}, Case{"nan", "not a number"},
                        Case{"10-1", "end is not above"}, Case{"1-10/0", "per decade"},
                        Case{"1-10/2.5", "per decade"}, Case{"1-10:0", "positive step"},
                        Case{"1-10:x", "positive step"}, Case{"1e-9-180:1e-9", "more than 100000"},
                        Case{"1-2-3", "not a number"}, Case{"1 ,2", "not a number"}}) {
    SCOPED_TRACE(c.text);
    try {
      love::angle_list(c.text);
      ADD_FAILURE() << "accepted";
    } catch (const rec::Failure& e) {
      EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
    }
  }
}

TEST(GreenTable, SeventeenDigitsAndTheNormalisedColumns) {
  const Synthetic syn;
  const love::LoadNumbersByDegree x = syn.numbers(2000);
  const love::EarthScale earth{6.371e6, 5.97e24, 9.82};
  const std::vector<love::GreenPoint> pts = love::green_functions(x, syn.limits(), earth, {1.0, 90.0});
  love::GreenTableHeader h;
  h.model = "test";
  h.gravitational_constant = 6.674e-11;
  h.frame = "CE";
  h.earth = earth;
  std::ostringstream out;
  love::write_green_table(out, h, pts);
  std::istringstream in(out.str());
  std::string line;
  std::vector<std::vector<double>> rows;
  while (std::getline(in, line)) {
    if (line[0] == '#') continue;
    std::istringstream f(line);
    std::vector<double> row;
    std::string field;
    while (f >> field) {
      EXPECT_EQ(field.find('E'), 18u + (field[0] == '-')) << field;  // d.16 digits then E
      row.push_back(std::stod(field));
    }
    rows.push_back(row);
  }
  ASSERT_EQ(rows.size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    ASSERT_EQ(rows[i].size(), 8u);
    const double arc = earth.radius * pts[i].theta * DEG;
    EXPECT_EQ(rows[i][4], pts[i].u);
    EXPECT_EQ(rows[i][7], pts[i].tilt);
    EXPECT_NEAR(rows[i][1], 1e12 * arc * pts[i].u, 1e-15 * std::fabs(rows[i][1]));
    EXPECT_NEAR(rows[i][3], 1e18 * arc * pts[i].g, 1e-15 * std::fabs(rows[i][3]));
  }
}

}  // namespace

// The columns of 24 never run together: a value that fills its column (a negative one
// with a three-digit exponent, as u at 1e-200 degrees) or is not finite (tilt there) is
// refused, naming the angle and the column, and nothing of the table is written; a
// positive one with a three-digit exponent keeps its blank.
TEST(GreenTable, ColumnsNeverRunTogether) {
  love::GreenTableHeader h;
  h.model = "test";
  h.earth = love::EarthScale{6.371e6, 5.97e24, 9.82};
  const struct {
    const char* what;
    love::GreenPoint point;  // theta, u, v, g, tilt
    const char* report;      // "" when written
  } cases[] = {
      {"three-digit exponents with room", {1e-100, -1.2e96, -1.1e95, -8.3e92, 5.5e191}, ""},
      {"u that fills its column", {1e-200, -1.1662689941653541e196, -1.2e195, -8.4e192, 1.0},
       "the Green's functions at theta = 1e-200 degrees: u: the value -1.16627e+196 needs 24 characters (its "
       "exponent has three digits), more than the 23 that its column of 24 holds beside a blank; choose angles "
       "nearer 1 degree"},
      {"tilt that is not finite", {1.0, -1.0, -1.0, -1.0, INFINITY},
       "the Green's functions at theta = 1 degrees: tilt: the value inf is not a finite number"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::ostringstream out;
    try {
      love::write_green_table(out, h, {c.point});
      EXPECT_STREQ(c.report, "");
      const std::string text = out.str();
      const std::string row = text.substr(text.rfind('\n', text.size() - 2) + 1);
      ASSERT_EQ(row.size(), 8u * 24u + 1u) << row;
      for (std::size_t k = 0; k < 8; ++k) EXPECT_EQ(row[24 * k], ' ') << row;
    } catch (const rec::Failure& f) {
      EXPECT_EQ(std::string(f.what()).rfind(c.report, 0), 0u) << f.what();
      EXPECT_NE(std::string(c.report), "");
      EXPECT_EQ(out.str(), "");
    }
  }
}

// The Love numbers of a layered model: the integration of each degree from its starting
// radius to the surface, through solid and fluid layers, and the surface conditions.
#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <type_traits>
#include <exception>
#include <mutex>
#include <string>

#include "failure.hpp"
#include "integrator.hpp"
#include "love_internal.hpp"
#include "worker_pool.hpp"

namespace love {

namespace {

// Every routine below that carries solutions is a template over their components: double
// (the elastic numbers, love_numbers) or Cplx (the numbers at a period, love_numbers_at).
// The real instantiation is the arithmetic it always was; the helpers here are the
// operations whose complex form differs: the conjugate of an inner product, |v|^2, the
// largest part of a component (for the power-of-two scaling) and finiteness.
using Cplx = std::complex<double>;
inline double conj_of(double v) { return v; }
inline Cplx conj_of(const Cplx& v) { return std::conj(v); }
inline double square(double v) { return v * v; }
inline double square(const Cplx& v) { return std::norm(v); }
inline double largest_part(double v) { return std::fabs(v); }
inline double largest_part(const Cplx& v) { return std::max(std::fabs(v.real()), std::fabs(v.imag())); }
inline double scaled2(double v, int e) { return std::ldexp(v, e); }
inline Cplx scaled2(const Cplx& v, int e) { return Cplx(std::ldexp(v.real(), e), std::ldexp(v.imag(), e)); }
inline bool finite(double v) { return std::isfinite(v); }
inline bool finite(const Cplx& v) { return std::isfinite(v.real()) && std::isfinite(v.imag()); }

// The properties with the moduli of the instantiation: real ones, or those at the period.
template <class T>
struct PropsFor;
template <>
struct PropsFor<double> {
  using type = Props;
  static Props at(const Profile& P, const Segment& s, double x) { return P.at(s, x); }
};
template <>
struct PropsFor<Cplx> {
  using type = ComplexProps;
  static ComplexProps at(const Profile& P, const Segment& s, double x) { return P.at_period(s, x); }
};

// Scaled variables. With K = n - 1 (K = 1 for n = 0) and the row offsets
// o = (0, -1, 0, -1, 1, 0), the physical solution is y_i = x^(K + o_i) d_i z_i with
// d = (1, n', 1/n', 1, 1/n', 1), n' = max(n, 1): the common growth x^K is never formed
// (boundary conditions are homogeneous in it), and d balances the components so that
// every one of them is of order one in a solution (y2 ~ n mu y1, y3 ~ y1 / n,
// y5 ~ rho y1 / n). In a fluid the pair y5 = x^(K+1) z5 / n', y7 = x^K z7.
// yhat_i = x^o_i d_i z_i is the solution with x^K taken out.
//
// The tide (degree n >= 2) is solved for the deformation alone: the solution is
// y_W + ytilde with y_W = (0, 0, 0, 0, W, dW/dr), W = x^n the tidal potential, and
// ytilde the particular solution that the forcing drives (docs/love-solver.md derives
// it). In the scaled variables y_W is the constant z_W = (0, 0, 0, 0, n, n) in a solid,
// and the source of ytilde is B z_W = (0, -rho x, 0, -rho x, 0, 0); in a fluid
// z_W = (n, n - 4 pi G rho x / g) and the source is (0, 4 pi G x (d rho / dx) / g).
// ytilde is carried as one more column after the homogeneous ones, with the steps that
// they choose (so that the load numbers keep every bit), never rescaled (its source
// fixes its size) and never mixed with them; it starts deeper (tide_start).
constexpr double OFFSET[6] = {0.0, -1.0, 0.0, -1.0, 1.0, 0.0};

// The start of the tide's deformation below that of the homogeneous solutions, and the
// tolerance of its integration alone up to there (see tide_start).
constexpr double TIDE_DEEPER = 1e-4;
constexpr double TIDE_TIGHTER = 0.01;
// The degree from which the tide has an integration of its own (see solve_degree).
constexpr int TIDE_APART = 3000;

struct Degree {
  const Profile* P = nullptr;
  int n = 0;
  double N = 0.0, L = 0.0, np = 1.0, K = 0.0;
  double d[6] = {1, 1, 1, 1, 1, 1};
  const Segment* seg = nullptr;
  int cols = 3;             // homogeneous solid solutions (0: the tide's deformation alone)
  bool tide = false;        // the tide's deformation is carried too
  bool increments = false;  // the steps extrapolate increments (the tide's own pass)
};

double xo(double x, int i) { return OFFSET[i] < 0.0 ? 1.0 / x : (OFFSET[i] > 0.0 ? x : 1.0); }

// The scaled system matrix B of the solid system at x, with the properties p there:
// dz/dx = B z.
template <class T, class Pr>
void solid_matrix(const Degree& D, const Pr& p, double x, T B[6][6]) {
  const double rho = p.rho, g = p.g;
  const T mu = p.mu, lam = p.lam;
  const double W = D.P->W, S = D.P->S, F = D.P->F;
  const double L = D.L, np = D.np, K = D.K;
  const T beta = lam + 2.0 * mu;
  const T kappa = 3.0 * lam + 2.0 * mu;
  const double GR = 3.0 * rho;  // 4 pi G rho in the units of the solve
  for (int i = 0; i < 6; ++i)
    for (int k = 0; k < 6; ++k) B[i][k] = 0.0;
  const T A11 = -2.0 * lam / (x * beta);
  const T A12 = 1.0 / beta;
  const T A13 = L * lam / (x * beta);
  const T A21 = 4.0 * (mu * kappa / (x * beta) - rho * g) / x - 2.0 * rho * W - S * rho;
  const T A22 = -4.0 * mu / (x * beta);
  const T A23 = L * (rho * g - 2.0 * mu * kappa / (x * beta)) / x + F * rho;
  const double A24 = L / x;
  const double A26 = -rho;
  B[0][0] = A11 - K / x;
  B[0][1] = A12 * np / x;
  B[0][2] = A13 / np;
  B[1][0] = A21 * x / np;
  B[1][1] = A22 - (K - 1.0) / x;
  B[1][2] = A23 * x / (np * np);
  B[1][3] = A24 / np;
  B[1][5] = A26 * x / np;
  if (D.n != 0) {
    const T A41 = (rho * g - 2.0 * mu * kappa / (x * beta)) / x + F * rho / L;
    const T A42 = -lam / (x * beta);
    const T A43 = 2.0 * mu * ((2.0 * L - 1.0) * lam + (2.0 * L - 2.0) * mu) / (x * beta * x) - S * rho + F * rho / L;
    B[2][0] = -np / x;  // A31 = -1/x
    B[2][2] = 1.0 / x - K / x;
    B[2][3] = np / (mu * x);  // A34 = 1/mu
    B[3][0] = A41 * x;
    B[3][1] = A42 * np;
    B[3][2] = A43 * x / np;
    B[3][3] = -3.0 / x - (K - 1.0) / x;
    B[3][4] = -rho / x * x * x / np;  // A45 = -rho/x
    B[5][2] = -GR * L / x / np;       // A63
    B[5][4] = L / (x * x) * x / np;   // A65
  }
  B[4][0] = GR * np / x;
  B[4][4] = -(K + 1.0) / x;
  B[4][5] = np / x;
  B[5][5] = -2.0 / x - K / x;
}

template <class T>
struct SolidRhs {
  const Degree* D;
  void operator()(double x, const T* z, T* dz) const {
    const auto p = PropsFor<T>::at(*D->P, *D->seg, x);
    T B[6][6];
    solid_matrix(*D, p, x, B);
    const int cols = D->tide ? D->cols + 1 : D->cols;
    for (int j = 0; j < cols; ++j)
      for (int i = 0; i < 6; ++i) {
        T s = 0.0;
        for (int k = 0; k < 6; ++k) s = s + B[i][k] * z[j * 6 + k];
        dz[j * 6 + i] = s;
      }
    if (D->tide) {
      T* dp = dz + D->cols * 6;
      dp[1] = dp[1] - p.rho * x;
      dp[3] = dp[3] - p.rho * x;
    }
  }
};

template <class T>
struct FluidRhs {
  const Degree* D;
  void operator()(double x, const T* z, T* dz) const {
    const Props p = D->P->at(*D->seg, x);
    const double q = 3.0 * p.rho / p.g;  // 4 pi G rho / g
    const int hom = D->cols > 0 ? 1 : 0, cols = D->tide ? hom + 1 : hom;
    for (int j = 0; j < cols; ++j) {
      const T* v = z + 2 * j;
      dz[2 * j] = (q - (D->K + 1.0) / x) * v[0] + D->np * v[1] / x;
      dz[2 * j + 1] = (D->L / x - 4.0 * q) * v[0] / D->np - (2.0 / x + q + D->K / x) * v[1];
    }
    if (D->tide) dz[2 * hom + 1] = dz[2 * hom + 1] + 3.0 * p.drho * x / p.g;
  }
};

// Modified Gram-Schmidt on the homogeneous columns of the solid state: the same span,
// kept well apart and of unit size.
template <class T>
void orthonormalise(StepStateOf<T>& s) {
  const int cols = s.checked / s.rows;
  for (int j = 0; j < cols; ++j) {
    T* v = s.z + j * s.rows;
    for (int i = 0; i < j; ++i) {
      const T* q = s.z + i * s.rows;
      T dot = 0.0;
      for (int k = 0; k < s.rows; ++k) dot = dot + conj_of(q[k]) * v[k];
      for (int k = 0; k < s.rows; ++k) v[k] = v[k] - dot * q[k];
    }
    double nn = 0.0;
    for (int k = 0; k < s.rows; ++k) nn = nn + square(v[k]);
    const double inv = 1.0 / std::sqrt(nn);
    for (int k = 0; k < s.rows; ++k) v[k] = v[k] * inv;
  }
}

// After a step: the columns are scaled by powers of two (exact) while they stay well
// apart, and orthonormalised only when two of them come close in direction (|cos| >
// 0.5) or in size (a ratio beyond 2^10), so that rounding enters only where needed.
template <class T>
int normalise2(T* v, int n);
// Returns the power of two taken out of a single column (degree 0), else 0.
template <class T>
int keep_apart(StepStateOf<T>& s) {
  const int cols = s.checked / s.rows;
  double norm[3] = {0.0, 0.0, 0.0};
  for (int j = 0; j < cols; ++j) {
    for (int k = 0; k < s.rows; ++k) norm[j] = norm[j] + square(s.z[j * s.rows + k]);
    norm[j] = std::sqrt(norm[j]);
  }
  bool close = false;
  for (int i = 0; i < cols; ++i)
    for (int j = i + 1; j < cols; ++j) {
      T dot = 0.0;
      for (int k = 0; k < s.rows; ++k) dot = dot + conj_of(s.z[i * s.rows + k]) * s.z[j * s.rows + k];
      if (magnitude(dot) > 0.5 * norm[i] * norm[j]) close = true;
      if (norm[i] > 1024.0 * norm[j] || norm[j] > 1024.0 * norm[i]) close = true;
    }
  if (close) {
    orthonormalise(s);
    return 0;
  }
  int e = 0;
  for (int j = 0; j < cols; ++j) e = normalise2(s.z + j * s.rows, s.rows);
  return cols == 1 ? e : 0;
}

// Scales a vector by the power of two that brings its largest entry into [0.5, 1):
// no bit of its digits changes; returns the exponent taken out.
template <class T>
int normalise2(T* v, int n) {
  double big = 0.0;
  for (int i = 0; i < n; ++i) big = std::max(big, largest_part(v[i]));
  if (!(big > 0.0) || !std::isfinite(big)) return 0;
  int e = 0;
  std::frexp(big, &e);
  for (int i = 0; i < n; ++i) v[i] = scaled2(v[i], -e);
  return e;
}

std::string degree_failure(int n, double r, const std::string& what) {
  char buf[96];
  std::snprintf(buf, sizeof buf, " (degree %d, radius %.6f km)", n, r * 0.001);
  return what + buf;
}

// Integrates the state over [x, x1] of the segment in D; h is the proposed step.
// tol is the local tolerance; the homogeneous solid solutions are re-orthonormalised
// after each step, the fluid one rescaled by powers of two (E counts the exponents
// taken out); the tide's particular solution is left as it is (and with D.cols = 0 it
// is the whole state).
template <class F, class T>
void integrate(F& f, const Degree& D, StepStateOf<T>& s, double x, double x1, double& h, double tol, bool solid,
               long& E, long& steps) {
  T f0[MAX_DIM], out[MAX_DIM];
  s.increments = D.increments;
  while (x < x1) {
    double H = std::min(h, x1 - x);
    if (x1 - x < 1.01 * H) H = x1 - x;
    f(x, s.z, f0);
    for (int attempt = 0;; ++attempt) {
      const double err = gbs_attempt(f, x, H, s, f0, tol, out);
      if (err <= 1.0) {
        const bool last = H == x1 - x;
        for (int i = 0; i < s.dim; ++i) s.z[i] = out[i];
        x = last ? x1 : x + H;
        const double next = H * gbs_factor(err);
        if (!last || next > h) h = next;
        break;
      }
      H = H * std::min(0.5, gbs_factor(err));
      if (attempt > 60 || !(H > 1e-15 * x))
        throw rec::Failure(degree_failure(D.n, x * D.P->a, "the integration does not converge: the step falls to nothing"));
    }
    if (D.cols > 0) {
      if (solid)
        E += keep_apart(s);
      else
        E += normalise2(s.z, s.checked);
    }
    if (++steps > 2000000)
      throw rec::Failure(degree_failure(D.n, x * D.P->a, "the integration does not converge: more than 2000000 steps"));
    for (int i = 0; i < s.dim; ++i)
      if (!finite(s.z[i]))
        throw rec::Failure(degree_failure(D.n, x * D.P->a, "the solutions are not finite"));
  }
}

// Solves the small system M c = b (rows scaled by powers of two, Gaussian elimination
// with partial pivoting); M is m x m, row-major.
template <class T>
bool solve_small(T* M, T* b, int m) {
  for (int i = 0; i < m; ++i) {
    double big = 0.0;
    for (int j = 0; j < m; ++j) big = std::max(big, largest_part(M[i * m + j]));
    if (!(big > 0.0) || !std::isfinite(big)) return false;
    int e = 0;
    std::frexp(big, &e);
    for (int j = 0; j < m; ++j) M[i * m + j] = scaled2(M[i * m + j], -e);
    b[i] = scaled2(b[i], -e);
  }
  for (int k = 0; k < m; ++k) {
    int p = k;
    for (int i = k + 1; i < m; ++i)
      if (magnitude(M[i * m + k]) > magnitude(M[p * m + k])) p = i;
    if (!(M[p * m + k] != T(0.0))) return false;
    if (p != k) {
      for (int j = 0; j < m; ++j) std::swap(M[k * m + j], M[p * m + j]);
      std::swap(b[k], b[p]);
    }
    for (int i = k + 1; i < m; ++i) {
      const T f = M[i * m + k] / M[k * m + k];
      for (int j = k; j < m; ++j) M[i * m + j] = M[i * m + j] - f * M[k * m + j];
      b[i] = b[i] - f * b[k];
    }
  }
  for (int k = m - 1; k >= 0; --k) {
    T s = b[k];
    for (int j = k + 1; j < m; ++j) s = s - M[k * m + j] * b[j];
    b[k] = s / M[k * m + k];
  }
  for (int k = 0; k < m; ++k)
    if (!finite(b[k])) return false;
  return true;
}

// The regular solutions of a homogeneous solid sphere with the properties at x, in
// the scaled form (the leading series terms of the solutions regular at the centre).
template <class T, class Pr>
void solid_start(const Degree& D, const Pr& p, StepStateOf<T>& s) {
  const double N = D.N, rho = p.rho;
  const T mu = p.mu, lam = p.lam;
  s.rows = 6;
  if (D.n == 0) {
    s.dim = s.checked = 6;
    const T z[6] = {1.0, 3.0 * lam + 2.0 * mu, 0.0, 0.0, 1.5 * rho, 0.0};
    for (int i = 0; i < 6; ++i) s.z[i] = z[i];
    return;
  }
  s.dim = s.checked = 18;
  const T c1[6] = {1.0, 2.0 * (N - 1.0) * mu / N, 1.0, 2.0 * (N - 1.0) * mu / N, 3.0 * rho, 0.0};
  const T c2[6] = {0.0, 0.0, 0.0, 0.0, 1.0, 1.0};
  const T p1 = 2.0 * N * (N * (N + 2.0) * lam + (N * (N + 2.0) - 1.0) * mu);
  const T p2 = N * ((N + 5.0) + (N + 3.0) * lam / mu);
  const T q1 = 2.0 * N * ((N + 2.0) * lam + (N + 1.0) * mu);
  const T q2 = 2.0 * (N + 1.0) + (N + 3.0) * lam / mu;
  const T a = p2 / p1;
  const T y1 = 1.0 / mu - a * N, y2 = q2 - q1 * a, y3 = a, y4 = 1.0;
  const T y5 = 1.5 * rho * ((N + 3.0) * y1 - N * (N + 1.0) * y3) / (2.0 * N + 3.0);
  const T y6 = (N + 2.0) * y5 - 3.0 * rho * y1;
  const T c3[6] = {y1, y2 / D.np, y3 * D.np, y4, y5 * D.np, y6};
  for (int i = 0; i < 6; ++i) {
    s.z[i] = c1[i];
    s.z[6 + i] = c2[i];
    s.z[12 + i] = c3[i];
  }
  orthonormalise(s);
}

// The index of the first of the fluid segments at the top (the ocean), or the number of
// segments when the top is solid.
std::size_t ocean_from(const Profile& P) {
  std::size_t k = P.segments.size();
  while (k > 0 && P.segments[k - 1].fluid) --k;
  return k == 0 ? P.segments.size() : k;
}

// The start of degree n (> 0) at a * epsilon^(1/(2n+1)), where the solutions regular at
// the centre have grown to the surface by 1/epsilon over the irregular ones; when that
// lies in the ocean (degrees above some 34000 for PREM's 3 km), epsilon^(1/(2n+1)) below
// the sea floor instead, so that the floor's numbers are solved too.
double start_radius(const Profile& P, double N, double epsilon) {
  const double e = std::pow(epsilon, 1.0 / (2.0 * N + 1.0));
  const std::size_t k = ocean_from(P);
  if (N > 0.0 && k < P.segments.size() && !(e < P.segments[k].x0)) return P.segments[k].x0 * e;
  return e;
}

// The start of the tide's deformation, appended to the homogeneous solutions in s at
// x. It starts from nothing, deeper than they do, at the radius of epsilon *
// TIDE_DEEPER within the same segment, and is integrated alone up to x with its own
// steps, at the tolerance times TIDE_TIGHTER (not below 1e-15). What the true
// deformation holds at its start is a regular solution (the surface conditions take it
// up) and a part along the solutions irregular at the centre, which the way up leaves
// behind by the factor epsilon * TIDE_DEEPER. Started with the homogeneous solutions it
// would be left behind by epsilon only, and its fast decay would go with steps made for
// them (tidal l at degree 10^5 kept 4e-8 of itself, 2e-8 with this start).
template <class V>
void tide_start(const Degree& D, const Segment& seg, double x, const Options& o, StepStateOf<V>& s, long& steps) {
  Degree T = D;
  T.cols = 0;
  StepStateOf<V> alone;
  alone.rows = s.rows;
  alone.dim = alone.checked = s.rows;
  const double xp = std::max(start_radius(*D.P, D.N, o.epsilon * TIDE_DEEPER), seg.x0);
  double h = std::min(x - xp, 0.5 * xp / D.np);
  const double tol = std::max(o.tolerance * TIDE_TIGHTER, 1e-15);
  long E = 0;
  if (xp < x) {
    if (seg.fluid) {
      FluidRhs<V> f{&T};
      integrate(f, T, alone, xp, x, h, tol, false, E, steps);
    } else {
      SolidRhs<V> f{&T};
      integrate(f, T, alone, xp, x, h, tol, true, E, steps);
    }
  }
  for (int i = 0; i < s.rows; ++i) s.z[s.dim + i] = alone.z[i];
  s.dim = s.dim + s.rows;
}

// What the integration of one degree leaves at the surface.
template <class T>
struct Surface {
  bool fluid = false;
  StepStateOf<T> s;     // at x = 1
  bool floor = false;   // an ocean over a solid floor that the integration crossed
  double floor_x = 0.0;
  T floor_y[6] = {};  // yhat of the floor's solution, on the scale of the fluid state there
  T floor_p[6] = {};  // yhat of the tide's deformation at the floor (unscaled)
  long E = 0;           // powers of two taken out of the fluid state above the floor
};

template <class T>
Surface<T> integrate_degree(const Profile& P, int n, const Options& o, bool tide, bool increments) {
  Degree D;
  D.P = &P;
  D.n = n;
  D.N = n;
  D.L = D.N * (D.N + 1.0);
  D.np = n > 0 ? D.N : 1.0;
  D.K = n > 0 ? D.N - 1.0 : 1.0;
  D.cols = n > 0 ? 3 : 1;
  D.tide = tide;
  D.increments = increments;
  const double dd[6] = {1.0, D.np, 1.0 / D.np, 1.0, 1.0 / D.np, 1.0};
  for (int i = 0; i < 6; ++i) D.d[i] = dd[i];

  const double xs = start_radius(P, D.N, o.epsilon);
  std::size_t k = 0;
  while (k + 1 < P.segments.size() && !(xs < P.segments[k].x1)) ++k;
  // n = 0 has no tangential part: a fluid deforms radially like a solid without
  // rigidity, and the solid system holds throughout.
  auto fluid = [&](std::size_t i) { return n > 0 && P.segments[i].fluid; };

  Surface<T> out;
  StepStateOf<T>& s = out.s;
  D.seg = &P.segments[k];
  double x = std::max(xs, P.segments[k].x0);
  bool in_fluid = fluid(k);
  if (in_fluid) {
    const Props p = P.at(*D.seg, x);
    s.rows = 2;
    s.dim = s.checked = 2;
    s.z[0] = D.np;
    s.z[1] = D.N - 3.0 * p.rho * x / p.g;
  } else {
    solid_start(D, PropsFor<T>::at(P, *D.seg, x), s);
  }
  double h = std::min(P.segments[k].x1 - x, 0.5 * x / D.np);
  long steps = 0, E = 0;
  if (D.tide) tide_start(D, P.segments[k], x, o, s, steps);
  const std::size_t ocean = ocean_from(P);
  for (; k < P.segments.size(); ++k) {
    const Segment& seg = P.segments[k];
    D.seg = &seg;
    if (n == 0 && k == ocean && k > 0) {
      // Degree 0 crosses the ocean with the solid system: the floor's state is that of
      // the one column here, on the scale that E counts from here on.
      out.floor = true;
      out.floor_x = seg.x0;
      for (int i = 0; i < 6; ++i) out.floor_y[i] = xo(seg.x0, i) * D.d[i] * s.z[i];
      E = 0;
    }
    if (fluid(k) != in_fluid) {
      const double xb = seg.x0;
      if (fluid(k)) {
        // Solid below, fluid above: y4 = 0 and y2 = rho_f (g y1 - y5) pick one
        // combination c of the three solutions (the null vector of the two rows).
        const Props p = P.at(seg, xb);
        T yh[3][6];
        for (int j = 0; j < 3; ++j)
          for (int i = 0; i < 6; ++i) yh[j][i] = xo(xb, i) * D.d[i] * s.z[j * 6 + i];
        T ra[3], rb[3];
        for (int j = 0; j < 3; ++j) {
          ra[j] = yh[j][3];
          rb[j] = yh[j][1] - p.rho * (p.g * yh[j][0] - yh[j][4]);
        }
        const T c[3] = {ra[1] * rb[2] - ra[2] * rb[1], ra[2] * rb[0] - ra[0] * rb[2],
                        ra[0] * rb[1] - ra[1] * rb[0]};
        T y[6];
        for (int i = 0; i < 6; ++i) y[i] = c[0] * yh[0][i] + c[1] * yh[1][i] + c[2] * yh[2][i];
        normalise2(y, 6);
        // The tide's deformation: ytilde = p + u Y_i + v Y_j meets y4 = 0 and, with the
        // potential W of the tide (W hat = x), y2 = rho_f (g y1 - y5 - W); the
        // solution left out is the one of largest weight in c, so that the 2 x 2
        // determinant is the largest of the three (c's components).
        T yp[6] = {};
        if (D.tide) {
          T ph[6];
          for (int i = 0; i < 6; ++i) ph[i] = xo(xb, i) * D.d[i] * s.z[18 + i];
          int m = 0;
          for (int j = 1; j < 3; ++j)
            if (magnitude(c[j]) > magnitude(c[m])) m = j;
          const int i0 = m == 0 ? 1 : 0, i1 = m == 2 ? 1 : 2;
          const T fa = -ph[3];
          const T fb = -(ph[1] - p.rho * (p.g * ph[0] - ph[4])) - p.rho * xb;
          const T det = ra[i0] * rb[i1] - ra[i1] * rb[i0];
          const T u = (fa * rb[i1] - ra[i1] * fb) / det, v = (ra[i0] * fb - fa * rb[i0]) / det;
          for (int i = 0; i < 6; ++i) yp[i] = ph[i] + u * yh[i0][i] + v * yh[i1][i];
        }
        s.rows = 2;
        s.dim = s.checked = 2;
        s.z[0] = D.np * y[4] / xb;
        s.z[1] = y[5] + 3.0 * y[1] / p.g;  // y7 = y6 + 4 pi G y2 / g
        if (D.tide) {
          // ytilde7 = ytilde6 + 4 pi G ytilde2 / g + 4 pi G rho_f W / g
          s.z[2] = D.np * yp[4] / xb;
          s.z[3] = yp[5] + 3.0 * yp[1] / p.g + 3.0 * p.rho * xb / p.g;
          s.dim = 4;
        }
        if (k + 1 == P.segments.size() || [&] {
              for (std::size_t i = k; i < P.segments.size(); ++i)
                if (!P.segments[i].fluid) return false;
              return true;
            }()) {
          out.floor = true;
          out.floor_x = xb;
          for (int i = 0; i < 6; ++i) {
            out.floor_y[i] = y[i];
            out.floor_p[i] = yp[i];
          }
          E = 0;
        }
      } else {
        // Fluid below, solid above: the solution carried up, and two new ones, the
        // boundary's radial displacement and its tangential slip.
        const Segment& below = P.segments[k - 1];
        const Props pf = P.at(below, xb);
        const T y5 = xb * s.z[0] / D.np, y7 = s.z[1];
        const T p5 = xb * s.z[2] / D.np, p7 = s.z[3];
        const T cols[3][6] = {
            {0.0, -pf.rho * y5, 0.0, 0.0, y5, y7 + 3.0 * pf.rho * y5 / pf.g},
            {1.0, pf.rho * pf.g, 0.0, 0.0, 0.0, -3.0 * pf.rho},
            {0.0, 0.0, 1.0, 0.0, 0.0, 0.0},
        };
        s.rows = 6;
        s.dim = s.checked = 18;
        for (int j = 0; j < 3; ++j)
          for (int i = 0; i < 6; ++i) s.z[j * 6 + i] = cols[j][i] / (xo(xb, i) * D.d[i]);
        orthonormalise(s);
        if (D.tide) {
          // The tide's deformation carried up: y2 = -rho_f (W + ytilde5) (W hat = x),
          // ytilde6 = ytilde7 + 4 pi G rho_f ytilde5 / g.
          const T pc[6] = {0.0, -pf.rho * (xb + p5), 0.0, 0.0, p5, p7 + 3.0 * pf.rho * p5 / pf.g};
          for (int i = 0; i < 6; ++i) s.z[18 + i] = pc[i] / (xo(xb, i) * D.d[i]);
          s.dim = 24;
        }
      }
      in_fluid = fluid(k);
    }
    if (in_fluid) {
      FluidRhs<T> f{&D};
      integrate(f, D, s, x, seg.x1, h, o.tolerance, false, E, steps);
    } else {
      SolidRhs<T> f{&D};
      integrate(f, D, s, x, seg.x1, h, o.tolerance, true, E, steps);
    }
    x = seg.x1;
  }
  out.fluid = in_fluid;
  out.E = E;
  return out;
}

// The tidal h, k, l of degree n >= 2 from the deformation ytilde that the tide drives
// (the particular solution carried after the homogeneous ones), and the sea floor's h, l
// over an ocean. Solid surface: ytilde = p + sum c_j Y_j with the surface conditions on
// ytilde, y2 = y4 = 0 and y6 + (n+1) y5 = 0 (y_W meets them: W(a) = 1, W'(a) = n, so it
// takes up the 2n+1 of the potential condition); then h = g ytilde1, k = ytilde5,
// l = g ytilde3. Ocean at the top: ytilde = p + alpha f (f the one fluid solution) with
// ytilde7 + (n+1) ytilde5 = 4 pi G rho_w / g (the total y7 holds -4 pi G rho_w W / g),
// k = ytilde5, h = 1 + k (the sea surface follows the equipotential).
template <class T>
void tide_numbers(const Profile& P, const Surface<T>& S, int n, T res[4], T floor[2]) {
  const double N = n, np = N, g1 = 1.0;
  const double d[6] = {1.0, np, 1.0 / np, 1.0, 1.0 / np, 1.0};
  if (S.fluid) {
    const Props top = P.at(P.segments.back(), 1.0);
    const T f5 = S.s.z[0] / np, f7 = S.s.z[1];
    const T p5 = S.s.z[2] / np, p7 = S.s.z[3];
    const T alpha = (3.0 * top.rho / g1 - (p7 + (N + 1.0) * p5)) / (f7 + (N + 1.0) * f5);
    if (!finite(alpha))
      throw rec::Failure(degree_failure(n, P.a, "the surface condition of the ocean is singular"));
    res[1] = p5 + alpha * f5;
    res[0] = 1.0 + res[1];
    if (S.floor) {
      const double K = N - 1.0;
      const double grow = std::exp(K * std::log(S.floor_x));
      const T scale = alpha * std::exp(K * std::log(S.floor_x) - static_cast<double>(S.E) * std::log(2.0));
      floor[0] = g1 * (grow * S.floor_p[0] + scale * S.floor_y[0]);
      floor[1] = g1 * (grow * S.floor_p[2] + scale * S.floor_y[2]);
    }
    res[2] = floor[1];
    return;
  }
  T Y[3][6], p[6];
  for (int i = 0; i < 6; ++i) {
    for (int j = 0; j < 3; ++j) Y[j][i] = d[i] * S.s.z[j * 6 + i];
    p[i] = d[i] * S.s.z[18 + i];
  }
  T M[9], b[3];
  for (int j = 0; j < 3; ++j) {
    M[0 * 3 + j] = Y[j][1];
    M[1 * 3 + j] = Y[j][3];
    M[2 * 3 + j] = Y[j][5] + (N + 1.0) * Y[j][4];
  }
  b[0] = -p[1];
  b[1] = -p[3];
  b[2] = -(p[5] + (N + 1.0) * p[4]);
  if (!solve_small(M, b, 3)) throw rec::Failure(degree_failure(n, P.a, "the surface conditions are singular"));
  T y1 = p[0], y3 = p[2], y5 = p[4];
  for (int j = 0; j < 3; ++j) {
    y1 = y1 + b[j] * Y[j][0];
    y3 = y3 + b[j] * Y[j][2];
    y5 = y5 + b[j] * Y[j][4];
  }
  res[0] = g1 * y1;
  res[1] = y5;
  res[2] = g1 * y3;
}

// The numbers of one degree, as LoveNumbers or ComplexLoveNumbers hold them.
template <class T>
struct Numbers {
  int n = 0;
  T h = 0.0, k = 0.0, l = 0.0, hp = 0.0, kp = 0.0, lp = 0.0;
  T floor_h = 0.0, floor_l = 0.0, floor_hp = 0.0, floor_lp = 0.0;
};

template <class T>
Numbers<T> solve_degree(const Profile& P, int n, const Options& o) {
  // From degree TIDE_APART on the tide has an integration of its own, at 1/30 of the
  // tolerance (not below 1e-15) and 1/100 of epsilon, its steps extrapolating
  // increments: tidal l is there the small sum (6e-7 of its terms at degree 10^5) of
  // the tangential parts of the deformation and of the homogeneous solutions, and with
  // the steps that serve the load numbers it kept 2e-8 of itself (the homogeneous
  // solutions' truncation at 1e-13, then the rounding of the states).
  const bool apart = n >= TIDE_APART;
  const Surface<T> S = integrate_degree<T>(P, n, o, n >= 2 && !apart, false);
  Surface<T> A;
  if (apart) {
    Options t = o;
    t.tolerance = std::max(o.tolerance / 100.0, 1e-15);
    t.epsilon = o.epsilon * 1e-3;
    A = integrate_degree<T>(P, n, t, true, true);
  }
  const double N = n;
  const double g1 = 1.0;  // surface gravity in its own unit
  const double loads[2] = {0.0, -(2.0 * N + 1.0) * g1 / 3.0};  // y2 of the tide, of the load
  T res[2][4] = {};  // h, k, l, and the floor's scale factor, per forcing
  T floor[2][2] = {};
  const double np = n > 0 ? N : 1.0;
  const double d[6] = {1.0, np, 1.0 / np, 1.0, 1.0 / np, 1.0};
  if (n >= 2) tide_numbers(P, apart ? A : S, n, res[0], floor[0]);
  for (int f = n >= 2 ? 1 : 0; f < 2; ++f) {
    const double Pn = loads[f];
    if (S.fluid) {
      const Props top = P.at(P.segments.back(), 1.0);
      const T f5 = S.s.z[0] / np, f7 = S.s.z[1];
      const T alpha = n == 1 ? 1.0 / f5 : (2.0 * N + 1.0 + 3.0 * Pn / g1) / (f7 + (N + 1.0) * f5);
      const T y5 = alpha * f5;
      res[f][0] = Pn / top.rho + y5;  // g y1 of the sea surface, y1 = (P / rho + y5) / g
      res[f][1] = y5 - 1.0;
      if (S.floor) {
        const double K = n > 0 ? N - 1.0 : 1.0;
        const T scale = alpha * std::exp(K * std::log(S.floor_x) - static_cast<double>(S.E) * std::log(2.0));
        floor[f][0] = g1 * scale * S.floor_y[0];
        floor[f][1] = g1 * scale * S.floor_y[2];
      }
      res[f][2] = floor[f][1];
      if (!finite(alpha))
        throw rec::Failure(degree_failure(n, P.a, "the surface condition of the ocean is singular"));
      continue;
    }
    const int cols = n > 0 ? 3 : 2;
    T Y[3][6];
    for (int j = 0; j < cols; ++j)
      for (int i = 0; i < 6; ++i) Y[j][i] = (n == 0 && j == 1) ? T(i == 4 ? 1.0 : 0.0) : T(d[i] * S.s.z[j * 6 + i]);
    T M[9], b[3];
    if (n == 0) {
      for (int j = 0; j < 2; ++j) {
        M[0 * 2 + j] = Y[j][1];
        M[1 * 2 + j] = Y[j][5] + Y[j][4];
      }
      b[0] = Pn;
      b[1] = 1.0;
    } else {
      for (int j = 0; j < 3; ++j) {
        M[0 * 3 + j] = Y[j][1];
        M[1 * 3 + j] = Y[j][3];
        M[2 * 3 + j] = n == 1 ? Y[j][4] : Y[j][5] + (N + 1.0) * Y[j][4];
      }
      b[0] = Pn;
      b[1] = 0.0;
      b[2] = n == 1 ? 1.0 : 2.0 * N + 1.0;
    }
    if (!solve_small(M, b, cols))
      throw rec::Failure(degree_failure(n, P.a, "the surface conditions are singular"));
    T y1 = 0.0, y3 = 0.0, y5 = 0.0;
    for (int j = 0; j < cols; ++j) {
      y1 = y1 + b[j] * Y[j][0];
      y3 = y3 + b[j] * Y[j][2];
      y5 = y5 + b[j] * Y[j][4];
    }
    res[f][0] = g1 * y1;
    res[f][1] = y5 - 1.0;
    res[f][2] = g1 * y3;
    if (n == 0 && S.floor) {
      // The sea floor of degree 0: the one column's share at the floor, its growth x^K
      // (K = 1) and the powers of two taken out above the floor.
      const T scale = b[0] * std::exp(std::log(S.floor_x) - static_cast<double>(S.E) * std::log(2.0));
      floor[f][0] = g1 * scale * S.floor_y[0];
    }
  }
  Numbers<T> L;
  L.n = n;
  L.h = res[0][0];
  L.k = res[0][1];
  L.l = res[0][2];
  L.hp = res[1][0];
  L.kp = res[1][1];
  L.lp = res[1][2];
  L.floor_h = floor[0][0];
  L.floor_l = floor[0][1];
  L.floor_hp = floor[1][0];
  L.floor_lp = floor[1][1];
  if (n == 0) {
    L.l = L.lp = 0.0;
  }
  if (n == 1) {
    // A uniform field only accelerates the body: no tidal deformation of degree 1.
    L.h = L.k = L.l = L.floor_h = L.floor_l = 0.0;
    T shift = 0.0;
    if (o.frame == Frame::CM) shift = 1.0;
    // The centre of figure of the solid surface: over an ocean, of the sea floor (the sea
    // surface has no tangential displacement of its own), one translation for every
    // column.
    if (o.frame == Frame::CF) shift = S.floor ? (L.floor_hp + 2.0 * L.floor_lp) / 3.0 : (L.hp + 2.0 * L.lp) / 3.0;
    L.hp = L.hp - shift;
    L.kp = L.kp - shift;
    L.lp = L.lp - shift;
    if (S.floor) {
      L.floor_hp = L.floor_hp - shift;
      L.floor_lp = L.floor_lp - shift;
    }
  }
  const T all[6] = {L.h, L.k, L.l, L.hp, L.kp, L.lp};
  for (const T& v : all)
    if (!finite(v)) throw rec::Failure(degree_failure(n, P.a, "the Love numbers are not finite"));
  return L;
}

// The checks of love_numbers' arguments.
void check_call(const Model& model, const std::vector<int>& degrees, const Options& o) {
  if (model.layers.empty()) throw rec::Failure("model " + model.name + " has no layers");
  if (o.rotation) {
    if (!model.brindor)
      throw rec::Failure("--rotation needs a model in brindor's layout (the cross-check of the two paths); " +
                         model.name + " is a layered model");
  }
  if (!(o.G > 0.0) || !std::isfinite(o.G)) throw rec::Failure("the gravitational constant must be positive");
  for (int n : degrees)
    if (n < 0) throw rec::Failure("degree " + std::to_string(n) + " is negative");
}

// Every degree of the list solved by solve_degree<T> on P into its own row.
template <class T>
std::vector<Numbers<T>> solve_degrees(const Profile& P, const std::vector<int>& degrees, const Options& o) {
  std::vector<Numbers<T>> out(degrees.size());
  // The degrees are parts of the jobs of a pool, each solved alone into its own row, so
  // that the rows are the same bits for every thread count.
  const int threads = std::max(1, std::min<int>(o.threads, static_cast<int>(degrees.size())));
  std::exception_ptr failure;
  std::size_t failed_at = degrees.size();
  std::mutex guard;
  suite::WorkerPool pool(threads);
  for (std::size_t from = 0; from < degrees.size(); from += suite::WorkerPool::MAX_PARTS) {
    const int parts = static_cast<int>(std::min<std::size_t>(suite::WorkerPool::MAX_PARTS, degrees.size() - from));
    pool.run(parts, [&](int p) {
      const std::size_t i = from + static_cast<std::size_t>(p);
      try {
        out[i] = solve_degree<T>(P, degrees[i], o);
      } catch (...) {
        std::lock_guard<std::mutex> lock(guard);
        // The first failing degree of the list is reported, whatever the threads.
        if (i < failed_at) {
          failed_at = i;
          failure = std::current_exception();
        }
      }
    });
  }
  if (failure) std::rethrow_exception(failure);
  return out;
}

// The numbers of one degree as the struct R holds them, from the solver's own (Numbers<T>)
// or from another struct of the same members (the static numbers as complex ones).
template <class R, class S>
R numbers_as(const S& x) {
  R r;
  r.n = x.n;
  r.h = x.h;
  r.k = x.k;
  r.l = x.l;
  r.hp = x.hp;
  r.kp = x.kp;
  r.lp = x.lp;
  r.floor_h = x.floor_h;
  r.floor_l = x.floor_l;
  r.floor_hp = x.floor_hp;
  r.floor_lp = x.floor_lp;
  return r;
}

}  // namespace

std::vector<LoveNumbers> love_numbers(const Model& model, const std::vector<int>& degrees, const Options& o) {
  check_call(model, degrees, o);
  const Profile P(model, o);
  const std::vector<Numbers<double>> x = solve_degrees<double>(P, degrees, o);
  std::vector<LoveNumbers> out;
  out.reserve(x.size());
  for (const Numbers<double>& v : x) out.push_back(numbers_as<LoveNumbers>(v));
  return out;
}

std::vector<ComplexLoveNumbers> love_numbers_at(const Model& model, const std::vector<int>& degrees, const Options& o,
                                                double period, const std::optional<Anelasticity>& anelastic) {
  if (!(period >= LEAST_PERIOD && period <= MOST_PERIOD))
    throw rec::Failure("the period must be from 1 s to 1e6 years (" + std::to_string(MOST_PERIOD) + " s), not " +
                       std::to_string(period) + " s");
  check_call(model, degrees, o);
  double reference = model.reference_period;
  if (anelastic) {
    if (!(anelastic->alpha >= 0.0 && anelastic->alpha < 1.0))
      throw rec::Failure("the exponent alpha of the anelasticity must be from 0 to below 1, not " +
                         std::to_string(anelastic->alpha));
    if (anelastic->reference_period != 0.0) reference = anelastic->reference_period;
    if (!(reference > 0.0) || !std::isfinite(reference))
      throw rec::Failure("the reference period of the anelasticity must be positive");
    if (model.brindor)
      throw rec::Failure("a model in brindor's layout has no quality factors: its numbers have no anelasticity");
    if (o.rotation) throw rec::Failure("brindor's rotation is for the elastic numbers alone");
  }
  std::vector<ComplexLoveNumbers> out;
  out.reserve(degrees.size());
  if (!anelastic || !model.has_q()) {
    // The moduli of the reference period, real: the elastic numbers themselves.
    for (const LoveNumbers& v : love_numbers(model, degrees, o)) out.push_back(numbers_as<ComplexLoveNumbers>(v));
    return out;
  }
  Profile P(model, o);
  P.disperse(period, reference, anelastic->alpha);
  for (const Numbers<Cplx>& v : solve_degrees<Cplx>(P, degrees, o)) out.push_back(numbers_as<ComplexLoveNumbers>(v));
  return out;
}

}  // namespace love

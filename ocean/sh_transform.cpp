// The transforms: a discrete Fourier transform along each row (FFTW), then the sums over
// the rows with the normalised Legendre functions of each order.
#include "sh_transform.hpp"

#include <cmath>
#include <complex>
#include <mutex>
#include <stdexcept>

#include "constants.hpp"
#include "failure.hpp"
#include "legendre.hpp"
#include "worker_pool.hpp"

#ifdef OCEAN_HAVE_FFTW
#include <fftw3.h>
#endif

namespace ocean {

namespace detail {

// A node of the quadrature in the colatitude: its cos θ, sin θ, weight (of ∫ · sin θ dθ)
// and the row whose values it takes.
struct Node {
  double cos_theta, sin_theta, weight;
  std::size_t row;
};

// The nodes of the rows: one per row at its centre with Fejér's first-rule weight
// (2/N)(1 − 2 Σ_{k=1}^{⌊N/2⌋} cos 2kθ/(4k² − 1)), or eight across each row.
std::vector<Node> row_nodes(const Grid& g, Samples samples) {
  const std::size_t n = g.nlat();
  const double d = g.step * suite::PI / 180.0;
  std::vector<Node> nodes;
  if (samples == Samples::points) {
    for (std::size_t i = 0; i < n; ++i) {
      const double theta = (static_cast<double>(i) + 0.5) * d;
      double sum = 0.0;
      for (std::size_t k = 1; k <= n / 2; ++k) {
        const double kk = static_cast<double>(k);
        sum += std::cos(2.0 * kk * theta) / (4.0 * kk * kk - 1.0);
      }
      nodes.push_back({std::cos(theta), std::sin(theta), 2.0 / static_cast<double>(n) * (1.0 - 2.0 * sum), i});
    }
    return nodes;
  }
  std::vector<double> x, w;
  love::gauss_legendre(8, x, w);
  for (std::size_t i = 0; i < n; ++i) {
    const double mid = (static_cast<double>(i) + 0.5) * d, half = 0.5 * d;
    for (std::size_t q = 0; q < x.size(); ++q) {
      const double theta = mid + half * x[q];
      nodes.push_back({std::cos(theta), std::sin(theta), half * w[q] * std::sin(theta), i});
    }
  }
  return nodes;
}

// The normalised Legendre functions of order m at a node, l = m … lmax.
void legendre_at(const Node& node, int m, int lmax, std::vector<double>& p) {
  love::normalized_legendre_order(node.cos_theta, node.sin_theta, m, lmax, p);
}

}  // namespace detail

int exact_degree(const Grid& grid) {
  const int by_rows = (static_cast<int>(grid.nlat()) - 1) / 2, by_columns = static_cast<int>(grid.nlon()) / 2 - 1;
  return by_rows < by_columns ? by_rows : by_columns;
}

namespace {

void check(const Grid& g, int lmax, int threads) {
  if (g.nlat() < 2 || g.nlon() != 2 * g.nlat() || g.values.size() != g.nlat() * g.nlon())
    throw std::invalid_argument("sh_transform: the grid is not a regular grid of regular_grid");
  if (lmax < 0 || lmax > exact_degree(g))
    throw std::invalid_argument("sh_transform: the degree must lie from 0 to exact_degree of the grid");
  if (threads < 1) throw std::invalid_argument("sh_transform: threads must be at least 1");
}

#ifdef OCEAN_HAVE_FFTW
// FFTW's planner is not reentrant: one plan is made (and destroyed) at a time. The plans
// are made without SIMD, so that the transform is the same on every processor.
std::mutex& planner() {
  static std::mutex m;
  return m;
}
constexpr unsigned FLAGS = FFTW_ESTIMATE | FFTW_NO_SIMD | FFTW_UNALIGNED;

// A plan, destroyed (under the planner's lock) however its use ends.
struct Plan {
  fftw_plan plan;
  explicit Plan(fftw_plan p) : plan(p) {}
  Plan(const Plan&) = delete;
  Plan& operator=(const Plan&) = delete;
  ~Plan() {
    if (!plan) return;
    std::lock_guard<std::mutex> lock(planner());
    fftw_destroy_plan(plan);
  }
};
#endif

}  // namespace

bool transforms_available(std::string* why_not) {
#ifdef OCEAN_HAVE_FFTW
  if (why_not) why_not->clear();
  return true;
#else
  if (why_not) *why_not = "built without FFTW (libfftw3-dev), so without the spherical harmonic transforms";
  return false;
#endif
}

Harmonics analysis(const Grid& grid, int lmax, Samples samples, int threads) {
  check(grid, lmax, threads);
#ifndef OCEAN_HAVE_FFTW
  (void)samples;
  std::string why;
  transforms_available(&why);
  throw rec::Failure("spherical harmonic analysis: " + why);
#else
  const std::size_t nlat = grid.nlat(), nlon = grid.nlon(), nf = nlon / 2 + 1;
  std::vector<double> rows(grid.values);
  std::vector<std::complex<double>> spectrum(nlat * nf);
  {
    std::lock_guard<std::mutex> lock(planner());
    const int n = static_cast<int>(nlon);
    fftw_plan plan = fftw_plan_many_dft_r2c(1, &n, static_cast<int>(nlat), rows.data(), nullptr, 1, n,
                                            reinterpret_cast<fftw_complex*>(spectrum.data()), nullptr, 1,
                                            static_cast<int>(nf), FLAGS);
    if (!plan) throw rec::Failure("spherical harmonic analysis: FFTW made no plan");
    fftw_execute(plan);
    fftw_destroy_plan(plan);
  }
  const std::vector<detail::Node> nodes = detail::row_nodes(grid, samples);
  const double d = grid.step * suite::PI / 180.0, lon0 = -suite::PI + 0.5 * d;
  Harmonics h(lmax);
  suite::WorkerPool pool(threads);
  pool.run(lmax + 1, [&](int m) {
    // The integral of cos mλ (sin mλ) over a cell's width, against the value at its centre.
    const double x = 0.5 * m * d;
    const double width = samples == Samples::cells && m > 0 ? d * std::sin(x) / x : d;
    const std::complex<double> phase(std::cos(m * lon0), -std::sin(m * lon0));
    const std::size_t count = static_cast<std::size_t>(lmax - m) + 1;
    std::vector<double> p, sum_c(count, 0.0), sum_s(count, 0.0);
    for (const detail::Node& node : nodes) {
      detail::legendre_at(node, m, lmax, p);
      const std::complex<double> a = spectrum[node.row * nf + static_cast<std::size_t>(m)] * phase;
      const double re = a.real() * node.weight, im = -a.imag() * node.weight;
      for (std::size_t k = 0; k < count; ++k) {
        sum_c[k] += p[k] * re;
        sum_s[k] += p[k] * im;
      }
    }
    const double scale = width / (4.0 * suite::PI);
    for (std::size_t k = 0; k < count; ++k) {
      const int l = m + static_cast<int>(k);
      h.C(l, m) = sum_c[k] * scale;
      h.S(l, m) = m == 0 ? 0.0 : sum_s[k] * scale;
    }
  });
  return h;
#endif
}

void synthesis(const Harmonics& h, Grid& grid, int threads) {
  check(grid, h.lmax, threads);
#ifndef OCEAN_HAVE_FFTW
  std::string why;
  transforms_available(&why);
  throw rec::Failure("spherical harmonic synthesis: " + why);
#else
  const std::size_t nlat = grid.nlat(), nlon = grid.nlon(), nf = nlon / 2 + 1;
  const int lmax = h.lmax;
  const double d = grid.step * suite::PI / 180.0, lon0 = -suite::PI + 0.5 * d;
  std::vector<std::complex<double>> in(nf);
  std::vector<double> out(nlon);
  std::unique_lock<std::mutex> planning(planner());
  const Plan plan(
      fftw_plan_dft_c2r_1d(static_cast<int>(nlon), reinterpret_cast<fftw_complex*>(in.data()), out.data(), FLAGS));
  planning.unlock();
  if (!plan.plan) throw rec::Failure("spherical harmonic synthesis: FFTW made no plan");
  suite::WorkerPool pool(threads);
  pool.run(static_cast<int>(nlat), [&](int row) {
    const double theta = (row + 0.5) * d;
    const detail::Node node{std::cos(theta), std::sin(theta), 1.0, static_cast<std::size_t>(row)};
    std::vector<std::complex<double>> x(nf, 0.0);
    std::vector<double> p;
    for (int m = 0; m <= lmax; ++m) {
      detail::legendre_at(node, m, lmax, p);
      double bc = 0.0, bs = 0.0;
      for (int l = m; l <= lmax; ++l) {
        bc += p[static_cast<std::size_t>(l - m)] * h.C(l, m);
        bs += p[static_cast<std::size_t>(l - m)] * h.S(l, m);
      }
      // f = Σ_m Re[(C − iS) e^{imλ}], λ = λ₀ + jΔ, and FFTW's c2r sums X₀ + 2 Re Σ X_m e^{2πijm/n}.
      const std::complex<double> b(bc, -bs), shift(std::cos(m * lon0), std::sin(m * lon0));
      x[static_cast<std::size_t>(m)] = (m == 0 ? 1.0 : 0.5) * b * shift;
    }
    fftw_execute_dft_c2r(plan.plan, reinterpret_cast<fftw_complex*>(x.data()),
                         grid.values.data() + static_cast<std::size_t>(row) * nlon);
  });
#endif
}

}  // namespace ocean

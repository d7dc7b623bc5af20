// Tables of the Green's functions, the weights of a station over the grid, and their
// use over the epochs.
#include "convolution.hpp"

#include <algorithm>
#include <cmath>
#include <memory>
#include <stdexcept>

#include "constants.hpp"
#include "quadrature.hpp"
#include "worker_pool.hpp"

namespace love {

namespace {

constexpr double PSI_MIN = 1e-7;     // rad
constexpr int PER_DECADE = 50;
// The tables' variable s = ln ψ + ψ/SPREAD: 50 nodes per decade of ψ near the load,
// steps of 0.5 degrees far from it.
constexpr double SPREAD = 0.19;
double spread(double psi) { return std::log(psi) + psi / SPREAD; }
constexpr double RAD = suite::PI / 180.0;

using Six = std::array<double, 6>;  // up, gravity, north, east, tilt north, tilt east

// The cubics through the four nodes nearest to t, of the components first … first + 3.
std::array<double, 4> interpolate(const GreenTables& tb, double t, int first) {
  const int m = static_cast<int>(tb.nodes.size());
  const double x = (t - tb.t0) / tb.step;
  int i = static_cast<int>(std::floor(x));
  i = std::clamp(i, 1, m - 3);
  const double u = x - i;  // the node i at u = 0
  // Lagrange's weights of the nodes i − 1 … i + 2.
  const double w0 = -u * (u - 1.0) * (u - 2.0) / 6.0, w1 = (u + 1.0) * (u - 1.0) * (u - 2.0) / 2.0;
  const double w2 = -(u + 1.0) * u * (u - 2.0) / 2.0, w3 = (u + 1.0) * u * (u - 1.0) / 6.0;
  std::array<double, 4> out;
  for (int c = 0; c < 4; ++c)
    out[c] = w0 * tb.nodes[i - 1][first + c] + w1 * tb.nodes[i][first + c] + w2 * tb.nodes[i + 1][first + c] +
             w3 * tb.nodes[i + 2][first + c];
  return out;
}

}  // namespace

std::array<double, 4> table_green(const GreenTables& tb, double psi) {
  const double p = std::max(psi, PSI_MIN);
  const std::array<double, 4> y = interpolate(tb, spread(p), 0);
  return {y[0] / psi, y[1] / psi, y[2] / psi, y[3] / (psi * psi)};
}

std::array<double, 4> table_primitive(const GreenTables& tb, double psi) {
  if (psi < PSI_MIN) {
    const double c_t = tb.nodes[0][3];
    return {tb.nodes[0][4] * psi, tb.nodes[0][5] * psi, tb.nodes[0][6] * psi,
            tb.nodes[0][7] + c_t * std::log(psi / PSI_MIN)};
  }
  const std::array<double, 4> y = interpolate(tb, spread(psi), 4);
  return {y[0] * psi, y[1] * psi, y[2] * psi, y[3]};
}

GreenTables green_tables(const LoadNumbersByDegree& numbers, const LoadAsymptotes& limits, const EarthScale& earth) {
  GreenTables tb;
  tb.earth = earth;
  tb.t0 = spread(PSI_MIN);
  const double t1 = spread(suite::PI);
  const int m = static_cast<int>(std::ceil((t1 - tb.t0) / std::log(10.0) * PER_DECADE));
  tb.step = (t1 - tb.t0) / m;
  // ψ of s, by Newton's method from ln ψ = s (ds/dψ = 1/ψ + 1/SPREAD).
  const auto psi_of = [](double sv) {
    double x = std::min(std::exp(sv), suite::PI);
    for (int k = 0; k < 60; ++k) {
      const double step = (spread(x) - sv) / (1.0 / x + 1.0 / SPREAD);
      x = std::max(0.5 * x, x - step);
      if (std::fabs(step) < 1e-16 * x) break;
    }
    return std::min(x, suite::PI);
  };
  // The nodes and 4 Gauss points in each interval of s, all in one call.
  static const double gx[4] = {-0.8611363115940526, -0.3399810435848563, 0.3399810435848563, 0.8611363115940526};
  static const double gw[4] = {0.3478548451374538, 0.6521451548625461, 0.6521451548625461, 0.3478548451374538};
  std::vector<double> psi(m + 1), degrees;
  for (int i = 0; i <= m; ++i) {
    psi[i] = i == 0 ? PSI_MIN : i == m ? suite::PI : psi_of(tb.t0 + i * tb.step);
    degrees.push_back(psi[i] / RAD);
  }
  std::vector<double> gpsi;
  for (int i = 0; i < m; ++i)
    for (double x : gx) {
      gpsi.push_back(psi_of(tb.t0 + (i + 0.5 + 0.5 * x) * tb.step));
      degrees.push_back(gpsi.back() / RAD);
    }
  for (double& d : degrees) d = std::min(d, 180.0);
  const std::vector<GreenPoint> g = green_functions(numbers, limits, earth, degrees);
  tb.nodes.resize(m + 1);
  std::array<double, 4> F{};
  for (int i = 0; i <= m; ++i) {
    const double x = psi[i];
    const GreenPoint& p = g[i];
    if (i == 0) {
      // Below the first node the half-space: G = c/ψ gives F = c ψ, the tilt c/ψ² gives c ln ψ.
      F = {p.u * x * x, p.v * x * x, p.g * x * x, p.tilt * x * x * std::log(x)};
    } else {
      for (int q = 0; q < 4; ++q) {
        const GreenPoint& r = g[m + 1 + 4 * (i - 1) + q];
        const double y = gpsi[4 * (i - 1) + q];
        // dψ = ds / (1/ψ + 1/SPREAD).
        const double w = 0.5 * tb.step * gw[q] * std::sin(y) / (1.0 / y + 1.0 / SPREAD);
        F[0] += w * r.u;
        F[1] += w * r.v;
        F[2] += w * r.g;
        F[3] += w * r.tilt;
      }
    }
    tb.nodes[i] = {p.u * x, p.v * x, p.g * x, p.tilt * x * x, F[0] / x, F[1] / x, F[2] / x, F[3]};
  }
  return tb;
}

namespace {

// A station's view of the sphere: distance ψ and azimuth φ (from north, towards east,
// as its cosine and sine) of a point, and the derivative of φ along a meridian or a
// parallel through the point. The sines and cosines of a point's latitude and longitude
// difference are taken apart (Lat, Lon), so that a grid of points needs them once per
// row and per column.
struct View {
  double lat, lon, sl, cl;
  explicit View(double lat_deg, double lon_deg)
      : lat(lat_deg * RAD), lon(lon_deg * RAD), sl(std::sin(lat)), cl(std::cos(lat)) {}
  struct Lat {
    double s, c, h;  // sin la, cos la, sin((la − lat)/2)
  };
  struct Lon {
    double s, c, h;  // sin dl, cos dl, sin(dl/2), dl = lo − lon
  };
  Lat lat_of(double la) const { return {std::sin(la), std::cos(la), std::sin(0.5 * (la - lat))}; }
  Lon lon_of(double lo) const {
    const double dl = lo - lon;
    return {std::sin(dl), std::cos(dl), std::sin(0.5 * dl)};
  }
  // ψ, cos φ, sin φ of the point; dphi_dlat and dphi_dlon its derivatives when asked.
  void at(const Lat& a, const Lon& b, double& psi, double& c, double& s, double* dphi_dlat = nullptr,
          double* dphi_dlon = nullptr) const {
    const double h = std::min(1.0, a.h * a.h + cl * a.c * b.h * b.h);
    psi = 2.0 * std::asin(std::sqrt(h));
    const double y = b.s * a.c, x = cl * a.s - sl * a.c * b.c;
    const double r2 = x * x + y * y, r = std::sqrt(r2);
    c = r > 0.0 ? x / r : 1.0;
    s = r > 0.0 ? y / r : 0.0;
    if (dphi_dlat) {
      const double dy = -b.s * a.s, dx = cl * a.c + sl * a.s * b.c;
      *dphi_dlat = r2 > 0.0 ? (x * dy - y * dx) / r2 : 0.0;
    }
    if (dphi_dlon) {
      const double dy = b.c * a.c, dx = sl * a.c * b.s;
      *dphi_dlon = r2 > 0.0 ? (x * dy - y * dx) / r2 : 0.0;
    }
  }
  void at(double la, double lo, double& psi, double& c, double& s, double* dphi_dlat = nullptr,
          double* dphi_dlon = nullptr) const {
    at(lat_of(la), lon_of(lo), psi, c, s, dphi_dlat, dphi_dlon);
  }
};

// The six responses per unit mass at ψ and azimuth (c, s) = (cos φ, sin φ) (away from
// the load: minus the direction to it).
Six kernel(const GreenTables& tb, double psi, double c, double s) {
  const std::array<double, 4> g = table_green(tb, psi);
  return {g[0], g[2], -g[1] * c, -g[1] * s, -g[3] * c, -g[3] * s};
}

struct Rect {
  double lat_lo, lat_hi, lon_lo, lon_hi;  // radians
};

// ∫ G dA over the rectangle (m² per kg … times the load), from the primitives around its
// edges: a² ∮ F dφ with φ turning once clockwise about a station inside (north, east, …).
Six edge_integral(const GreenTables& tb, const View& v, const Rect& r) {
  const double a2 = tb.earth.radius * tb.earth.radius;
  Six out{};
  // The edges counterclockwise on the map (east along the south, north along the east,
  // west along the north, south along the west): φ about an inside station then falls
  // by 2π, so the integral is minus the sum.
  struct Edge {
    double la0, lo0, la1, lo1;
    bool meridian;
  };
  const Edge edges[4] = {{r.lat_lo, r.lon_lo, r.lat_lo, r.lon_hi, false},
                         {r.lat_lo, r.lon_hi, r.lat_hi, r.lon_hi, true},
                         {r.lat_hi, r.lon_hi, r.lat_hi, r.lon_lo, false},
                         {r.lat_hi, r.lon_lo, r.lat_lo, r.lon_lo, true}};
  for (const Edge& e : edges) {
    if (!e.meridian && std::cos(e.la0) < 1e-15) continue;  // a pole: no length
    auto f = [&](double s) -> Six {
      const double la = e.la0 + (e.la1 - e.la0) * s, lo = e.lo0 + (e.lo1 - e.lo0) * s;
      double psi = 0.0, c = 0.0, sn = 0.0, dlat = 0.0, dlon = 0.0;
      v.at(la, lo, psi, c, sn, e.meridian ? &dlat : nullptr, e.meridian ? nullptr : &dlon);
      const double dphi = e.meridian ? dlat * (e.la1 - e.la0) : dlon * (e.lo1 - e.lo0);
      const std::array<double, 4> F = table_primitive(tb, psi);
      return {F[0] * dphi, F[2] * dphi, -F[1] * c * dphi, -F[1] * sn * dphi, -F[3] * c * dphi, -F[3] * sn * dphi};
    };
    const Six part = gauss_kronrod<6>(f, 0.0, 1.0, 1e-8, 200);
    for (int i = 0; i < 6; ++i) out[i] -= a2 * part[i];
  }
  return out;
}

constexpr int MOMENTS = 6;
constexpr double G3X[3] = {-0.7745966692414834, 0.0, 0.7745966692414834};
constexpr double G3W[3] = {5.0 / 9.0, 8.0 / 9.0, 5.0 / 9.0};

// The grid's geometry: its cells and blocks of 2^k × 2^k cells.
struct Geometry {
  const LoadGrid& g;
  int levels = 0;
  // Per level and block, the larger of its two corner-to-corner arcs (rad).
  std::vector<std::vector<double>> diag;
  explicit Geometry(const LoadGrid& grid) : g(grid) {
    while ((1 << levels) < std::max(g.nlat, g.nlon)) ++levels;
    diag.resize(levels + 1);
    for (int level = 0; level <= levels; ++level)
      for (int bi = 0; bi < blocks_i(level); ++bi)
        for (int bj = 0; bj < blocks_j(level); ++bj) {
          const Rect r = block(level, bi, bj);
          double d1 = 0.0, d2 = 0.0, x = 0.0, y = 0.0;
          const View sw(r.lat_lo / RAD, r.lon_lo / RAD), nw(r.lat_hi / RAD, r.lon_lo / RAD);
          sw.at(r.lat_hi, r.lon_hi, d1, x, y);
          nw.at(r.lat_lo, r.lon_hi, d2, x, y);
          diag[level].push_back(std::max(d1, d2));
        }
  }
  double row_lo(int i) const { return std::max(-90.0, g.lat0 + (i - 0.5) * g.dlat) * RAD; }
  double row_hi(int i) const { return std::min(90.0, g.lat0 + (i + 0.5) * g.dlat) * RAD; }
  double col_lo(int j) const { return (g.lon0 + (j - 0.5) * g.dlon) * RAD; }
  double col_hi(int j) const { return (g.lon0 + (j + 0.5) * g.dlon) * RAD; }
  int blocks_i(int level) const { return (g.nlat + (1 << level) - 1) >> level; }
  int blocks_j(int level) const { return (g.nlon + (1 << level) - 1) >> level; }
  Rect block(int level, int bi, int bj) const {
    const int i1 = std::min(g.nlat, (bi + 1) << level) - 1, j1 = std::min(g.nlon, (bj + 1) << level) - 1;
    return {row_lo(bi << level), row_hi(i1), col_lo(bj << level), col_hi(j1)};
  }
  double area(int i, int j) const {
    (void)j;
    return cell_area(g, i);
  }
};

struct CellWeight {
  int cell;
  Six w;
};
struct BlockWeight {
  int level, block;
  std::array<double, 36> w;  // per response: the quadratic's terms 1, x, y, x², xy, y²
};
struct Weights {
  std::vector<CellWeight> cells;
  std::vector<BlockWeight> blocks;
};

void add_weights(const GreenTables& tb, const Geometry& geo, const View& v, const ConvolutionSettings& st,
                 int level, int bi, int bj, Weights& out) {
  const Rect r = geo.block(level, bi, bj);
  const double latc = 0.5 * (r.lat_lo + r.lat_hi), lonc = 0.5 * (r.lon_lo + r.lon_hi);
  double psi_c = 0.0, cc = 0.0, sc = 0.0;
  v.at(latc, lonc, psi_c, cc, sc);
  const double hl = 0.5 * (r.lat_hi - r.lat_lo), hm = 0.5 * (r.lon_hi - r.lon_lo);
  // The 3 × 3 Gauss points' rows and columns, and their weights' latitude factors.
  View::Lat rows[3];
  View::Lon cols[3];
  for (int p = 0; p < 3; ++p) {
    rows[p] = v.lat_of(latc + hl * G3X[p]);
    cols[p] = v.lon_of(lonc + hm * G3X[p]);
  }
  const double diag = geo.diag[level][static_cast<std::size_t>(bi) * geo.blocks_j(level) + bj];
  const bool wide = r.lon_hi - r.lon_lo > 0.5 * suite::PI || r.lat_hi - r.lat_lo > 0.5 * suite::PI;
  const double a2 = tb.earth.radius * tb.earth.radius;
  if (level > 0 && !wide && psi_c > st.far_ratio * diag) {
    // The least-squares quadratic of each response over the block in latitude and
    // longitude about its centre, from 3 × 3 Gauss points (exact for the products of
    // two quadratics), by Gaussian elimination with pivoting on the 6 × 6 normal equations.
    double m[6][6] = {}, b[6][6] = {};  // b[basis][response]
    for (int p = 0; p < 3; ++p)
      for (int q = 0; q < 3; ++q) {
        const double w = G3W[p] * G3W[q] * hl * hm * rows[p].c * a2;
        double psi = 0.0, c = 0.0, sn = 0.0;
        v.at(rows[p], cols[q], psi, c, sn);
        const Six k = kernel(tb, psi, c, sn);
        const double x = G3X[p], y = G3X[q];
        const double f[6] = {1.0, x, y, x * x, x * y, y * y};
        for (int s2 = 0; s2 < 6; ++s2) {
          for (int t = 0; t < 6; ++t) m[s2][t] += w * f[s2] * f[t];
          for (int c = 0; c < 6; ++c) b[s2][c] += w * f[s2] * k[c];
        }
      }
    for (int col = 0; col < 6; ++col) {
      int piv = col;
      for (int row = col + 1; row < 6; ++row)
        if (std::fabs(m[row][col]) > std::fabs(m[piv][col])) piv = row;
      for (int t = 0; t < 6; ++t) {
        std::swap(m[col][t], m[piv][t]);
        std::swap(b[col][t], b[piv][t]);
      }
      for (int row = col + 1; row < 6; ++row) {
        const double fct = m[row][col] / m[col][col];
        for (int t = col; t < 6; ++t) m[row][t] -= fct * m[col][t];
        for (int t = 0; t < 6; ++t) b[row][t] -= fct * b[col][t];
      }
    }
    for (int row = 5; row >= 0; --row)
      for (int t = 0; t < 6; ++t) {
        double x = b[row][t];
        for (int c2 = row + 1; c2 < 6; ++c2) x -= m[row][c2] * b[c2][t];
        b[row][t] = x / m[row][row];
      }
    BlockWeight bw{level, bi * geo.blocks_j(level) + bj, {}};
    for (int c = 0; c < 6; ++c)
      for (int s2 = 0; s2 < 6; ++s2) bw.w[6 * c + s2] = b[s2][c];
    out.blocks.push_back(bw);
    return;
  }
  if (level == 0) {
    CellWeight cw{bi * geo.g.nlon + bj, {}};
    // The cell's diagonal against its centre's distance.
    if (psi_c < st.near_ratio * diag) {
      cw.w = edge_integral(tb, v, r);
      double lon_s = v.lon;
      while (lon_s < r.lon_lo) lon_s += 2.0 * suite::PI;
      while (lon_s >= r.lon_lo + 2.0 * suite::PI) lon_s -= 2.0 * suite::PI;
      if (v.lat >= r.lat_lo && v.lat < r.lat_hi && lon_s < r.lon_hi)
        cw.w[1] += tb.earth.gravity / tb.earth.mass * a2 * gravity_delta(1.0);
    } else {
      for (int p = 0; p < 3; ++p)
        for (int q = 0; q < 3; ++q) {
          const double w = G3W[p] * G3W[q] * hl * hm * rows[p].c * a2;
          double psi = 0.0, c = 0.0, sn = 0.0;
          v.at(rows[p], cols[q], psi, c, sn);
          const Six k = kernel(tb, psi, c, sn);
          for (int c = 0; c < 6; ++c) cw.w[c] += w * k[c];
        }
    }
    out.cells.push_back(cw);
    return;
  }
  for (int di = 0; di < 2; ++di)
    for (int dj = 0; dj < 2; ++dj) {
      const int ci = 2 * bi + di, cj = 2 * bj + dj;
      if (ci < geo.blocks_i(level - 1) && cj < geo.blocks_j(level - 1))
        add_weights(tb, geo, v, st, level - 1, ci, cj, out);
    }
}

// A station on a cell's edge (to 1e-9 of a step) moved by 1e-7 of a step (a few
// millimetres) off it to the north or the east: the edge integrals must not pass through
// the station, where the tilt's primitive is infinite.
double off_the_edges(const LoadGrid& g, double x, bool lon = false) {
  const double first = lon ? g.lon0 : g.lat0, step = lon ? g.dlon : g.dlat;
  const double k = (x - first) / step + 0.5;
  if (std::fabs(k - std::round(k)) < 1e-9) x += 1e-7 * step;
  return lon || x <= 90.0 ? x : 90.0;
}

}  // namespace

std::vector<std::vector<StationResponse>> convolve(const GreenTables& tb, const LoadGrid& grid,
                                                   const std::vector<Station>& stations,
                                                   const ConvolutionSettings& st) {
  const Geometry geo(grid);
  const int epochs = grid.epochs();
  const int cells = grid.nlat * grid.nlon;
  // The cells' values per cell, every epoch together; the global mean out first if asked.
  std::vector<double> value(static_cast<std::size_t>(cells) * epochs);
  for (int e = 0; e < epochs; ++e) {
    double mean = 0.0;
    if (st.remove_mean) {
      double mass = 0.0, area = 0.0;
      for (int i = 0; i < grid.nlat; ++i)
        for (int j = 0; j < grid.nlon; ++j) {
          mass += geo.area(i, j) * grid.at(e, i, j);
          area += geo.area(i, j);
        }
      mean = mass / area;
    }
    for (int i = 0; i < grid.nlat; ++i)
      for (int j = 0; j < grid.nlon; ++j)
        value[static_cast<std::size_t>(i * grid.nlon + j) * epochs + e] = grid.at(e, i, j) - mean;
  }
  // The moments of every block of every level: the mass and its moments 1, x, y, x², xy,
  // y² in the block's coordinates (kg).
  std::vector<std::vector<double>> moments(geo.levels + 1);
  for (int level = 1; level <= geo.levels; ++level) {
    const int nbj = geo.blocks_j(level);
    std::vector<double>& mom = moments[level];
    mom.assign(static_cast<std::size_t>(geo.blocks_i(level)) * nbj * epochs * MOMENTS, 0.0);
    for (int i = 0; i < grid.nlat; ++i)
      for (int j = 0; j < grid.nlon; ++j) {
        const int bi = i >> level, bj = j >> level;
        const Rect r = geo.block(level, bi, bj);
        // The cell's centre in the block's own coordinates, −1 … 1 across it.
        const double x = (grid.lat0 * RAD + i * grid.dlat * RAD - 0.5 * (r.lat_lo + r.lat_hi)) /
                         (0.5 * (r.lat_hi - r.lat_lo));
        const double y = (grid.lon0 * RAD + j * grid.dlon * RAD - 0.5 * (r.lon_lo + r.lon_hi)) /
                         (0.5 * (r.lon_hi - r.lon_lo));
        const double area = geo.area(i, j) * tb.earth.radius * tb.earth.radius;
        double* m = &mom[(static_cast<std::size_t>(bi) * nbj + bj) * epochs * MOMENTS];
        const double* val = &value[static_cast<std::size_t>(i * grid.nlon + j) * epochs];
        const double f[MOMENTS] = {1.0, x, y, x * x, x * y, y * y};
        for (int e = 0; e < epochs; ++e) {
          const double w = area * val[e];
          for (int k = 0; k < MOMENTS; ++k) m[MOMENTS * e + k] += w * f[k];
        }
      }
  }
  std::vector<std::vector<StationResponse>> out(stations.size(), std::vector<StationResponse>(epochs));
  suite::WorkerPool pool(std::max(1, std::min<int>(st.threads, static_cast<int>(stations.size()))));
  pool.run(static_cast<int>(stations.size()), [&](int s) {
    const View v(off_the_edges(grid, stations[s].lat), off_the_edges(grid, stations[s].lon, true));
    Weights w;
    add_weights(tb, geo, v, st, geo.levels, 0, 0, w);
    std::vector<StationResponse>& r = out[s];
    for (const CellWeight& c : w.cells) {
      const double* val = &value[static_cast<std::size_t>(c.cell) * epochs];
      for (int e = 0; e < epochs; ++e)
        for (int k = 0; k < 6; ++k) r[e][k] += c.w[k] * val[e];
    }
    for (const BlockWeight& b : w.blocks) {
      const double* m = &moments[b.level][static_cast<std::size_t>(b.block) * epochs * MOMENTS];
      for (int e = 0; e < epochs; ++e)
        for (int k = 0; k < 6; ++k) {
          double x = 0.0;
          for (int q = 0; q < MOMENTS; ++q) x += b.w[MOMENTS * k + q] * m[MOMENTS * e + q];
          r[e][k] += x;
        }
    }
    // Stored as up, north, east, gravity, tilt north, tilt east.
    for (StationResponse& x : r) x = {x[0], x[2], x[3], x[1], x[4], x[5]};
  });
  return out;
}

}  // namespace love

// Reading a model file: the suite's layered layout, or brindor's layout.
//
// The layered layout: text rows "radius density vp vs" (m, kg/m^3, m/s, m/s) from the
// centre (radius 0) outwards, or "radius density lambda mu" (Pa) after a comment line
// "# columns: radius density lambda mu"; lines starting with # are comments, blank
// lines are skipped. A radius given twice is a discontinuity: the rows between two
// discontinuities are a layer, interpolated by a not-a-knot cubic spline of its own
// rows (a parabola through three, a line through two). A layer whose vs (or mu) is 0
// at every row is fluid. Two more columns may follow, the quality factors Q_mu and Q_kappa
// at the reference period of 1 s ("# columns: radius density vp vs Q_mu Q_kappa", or
// rows of six numbers throughout): splined like the others, positive (Q_mu unused, 0
// say, in a fluid layer); without them the model is elastic at every period.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "failure.hpp"
#include "love_solver.hpp"
#include "model_reader.hpp"
#include "number_text.hpp"
#include "record.hpp"
#include "spline.hpp"
#include "text_lines.hpp"

namespace love {

namespace {

struct Row {
  int line = 0;
  double r = 0.0, rho = 0.0, e1 = 0.0, e2 = 0.0, q_mu = 0.0, q_kappa = 0.0;
};

std::string km(double r) { return rec::printed("%.4f km", r * 0.001); }

std::string num(double v) { return rec::shown_number(v); }

// The bounds of a planet-like body in the file's units, metres and kg/m^3, generous
// by a factor of three or more on either side. A spherical layered model describes a
// body that rounds under its own gravity: 200 km in radius or more (the smallest,
// Mimas, 198 km), at most that of the largest planet, 7e7 m. Its densest matter, at
// the centre, is at least its mean density, 500 kg/m^3 or more (the loosest icy moons),
// and no denser than a giant planet's core, about 3e4 kg/m^3. A file written in km or
// in g/cm^3 falls outside them by a factor of a thousand.
constexpr double LEAST_SURFACE_RADIUS = 1e5, MOST_SURFACE_RADIUS = 1e8;  // m
constexpr double LEAST_LARGEST_DENSITY = 100.0, MOST_DENSITY = 1e5;     // kg/m^3

// Refuses rows (from the centre out, the last at the surface) whose surface radius or
// densities lie outside those bounds, naming the line (at_line(line, r)) and the units.
template <class AtLine>
void check_units(const std::vector<Row>& rows, const AtLine& at_line) {
  const Row& top = rows.back();
  if (!(top.r >= LEAST_SURFACE_RADIUS && top.r <= MOST_SURFACE_RADIUS))
    throw rec::Failure(at_line(top.line, top.r) + "the surface radius is " + num(top.r) +
                       " m, not that of a planet-like body (" + num(LEAST_SURFACE_RADIUS) + " to " +
                       num(MOST_SURFACE_RADIUS) + " m): the radii must be in metres (a file in km?)");
  const Row* densest = &rows.front();
  for (const Row& r : rows) {
    if (r.rho > MOST_DENSITY)
      throw rec::Failure(at_line(r.line, r.r) + "the density " + num(r.rho) + " kg/m^3 is beyond " +
                         num(MOST_DENSITY) + " kg/m^3, denser than any planet-like body: the densities must be "
                         "in kg/m^3");
    if (r.rho > densest->rho) densest = &r;
  }
  if (densest->rho > 0.0 && densest->rho < LEAST_LARGEST_DENSITY)
    throw rec::Failure(at_line(densest->line, densest->r) + "the largest density of the model is " +
                       num(densest->rho) + " kg/m^3, below the " + num(LEAST_LARGEST_DENSITY) +
                       " kg/m^3 of any planet-like body's densest matter: the densities must be in kg/m^3 "
                       "(a file in g/cm^3?)");
}

// The cubics of one property over the intervals of a layer, in u = (r - t_i) / h_i.
std::vector<Cubic> spline(const std::vector<double>& t, const std::vector<double>& y) {
  const int m = static_cast<int>(t.size()) - 1;
  std::vector<Cubic> out(m);
  std::vector<double> M(m + 1, 0.0);
  if (m >= 3) {
    spline_moments_band(m + 1, t.data(), y.data(), M.data());
  } else if (m == 2) {
    // A parabola through the three rows: the second derivative is constant.
    const double d0 = (y[1] - y[0]) / (t[1] - t[0]), d1 = (y[2] - y[1]) / (t[2] - t[1]);
    const double c = 2.0 * (d1 - d0) / (t[2] - t[0]);
    M = {c, c, c};
  }
  for (int i = 0; i < m; ++i) {
    const double h = t[i + 1] - t[i];
    const double D = (y[i + 1] - y[i]) / h;
    Cubic& c = out[i];
    c.base = t[i];
    c.inv_scale = 1.0 / h;
    c.c[0] = y[i];
    c.c[1] = h * (D - h * (2.0 * M[i] + M[i + 1]) / 6.0);
    c.c[2] = h * h * M[i] / 2.0;
    c.c[3] = h * h * (M[i + 1] - M[i]) / 6.0;
  }
  return out;
}

// The smallest value of a cubic over its interval u in [0, 1], and where (u).
double cubic_min(const Cubic& c, double& where) {
  auto at = [&](double u) { return c.c[0] + u * (c.c[1] + u * (c.c[2] + u * c.c[3])); };
  double best = at(0.0);
  where = 0.0;
  const double e = at(1.0);
  if (e < best) best = e, where = 1.0;
  // Critical points: c1 + 2 c2 u + 3 c3 u^2 = 0.
  const double A = 3.0 * c.c[3], B = 2.0 * c.c[2], C = c.c[1];
  double roots[2];
  int nr = 0;
  if (A == 0.0) {
    if (B != 0.0) roots[nr++] = -C / B;
  } else {
    const double disc = B * B - 4.0 * A * C;
    if (disc >= 0.0) {
      const double s = std::sqrt(disc);
      roots[nr++] = (-B + s) / (2.0 * A);
      roots[nr++] = (-B - s) / (2.0 * A);
    }
  }
  for (int i = 0; i < nr; ++i)
    if (roots[i] > 0.0 && roots[i] < 1.0 && at(roots[i]) < best) best = at(roots[i]), where = roots[i];
  return best;
}

bool parse_row(const std::string& text, double v[6], int& count) {
  const char* p = text.c_str();
  count = 0;
  for (;;) {
    while (*p == ' ' || *p == '\t' || *p == '\r' || *p == ',') ++p;
    if (*p == '\0') return true;
    char* end = nullptr;
    const double x = std::strtod(p, &end);
    if (end == p) return false;
    if (count < 6) v[count] = x;
    ++count;
    p = end;
  }
}

bool looks_like_brindor(const std::vector<std::string>& lines) {
  if (lines.size() < 4 || (!lines[0].empty() && lines[0][0] == '#')) return false;
  // Record 2 one integer, record 3 integers: brindor's header.
  auto integers = [](const std::string& s, int& count) {
    std::istringstream in(s);
    long v;
    count = 0;
    while (in >> v) ++count;
    return in.eof() && count > 0;
  };
  int c2 = 0, c3 = 0;
  return integers(lines[1], c2) && c2 == 1 && integers(lines[2], c3);
}

Model read_brindor(const std::string& path) {
  std::istringstream in;
  std::ostringstream out;
  rec::Units units(in, out, std::filesystem::current_path());
  const std::string file = "'" + rec::shown_text(path) + "'";
  units.open_unit(1, path, rec::Status::OLD);
  const std::vector<std::string> title = earth::read_model_title(units, 1);
  const int n = earth::read_model_count(units, 1, file);
  const earth::ModelRows rows = earth::read_model_rows(units, 1, n);
  earth::RunData run;
  earth::set_model(run, rows, file);  // brindor's own checks, with its reports
  units.stop_run();
  Model m;
  m.name = path;
  BrindorRows b;
  for (const std::string& t : title) b.title += t;
  b.title = rec::trimmed(b.title);
  b.radius = rows.radius;
  b.rho = rows.rho;
  b.lambda = rows.lambda;
  b.mu = rows.mu;
  b.g = rows.g;
  for (int i = 0; i < n; ++i)
    if (!std::isfinite(rows.rho[i]) || !std::isfinite(rows.lambda[i]) || !std::isfinite(rows.mu[i]) ||
        !std::isfinite(rows.g[i]) || !std::isfinite(rows.radius[i]))
      throw rec::Failure("Earth model file " + file + ", model row " + std::to_string(i + 1) +
                         ": a value is not finite");
  m.brindor = b;
  Layer l;
  l.r_bottom = 0.0;
  l.r_top = rows.radius.back() * 1000.0;
  l.name = "brindor's spline through all rows";
  m.layers.push_back(l);
  return m;
}

// Where a model's rows come from, for its reports: the file or the arrays, and how a row
// is called (its line of the file, or its row of the arrays, from 1).
struct Place {
  std::string where;
  const char* one;
  const char* many;
};

// The layers of a model in the layered layout from its rows (Row::line numbers each as
// place calls it), columns 4 or 6 (with Q_mu and Q_kappa); rec::Failure naming the place,
// the row and the radius of what is wrong.
Model layered_model(const std::vector<Row>& rows, bool velocities, int columns, const std::string& name, const Place& place);

}  // namespace

Model read_model(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw rec::Failure("model file '" + rec::shown_text(path) + "' cannot be opened");
  std::vector<std::string> lines;
  rec::LineReader reader(in, "model file '" + rec::shown_text(path) + "'");
  for (std::string s; reader.next(s);) lines.push_back(s);
  if (in.bad()) throw rec::Failure("model file '" + rec::shown_text(path) + "' cannot be read");
  if (looks_like_brindor(lines)) return read_brindor(path);

  const std::string where = "model file '" + rec::shown_text(path) + "'";
  bool velocities = true, rows_seen = false;
  int columns = 0;  // 4 or 6, from the columns line or the first row
  std::vector<Row> rows;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string& s = lines[i];
    const std::size_t first = s.find_first_not_of(" \t\r");
    if (first == std::string::npos) continue;
    if (s[first] == '#') {
      const std::size_t c = s.find("columns:");
      if (c != std::string::npos) {
        std::istringstream words(s.substr(c + 8));
        std::vector<std::string> w;
        for (std::string x; words >> x;) w.push_back(x);
        const int line = static_cast<int>(i + 1);
        if (rows_seen)
          throw rec::Failure(where + ", line " + std::to_string(line) + ": the columns line must come before the rows");
        const bool q = w.size() == 6 && w[4] == "Q_mu" && w[5] == "Q_kappa";
        if (q) w.resize(4);
        if (w == std::vector<std::string>{"radius", "density", "vp", "vs"})
          velocities = true;
        else if (w == std::vector<std::string>{"radius", "density", "lambda", "mu"})
          velocities = false;
        else
          throw rec::Failure(where + ", line " + std::to_string(line) +
                             ": the columns must be \"radius density vp vs\" or \"radius density lambda mu\", "
                             "either followed by \"Q_mu Q_kappa\" or not");
        columns = q ? 6 : 4;
      }
      continue;
    }
    Row r;
    r.line = static_cast<int>(i + 1);
    double v[6];
    int count = 0;
    const bool parsed = parse_row(s, v, count);
    if (columns == 0 && parsed && (count == 4 || count == 6)) columns = count;
    if (!parsed || count != columns)
      throw rec::Failure(where + ", line " + std::to_string(r.line) + ": a row holds " +
                         (columns == 6 ? "six numbers (radius, density, two elastic properties, Q_mu and Q_kappa)"
                                       : columns == 4 ? "four numbers (radius, density and two elastic properties)"
                                                      : "four numbers (radius, density and two elastic properties) "
                                                        "or six (with Q_mu and Q_kappa)") +
                         ", not \"" + rec::shown_text(s) + "\"");
    for (int k = 0; k < columns; ++k)
      if (!std::isfinite(v[k]))
        throw rec::Failure(where + ", line " + std::to_string(r.line) + ": column " + std::to_string(k + 1) +
                           " is not a finite number");
    r.r = v[0];
    r.rho = v[1];
    r.e1 = v[2];
    r.e2 = v[3];
    if (columns == 6) {
      r.q_mu = v[4];
      r.q_kappa = v[5];
    }
    rows.push_back(r);
    rows_seen = true;
  }
  return layered_model(rows, velocities, columns, path, Place{where, "line", "lines"});
}

Model model_from_arrays(const std::vector<double>& radius, const std::vector<double>& density,
                        const std::vector<double>& e1, const std::vector<double>& e2, bool velocities) {
  const Place place{"the model arrays", "row", "rows"};
  const std::size_t n = radius.size();
  if (density.size() != n || e1.size() != n || e2.size() != n)
    throw rec::Failure(place.where + ": radius, density and the two elastic properties must be of one length");
  const char* names[4] = {"radius", "density", velocities ? "vp" : "lambda", velocities ? "vs" : "mu"};
  std::vector<Row> rows(n);
  for (std::size_t i = 0; i < n; ++i) {
    const double v[4] = {radius[i], density[i], e1[i], e2[i]};
    for (int k = 0; k < 4; ++k)
      if (!std::isfinite(v[k]))
        throw rec::Failure(place.where + ", row " + std::to_string(i + 1) + ": " + names[k] + " is not a finite number");
    rows[i] = Row{static_cast<int>(i + 1), v[0], v[1], v[2], v[3]};
  }
  return layered_model(rows, velocities, 4, place.where, place);
}

namespace {

Model layered_model(const std::vector<Row>& rows, bool velocities, int columns, const std::string& name, const Place& place) {
  const std::string& where = place.where;
  const std::string line_ = std::string(", ") + place.one + " ";
  auto at_line = [&](int line, double r) { return where + line_ + std::to_string(line) + " (radius " + km(r) + "): "; };
  if (rows.empty()) throw rec::Failure(where + ": no model rows");
  if (rows[0].r != 0.0) throw rec::Failure(at_line(rows[0].line, rows[0].r) + "the first row must be at the centre, radius 0");

  // Layers: runs of strictly increasing radius, split where a radius repeats.
  std::vector<std::vector<Row>> groups(1);
  groups[0].push_back(rows[0]);
  for (std::size_t i = 1; i < rows.size(); ++i) {
    const Row& r = rows[i];
    const Row& p = rows[i - 1];
    if (r.r < p.r)
      throw rec::Failure(at_line(r.line, r.r) + "the radius is below the " + km(p.r) + " of " + place.one + " " +
                         std::to_string(p.line) + "; rows go from the centre outwards");
    if (r.r == p.r) {
      if (groups.back().size() < 2)
        throw rec::Failure(at_line(r.line, r.r) + "the layer ending at " + place.one + " " + std::to_string(p.line) +
                           " has a single row; a layer needs two rows or more");
      groups.emplace_back();
    }
    groups.back().push_back(r);
  }
  if (groups.back().size() < 2) {
    const Row& r = groups.back().back();
    throw rec::Failure(at_line(r.line, r.r) + "the top layer has a single row; a layer needs two rows or more");
  }

  check_units(rows, at_line);

  Model m;
  m.name = name;
  for (const std::vector<Row>& g : groups) {
    Layer l;
    l.velocities = velocities;
    l.r_bottom = g.front().r;
    l.r_top = g.back().r;
    l.name = std::string(place.many) + " " + std::to_string(g.front().line) + "-" + std::to_string(g.back().line);
    const bool fluid = g.front().e2 == 0.0;
    l.fluid = fluid;
    for (const Row& r : g) {
      if (!(r.rho > 0.0)) throw rec::Failure(at_line(r.line, r.r) + "the density " + num(r.rho) + " is not positive");
      if ((r.e2 == 0.0) != fluid)
        throw rec::Failure(at_line(r.line, r.r) + (fluid ? std::string("a fluid layer (zero shear at ") + place.one + " " +
                                                               std::to_string(g.front().line) + ") has shear here"
                                                         : "zero shear inside a solid layer (a fluid layer must "
                                                           "have zero shear at every row, and its own boundaries)"));
      if (r.e2 < 0.0 || !(r.e1 > 0.0))
        throw rec::Failure(at_line(r.line, r.r) + (velocities ? "vp and vs must be positive (vs 0 in a fluid)"
                                                              : "lambda and mu must be positive (mu 0 in a fluid)"));
      if (columns == 6 && (!(r.q_kappa > 0.0) || (!fluid && !(r.q_mu > 0.0)) || r.q_mu < 0.0))
        throw rec::Failure(at_line(r.line, r.r) + "Q_mu and Q_kappa must be positive (Q_mu 0 in a fluid)");
    }
    std::vector<double> t, rho, e1, e2, qm, qk;
    for (const Row& r : g) {
      t.push_back(r.r);
      rho.push_back(r.rho);
      e1.push_back(r.e1);
      e2.push_back(r.e2);
      qm.push_back(r.q_mu);
      qk.push_back(r.q_kappa);
    }
    const std::vector<Cubic> crho = spline(t, rho), c1 = spline(t, e1), c2 = spline(t, e2);
    if (columns == 6) {
      l.q_mu = spline(t, qm);
      l.q_kappa = spline(t, qk);
    }
    for (std::size_t i = 0; i + 1 < g.size(); ++i) {
      Piece p;
      p.r0 = t[i];
      p.r1 = t[i + 1];
      p.rho = crho[i];
      p.e1 = c1[i];
      p.e2 = c2[i];
      // Positive between the rows: density, and the moduli (for velocities:
      // vs > 0 and vp > sqrt(2) vs, that is lambda > 0).
      auto check = [&](const Cubic& c, const char* what) {
        double u = 0.0;
        const double v = cubic_min(c, u);
        if (!(v > 0.0)) {
          const double r = p.r0 + u * (p.r1 - p.r0);
          throw rec::Failure(where + ", " + place.many + " " + std::to_string(g[i].line) + "-" + std::to_string(g[i + 1].line) +
                             ": the layer's spline makes " + what + " " + num(v) + " at radius " + km(r) +
                             ", between the rows; it must be positive everywhere");
        }
      };
      check(p.rho, "the density");
      if (columns == 6) {
        check(l.q_kappa[i], "Q_kappa");
        if (!fluid) check(l.q_mu[i], "Q_mu");
      }
      if (!fluid) check(p.e2, velocities ? "vs" : "mu");
      if (velocities) {
        Cubic d = p.e1;
        const double s2 = std::sqrt(2.0);
        for (int k = 0; k < 4; ++k) d.c[k] = p.e1.c[k] - (fluid ? 0.0 : s2 * p.e2.c[k]);
        check(d, fluid ? "vp" : "vp - sqrt(2) vs (lambda over rho)");
      } else {
        check(p.e1, "lambda");
      }
      l.pieces.push_back(p);
    }
    m.layers.push_back(l);
  }
  return m;
}

}  // namespace

}  // namespace love

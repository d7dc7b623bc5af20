// Reading and checking the Earth model file.
#include "model_reader.hpp"

#include <cmath>
#include <cstdio>

#include "model_files.hpp"
#include "spline.hpp"

namespace earth {

namespace {

std::string km(double metres) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.4f km", metres * 0.001);
  return buf;
}

// "record 6 (model row 3)": where model row i lies in the file.
std::string row_place(const std::string& file, int i) {
  return "Earth model file " + file + ", record " + std::to_string(MODEL_FIRST_ROW_RECORD + i - 1) + " (model row " +
         std::to_string(i) + ")";
}

// The interior points of [0, h] where the cubic of one spline interval may have its
// least value: the roots of its derivative. With A, B the second derivatives at the
// ends and s the slope of the chord, the cubic's derivative is
// s + ((B - A) / (2 h)) u^2 + A u - h (2 A + B) / 6 (from intpl's form of the cubic).
std::vector<double> stationary_points(double h, double s, double A, double B) {
  const double a2 = (B - A) / (2.0 * h), a1 = A, a0 = s - h * (2.0 * A + B) / 6.0;
  std::vector<double> u;
  if (a2 == 0.0) {
    if (a1 != 0.0) u.push_back(-a0 / a1);
  } else {
    const double disc = a1 * a1 - 4.0 * a2 * a0;
    if (disc >= 0.0) {
      const double root = std::sqrt(disc);
      u.push_back((-a1 + root) / (2.0 * a2));
      u.push_back((-a1 - root) / (2.0 * a2));
    }
  }
  std::vector<double> inside;
  for (double x : u)
    if (x > 0.0 && x < h) inside.push_back(x);
  return inside;
}

// The integration reads the density, lambda and mu from their cubic splines through
// the rows (yprime), not from the rows alone: each must stay positive between the rows
// too. Rows close together across a jump make a spline swing far past both sides of it.
// Refuses the first interval where one of them does not, naming the radius, the value
// there and the rows around it.
void check_splines(const RunData& run, const std::string& file) {
  const int n = run.NKNOT;
  const struct {
    const char* name;
    const std::vector<double>& y;
    double per_file_unit;
    const char* unit;
  } tables[] = {{"density", run.RHO, 1000.0, "g/cm^3"},
                {"Lame parameter lambda", run.LAMBDA, 1.0e8, "kbar"},
                {"shear modulus mu", run.MU, 1.0e8, "kbar"}};
  std::vector<double> M(static_cast<std::size_t>(n));
  for (const auto& table : tables) {
    spline_moments(n, run.C.data(), RunData::LDC, table.y.data(), M.data());
    for (int k = 1; k < n; ++k) {
      const double t0 = run.RADIUS[k - 1], h = run.RADIUS[k] - t0;
      const double s = (table.y[k] - table.y[k - 1]) / h;
      for (double u : stationary_points(h, s, M[k - 1], M[k])) {
        double value = 0.0;
        intpl(t0 + u, value, n, run.C.data(), run.RADIUS.data(), table.y.data(), RunData::LDC);
        if (value > 0.0) continue;
        char buf[320];
        std::snprintf(buf, sizeof buf,
                      "the cubic spline through the model rows that brindor integrates gives a %s of %.6g %s at "
                      "radius %.4f km, between model rows %d and %d (records %d and %d); the %s must stay "
                      "positive between the rows",
                      table.name, value / table.per_file_unit, table.unit, (t0 + u) * 0.001, k, k + 1,
                      MODEL_FIRST_ROW_RECORD + k - 1, MODEL_FIRST_ROW_RECORD + k, table.name);
        throw rec::Failure("Earth model file " + file + ": " + buf +
                           " (rows close together across a jump make the spline swing past both sides of it: "
                           "give such rows further apart, or smooth the jump)");
      }
    }
  }
}

}  // namespace

std::vector<std::string> read_model_title(rec::Units& units, int unit) {
  std::vector<std::string> title(10, std::string(7, ' '));
  units.read_formatted(unit, MODEL_TITLE, {title});
  return title;
}

int read_model_count(rec::Units& units, int unit, const std::string& file) {
  int unused = 0;
  units.read_formatted(unit, MODEL_RECORD2, {unused});
  std::vector<int> counts(8, 0);
  units.read_formatted(unit, MODEL_RECORD3, {counts});
  const int n = counts[0];
  if (n < 4 || n > RunData::MAXKNOT) {
    throw rec::Failure("Earth model file " + file + ", record 3, columns 1-10: the number of model rows " +
                       std::to_string(n) + " is outside 4 .. " + std::to_string(RunData::MAXKNOT));
  }
  return n;
}

ModelRows read_model_rows(rec::Units& units, int unit, int n) {
  ModelRows m;
  m.radius.resize(n);
  m.rho.resize(n);
  m.lambda.resize(n);
  m.mu.resize(n);
  m.g.resize(n);
  for (int i = 0; i < n; ++i)
    units.read_formatted(unit, MODEL_ROW, {m.radius[i], m.rho[i], m.lambda[i], m.mu[i], m.g[i]});
  return m;
}

void set_model(RunData& run, const ModelRows& rows, const std::string& file) {
  const int n = static_cast<int>(rows.radius.size());
  run.NKNOT = n;
  for (int i = 0; i < n; ++i) set_row(run, i + 1, rows.radius[i], rows.rho[i], rows.lambda[i], rows.mu[i], rows.g[i]);

  // The first knot becomes R0; from there the radii must increase strictly.
  double below = run.R0;
  for (int i = 2; i <= n; ++i) {
    const double r = run.RADIUS[i - 1];
    if (!(r > below)) {
      const std::string what =
          i == 2 ? "the " + km(run.R0) + " that replaces the radius of row 1"
                 : km(below) + " of row " + std::to_string(i - 1);
      throw rec::Failure(row_place(file, i) + ", columns 2-11: the radius " + km(r) + " does not exceed " + what +
                         "; the radii must increase strictly");
    }
    below = r;
  }
  // The system divides by the shear modulus (the tangential displacement's derivative
  // is the shear stress over mu): a fluid row, mu = 0, makes it singular there, and the
  // adaptive step would creep toward that radius without end. Only solid models are
  // integrated.
  for (int i = 1; i <= n; ++i) {
    if (!(rows.mu[i - 1] > 0.0)) {
      throw rec::Failure(row_place(file, i) + ", columns 32-41: the shear modulus " + std::to_string(rows.mu[i - 1]) +
                         " kbar is not positive; the equations integrated hold only for a solid at "
                         "every radius");
    }
  }
  if (run.RHO[0] == 0.0) {
    throw rec::Failure(row_place(file, 1) +
                       ", columns 12-21: the central density is zero, which gives "
                       "no finite first step of the integration");
  }
  set_tables(run);
  check_splines(run, file);
}

}  // namespace earth

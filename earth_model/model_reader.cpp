// Reading and checking the Earth model file.
#include "model_reader.hpp"

#include <cstdio>

#include "model_files.hpp"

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
}

}  // namespace earth

#include "veltrop.hpp"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "caldat.hpp"
#include "julian_day.hpp"
#include "pole_series.hpp"
#include "spline.hpp"

namespace {

constexpr int NGRID = pole::NGRID;  // data records used, and grid points
constexpr int NSKIP = pole::NSKIP;  // leading records read and discarded
constexpr int NMAX = 4000;          // the most knots the program is built for
constexpr double TFIRST = pole::GRID_FIRST_YEAR;  // front pad, years
constexpr double TLAST = pole::GRID_LAST_YEAR;    // closing pad, years
static_assert(NGRID + 2 <= NMAX);

std::string years(double t) {
  char text[40];
  std::snprintf(text, sizeof text, "%.6f", t);
  return text;
}

// What knot i (from 1) is, in a report.
std::string knot_name(int i, int n, double t) {
  if (i == 1) return "the front pad at " + years(t) + " years";
  if (i == n) return "the closing pad at " + years(t) + " years";
  return "record " + std::to_string(NSKIP + i - 1) + " (" + years(t) + " years)";
}

}  // namespace

void check_knot_order(const std::vector<double>& TK) {
  const int n = static_cast<int>(TK.size());
  int bad = 0, first = 0;
  for (int i = 1; i < n; ++i) {
    if (!(TK[i - 1] < TK[i])) {
      if (bad == 0) first = i;
      ++bad;
    }
  }
  if (bad == 0) return;
  std::string report = std::string(pole::DATED_FILE) + ": the times must increase strictly: " +
                       knot_name(first + 1, n, TK[first]) + " does not come after " +
                       knot_name(first, n, TK[first - 1]);
  if (bad > 1) report += " (" + std::to_string(bad) + " places out of order in all)";
  throw rec::Failure(report);
}

void run_veltrop(rec::Units& units) {
  units.open_unit(1, pole::DATED_FILE, rec::Status::OLD);
  units.open_unit(2, pole::INTERPOLATED_FILE, rec::Status::UNKNOWN);
  const double TSTEP = pole::GRID_SPAN / NGRID;

  std::int32_t number = 0, year = 0, month = 0, day = 0;
  double ty = 0.0, x = 0.0, y = 0.0, sx = 0.0, sy = 0.0;
  for (int i = 1; i <= NSKIP; ++i)
    units.read_formatted(1, pole::DATED_FORMAT, {number, year, month, day, ty, x, y, sx, sy});

  // TK, PX, PY: entry 0 and NGRID+1 are the pads, 1 .. NGRID the data.
  const int n = NGRID + 2;
  std::vector<double> TK(n), PX(n), PY(n);
  for (int i = 1; i <= NGRID; ++i) {
    units.read_formatted(1, pole::DATED_FORMAT, {number, year, month, day, ty, x, y, sx, sy});
    TK[i] = ty;
    PX[i] = x;
    PY[i] = y;
  }

  // Pads on the lines through the first two and through the last two points.
  TK[0] = TFIRST;
  double slope = (PX[2] - PX[1]) / (TK[2] - TK[1]);
  PX[0] = (TK[0] - TK[1]) * slope + PX[1];
  slope = (PY[2] - PY[1]) / (TK[2] - TK[1]);
  PY[0] = (TK[0] - TK[1]) * slope + PY[1];
  TK[n - 1] = TLAST;
  slope = (PX[NGRID] - PX[NGRID - 1]) / (TK[NGRID] - TK[NGRID - 1]);
  PX[n - 1] = (TK[n - 1] - TK[NGRID]) * slope + PX[NGRID];
  slope = (PY[NGRID] - PY[NGRID - 1]) / (TK[NGRID] - TK[NGRID - 1]);
  PY[n - 1] = (TK[n - 1] - TK[NGRID]) * slope + PY[NGRID];

  check_knot_order(TK);

  // The spline matrix C, n by n, sized for the knots, and the set-up's work; the
  // set-up writes every entry before it reads it.
  std::unique_ptr<double[]> C(new double[static_cast<std::size_t>(n) * n]);
  {
    const std::size_t lw = spmat_lean_size(n);
    std::unique_ptr<double[]> W(new double[lw]);
    spmat_lean(n, C.get(), TK.data(), n, W.get(), lw);
  }
  // The second derivatives of both series at every knot: the sums that intpl forms for
  // the ends of its interval, formed once.
  std::vector<double> MX(n), MY(n);
  spline_moments(n, C.get(), n, PX.data(), MX.data());
  spline_moments(n, C.get(), n, PY.data(), MY.data());
  C.reset();

  double TG = TFIRST - TSTEP / 2.0;
  for (std::int32_t i = 1; i <= NGRID; ++i) {
    TG = TG + TSTEP;
    double r = TG * suite::YEAR_LENGTH;
    r = (r + suite::ORIGIN_EPOCH) + suite::JULIAN_OFFSET;
    caldat(julian_day(r, "grid point " + std::to_string(i)), month, day, year);
    double vx = 0.0, vy = 0.0;
    spline_eval(TG, vx, n, TK.data(), PX.data(), MX.data());
    spline_eval(TG, vy, n, TK.data(), PY.data(), MY.data());
    units.write_formatted(2, pole::INTERPOLATED_FORMAT, {i, year, month, day, TG, vx, vy});
  }
  units.stop_run();
}

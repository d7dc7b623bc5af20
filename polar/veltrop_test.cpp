#include "veltrop.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <sstream>
#include <cstdlib>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "caldat.hpp"
#include "constants.hpp"
#include "marlune.hpp"
#include "oskarn.hpp"
#include "pole_series.hpp"
#include "inputs.hpp"
#include "spline.hpp"
#include "test_support.hpp"

namespace {

using testing_support::read_file;
using testing_support::read_lines;
using testing_support::run_in;
using testing_support::TempDir;
using testing_support::write_file;

using testing_support::column;

// The data times of the generated series in years, rounded as the dated file holds them.
std::vector<double> times() {
  std::vector<double> t = testing_support::data_years();
  for (double& v : t) v = std::round(v * 1e6) / 1e6;
  return t;
}

// Values on one straight line in time, in both columns: the pads lie on it and so
// does every grid value. The line has six-decimal values at six-decimal times, so the
// file holds it exactly; the grid values agree to the last written decimal.
TEST(Veltrop, ReproducesAStraightLineOnTheGrid) {
  TempDir dir;
  auto fx = [](double t) { return 2.0 * t - 10.0; };
  auto fy = [](double t) { return 35.5 - 3.0 * t; };
  write_file(dir / "ppy2009a.dat", testing_support::dated_file(times(), fx, fy));
  const auto r = run_in("veltrop", run_veltrop, dir.path());
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "");
  const auto out = read_lines(dir / "veltrop.dat");
  ASSERT_EQ(out.size(), 3513u);
  EXPECT_EQ(out[0].substr(0, 33), "     1 1983    8    5   4.0037361");
  EXPECT_EQ(out[3512].substr(0, 33), "  3513 2009   11    1  30.2462639");
  for (int i = 0; i < 3513; ++i) {
    ASSERT_EQ(out[i].size(), 57u) << i + 1;
    ASSERT_EQ(std::atoi(out[i].substr(1, 5).c_str()), i + 1);
    const double tg = 4.0 + (i + 0.5) * (26.25 / 3513);
    EXPECT_NEAR(column(out[i], 22, 33), tg, 1e-7) << i + 1;
    ASSERT_NEAR(column(out[i], 34, 45), fx(tg), 1.5e-6) << i + 1;
    ASSERT_NEAR(column(out[i], 46, 57), fy(tg), 1.5e-6) << i + 1;
  }
}

// The steps of the program written out plainly: the pads on the lines through the
// first two and the last two points, the grid time accumulated from 4.0 - TSTEP / 2,
// the date from (TG * YEAR_LENGTH + ORIGIN_EPOCH) + JULIAN_OFFSET cut toward zero, and intpl
// twice per grid point. Reads ppy2009a.dat in folder in and writes veltrop.dat in out.
void plain_veltrop(const std::filesystem::path& in, const std::filesystem::path& out) {
  std::istringstream console;
  std::ostringstream sink;
  rec::Units read(console, sink, in), write(console, sink, out);
  read.open_unit(1, "ppy2009a.dat", rec::Status::OLD);
  write.open_unit(2, "veltrop.dat", rec::Status::UNKNOWN);
  const int NGRID = 3513, n = NGRID + 2;
  const double TSTEP = 26.25 / 3513;
  std::vector<double> TK(n + 1), PX(n + 1), PY(n + 1);  // from 1
  std::int32_t number = 0, year = 0, month = 0, day = 0;
  double ty = 0.0, x = 0.0, y = 0.0, sx = 0.0, sy = 0.0;
  for (int i = 1; i <= 47; ++i)
    read.read_formatted(1, pole::DATED_FORMAT, {number, year, month, day, ty, x, y, sx, sy});
  for (int i = 1; i <= NGRID; ++i) {
    read.read_formatted(1, pole::DATED_FORMAT, {number, year, month, day, ty, x, y, sx, sy});
    TK[i + 1] = ty;
    PX[i + 1] = x;
    PY[i + 1] = y;
  }
  TK[1] = 4.0;
  double slope = (PX[3] - PX[2]) / (TK[3] - TK[2]);
  PX[1] = (TK[1] - TK[2]) * slope + PX[2];
  slope = (PY[3] - PY[2]) / (TK[3] - TK[2]);
  PY[1] = (TK[1] - TK[2]) * slope + PY[2];
  TK[NGRID + 2] = 30.25;
  slope = (PX[NGRID + 1] - PX[NGRID]) / (TK[NGRID + 1] - TK[NGRID]);
  PX[NGRID + 2] = (TK[NGRID + 2] - TK[NGRID + 1]) * slope + PX[NGRID + 1];
  slope = (PY[NGRID + 1] - PY[NGRID]) / (TK[NGRID + 1] - TK[NGRID]);
  PY[NGRID + 2] = (TK[NGRID + 2] - TK[NGRID + 1]) * slope + PY[NGRID + 1];
  // C by the lean set-up, which the spline's own tests hold bit for bit to the plain
  // steps on knots of this shape.
  std::vector<double> C(static_cast<std::size_t>(n) * n), W(spmat_lean_size(n));
  spmat_lean(n, C.data(), &TK[1], n, W.data(), W.size());
  double TG = 4.0 - TSTEP / 2;
  for (std::int32_t i = 1; i <= NGRID; ++i) {
    TG = TG + TSTEP;
    double r = TG * suite::YEAR_LENGTH;
    r = (r + suite::ORIGIN_EPOCH) + suite::JULIAN_OFFSET;
    caldat(static_cast<std::int32_t>(r), month, day, year);
    double vx = 0.0, vy = 0.0;
    intpl(TG, vx, n, C.data(), &TK[1], &PX[1], n);
    intpl(TG, vy, n, C.data(), &TK[1], &PY[1], n);
    write.write_formatted(2, pole::INTERPOLATED_FORMAT, {i, year, month, day, TG, vx, vy});
  }
  read.stop_run();
  write.stop_run();
}

// The whole output equals that of the plain steps, on a generated series that is not a
// line (so that the pads and the spline's curvature show) and on the bundled series
// through the first two programs of the chain.
TEST(Veltrop, SameOutputAsThePlainSteps) {
  TempDir generated, bundled;
  write_file(generated / "ppy2009a.dat",
             testing_support::dated_file(times(), [](double t) { return 20.0 * std::sin(2.1 * t) + t; },
                                   [](double t) { return 3.0 - 15.0 * std::cos(1.3 * t * t); }));
  write_file(bundled / "2009a.eops", read_file(testing_support::data_dir() / "2009a.eops"));
  ASSERT_EQ(run_in("oskarn", run_oskarn, bundled.path()).status, 0);
  ASSERT_EQ(run_in("marlune", run_marlune, bundled.path()).status, 0);
  for (const TempDir* dir : {&generated, &bundled}) {
    const auto r = run_in("veltrop", run_veltrop, dir->path());
    ASSERT_EQ(r.status, 0) << r.err;
    TempDir ref;
    plain_veltrop(dir->path(), ref.path());
    const auto got = read_lines(*dir / "veltrop.dat"), want = read_lines(ref / "veltrop.dat");
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i) ASSERT_EQ(got[i], want[i]) << "record " << i + 1;
  }
}

// The offset of record k (from 1) in a file's text.
std::size_t record_at(const std::string& text, int k) {
  std::size_t at = 0;
  for (int i = 1; i < k; ++i) at = text.find('\n', at) + 1;
  return at;
}

// The 47 leading records are read but do not count: other values there give the same
// output, a letter in one of them stops the run with nothing written.
TEST(Veltrop, LeadingRecordsAreReadButNotUsed) {
  auto fx = [](double t) { return std::sin(t); };
  auto fy = [](double t) { return std::cos(0.3 * t); };
  std::string base = testing_support::dated_file(times(), fx, fy);
  std::string other = base;
  other.replace(record_at(other, 5), 75, testing_support::dated_record(5, 1111, 2, 3, 0.5, 99.0, -99.0, 9.0, 9.0));
  std::string bad = base;
  bad[record_at(bad, 30) + 40] = 'q';
  TempDir a, b, c;
  write_file(a / "ppy2009a.dat", base);
  write_file(b / "ppy2009a.dat", other);
  write_file(c / "ppy2009a.dat", bad);
  ASSERT_EQ(run_in("veltrop", run_veltrop, a.path()).status, 0);
  ASSERT_EQ(run_in("veltrop", run_veltrop, b.path()).status, 0);
  EXPECT_EQ(read_file(a / "veltrop.dat"), read_file(b / "veltrop.dat"));
  const auto r = run_in("veltrop", run_veltrop, c.path());
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("columns 32-42 of record 30 of ppy2009a.dat"), std::string::npos) << r.err;
  EXPECT_EQ(read_file(c / "veltrop.dat"), "");
}

// Times that do not increase strictly between the pads are refused, naming the records
// and their times, before anything is written.
TEST(Veltrop, RefusesKnotsThatDoNotIncrease) {
  const std::vector<double> t = times();
  struct Expect {
    std::vector<std::pair<int, double>> changes;  // data index (0 .. 3512), new time
    std::string report;
  };
  char buf[200];
  std::snprintf(buf, sizeof buf, "record 1048 (%.6f years) does not come after record 1047 (%.6f years)",
                t[999], t[999]);
  const Expect expects[] = {
      {{{1000, t[999]}}, buf},
      {{{0, 3.95}}, "record 48 (3.950000 years) does not come after the front pad at 4.000000 years"},
      {{{3512, 30.25}},
       "the closing pad at 30.250000 years does not come after record 3560 (30.250000 years)"},
      {{{2000, 1.0}, {3000, 2.0}},
       "record 2048 (1.000000 years) does not come after record 2047 (" + std::to_string(t[1999]).substr(0, 9) +
           " years) (2 places out of order in all)"},
  };
  auto fx = [](double v) { return v; };
  for (const Expect& e : expects) {
    std::vector<double> times_changed = t;
    for (const auto& [index, time] : e.changes) times_changed[index] = time;
    TempDir dir;
    write_file(dir / "ppy2009a.dat", testing_support::dated_file(times_changed, fx, fx));
    const auto r = run_in("veltrop", run_veltrop, dir.path());
    EXPECT_EQ(r.status, 2) << e.report;
    EXPECT_NE(r.err.find("veltrop: ppy2009a.dat: the times must increase strictly: "), std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find(e.report), std::string::npos) << r.err;
    EXPECT_EQ(read_file(dir / "veltrop.dat"), "");
  }
}

TEST(Veltrop, ShortOrMissingInput) {
  auto fx = [](double v) { return v; };
  std::string text = testing_support::dated_file(times(), fx, fx);
  text.resize(text.rfind('\n', text.size() - 2) + 1);  // 3559 records
  TempDir dir;
  write_file(dir / "ppy2009a.dat", text);
  write_file(dir / "veltrop.dat", "earlier output\n");
  auto r = run_in("veltrop", run_veltrop, dir.path());
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("end of file reading record 3560 of ppy2009a.dat"), std::string::npos) << r.err;
  EXPECT_EQ(read_file(dir / "veltrop.dat"), "");

  TempDir empty;
  write_file(empty / "veltrop.dat", "earlier output\n");
  r = run_in("veltrop", run_veltrop, empty.path());
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("ppy2009a.dat"), std::string::npos) << r.err;
  EXPECT_EQ(read_file(empty / "veltrop.dat"), "earlier output\n");
}

}  // namespace

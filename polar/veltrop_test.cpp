#include "veltrop.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "pole_series.hpp"
#include "pole_test_data.hpp"
#include "test_support.hpp"

namespace {

using testing_support::read_file;
using testing_support::read_lines;
using testing_support::run_in;
using testing_support::TempDir;
using testing_support::write_file;

double column(const std::string& record, int from, int to) {
  return std::strtod(record.substr(from - 1, to - from + 1).c_str(), nullptr);
}

// The data times of the generated series in years, rounded as the dated file holds them.
std::vector<double> times() {
  std::vector<double> t = pole_test::data_years();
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
  write_file(dir / "ppy2009a.dat", pole_test::dated_file(times(), fx, fy));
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
  std::string base = pole_test::dated_file(times(), fx, fy);
  std::string other = base;
  other.replace(record_at(other, 5), 75, pole_test::dated_record(5, 1111, 2, 3, 0.5, 99.0, -99.0, 9.0, 9.0));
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
    write_file(dir / "ppy2009a.dat", pole_test::dated_file(times_changed, fx, fx));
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
  std::string text = pole_test::dated_file(times(), fx, fx);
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

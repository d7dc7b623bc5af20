// polespec as its users run it: the command line, the outputs, and bad input as the
// converter refuses it (one clear line, status 2, every existing file as it was).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "constants.hpp"
#include "dates.hpp"
#include "test_support.hpp"

namespace {

namespace fs = std::filesystem;
using testing_support::read_file;
using testing_support::run_executable;
using testing_support::TempDir;
using testing_support::write_file;

// A C04 file of `days` days from MJD 44970 on (1982-01-01), a header of four lines first:
// a prograde circle of 433 days (0.15") and a retrograde annual one (0.03"). Day `skip`
// is left out; day `edit` has its x field (columns 20-30) replaced by `x`.
std::string c04_text(int days, int skip = -1, int edit = -1, const std::string& x = "", double chandler = 433.0) {
  std::string s =
      "   EOP (IERS) 14 C04 TIME SERIES\n"
      "             FORMAT(3(I4),I7,2(F11.6),2(F12.7),2(F11.6),2(F11.6),2(F11.7),2(F12.6))\n"
      "      Date      MJD      x          y        UT1-UTC  ...\n\n";
  for (int d = 0; d < days; ++d) {
    if (d == skip) continue;
    const int mjd = 44970 + d;
    const std::string date = polespec::date_text(mjd + 0.5);
    const double pc = 2 * suite::PI * d / chandler, pa = -2 * suite::PI * d / suite::TROPICAL_YEAR;
    // z = x - i y
    const double zr = 0.15 * std::cos(pc) + 0.03 * std::cos(pa), zi = 0.15 * std::sin(pc) + 0.03 * std::sin(pa);
    char line[200];
    std::snprintf(line, sizeof line, "%4d%4d%4d%7d%11.6f%11.6f%12.7f%12.7f%11.6f%11.6f%11.6f%11.6f%11.7f%11.7f%12.6f%12.6f\n",
                  std::atoi(date.substr(0, 4).c_str()), std::atoi(date.substr(5, 2).c_str()),
                  std::atoi(date.substr(8, 2).c_str()), mjd, zr, -zi, 0.1, 0.001, 0.0, 0.0, 0.0001, 0.0001, 0.00001,
                  0.00001, 0.0001, 0.0001);
    std::string l = line;
    if (d == edit) l.replace(19, 11, x);
    s += l;
  }
  return s;
}

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> v;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) v.push_back(l);
  return v;
}

// The rows of a table (its lines that are not comments), split at blanks.
std::vector<std::vector<std::string>> rows(const fs::path& file) {
  std::vector<std::vector<std::string>> r;
  for (const std::string& l : lines(read_file(file))) {
    if (l.empty() || l[0] == '#') continue;
    std::istringstream in(l);
    std::vector<std::string> f;
    for (std::string w; in >> w;) f.push_back(w);
    r.push_back(f);
  }
  return r;
}

std::vector<std::string> listing(const fs::path& dir) {
  std::vector<std::string> v;
  for (const auto& e : fs::recursive_directory_iterator(dir)) v.push_back(e.path().lexically_relative(dir).string());
  std::sort(v.begin(), v.end());
  return v;
}

TEST(Polespec, HelpAndWrongCalls) {
  TempDir dir;
  const auto help = run_executable("polespec", dir.path(), "", {"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out.rfind("usage: polespec", 0), 0u);
  EXPECT_TRUE(help.err.empty());
  EXPECT_TRUE(listing(dir.path()).empty());
  const std::vector<std::vector<std::string>> calls = {
      {},
      {"a.c04", "b.c04"},
      {"--frobnicate", "a.c04"},
      {"--pad", "0", "a.c04"},
      {"--sliding", "6", "a.c04"},
      {"--detrend", "cubic", "a.c04"},
      {"--step", "-1", "a.c04"},
      {"--chain", "--from", "1990-01-01", "a.eops"},
      {"a.c04", "--out"},
  };
  for (const auto& args : calls) {
    const auto r = run_executable("polespec", dir.path(), "", args);
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_EQ(r.err.rfind("polespec: ", 0), 0u) << r.err;
    EXPECT_EQ(lines(r.err).size(), 1u) << r.err;
    EXPECT_TRUE(listing(dir.path()).empty());
  }
}

// The outputs of a run on a C04 file: the tables with their headers, numbers that
// strtod reads whole, the named wobbles, the sliding tables and the dated pole file that
// polespec reads back.
TEST(Polespec, OutputsOfARun) {
  TempDir dir;
  write_file(dir / "in.c04", c04_text(3000));
  const auto r = run_executable("polespec", dir.path(), "",
                                {"--out", "res", "--from", "1982-01-01", "--to", "1989-12-31", "--pad", "2",
                                 "--sliding", "4,1", "--dated", "span.dat", "--no-plot", "in.c04"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(r.err.empty()) << r.err;
  EXPECT_NE(r.out.find("span: 1982-01-01 to 1989-12-31"), std::string::npos) << r.out;
  const auto spectrum = rows(dir / "res/spectrum.txt");
  EXPECT_EQ(spectrum.size(), 2u * 2922u);
  for (const auto& row : spectrum) {
    ASSERT_EQ(row.size(), 4u);
    for (const std::string& f : row) {
      char* end = nullptr;
      std::strtod(f.c_str(), &end);
      EXPECT_EQ(*end, '\0') << f;
    }
  }
  EXPECT_NE(read_file(dir / "res/spectrum.txt").find("# frequency_cpy period_days power_mas2_per_cpy sense\n"),
            std::string::npos);
  const auto peaks = rows(dir / "res/peaks.txt");
  ASSERT_GE(peaks.size(), 2u);
  EXPECT_EQ(peaks[0][7], "Chandler");
  EXPECT_NEAR(std::stod(peaks[0][2]), 433.0, std::stod(peaks[0][3]));
  EXPECT_NEAR(std::stod(peaks[0][6]), 150.0, 8.0);
  const auto wob = rows(dir / "res/wobbles.txt");
  ASSERT_EQ(wob.size(), 6u);
  EXPECT_EQ(wob[5][0], "chandler_period_at_band_edge");
  EXPECT_EQ(wob[2][0], "chandler_amplitude_mas");
  EXPECT_NEAR(std::stod(wob[2][1]), 150.0, 1.0);
  const auto sliding = rows(dir / "res/sliding_wobbles.txt");
  EXPECT_EQ(sliding.size(), 5u);  // windows from 1982, 1983, .. 1986
  EXPECT_EQ(sliding[0][0], "1982-01-01");
  EXPECT_EQ(rows(dir / "res/sliding_spectrum.txt").front().size(), 5u);
  // The dated pole file: the span's 2922 records, which give the same spectrum.
  const auto dated = lines(read_file(dir / "span.dat"));
  ASSERT_EQ(dated.size(), 2922u);
  EXPECT_EQ(dated[0].size(), 75u);
  const auto again = run_executable("polespec", dir.path(), "", {"--out", "again", "--pad", "2", "--no-plot", "span.dat"});
  ASSERT_EQ(again.status, 0) << again.err;
  const auto p2 = rows(dir / "again/peaks.txt");
  EXPECT_NEAR(std::stod(p2[0][2]), std::stod(peaks[0][2]), 0.5);
}

// Bad input: one clear line on standard error, status 2, the earlier outputs as they
// were and no temporary file left.
TEST(Polespec, BadInputChangesNothing) {
  struct Case {
    std::string what;
    std::string text;  // the input file
    std::vector<std::string> args;
    std::string said;  // a part of the report
  };
  const std::string damaged = c04_text(400, -1, 30, "   0.1x2345"), nan = c04_text(400, -1, 31, "        nan");
  const std::vector<Case> cases = {
      {"damaged line", damaged, {},
       "damaged line 35 of C04 file in.c04: columns 20-30 (x) hold no decimal number (\"0.1x2345\")"},
      {"not finite", nan, {}, "damaged line 36 of C04 file in.c04: columns 20-30 (x) hold no decimal number (\"nan\")"},
      {"from before", c04_text(400), {"--from", "1950-01-01"}, "--from 1950-01-01 lies outside in.c04, which runs from 1982-01-01 to 1983-02-04"},
      {"to after", c04_text(400), {"--to", "2030-01-01"}, "lies outside"},
      {"not a date", c04_text(400), {"--from", "1982-02-30"}, "--from takes a date YYYY-MM-DD, not \"1982-02-30\""},
      {"gap", c04_text(400, 200), {}, "gap: 2 days from 1982-07-19 (line 204) to 1982-07-21 (line 205), where the median step is 1 days"},
      {"output is input", c04_text(400), {"--dated", "./in.c04"}, "the output ./in.c04 is the input in.c04"},
      {"too short", c04_text(3), {}, "the spline needs at least 4"},
      {"empty", "", {}, "in.c04 holds no data"},
      {"transform too long", c04_text(5000), {"--pad", "1000", "--out", "new"}, "more than 4194304"},
      {"endless line", c04_text(400) + std::string(1048586, '7') + "\n", {},
       "line 405 of C04 file in.c04 is too long: more than 1048576 characters"},
      {"endless line in an EOP series", " 44089.5\n" + std::string(1048586, '7') + "\n", {},
       "line 2 of in.c04 is too long: more than 1048576 characters"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    write_file(dir / "in.c04", c.text);
    write_file(dir / "spectrum.txt", "earlier\n");
    std::vector<std::string> args = c.args;
    args.push_back("in.c04");
    const auto r = run_executable("polespec", dir.path(), "", args);
    EXPECT_EQ(r.status, 2) << c.what;
    EXPECT_EQ(lines(r.err).size(), 1u) << c.what << ": " << r.err;
    EXPECT_NE(r.err.find(c.said), std::string::npos) << c.what << ": " << r.err;
    EXPECT_TRUE(read_file(dir / "spectrum.txt") == "earlier\n") << c.what;
    EXPECT_EQ(listing(dir.path()), (std::vector<std::string>{"in.c04", "spectrum.txt"})) << c.what;
  }
}

// With the gap bridged the run says so, on standard error and in the tables.
TEST(Polespec, GapBridgedOnRequest) {
  TempDir dir;
  write_file(dir / "in.c04", c04_text(800, 300));
  const auto r = run_executable("polespec", dir.path(), "", {"--bridge-gaps", "--no-plot", "in.c04"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "polespec: bridging the gap between 1982-10-27 and 1982-10-29 with the spline, as asked\n");
  EXPECT_NE(read_file(dir / "spectrum.txt").find("# gap bridged by the spline: no data between 1982-10-27 and 1982-10-29"),
            std::string::npos);
}

// A Chandler circle outside the band of 400 to 470 days (480 days): the fits end on the
// band's edge, and say so on the error stream and in the tables, the run going on.
TEST(Polespec, ChandlerFitOnTheBandEdgeWarns) {
  TempDir dir;
  write_file(dir / "in.c04", c04_text(3000, -1, -1, "", 480.0));
  const auto r = run_executable("polespec", dir.path(), "", {"--no-plot", "in.c04"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("polespec: warning: 1982-01-01 to 1990-03-19: the Chandler circle's period 470.00 days lies on the "
                       "edge of its search band of 400 to 470 days"),
            std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find("the Chandler period of wobbles.txt lies on an end of its band"), std::string::npos) << r.err;
  EXPECT_NE(r.out.find("circle 470.00 ("), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("ON THE EDGE OF ITS SEARCH"), std::string::npos) << r.out;
  const auto wob = rows(dir / "wobbles.txt");
  EXPECT_EQ(wob.back(), (std::vector<std::string>{"chandler_period_at_band_edge", "1"}));
  bool circle = false;
  for (const auto& row : rows(dir / "chandler.txt"))
    if (row[0] == "chandler_circle_period_days") circle = row == std::vector<std::string>{row[0], "470.00", row[2], row[3], "edge"};
  EXPECT_TRUE(circle);
}

// The excitation through the command line: refused (nothing written) where the span
// measures no period and Q and none is given; with them, chi at every date but the ends.
// The series is a free Chandler circle at the filter's period and a retrograde annual
// circle of 30 mas, so that chi = p (1 - omega / sigma) is the annual circle times
// 1 + 433 / 365.2422 (65.57 mas) and the free circle's i / (2 Q) part (0.75 mas at Q 100),
// the largest |chi| their sum.
TEST(Polespec, ExcitationThroughTheCommandLine) {
  TempDir dir;
  write_file(dir / "in.c04", c04_text(3000));
  const std::vector<std::vector<std::string>> wrong = {
      {"--chandler-period", "433", "in.c04"},
      {"--excitation", "--chandler-q", "0", "in.c04"},
      {"--excitation", "--chandler-period", "-433", "in.c04"},
      {"--excitation", "--chain", "in.c04"},
      {"--excitation", "--out", "chi", "in.c04"},
  };
  for (const auto& args : wrong) {
    const auto r = run_executable("polespec", dir.path(), "", args);
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_EQ(r.err.rfind("polespec: ", 0), 0u) << r.err;
    EXPECT_EQ(listing(dir.path()), std::vector<std::string>{"in.c04"});
  }
  const auto r = run_executable("polespec", dir.path(), "",
                                {"--excitation", "--chandler-period", "433", "--chandler-q", "100", "--out", "chi",
                                 "--no-plot", "in.c04"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("excitation: 2998 dates by Wilson's filter, period 433.00 days and Q 100.0 (as asked)"),
            std::string::npos)
      << r.out;
  const auto chi = rows(dir / "chi/excitation.txt");
  ASSERT_EQ(chi.size(), 2998u);
  EXPECT_EQ(chi.front()[0], "1982-01-02");
  double largest = 0.0;
  for (const auto& row : chi) largest = std::max(largest, std::hypot(std::stod(row[2]), std::stod(row[3])));
  EXPECT_NEAR(largest, 30.0 * (1.0 + 433.0 / suite::TROPICAL_YEAR) + 150.0 / 200.0, 0.05);
  EXPECT_EQ(rows(dir / "chi/excitation_spectrum.txt").size(), 2998u);
}

// The chain's spectrum from the bundled EOP series through the command line.
TEST(Polespec, ChainThroughTheCommandLine) {
  TempDir dir;
  const auto r = run_executable("polespec", dir.path(), "",
                                {"--chain", "--out", "c", (testing_support::data_dir() / "2009a.eops").string()});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(read_file(dir / "c/gannix.dat"), read_file(testing_support::source_path("e2e/expected/gannix.dat")));
}

}  // namespace

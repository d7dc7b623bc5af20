#include "c04eops.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>


#include "c04.hpp"
#include "c04_test_data.hpp"
#include "sampling.hpp"
#include "test_support.hpp"
#include "tool_line.hpp"

namespace {

namespace ts = testing_support;
namespace fs = std::filesystem;

using c04_test::c04_file;
using c04_test::c04_line;
using c04_test::HEADER;
using c04_test::made_up;

// Runs the conversion in-process in dir; returns the report of a refusal, or "".
std::string convert(const fs::path& dir, const std::string& c04_text, std::string* printed = nullptr) {
  ts::write_file(dir / "c04.txt", c04_text);
  std::istringstream in;
  std::ostringstream console, out;
  rec::Units units(in, console, dir);
  try {
    c04eops(units, dir, "c04.txt", "2009a.eops", "nut.dat", out);
  } catch (const rec::Failure& f) {
    units.close_all();
    return f.what();
  }
  if (printed) *printed = out.str();
  return "";
}

// Runs the real executable in dir with a shell command line of arguments after an
// optional shell prelude; stdout and stderr are kept outside dir.
ts::RunResult run_tool(const fs::path& dir, const std::string& args, const std::string& prelude = "") {
  static ts::TempDir console;
  const std::string bin = std::getenv("SUITE_BIN");
  const std::string command = "cd '" + dir.string() + "' && " + prelude + " '" + bin + "/c04eops' " + args +
                              " >'" + (console / "out").string() + "' 2>'" + (console / "err").string() + "'";
  const int status = std::system(command.c_str());
  ts::RunResult r;
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.out = ts::read_file(console / "out");
  r.err = ts::read_file(console / "err");
  return r;
}

TEST(Sampling, EopsDaysFollowTheRecordRanges) {
  const std::vector<int> days = eops_days();
  ASSERT_EQ(days.size(), static_cast<std::size_t>(pole::EOP_RECORDS));
  // Records 1 .. 47: from the first day at or after the origin epoch to the last day
  // before 4.0 years.
  EXPECT_LT(years_of(days[0] - 1), 0.0);
  EXPECT_GE(years_of(days[0]), 0.0);
  EXPECT_LT(years_of(days[pole::NSKIP - 1]), 4.0);
  EXPECT_GE(years_of(days[pole::NSKIP - 1] + 1), 4.0);
  for (int k = 1; k < pole::NSKIP; ++k) {
    const int step = days[k] - days[k - 1];
    EXPECT_TRUE(step == 31 || step == 32) << "record " << k + 1 << " step " << step;
  }
  // Records 48 .. 3560: the first and last days strictly inside (4.0, 30.25) years,
  // steps of 2 and 3 days between them.
  const int a = pole::NSKIP, b = pole::NSKIP + pole::NGRID - 1;
  EXPECT_LE(years_of(days[a] - 1), 4.0);
  EXPECT_GT(years_of(days[a]), 4.0);
  EXPECT_LT(years_of(days[b]), 30.25);
  EXPECT_GE(years_of(days[b] + 1), 30.25);
  int twos = 0, threes = 0;
  for (int k = a + 1; k <= b; ++k) {
    const int step = days[k] - days[k - 1];
    if (step == 2) ++twos;
    else if (step == 3) ++threes;
    else ADD_FAILURE() << "record " << k + 1 << " step " << step;
  }
  EXPECT_EQ(twos + threes, pole::NGRID - 1);
  // As even as the grid allows: every day within half a day of the even spread.
  const double spacing = static_cast<double>(days[b] - days[a]) / (pole::NGRID - 1);
  for (int k = a; k <= b; ++k) EXPECT_LE(std::abs(days[k] - (days[a] + (k - a) * spacing)), 0.5);
  // The rest: the following days, one by one.
  for (int k = b + 1; k < pole::EOP_RECORDS; ++k) EXPECT_EQ(days[k], days[k - 1] + 1) << "record " << k + 1;
  // The values the chain depends on: MJD 44090 is the first day, 45551 the first after
  // 4.0 years, 55138 the last before 30.25 years.
  EXPECT_EQ(days[0], 44090);
  EXPECT_EQ(days[a], 45551);
  EXPECT_EQ(days[b], 55138);
  EXPECT_EQ(days.back(), 56021);
}

TEST(Sampling, NutDaysTakeTheLargestRegularStep) {
  const struct {
    int first, last, step;
  } cases[] = {{45700, 45700 + 3342, 1}, {45700, 59912, 4}, {100, 100 + 3 * 3342 + 2, 3}, {0, 3341, 0}};
  for (const auto& c : cases) {
    const std::vector<int> days = nut_days(c.first, c.last);
    if (c.step == 0) {
      EXPECT_TRUE(days.empty());
      continue;
    }
    ASSERT_EQ(days.size(), static_cast<std::size_t>(nutation::SERIES_RECORDS));
    EXPECT_EQ(days.front(), c.first);
    for (std::size_t k = 1; k < days.size(); ++k) ASSERT_EQ(days[k] - days[k - 1], c.step);
    EXPECT_LE(days.back(), c.last);
    EXPECT_GT(c.first + (c.step + 1) * (nutation::SERIES_RECORDS - 1), c.last);  // a longer step would not fit
  }
}

TEST(ReadC04, ReadsTheDataLinesOfARealExtract) {
  const std::vector<C04Day> days = read_c04(ts::source_path("tools/c04_sample.txt").string());
  ASSERT_EQ(days.size(), 4u);
  const C04Day& d = days[2];
  EXPECT_EQ(d.year, 1984);
  EXPECT_EQ(d.month, 1);
  EXPECT_EQ(d.day, 1);
  EXPECT_EQ(d.mjd, 45700);
  const double expected[] = {-0.133145, 0.088674, 0.3957414, 0.0017690, 0.001887,  -0.003052,
                             0.000819,  0.000745, 0.0000913, 0.0001290, 0.000922,  0.000587};
  const double got[] = {d.x, d.y, d.ut1, d.lod, d.dX, d.dY, d.ex, d.ey, d.eut1, d.elod, d.edX, d.edY};
  for (int k = 0; k < 12; ++k) EXPECT_EQ(got[k], expected[k]) << "value " << k + 1;
  EXPECT_EQ(days.front().mjd, 45698);
  EXPECT_EQ(days.back().mjd, 45701);
}

TEST(ReadC04, RefusesDamagedLinesWithTheirPlace) {
  std::string bad_value = c04_file(45000, 45010);
  bad_value[bad_value.find("45005") + 12] = 'x';  // inside x of MJD 45005
  std::string short_line = c04_file(45000, 45003);
  short_line.resize(short_line.size() - 20);
  short_line += "\n";
  C04Day wrong_date = made_up(45001);
  wrong_date.day += 1;
  // The x field (columns 20-30) of the line of MJD 45005 holding the given text.
  const auto with_x = [](const std::string& value) {
    std::string text = c04_file(45000, 45010);
    const std::size_t line = text.rfind('\n', text.find("  45005 ")) + 1;
    text.replace(line + 19, 11, std::string(11 - value.size(), ' ') + value);
    return text;
  };
  const std::string endless = std::string(HEADER) + std::string(rec::MAX_RECORD + 10, '7') + "\n";
  const struct {
    const char* what;
    std::string text;
    const char* report;
    const char* more = "";
  } cases[] = {
      {"a letter in a value", bad_value, "damaged line 13 of C04 file"},
      {"the columns of that value", bad_value,
       "columns 20-30 (x) hold no decimal number (\"0.23x576\"): \"1982   2   5  45005   0.23x576"},
      // Forms that strtod takes and no C04 file holds, and a value beyond any double.
      {"nan", with_x("nan"), "damaged line 13 of C04 file"},
      {"nan: where", with_x("nan"), "columns 20-30 (x) hold no decimal number (\"nan\")"},
      {"inf", with_x("-inf"), "columns 20-30 (x) hold no decimal number (\"-inf\")"},
      {"a hexadecimal value", with_x("0x1p-2"), "columns 20-30 (x) hold no decimal number (\"0x1p-2\")"},
      {"an exponent without digits", with_x("0.25e"), "columns 20-30 (x) hold no decimal number (\"0.25e\")"},
      {"1e999", with_x("1e999"), "columns 20-30 (x) hold \"1e999\", beyond the range of a number"},
      {"control characters shown escaped", with_x("\x1b[2J0.1"),
       "columns 20-30 (x) hold no decimal number (\"\\x1B[2J0.1\")"},
      {"a line longer than the record layer's cap", endless,
       "line 8 of C04 file", "is too long: more than 1048576 characters"},
      {"a short data line", short_line, "the line ends at column 136, before columns 132-143 (dX Err)"},
      {"days out of order", std::string(HEADER) + c04_line(made_up(45001)) + c04_line(made_up(45000)),
       "damaged line 9 of C04 file"},
      {"days out of order: why", std::string(HEADER) + c04_line(made_up(45001)) + c04_line(made_up(45000)),
       "MJD 45000 does not follow MJD 45001 of line 8"},
      {"a date that is not that of its MJD", std::string(HEADER) + c04_line(made_up(45000)) + c04_line(wrong_date),
       "the date in columns 1-12 is not that of MJD 45001 (1982-02-01)"},
      {"only a header", HEADER, "no data lines in C04 file"},
  };
  for (const auto& c : cases) {
    ts::TempDir dir;
    ts::write_file(dir / "c04.txt", c.text);
    try {
      read_c04((dir / "c04.txt").string());
      ADD_FAILURE() << c.what << ": accepted";
    } catch (const rec::Failure& f) {
      EXPECT_NE(std::string(f.what()).find(c.report), std::string::npos) << c.what << ": " << f.what();
      EXPECT_NE(std::string(f.what()).find(c.more), std::string::npos) << c.what << ": " << f.what();
      EXPECT_LT(std::string(f.what()).size(), 700u) << c.what << ": a report too long to read";
    }
  }
}

TEST(C04eops, OutputReadsBackUnderTheSeriesFormats) {
  ts::TempDir dir;
  ASSERT_EQ(convert(dir.path(), c04_file(43000, 60000)), "");
  const std::vector<int> days = eops_days();

  // Every record of the EOP series, all 31 fields, under the EOP format.
  std::istringstream in;
  std::ostringstream out;
  rec::Units units(in, out, dir.path());
  units.open_unit(1, "2009a.eops", rec::Status::OLD);
  for (int k = 0; k < pole::EOP_RECORDS; ++k) {
    double f[29];
    std::int32_t f17 = 0;
    std::string f18(7, ' '), f23(8, ' '), f24(8, ' '), f28(8, ' '), f29(8, ' '), f30(33, ' '), f31(33, ' ');
    units.read_formatted(1, pole::EOP_FORMAT,
                         {f[1], f[2], f[3], f[4], f[5], f[6], f[7], f[8], f[9], f[10], f[11], f[12], f[13],
                          f[14], f[15], f[16], f17, f18, f[19], f[20], f[21], f[22], f23, f24, f[25],
                          f[26], f[27], f28, f29, f30, f31});
    const C04Day d = made_up(days[k]);
    ASSERT_EQ(f[1], days[k] + 0.5) << "record " << k + 1;
    EXPECT_EQ(f[2], d.x);
    EXPECT_EQ(f[3], d.y);
    EXPECT_EQ(f[4], d.ut1);
    EXPECT_NEAR(f[5], 1000 * d.dX, 1e-9);
    EXPECT_NEAR(f[6], 1000 * d.dY, 1e-9);
    EXPECT_EQ(f[7], d.ex);
    EXPECT_EQ(f[8], d.ey);
    EXPECT_EQ(f[9], d.eut1);
    EXPECT_NEAR(f[10], 1000 * d.edX, 1e-9);
    EXPECT_NEAR(f[11], 1000 * d.edY, 1e-9);
    EXPECT_EQ(f17, days[k]);
    EXPECT_EQ(f[22], d.lod);
    EXPECT_EQ(f[27], d.elod);
  }
  const std::vector<std::string> eops = ts::read_lines(dir / "2009a.eops");
  ASSERT_EQ(eops.size(), static_cast<std::size_t>(pole::EOP_RECORDS));
  for (const std::string& r : eops) {
    ASSERT_EQ(r.size(), 300u);
    ASSERT_EQ(r.find('*'), std::string::npos) << r;  // no field too narrow for its value
  }

  // The nutation series: from the first day with offsets (MJD 45700) every 4 days.
  units.open_unit(3, "nut.dat", rec::Status::OLD);
  for (int k = 0; k < nutation::SERIES_RECORDS; ++k) {
    std::int32_t label = 0;
    double tau = 0, u = 0, eu = 0, v = 0, ev = 0;
    units.read_formatted(3, nutation::SERIES_FORMAT, {label, tau, u, eu, v, ev});
    const C04Day d = made_up(45700 + 4 * k);
    ASSERT_EQ(label, k + 1);
    ASSERT_NEAR(tau, (d.mjd + 0.5) - suite::ORIGIN_EPOCH, 0.5e-6) << "record " << k + 1;
    EXPECT_NEAR(u, 1000 * d.dX, 1e-9);
    EXPECT_NEAR(eu, 1000 * d.edX, 1e-9);
    EXPECT_NEAR(v, 1000 * d.dY, 1e-9);
    EXPECT_NEAR(ev, 1000 * d.edY, 1e-9);
  }
  EXPECT_EQ(ts::read_lines(dir / "nut.dat").size(), static_cast<std::size_t>(nutation::SERIES_RECORDS));
}

TEST(C04eops, RefusesASeriesThatDoesNotCoverTheDaysAndChangesNothing) {
  const struct {
    const char* what;
    std::string text;
    const char* report;
  } cases[] = {
      {"ends before the last EOP day", c04_file(43000, 56020),
       "ends too early, on line 13028, 2012-04-03 (MJD 56020); record 4443 of the EOP series needs the day "
       "2012-04-04 (MJD 56021); the EOP series needs every one of its 4443 days from 1979-08-05 to 2012-04-04"},
      {"starts after the origin", c04_file(44091, 60000),
       "begins too late, on line 8, 1979-08-06 (MJD 44091); record 1 of the EOP series needs the day 1979-08-05"},
      {"too few offset days", c04_file(43000, 60000, 60000 - 3340),
       "only, 3341 days; the nutation series needs 3343 days at a regular step"},
      {"no offsets at all", c04_file(43000, 60000, 70000), "no celestial pole offsets"},
  };
  for (const auto& c : cases) {
    ts::TempDir dir;
    ts::write_file(dir / "2009a.eops", "older\n");
    const std::string report = convert(dir.path(), c.text);
    EXPECT_NE(report.find(c.report), std::string::npos) << c.what << ": " << report;
    EXPECT_EQ(ts::read_file(dir / "2009a.eops"), "older\n") << c.what;
    EXPECT_EQ(ts::folder_state(dir.path()).size(), 2u) << c.what;  // c04.txt and 2009a.eops, no temporary file
  }
}

// Every refusal of the real tool: its report and status, and every file of the folder
// as it was (both outputs exist beforehand; no temporary file is left). Outputs that are
// not c04eops's to replace (an input, a link to it, a FIFO, a folder, a device, a
// stream's file, a full disk, a signal): outputs_test.cpp.
TEST(C04eops, RefusalsLeaveEveryFileAsItWas) {
  const std::string good = c04_file(43000, 60000);
  std::string bad_day = good;
  bad_day.replace(bad_day.find(c04_line(made_up(50000))) + 8, 4, "  3x");  // the day field of MJD 50000
  std::string gap = good;
  gap.erase(gap.find(c04_line(made_up(55500))), c04_line(made_up(55500)).size());
  std::string other_layout = good;
  other_layout.replace(other_layout.find("FORMAT("), 7, "FORMAT(3(I4),I3,2X,F8.2,");
  // A field of the line of MJD 44090 (line 1098, the first EOP record) replaced, right-justified.
  const auto with_field = [&](int col, int width, const std::string& value) {
    std::string text = good;
    const std::size_t at = text.find(c04_line(made_up(44090)));
    text.replace(at + col - 1, width, std::string(width - value.size(), ' ') + value);
    return text;
  };
  const std::string huge_x = with_field(20, 11, "1e300"), huge_edx = with_field(132, 12, "100.0");
  std::string semicolons = "MJD;Year;Month;Day;x_pole\n";
  for (int m = 43000; m < 43010; ++m) semicolons += std::to_string(m) + ";1976;05;13;0.01\n";
  const struct {
    const char* what;
    std::string c04;       // the C04 file, c04.txt
    std::string setup;     // shell commands run in the folder before the snapshot
    std::string limit;     // shell commands in the tool's own shell
    std::string args;
    const char* report;
  } cases[] = {
      {"the input under another spelling", good, "", "", "c04.txt 2009a.eops ./c04.txt",
       "the nutation output ./c04.txt is the C04 file c04.txt under another name"},
      {"both outputs one file", good, "", "", "c04.txt nut.dat ./nut.dat",
       "the nutation output ./nut.dat is the EOP output nut.dat under another name"},
      {"a failure half way through the EOP series", good, "", "trap '' XFSZ; ulimit -f 400;",
       "c04.txt 2009a.eops nut.dat", "c04eops: cannot write the EOP series 2009a.eops: cannot write record "},
      {"a damaged date field", bad_day, "", "", "c04.txt 2009a.eops nut.dat",
       "damaged line 7008 of C04 file c04.txt: columns 9-12 (day) hold no whole number: \"1995  10  3x  50000"},
      {"a gap", gap, "", "", "c04.txt 2009a.eops nut.dat",
       "the C04 series has a gap between line 12507, 2010-10-30 (MJD 55499) and line 12508, 2010-11-01 (MJD "
       "55501); record 3922 of the EOP series needs the day 2010-10-31 (MJD 55500)"},
      {"a folder as input", good, "mkdir folder", "", "folder 2009a.eops nut.dat",
       "C04 file folder is a folder, not a file"},
      {"a header with another layout", other_layout, "", "", "c04.txt 2009a.eops nut.dat",
       "declares the layout FORMAT(3(I4),I3,2X,F8.2,3(I4),I7,2(F11.6)"},
      {"lines in another layout", semicolons, "", "", "c04.txt 2009a.eops nut.dat",
       "damaged line 2 of C04 file c04.txt: columns 5-8 (month) hold no whole number: \"43000;1976;05;13;0.01\" "
       "(the converter reads the daily layout FORMAT(3(I4),I7,"},
      {"a missing input", good, "", "", "none.txt 2009a.eops nut.dat", "cannot open C04 file none.txt"},
      // Numbers that the C04 layout holds and the series' fields do not: asterisks.
      {"a pole coordinate of 1e300", huge_x, "", "", "c04.txt 2009a.eops nut.dat",
       "line 1098 of C04 file c04.txt, columns 20-30 (x): the value \"1e300\" does not fit its field in the EOP "
       "series 2009a.eops (F9.6, columns 14-22); nothing was written"},
      {"an offset uncertainty of 100 arcseconds", huge_edx, "", "", "c04.txt 2009a.eops nut.dat",
       "columns 132-143 (dX Err): the value \"100.0\" does not fit its field in the EOP series 2009a.eops (F8.3, "
       "columns 89-96, in milliarcseconds)"},
      {"an endless line", good, "ln -s /dev/zero zero", "", "zero 2009a.eops nut.dat",
       "line 1 of C04 file zero is too long: more than 1048576 characters"},
  };
  for (const auto& c : cases) {
    ts::TempDir dir;
    ts::write_file(dir / "c04.txt", c.c04);
    ts::write_file(dir / "2009a.eops", "old EOP series\n");
    ts::write_file(dir / "nut.dat", "old nutation series\n");
    if (!c.setup.empty()) {
      ASSERT_EQ(std::system(("cd '" + dir.path().string() + "' && " + c.setup).c_str()), 0) << c.what;
    }
    const auto before = ts::folder_state(dir.path());
    const ts::RunResult r = run_tool(dir.path(), c.args, c.limit);
    EXPECT_EQ(r.status, 2) << c.what;
    EXPECT_NE(r.err.find(c.report), std::string::npos) << c.what << ": " << r.err;
    EXPECT_EQ(r.out, "") << c.what;
    EXPECT_EQ(ts::folder_state(dir.path()), before) << c.what;
  }

  // Killed half way by a signal (the file size limit, not ignored this time): the
  // temporary files go with it.
  ts::TempDir dir;
  ts::write_file(dir / "c04.txt", good);
  ts::write_file(dir / "2009a.eops", "old EOP series\n");
  ts::write_file(dir / "nut.dat", "old nutation series\n");
  const auto before = ts::folder_state(dir.path());
  const ts::RunResult r = run_tool(dir.path(), "c04.txt 2009a.eops nut.dat", "ulimit -f 400;");
  EXPECT_EQ(r.status, 128 + SIGXFSZ) << r.err;
  EXPECT_EQ(ts::folder_state(dir.path()), before);
}

TEST(C04eops, ExecutableShowsItsUsageAndConverts) {
  ts::TempDir dir;
  ts::write_file(dir / "a.eops", "old\n");
  fs::permissions(dir / "a.eops", fs::perms(0640));
  const auto before = ts::folder_state(dir.path());
  const struct {
    const char* args;
    int status;
    bool usage_on_stdout;
    std::string err;
  } calls[] = {{"--help", 0, true, ""},
               {"a b -h", 0, true, ""},
               {"--version", 0, false, std::string("c04eops ") + rec::suite_version() + "\n"},
               {"", 2, false,
                "c04eops: missing C04-FILE EOPS-FILE NUT-FILE (0 of the 3 operands needed were given) "
                "(see c04eops --help)\n"},
               {"c04.txt a.eops", 2, false,
                "c04eops: missing NUT-FILE (2 of the 3 operands needed were given) (see c04eops --help)\n"},
               {"c04.txt a.eops n.dat more", 2, false,
                "c04eops: too many operands: \"more\" after NUT-FILE (at most 3) (see c04eops --help)\n"},
               {"-x c04.txt a.eops n.dat", 2, false, "c04eops: unknown option \"-x\" (see c04eops --help)\n"},
               {"\"$(printf '%s\\033[2J' --)\" c04.txt a.eops n.dat", 2, false,
                "c04eops: unknown option \"--\\x1B[2J\" (see c04eops --help)\n"}};
  for (const auto& c : calls) {
    const ts::RunResult r = run_tool(dir.path(), c.args);
    EXPECT_EQ(r.status, c.status) << c.args;
    EXPECT_EQ(r.out.rfind(c.usage_on_stdout ? "usage: c04eops C04-FILE EOPS-FILE NUT-FILE\n" : "", 0), 0u)
        << c.args;
    // The version on standard output; a wrong call's one line on the error stream.
    if (!c.usage_on_stdout) {
      EXPECT_EQ(c.status == 0 ? r.out : r.err, c.err) << c.args;
      EXPECT_EQ(c.status == 0 ? r.err : r.out, "") << c.args;
    } else {
      EXPECT_EQ(r.err, c.err) << c.args;
    }
    EXPECT_EQ(ts::folder_state(dir.path()), before) << c.args;
  }
  // The span is given in dates.
  EXPECT_NE(c04eops_usage().find("the day of each record, from 1979-08-05 to 2012-04-04"), std::string::npos);

  ts::write_file(dir / "c04.txt", c04_file(43000, 60000));
  const ts::RunResult r = run_tool(dir.path(), "c04.txt a.eops n.dat");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "a.eops: 4443 records, 1979-08-05 to 2012-04-04\n"
            "n.dat: 3343 records, 1984-01-01 to 2020-08-07, one every 4 days\n");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(ts::read_lines(dir / "a.eops").size(), static_cast<std::size_t>(pole::EOP_RECORDS));
  EXPECT_EQ(ts::read_lines(dir / "n.dat").size(), static_cast<std::size_t>(nutation::SERIES_RECORDS));
  EXPECT_EQ(ts::folder_state(dir.path()).size(), 3u);  // no temporary file left
  // A replaced output keeps its mode; a new one gets the ordinary mode of new files.
  EXPECT_EQ(fs::status(dir / "a.eops").permissions(), fs::perms(0640));
  // Through a symbolic link, the file linked to is replaced and the link stays.
  ts::write_file(dir / "target.dat", "old\n");
  fs::create_symlink("target.dat", dir / "link.dat");
  EXPECT_EQ(run_tool(dir.path(), "c04.txt b.eops link.dat").status, 0);
  EXPECT_TRUE(fs::is_symlink(dir / "link.dat"));
  EXPECT_EQ(ts::read_lines(dir / "target.dat").size(), static_cast<std::size_t>(nutation::SERIES_RECORDS));
}

}  // namespace

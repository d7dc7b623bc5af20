// polespec as its users run it: the command line, the outputs, and bad input as the
// converter refuses it (one clear line, status 2, every existing file as it was).
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "constants.hpp"
#include "dates.hpp"
#include "output.hpp"
#include "record_fields.hpp"
#include "test_support.hpp"

namespace {

namespace fs = std::filesystem;
using testing_support::BackgroundRun;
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
      // The counts in double: a step of 1e-300 days gives more points than an int holds.
      {"tiny step", c04_text(400), {"--step", "1e-300"},
       "in.c04: the transform would have 3.99e+302 points (3.99e+302 grid points at a step of 1e-300 days"},
      {"window longer than the span", c04_text(400), {"--sliding", "2,0.5"},
       "sliding windows of 2 years every 0.5 years: the window is longer than the span analysed, 1.09512 years "
       "from 1982-01-01 to 1983-02-04 (400 grid points of 1 days)"},
      {"shift longer than the span", c04_text(400), {"--sliding", "0.5,5"},
       "sliding windows of 0.5 years every 5 years: the shift is longer than the span analysed, 1.09512 years"},
      {"window of more steps than an int holds", c04_text(400), {"--sliding", "1e12,1e12"},
       "the window is longer than the span"},
      // Pole values whose squares overflow: the sums of the fit (1e154 ") or the power
      // as well (1e300 ") are not finite.
      {"huge pole value", c04_text(400, -1, 30, "   1.0e+300"), {},
       "in.c04: the pole values are too large for the sums of the analysis (the power that the Chandler circle "
       "explains is not finite at 470 days); the largest is x = 1e+303 mas at 1982-01-31 (line 35)"},
      {"pole value whose square overflows", c04_text(400, -1, 30, "   1.0e+154"), {},
       "the largest is x = 1e+157 mas at 1982-01-31 (line 35)"},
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

// Pole values as large as the sums allow (1e151 mas) print numbers of 150 digits and
// more: every line of the report and the tables stays whole, as for ordinary values.
TEST(Polespec, HugeValuesKeepEveryLineWhole) {
  TempDir dir;
  write_file(dir / "in.c04", c04_text(400));
  write_file(dir / "huge.c04", c04_text(400, -1, 30, "   1.0e+148"));
  const auto usual = run_executable("polespec", dir.path(), "", {"--out", "usual", "--no-plot", "in.c04"});
  const auto huge = run_executable("polespec", dir.path(), "", {"--out", "huge", "--no-plot", "huge.c04"});
  ASSERT_EQ(huge.status, 0) << huge.err;
  EXPECT_EQ(lines(huge.out).size(), lines(usual.out).size()) << huge.out;
  const auto peaks = rows(dir / "huge/peaks.txt");
  ASSERT_FALSE(peaks.empty());
  for (const auto& row : peaks) EXPECT_EQ(row.size(), 8u);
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

// An environment variable set for the runs that a test starts, and restored after it.
class ScopedVariable {
 public:
  ScopedVariable(const char* name, const std::string& value) : name_(name) {
    const char* old = std::getenv(name);
    had_ = old != nullptr;
    if (had_) old_ = old;
    ::setenv(name, value.c_str(), 1);
  }
  ~ScopedVariable() {
    if (had_) ::setenv(name_, old_.c_str(), 1);
    else ::unsetenv(name_);
  }

 private:
  const char* name_;
  std::string old_;
  bool had_ = false;
};

// Everything under a folder, each entry with what it is: a file's contents, a folder, a
// link's target, a device or a FIFO.
std::map<std::string, std::string> snapshot(const fs::path& dir) {
  std::map<std::string, std::string> m;
  for (const auto& e : fs::recursive_directory_iterator(dir)) {
    const std::string name = e.path().lexically_relative(dir).string();
    if (name.rfind(".console-", 0) == 0) continue;
    const auto st = fs::symlink_status(e.path());
    if (fs::is_symlink(st)) m[name] = "link to " + fs::read_symlink(e.path()).string();
    else if (fs::is_directory(st)) m[name] = "folder";
    else if (fs::is_character_file(st)) m[name] = "device";
    else if (fs::is_fifo(st)) m[name] = "fifo";
    else m[name] = read_file(e.path());
  }
  return m;
}

bool whole_png(const fs::path& file) { return fs::is_regular_file(file) && polespec::png_fault(read_file(file)).empty(); }

// A stand-in for gnuplot first on PATH that notes its process number in `started` and
// then waits, so that a run can be caught while it draws.
void slow_gnuplot(const fs::path& bin, const fs::path& started) {
  fs::create_directories(bin);
  write_file(bin / "gnuplot", "#!/bin/sh\necho $$ > '" + started.string() + ".part'\nmv '" + started.string() +
                                  ".part' '" + started.string() + "'\nexec sleep 600\n");
  fs::permissions(bin / "gnuplot", fs::perms::owner_all);
}

// Waits until the file exists (the run got there), or the run ended.
bool wait_for(const fs::path& file, BackgroundRun& run) {
  while (!fs::exists(file)) {
    if (!run.running()) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// Whether the process has ended (gone, or a zombie left to be reaped).
bool ended(pid_t pid) {
  for (int k = 0; k < 5000; ++k) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text;
    if (!std::getline(stat, text)) return true;
    const std::size_t close = text.rfind(')');
    if (close != std::string::npos && close + 2 < text.size() && text[close + 2] == 'Z') return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

// A small file system (tmpfs) mounted over the folder `out`, with room left for the
// tables of a run on in.c04 and 8 KiB more, not for its picture. False when none can
// be mounted.
bool full_disk(const fs::path& dir) {
  TempDir sizes;
  if (run_executable("polespec", sizes.path(), "", {"--no-plot", (dir / "in.c04").string()}).status != 0) return false;
  std::uintmax_t tables = 0;
  for (const char* f : {"spectrum.txt", "peaks.txt", "wobbles.txt"}) tables += (fs::file_size(sizes / f) / 4096 + 1) * 4096;
  if (::mount("tmpfs", (dir / "out").c_str(), "tmpfs", 0, "size=4m") != 0) return false;
  for (const char* f : {"spectrum.txt", "peaks.txt", "wobbles.txt", "spectrum.png"}) write_file(dir / "out" / f, "earlier\n");
  struct statvfs vfs {};
  if (::statvfs((dir / "out").c_str(), &vfs) != 0) return false;
  const std::uintmax_t free = vfs.f_bavail * vfs.f_frsize;
  if (free < tables + 8192) return false;
  write_file(dir / "out/filler", std::string(free - tables - 8192, 'x'));
  return true;
}

// polespec against hostile outputs. Each row sets up its trap among the user's files
// (an earlier run's outputs in out/, the series in.c04, the EOP series s.eops) and runs
// polespec on them, alone, or caught while it draws (a stand-in gnuplot that waits) or
// while the chain runs: a second run into its folder meanwhile, or a signal. Expected:
// the status, and one line on standard error naming the fault (none after a signal);
// everything of the user's as it was (a device still a device), no scratch left in
// TMPDIR, and gnuplot ended with the run.
TEST(Polespec, HostileOutputs) {
  enum class How { Alone, SecondRunWhileDrawing, SignalWhileDrawing, SignalInTheChain };
  enum class Needs { Nothing, Root, SmallDisk };
  struct Case {
    std::string what;
    std::function<void(const fs::path&)> setup;
    std::vector<std::string> args;
    int status;
    std::string said;  // a part of the one line on standard error; empty: none
    testing_support::Streams streams = {};
    How how = How::Alone;
    Needs needs = Needs::Nothing;
  };
  const std::vector<std::string> plain = {"--out", "out", "in.c04"};
  auto with = [&](std::vector<std::string> front) {
    front.insert(front.end(), plain.begin(), plain.end());
    return front;
  };
  auto replace_by = [](const char* name, std::function<void(const fs::path&)> make) {
    return [name, make](const fs::path& d) {
      fs::remove(d / name);
      make(d / name);
    };
  };
  const std::string locked =
      "polespec: cannot write in folder out: another run is writing there (the folder is locked); run one at a time "
      "in a folder\n";
  const std::vector<Case> cases = {
      {"the series as output", {}, with({"--dated", "in.c04"}), 2, "the output in.c04 is the input in.c04"},
      {"a hard link to the series", [](const fs::path& d) { fs::create_hard_link(d / "in.c04", d / "out/hard.dat"); },
       with({"--dated", "out/hard.dat"}), 2, "the output out/hard.dat is the input in.c04"},
      {"a symbolic link to the series",
       replace_by("out/spectrum.txt", [](const fs::path& f) { fs::create_symlink("../in.c04", f); }), plain, 2,
       "the output out/spectrum.txt is the input in.c04"},
      {"a FIFO as a table", replace_by("out/peaks.txt", [](const fs::path& f) { ASSERT_EQ(::mkfifo(f.c_str(), 0644), 0); }),
       plain, 2, "cannot write out/peaks.txt: it is a FIFO (named pipe), not a file"},
      {"a FIFO as the dated file", [](const fs::path& d) { ASSERT_EQ(::mkfifo((d / "pipe").c_str(), 0644), 0); },
       with({"--dated", "pipe"}), 2, "cannot write pipe: it is a FIFO (named pipe), not a file"},
      {"a folder as a table", replace_by("out/wobbles.txt", [](const fs::path& f) { fs::create_directory(f); }), plain, 2,
       "cannot write out/wobbles.txt: it is a folder, not a file"},
      {"standard output at a table", {}, plain, 2, "cannot write out/spectrum.txt: it is the file of standard output",
       {"out/spectrum.txt", ""}},
      {"standard error at a table", {}, plain, 2, "cannot write out/peaks.txt: it is the file of standard error",
       {"", "out/peaks.txt"}},
      {"a device node as the dated file: written through",
       [](const fs::path& d) { ASSERT_EQ(::mknod((d / "null").c_str(), S_IFCHR | 0666, makedev(1, 3)), 0); },
       with({"--dated", "null"}), 0, "", {}, How::Alone, Needs::Root},
      {"a full disk while the plot is drawn", {}, plain, 2,
       "cannot draw out/spectrum.png: the picture is not whole (it ends after", {}, How::Alone, Needs::SmallDisk},
      {"a second run while the first draws", {}, with({"--sliding", "1,1"}), 128 + SIGTERM, locked, {},
       How::SecondRunWhileDrawing},
      {"SIGTERM while drawing", {}, with({"--sliding", "1,1"}), 128 + SIGTERM, "", {}, How::SignalWhileDrawing},
      {"SIGINT while drawing", {}, plain, 128 + SIGINT, "", {}, How::SignalWhileDrawing},
      {"SIGHUP while drawing", {}, plain, 128 + SIGHUP, "", {}, How::SignalWhileDrawing},
      {"SIGTERM in the chain, into a new folder", {}, {"--chain", "--out", "new", "s.eops"}, 128 + SIGTERM, "", {},
       How::SignalInTheChain},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.needs != Needs::Nothing && ::geteuid() != 0) {
      std::printf("[ SKIPPED  ] %s: %s\n", c.what.c_str(),
                  c.needs == Needs::Root ? "device nodes are made by root only" : "tmpfs is mounted by root only");
      continue;
    }
    if (c.needs == Needs::SmallDisk && !polespec::have_gnuplot()) {
      std::printf("[ SKIPPED  ] %s: gnuplot is not installed\n", c.what.c_str());
      continue;
    }
    TempDir dir, tmp, aside;
    const ScopedVariable tmpdir("TMPDIR", tmp.path().string());
    const bool slow = c.how == How::SecondRunWhileDrawing || c.how == How::SignalWhileDrawing;
    const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin";
    const ScopedVariable search("PATH", slow ? (aside / "bin").string() + ":" + path : path);
    if (slow) slow_gnuplot(aside / "bin", aside / "started");
    write_file(dir / "in.c04", c04_text(800));
    fs::copy_file(testing_support::data_dir() / "2009a.eops", dir / "s.eops");
    fs::create_directory(dir / "out");
    struct Unmount {
      fs::path p;
      bool mounted = false;
      ~Unmount() {
        if (mounted) ::umount2(p.c_str(), MNT_DETACH);
      }
    } unmount{dir / "out"};
    if (c.needs == Needs::SmallDisk) {
      unmount.mounted = true;  // unmounted in any case: a folder that holds no mount stays as it is
      if (!full_disk(dir.path())) {
        std::printf("[ SKIPPED  ] %s: no small tmpfs can be mounted here\n", c.what.c_str());
        continue;
      }
    } else {
      for (const char* f : {"spectrum.txt", "peaks.txt", "wobbles.txt", "spectrum.png"})
        write_file(dir / "out" / f, "earlier\n");
    }
    if (c.setup) c.setup(dir.path());
    std::map<std::string, std::string> before = snapshot(dir.path());

    testing_support::RunResult r;
    pid_t gnuplot = 0;
    if (c.how == How::Alone) {
      r = run_executable("polespec", dir.path(), "", c.args, 0, c.streams);
    } else if (slow) {
      BackgroundRun first("polespec", dir.path(), c.args);
      ASSERT_TRUE(wait_for(aside / "started", first)) << first.end().err;
      gnuplot = std::stoi(read_file(aside / "started"));
      if (c.how == How::SecondRunWhileDrawing) {
        const auto second = run_executable("polespec", dir.path(), "", {"--out", "out", "--no-plot", "in.c04"});
        EXPECT_EQ(second.status, 2);
        r.err = second.err;
        const auto ended_first = first.end(SIGTERM);
        r.status = ended_first.status;
        EXPECT_EQ(ended_first.err, "") << ended_first.err;
      } else {
        r = first.end(c.status - 128);
      }
    } else {
      // The signal once the chain's scratch folder is there, tried again if the chain
      // was quicker.
      for (int attempt = 0; attempt < 20; ++attempt) {
        BackgroundRun run("polespec", dir.path(), c.args);
        while (run.running() && fs::is_empty(tmp.path())) std::this_thread::yield();
        r = run.end(SIGTERM);
        if (r.status != 0) break;
        fs::remove_all(dir / "new");
      }
    }
    EXPECT_EQ(r.status, c.status) << r.err;
    if (c.said.empty()) {
      EXPECT_EQ(r.err, "");
    } else {
      EXPECT_EQ(lines(r.err).size(), 1u) << r.err;
      EXPECT_NE(r.err.find(c.said), std::string::npos) << r.err;
    }
    if (gnuplot != 0) {
      EXPECT_TRUE(ended(gnuplot));
    }
    EXPECT_TRUE(fs::is_empty(tmp.path())) << listing(tmp.path()).front();
    if (c.status == 0) {  // a device: written through, and still a device
      EXPECT_TRUE(fs::is_character_file(dir / "null"));
      EXPECT_EQ(whole_png(dir / "out/spectrum.png"), polespec::have_gnuplot());
      continue;
    }
    // A stream's file holds what the run printed there.
    if (!c.streams.out.empty()) before[c.streams.out] = r.out;
    if (!c.streams.err.empty()) before[c.streams.err] = r.err;
    EXPECT_EQ(snapshot(dir.path()), before);
  }
}

// Names that gnuplot or a shell would take as commands (a pipe, a redirection, a shell
// escape, quotes, a line feed) reach neither: the folder, the input and the dated file
// are named so, the plots are drawn, and no command ran.
TEST(Polespec, NamesReachNoShell) {
  if (!polespec::have_gnuplot()) GTEST_SKIP() << "gnuplot is not installed";
  const std::vector<std::string> names = {"|touch pwned;", "<touch pwned;", "!touch pwned;", ";touch pwned;",
                                          "'touch pwned;", "\"touch pwned;", "a\ntouch pwned;", "`touch pwned`"};
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    TempDir dir;
    write_file(dir / (name + ".c04"), c04_text(800));
    const auto r = run_executable("polespec", dir.path(), "",
                                  {"--out", name, "--sliding", "1,1", "--dated", name + ".dat", name + ".c04"});
    ASSERT_EQ(r.status, 0) << r.err;
    for (const char* png : {"spectrum.png", "spectrogram.png", "wobbles_through_time.png"})
      EXPECT_TRUE(whole_png(dir / name / png)) << png;
    EXPECT_EQ(rows(dir / (name + ".dat")).size(), 800u);
    // The name in the tables' headers and the report escaped whole: no line broken.
    const std::string header = "# input " + rec::fields::escaped_whole(name + ".c04") + " (layout c04)";
    for (const char* table : {"spectrum.txt", "sliding_spectrum.txt"})
      EXPECT_NE(read_file(dir / name / table).find(header), std::string::npos) << table;
    for (const std::string& line : lines(r.out)) EXPECT_NE(line.rfind("touch", 0), 0u) << line;
    for (const auto& e : fs::recursive_directory_iterator(dir.path()))
      EXPECT_NE(e.path().filename(), "pwned") << e.path();
  }
}

// The series read from a FIFO and from a pipe on standard input: read once, the same
// tables as from the file.
TEST(Polespec, SeriesFromAPipe) {
  TempDir dir;
  const std::string series = c04_text(800);
  write_file(dir / "in.c04", series);
  ASSERT_EQ(run_executable("polespec", dir.path(), "", {"--out", "file", "--no-plot", "in.c04"}).status, 0);
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0644), 0);
  for (const std::string& input : {std::string("fifo"), std::string("/dev/stdin")}) {
    SCOPED_TRACE(input);
    const bool on_stdin = input == "/dev/stdin";
    BackgroundRun run("polespec", dir.path(), {"--out", "piped", "--no-plot", input},
                      on_stdin ? dir / "fifo" : fs::path("/dev/null"));
    {
      std::ofstream writer(dir / "fifo", std::ios::binary);  // waits for the reader
      writer << series;
    }
    const auto r = run.end();
    ASSERT_EQ(r.status, 0) << r.err;
    for (const char* f : {"spectrum.txt", "peaks.txt", "wobbles.txt"})
      EXPECT_EQ(rows(dir / "piped" / f), rows(dir / "file" / f)) << f;
  }
}

}  // namespace

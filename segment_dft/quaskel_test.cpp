// Tests of quaskel through scripted console dialogues on generated segments.
#include <gtest/gtest.h>
#include <sched.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "constants.hpp"
#include "inputs.hpp"
#include "quaskel.hpp"
#include "svd.hpp"
#include "test_support.hpp"
#include "window.hpp"
#include "worker_pool.hpp"

namespace {

using namespace testing_support;
namespace fs = std::filesystem;

constexpr double kPi = suite::PI;

// One sample of a dated pole file: time, complex value and the two uncertainties.
struct Sample {
  double t;
  std::complex<double> g;
  double sx, sy;
};

void write_pole_file(const fs::path& file, const std::vector<Sample>& samples) {
  std::string text;
  int n = 0;
  for (const Sample& s : samples)
    text += dated_record(++n, 2000, 1, 1, s.t, s.g.real(), s.g.imag(), s.sx, s.sy) + "\n";
  write_file(file, text);
}

// count samples spaced step apart from t0, with a smooth signal of a few frequencies
// and the same uncertainties at every sample (unless equal_sigma is false).
std::vector<Sample> even_samples(int count, double t0, double step, bool equal_sigma = true) {
  std::vector<Sample> s;
  for (int n = 0; n < count; ++n) {
    const double t = t0 + step * n;
    const std::complex<double> g(10.0 * std::cos(2.0 * kPi * 0.83 * t) + 3.0 + 0.7 * std::sin(5.1 * t),
                                 -8.0 * std::sin(2.0 * kPi * 0.83 * t) + 0.2 * t);
    s.push_back({t, g, equal_sigma ? 0.3 : 0.2 + 0.01 * (n % 7), equal_sigma ? 0.4 : 0.3});
  }
  return s;
}

// The samples as the program sees them: rounded to the columns of the file.
std::vector<Sample> as_read(const std::vector<Sample>& s) {
  std::vector<Sample> r;
  char buf[64];
  auto round_to = [&](double v, int d) {
    std::snprintf(buf, sizeof buf, "%.*f", d, v);
    return std::stod(buf);
  };
  for (const Sample& x : s)
    r.push_back({round_to(x.t, 6), {round_to(x.g.real(), 6), round_to(x.g.imag(), 6)}, round_to(x.sx, 6),
                 round_to(x.sy, 6)});
  return r;
}


std::string dialogue(const std::string& input, const std::string& output, const std::string& segment,
                     const std::string& points, const std::vector<std::string>& passes) {
  std::string s = input + "\n" + output + "\n" + segment + "\n" + points + "\n";
  for (const std::string& p : passes) s += p + "\n";
  return s;
}

// The de-meaned, windowed segment and the energy before the window.
struct Prepared {
  std::vector<std::complex<double>> y;
  double sumg2 = 0.0;
};

Prepared prepare(const std::vector<Sample>& seg, double SL, double TMID) {
  std::complex<double> mean(0.0, 0.0);
  for (const Sample& s : seg) mean += s.g;
  mean /= static_cast<double>(seg.size());
  Prepared p;
  for (const Sample& s : seg) {
    const std::complex<double> g = s.g - mean;
    p.sumg2 += std::norm(g);
    double w = 0.0;
    window(s.t, TMID, SL, w);
    p.y.push_back(g * w);
  }
  return p;
}

// An odd number of evenly spaced samples with spacing SL / NPTS and equal weights:
// the exponentials are orthogonal, so NSVE = 0 reproduces the windowed segment, the
// transform is the plain DFT SL/NPTS * sum exp(-2 pi i f t) y, and PFRAC is the power
// of the windowed segment over that of the de-meaned one.
TEST(Quaskel, EvenlySpacedOddSegmentIsReproduced) {
  TempDir dir;
  const int NPTS = 21;
  const double SL = 2.1, TMID = 2.0;
  const auto samples = even_samples(NPTS, 1.0, 0.1);
  write_pole_file(dir / "seg.dat", samples);
  const RunResult r =
      run_in("quaskel", run_quaskel, dir.path(), dialogue("seg.dat", "dft.dat", "2.1 2.0", "1 21", {"0", "0"}));
  ASSERT_EQ(r.status, 0) << r.err;

  const std::vector<std::string> prompts{
      " Type in name of input sequence file.", " Type in name of output DFT file.",
      " Enter segment length and time at segment midpoint.", " Enter first and last point numbers of segment.",
      " Enter number of singular values to be eliminated."};
  std::string expected_console;
  for (const auto& p : prompts) expected_console += p + "\n";
  const auto err = read_lines(dir / "err.dat");
  ASSERT_EQ(err.size(), 1u);
  expected_console += err[0] + "\n Enter 1 for new NSVE or 0 to end.\n";
  EXPECT_EQ(r.out, expected_console);

  const Prepared p = prepare(as_read(samples), SL, TMID);
  const auto seg = as_read(samples);
  double sumy2 = 0.0;
  for (const auto& y : p.y) sumy2 += std::norm(y);

  // sv.dat: all singular values NPTS / VAR.
  const auto sv = read_lines(dir / "sv.dat");
  ASSERT_EQ(sv.size(), 1u + NPTS);
  EXPECT_EQ(sv[0], " Singular values are:");
  for (int k = 1; k <= NPTS; ++k) {
    EXPECT_EQ(sv[k].size(), 24u);
    EXPECT_NEAR(number(sv[k].substr(1)), NPTS / (0.3 * 0.3 + 0.4 * 0.4), 1e-10);
  }

  // err.dat: NSVE 0, ERR ~ 0, PFRAC the power ratio.
  EXPECT_EQ(err[0].size(), 41u);
  const auto e = fields(err[0], 2, {10, 15, 15});
  EXPECT_EQ(e[0], 0.0);
  EXPECT_LT(e[1], 1e-12);
  EXPECT_NEAR(e[2], sumy2 / p.sumg2, 1e-7 * e[2]);

  // rec.dat: the windowed segment and its reconstruction.
  const auto rec = read_lines(dir / "rec.dat");
  ASSERT_EQ(rec.size(), static_cast<std::size_t>(NPTS));
  for (int n = 0; n < NPTS; ++n) {
    EXPECT_EQ(rec[n].size(), 73u);
    const auto f = fields(rec[n], 2, {12, 15, 15, 15, 15});
    EXPECT_NEAR(f[0], seg[n].t, 1e-4);
    EXPECT_NEAR(f[1], p.y[n].real(), 1e-6 * std::abs(p.y[n]) + 1e-12);
    EXPECT_NEAR(f[2], p.y[n].imag(), 1e-6 * std::abs(p.y[n]) + 1e-12);
    EXPECT_NEAR(f[3], p.y[n].real(), 1e-6 * std::abs(p.y[n]) + 1e-12);
    EXPECT_NEAR(f[4], p.y[n].imag(), 1e-6 * std::abs(p.y[n]) + 1e-12);
  }

  // The DFT file: symmetric frequencies and the plain DFT.
  const auto dft = read_lines(dir / "dft.dat");
  ASSERT_EQ(dft.size(), static_cast<std::size_t>(NPTS));
  const int MH = (NPTS - 1) / 2;
  // f(J) = -f(M + 1 - J) digit for digit, and f(MH + 1) = 0.
  for (int j = 1; j <= MH; ++j) {
    const std::string neg = dft[j - 1].substr(0, 16), pos = dft[NPTS - j].substr(0, 16);
    ASSERT_NE(neg.find('-'), std::string::npos) << neg;
    EXPECT_EQ(neg.substr(neg.find('-') + 1), pos.substr(pos.find_first_not_of(' '))) << j;
  }
  EXPECT_EQ(number(dft[MH].substr(1, 15)), 0.0);
  for (int j = 1; j <= NPTS; ++j) {
    EXPECT_EQ(dft[j - 1].size(), 68u);
    const auto f = fields(dft[j - 1], 2, {15, 26, 26});
    const double freq = (j - MH - 1) / SL;
    EXPECT_NEAR(f[0], freq, 5e-5 * std::abs(freq));
    std::complex<double> c(0.0, 0.0);
    for (int n = 0; n < NPTS; ++n) c += std::polar(1.0, -2.0 * kPi * freq * seg[n].t) * p.y[n];
    c *= SL / NPTS;
    EXPECT_NEAR(f[1], c.real(), 1e-10 * (1.0 + std::abs(c)));
    EXPECT_NEAR(f[2], c.imag(), 1e-10 * (1.0 + std::abs(c)));
  }
}

// NSVE >= M keeps no singular value: zero transform, zero reconstruction, PFRAC 0 and
// ERR the rms of the windowed segment over RMS0.
TEST(Quaskel, EliminatingEverySingularValueGivesZeros) {
  TempDir dir;
  const int NPTS = 15;
  const double SL = 1.5, TMID = 0.8;
  const auto samples = even_samples(NPTS, 0.1, 0.1, false);
  write_pole_file(dir / "seg.dat", samples);
  const RunResult r =
      run_in("quaskel", run_quaskel, dir.path(), dialogue("seg.dat", "dft.dat", "1.5 0.8", "1 15", {"40", "0"}));
  ASSERT_EQ(r.status, 0) << r.err;
  const Prepared p = prepare(as_read(samples), SL, TMID);
  double sumy2 = 0.0;
  for (const auto& y : p.y) sumy2 += std::norm(y);
  const auto e = fields(read_lines(dir / "err.dat").at(0), 2, {10, 15, 15});
  EXPECT_EQ(e[0], 40.0);
  EXPECT_NEAR(e[1], std::sqrt(sumy2 / p.sumg2), 1e-7);
  EXPECT_EQ(e[2], 0.0);
  for (const auto& line : read_lines(dir / "rec.dat")) {
    const auto f = fields(line, 2, {12, 15, 15, 15, 15});
    EXPECT_EQ(f[3], 0.0);
    EXPECT_EQ(f[4], 0.0);
  }
  const auto dft = read_lines(dir / "dft.dat");
  ASSERT_EQ(dft.size(), 15u);
  for (const auto& line : dft) {
    const auto f = fields(line, 2, {15, 26, 26});
    EXPECT_EQ(f[1], 0.0);
    EXPECT_EQ(f[2], 0.0);
  }
}

// An even number of points: N1 = 11, N2 = 20 skips 10 records, reads 10 and solves for
// 9 frequencies from -4/SL to +4/SL; all 10 samples appear in rec.dat.
TEST(Quaskel, EvenNumberOfPointsDropsOneFrequency) {
  TempDir dir;
  const auto samples = even_samples(30, 0.0, 0.05, false);
  write_pole_file(dir / "seg.dat", samples);
  const RunResult r =
      run_in("quaskel", run_quaskel, dir.path(), dialogue("seg.dat", "dft.dat", "0.5, 0.75", "11 20", {"0", "0"}));
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(read_lines(dir / "sv.dat").size(), 10u);
  const auto rec = read_lines(dir / "rec.dat");
  ASSERT_EQ(rec.size(), 10u);
  EXPECT_NEAR(number(rec[0].substr(1, 12)), 0.5, 1e-9);
  EXPECT_NEAR(number(rec[9].substr(1, 12)), 0.95, 1e-9);
  const auto dft = read_lines(dir / "dft.dat");
  ASSERT_EQ(dft.size(), 9u);
  EXPECT_NEAR(number(dft[0].substr(1, 15)), -8.0, 1e-12);
  EXPECT_EQ(number(dft[4].substr(1, 15)), 0.0);
  EXPECT_NEAR(number(dft[8].substr(1, 15)), 8.0, 1e-12);
  // Ten samples, nine unknowns: a least-squares fit with a small residual.
  const auto e = fields(read_lines(dir / "err.dat").at(0), 2, {10, 15, 15});
  EXPECT_GT(e[1], 0.0);
  EXPECT_LT(e[1], 1.0);
}

// Two passes (with any non-zero answer asking for a new NSVE) append to rec.dat and
// err.dat; the DFT file is that of the last pass, the same as a run of that pass alone.
// The input name has the full 20 characters.
TEST(Quaskel, TwoPassesKeepTheLastTransform) {
  TempDir dir;
  const std::string name = "segment_of_pole.dat1";
  ASSERT_EQ(name.size(), 20u);
  std::vector<Sample> samples;
  for (int n = 0; n < 21; ++n) {
    const double t = 0.05 * n + 0.013 * std::sin(3.0 * n);  // uneven times
    samples.push_back({t, {std::cos(9.0 * t) + 0.1 * n, std::sin(4.0 * t)}, 0.1 + 0.01 * n, 0.2});
  }
  write_pole_file(dir / name, samples);
  const RunResult two = run_in("quaskel", run_quaskel, dir.path(),
                               dialogue(name, "dft2.dat", "1.05 0.5", "1 21", {"2", "7", "5", "0"}));
  ASSERT_EQ(two.status, 0) << two.err;
  EXPECT_NE(two.out.find(" Enter new value of NSVE.\n"), std::string::npos);
  EXPECT_EQ(read_lines(dir / "rec.dat").size(), 42u);
  const auto err = read_lines(dir / "err.dat");
  ASSERT_EQ(err.size(), 2u);
  EXPECT_EQ(err[0].substr(0, 11), "          2");
  EXPECT_EQ(err[1].substr(0, 11), "          5");
  EXPECT_NE(two.out.find(err[0] + "\n"), std::string::npos);
  EXPECT_NE(two.out.find(err[1] + "\n"), std::string::npos);
  const auto dft2 = read_file(dir / "dft2.dat");

  const RunResult one =
      run_in("quaskel", run_quaskel, dir.path(), dialogue(name, "dft1.dat", "1.05 0.5", "1 21", {"5", "0"}));
  ASSERT_EQ(one.status, 0) << one.err;
  EXPECT_EQ(read_file(dir / "dft1.dat"), dft2);
  EXPECT_EQ(read_lines(dir / "err.dat"), std::vector<std::string>{err[1]});

  // A negative NSVE keeps every value, as NSVE = 0 does.
  run_in("quaskel", run_quaskel, dir.path(), dialogue(name, "dft0.dat", "1.05 0.5", "1 21", {"0", "0"}));
  const auto zero = read_file(dir / "dft0.dat");
  run_in("quaskel", run_quaskel, dir.path(), dialogue(name, "dftn.dat", "1.05 0.5", "1 21", {"-3", "0"}));
  EXPECT_EQ(read_file(dir / "dftn.dat"), zero);
}

// Inputs refused before the first pass, each with a report naming what is wrong.
TEST(Quaskel, RefusesBadInputBeforeTheFirstPass) {
  struct Case {
    const char* what;
    std::string console;
    const char* report;
    bool outputs_opened;
  };
  const std::string long_name(21, 'a');
  const std::vector<Case> cases{
      {"long input name", dialogue(long_name, "dft.dat", "1 1", "1 5", {"0", "0"}), "has 21 characters", false},
      {"long output name", dialogue("seg.dat", long_name + "bc", "1 1", "1 5", {"0", "0"}), "has 23 characters",
       false},
      {"missing input", dialogue("none.dat", "dft.dat", "1 1", "1 5", {"0", "0"}), "none.dat", false},
      {"zero length", dialogue("seg.dat", "dft.dat", "0 1", "1 5", {"0", "0"}), "segment length typed at the console is 0", true},
      {"last before first", dialogue("seg.dat", "dft.dat", "1 1", "9 5", {"0", "0"}),
       "last point number 5 typed at the console is before the first point number 9", true},
      {"two points", dialogue("seg.dat", "dft.dat", "1 1", "4 5", {"0", "0"}), "holds 2 points", true},
      {"too many points", dialogue("seg.dat", "dft.dat", "1 1", "1 4001", {"0", "0"}), "holds 4001 points", true},
      {"zero weight", dialogue("seg.dat", "dft.dat", "1 1", "3 8", {"0", "0"}),
       "\"seg.dat\", record 6: both uncertainties", true},
      {"file too short", dialogue("seg.dat", "dft.dat", "1 1", "5 12", {"0", "0"}), "seg.dat", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    auto samples = even_samples(10, 0.0, 0.1);
    samples[5].sx = samples[5].sy = 0.0;
    write_pole_file(dir / "seg.dat", samples);
    const RunResult r = run_in("quaskel", run_quaskel, dir.path(), c.console);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err.rfind("quaskel: ", 0), 0u) << r.err;
    EXPECT_NE(r.err.find(c.report), std::string::npos) << r.err;
    EXPECT_EQ(fs::exists(dir / "err.dat"), c.outputs_opened);
    if (c.outputs_opened) {
      EXPECT_TRUE(read_file(dir / "sv.dat").empty());
      EXPECT_TRUE(read_file(dir / "err.dat").empty());
    }
  }
}

// A constant segment has no power once its mean is removed: the misfit and the power
// fraction of a pass are 0/0, and the refusal says so (not an overflow).
TEST(Quaskel, RefusesAConstantSegmentForItsZeroPower) {
  TempDir dir;
  std::vector<Sample> samples = even_samples(9, 0.0, 0.1);
  for (Sample& x : samples) x.g = {1.5, -2.0};
  write_pole_file(dir / "seg.dat", samples);
  const RunResult r = run_in("quaskel", run_quaskel, dir.path(), dialogue("seg.dat", "dft.dat", "0.9 0.4", "1 9", {"0", "0"}));
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err,
            "quaskel: the pass with NSVE = 0 has no misfit and no power fraction: the samples of the segment, less "
            "their mean, are all zero (a constant segment), so its power is zero and both are 0/0; nothing of the "
            "pass was written\n");
  EXPECT_TRUE(read_file(dir / "err.dat").empty());
}

// The pause of the decomposition reaches the console through the record layer. On 25
// evenly spaced samples the sweeps end on a 2 x 2 block of two equal diagonal values
// and a superdiagonal of half a unit in the last place, which does not split within
// 50 sweeps. An answer other than the go-ahead ends the run there; after the go-ahead
// the decomposition settles and the run ends normally.
TEST(Quaskel, PauseOfTheDecompositionAsksTheConsole) {
  TempDir dir;
  write_pole_file(dir / "seg.dat", even_samples(25, 1.0, 0.1));
  const RunResult r =
      run_in("quaskel", run_quaskel, dir.path(), dialogue("seg.dat", "dft.dat", "2.5 2.2", "1 25", {"stop"}));
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.out.find("Maximum iterations reached."), std::string::npos) << r.out;
  EXPECT_NE(r.err.find("Maximum iterations reached."), std::string::npos) << r.err;
  EXPECT_TRUE(read_file(dir / "sv.dat").empty());

  const RunResult go = run_in("quaskel", run_quaskel, dir.path(),
                              dialogue("seg.dat", "dft.dat", "2.5 2.2", "1 25", {"go", "0", "0"}));
  EXPECT_EQ(go.status, 0) << go.err;
  EXPECT_EQ(read_lines(dir / "sv.dat").size(), 26u);
  EXPECT_EQ(read_lines(dir / "dft.dat").size(), 25u);
}

// The real executable: a whole run from its console, ending silently with status 0.
TEST(Quaskel, ExecutableRunsTheDialogue) {
  TempDir dir;
  write_pole_file(dir / "seg.dat", even_samples(9, 0.0, 0.1));
  const RunResult r =
      run_executable("quaskel", dir.path(), dialogue("seg.dat", "out.dat", "0.9 0.4", "1 9", {"1", "0"}));
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(read_lines(dir / "out.dat").size(), 9u);
  EXPECT_EQ(read_lines(dir / "sv.dat").size(), 10u);
}

// On a terminal the long steps show a progress line on standard error, each rewritten
// in place and cleared before the next console line; standard output and every file
// are the same as in a run whose standard error is a file, which shows nothing.
TEST(Quaskel, ProgressOnlyOnATerminalAndNothingElseChanges) {
  const std::string answers = dialogue("seg.dat", "out.dat", "2.1 1.0", "1 21", {"3", "1", "0", "0"});
  TempDir plain, shown;
  write_pole_file(plain / "seg.dat", even_samples(21, 0.0, 0.1));
  write_pole_file(shown / "seg.dat", even_samples(21, 0.0, 0.1));
  const RunResult quiet = run_executable("quaskel", plain.path(), answers);
  RunResult screen;
  try {
    screen = run_executable_on_terminal("quaskel", shown.path(), answers);
  } catch (const std::runtime_error& e) {
    GTEST_SKIP() << "no pseudo-terminal here: " << e.what();
  }
  ASSERT_EQ(quiet.status, 0) << quiet.err;
  ASSERT_EQ(screen.status, 0) << screen.err;
  EXPECT_EQ(quiet.err, "");
  EXPECT_EQ(screen.out, quiet.out);
  for (const char* file : {"seg.dat", "out.dat", "sv.dat", "rec.dat", "err.dat"})
    EXPECT_EQ(read_file(shown / file), read_file(plain / file)) << file;

  // What the terminal showed: each step once at least, and every line cleared again,
  // so that the screen ends blank: the last carriage return follows a line of blanks.
  for (const char* step : {"\rquaskel: normal equations, order 21, 0 s", "\rquaskel: decomposition, order 21",
                           "\rquaskel: projection, order 21", "\rquaskel: pass with NSVE = 3, order 21: reconstruction",
                           "\rquaskel: pass with NSVE = 0, order 21: truncated solution"})
    EXPECT_NE(screen.err.find(step), std::string::npos) << step << " in " << screen.err;
  EXPECT_EQ(screen.err.find('\n'), std::string::npos) << screen.err;
  ASSERT_GE(screen.err.size(), 2u);
  EXPECT_EQ(screen.err.back(), '\r');
  const std::size_t cr = screen.err.rfind('\r', screen.err.size() - 2);
  ASSERT_NE(cr, std::string::npos);
  EXPECT_EQ(screen.err.find_first_not_of(' ', cr + 1), screen.err.size() - 1) << screen.err;
}

// The decomposition takes the processors the process may run on (at most the cap), or
// the count of ROTATION_SUITE_THREADS: a run pinned to one processor and one on more
// threads than processors write the same bytes as a run on all of them, on an order (301)
// whose reduction and replays are split among the threads.
TEST(Quaskel, AnyThreadCountGivesTheSameBytes) {
  cpu_set_t all;
  ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
  int first = 0;
  while (!CPU_ISSET(first, &all)) ++first;
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(first, &one);

  const std::string answers = dialogue("seg.dat", "out.dat", "30.1 15.0", "1 301", {"2", "0"});
  // Unevenly spaced times, so that the singular values are not all alike and the
  // iteration settles without a pause.
  std::vector<Sample> samples = even_samples(301, 0.0, 0.1, false);
  for (std::size_t n = 0; n < samples.size(); ++n) samples[n].t += 0.03 * std::sin(1.7 * n);
  TempDir many, single, told;
  for (const TempDir* dir : {&many, &single, &told}) write_pole_file(*dir / "seg.dat", samples);
  RunResult on_all, on_one, on_told;
  {
    const ScopedVariable unset(suite::THREADS_VARIABLE, std::nullopt);
    on_all = run_executable("quaskel", many.path(), answers);
    // The child started next inherits the affinity of this thread.
    ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
    on_one = run_executable("quaskel", single.path(), answers);
    ASSERT_EQ(sched_setaffinity(0, sizeof all, &all), 0);
  }
  {
    const ScopedVariable seven(suite::THREADS_VARIABLE, "7");
    on_told = run_executable("quaskel", told.path(), answers);
  }
  for (const RunResult* r : {&on_all, &on_one, &on_told}) ASSERT_EQ(r->status, 0) << r->err;
  EXPECT_EQ(on_one.out, on_all.out);
  EXPECT_EQ(on_told.out, on_all.out);
  for (const char* file : {"out.dat", "sv.dat", "rec.dat", "err.dat"}) {
    EXPECT_EQ(read_file(single / file), read_file(many / file)) << file;
    EXPECT_EQ(read_file(told / file), read_file(many / file)) << file;
  }
}

// A thread that the system refuses (here the address space of a run holds the stacks of
// fewer threads than the 19 blocks of order 301 take) ends the run with one line and
// status 2; the same limit leaves a run on one thread room enough.
TEST(Quaskel, RefusedThreadEndsTheRunInOneLine) {
  if (address_sanitized()) GTEST_SKIP() << "AddressSanitizer reserves more address space than the limit leaves";
  std::vector<Sample> samples = even_samples(301, 0.0, 0.1, false);
  for (std::size_t n = 0; n < samples.size(); ++n) samples[n].t += 0.03 * std::sin(1.7 * n);
  const std::string answers = dialogue("seg.dat", "out.dat", "30.1 15.0", "1 301", {"2", "0"});
  const std::size_t limit = std::size_t{96} << 20;
  for (const char* threads : {"1", "1000"}) {
    SCOPED_TRACE(std::string("ROTATION_SUITE_THREADS=") + threads);
    TempDir dir;
    write_pole_file(dir / "seg.dat", samples);
    const ScopedVariable told(suite::THREADS_VARIABLE, threads);
    const RunResult r = run_executable("quaskel", dir.path(), answers, {}, limit);
    if (std::string(threads) == "1") {
      EXPECT_EQ(r.status, 0) << r.err;
      continue;
    }
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err.rfind("quaskel: cannot start 19 threads: the system refused thread ", 0), 0u) << r.err;
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
  }
}

// A thread count that the environment gives wrongly ends the run before its first
// question: one line on standard error, status 2, nothing on standard output, no file.
TEST(Quaskel, BadThreadVariableEndsTheRunBeforeAnything) {
  TempDir dir;
  write_pole_file(dir / "seg.dat", even_samples(40, 0.0, 0.1, false));
  const ScopedVariable bad(suite::THREADS_VARIABLE, "0");
  const RunResult r =
      run_executable("quaskel", dir.path(), dialogue("seg.dat", "out.dat", "3.1 2.0", "1 40", {"0"}));
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err,
            "quaskel: ROTATION_SUITE_THREADS=\"0\" is not a thread count: a whole number from 1 to 1024 is needed "
            "(unset, the processors this process may run on, at most 16)\n");
  for (const char* file : {"out.dat", "sv.dat", "rec.dat", "err.dat"}) EXPECT_FALSE(fs::exists(dir / file)) << file;
}

// The warnings: a first point number below 1, and samples outside the window. The
// segment: times 0.0, 0.1, ..., 2.0, read from record max(N1, 1) on. The window of
// centre c and width L spans c - L/2 .. c + L/2; outside, its weight 2 (1 - |a|)^3 at
// a = 2 (t - c) / L is below zero.
TEST(Quaskel, WarnsOfAFirstPointBelowOneAndOfSamplesOutsideTheWindow) {
  quaskel::Segment seg;
  for (int n = 0; n <= 20; ++n) {
    seg.T.push_back(0.1 * n);
    seg.VAR.push_back(1.0);
    seg.G.push_back(Complex(0.0, 0.0));
  }
  const struct {
    const char* what;
    int N1;
    double SL, TMID;
    std::vector<std::string> warnings;
  } cases[] = {
      {"all as usual", 1, 2.1, 1.0, {}},
      {"samples at the very ends of the window", 5, 2.0, 1.0, {}},
      {"N1 = 0", 0, 2.1, 1.0,
       {"the first point number 0 is below 1, so no record is skipped: the segment is records 1 to 21 of seg.dat "
        "(N2 - N1 + 1 = 21 points), not points 0 to 20"}},
      {"a midpoint after the segment", 3, 2.1, 2.5,
       {"15 of the 21 samples lie more than SL/2 = 1.05 from the midpoint TMID = 2.5, outside the window, whose "
        "outer formula gives them weights below zero; the first is record 3 of seg.dat at time 0, weight -5.26703 "
        "(is the midpoint inside the segment, and the length in the unit of the times?)"}},
      {"a decimal comma: 2,1 1,0 read as SL 2 and TMID 1", -2, 2.0, 100.0,
       {"the first point number -2 is below 1, so no record is skipped: the segment is records 1 to 21 of seg.dat "
        "(N2 - N1 + 1 = 21 points), not points -2 to 18",
        "21 of the 21 samples lie more than SL/2 = 1 from the midpoint TMID = 100, outside the window, whose outer "
        "formula gives them weights below zero; the first is record 1 of seg.dat at time 0, weight -1.9406e+06 (is "
        "the midpoint inside the segment, and the length in the unit of the times?)"}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(quaskel::segment_warnings(seg, c.N1, c.SL, c.TMID, "seg.dat             "), c.warnings) << c.what;
  // The input name as typed is shown as reports show it: control characters escaped.
  const std::vector<std::string> raw = quaskel::segment_warnings(seg, 0, 2.1, 1.0, "seg\x1b]0;x\a.dat");
  ASSERT_EQ(raw.size(), 1u);
  EXPECT_NE(raw[0].find("records 1 to 21 of seg\\x1B]0;x\\x07.dat (N2"), std::string::npos) << raw[0];

  // The real program says them on standard error and runs as typed.
  TempDir dir;
  write_pole_file(dir / "seg.dat", even_samples(21, 0.0, 0.1));
  const RunResult r =
      run_executable("quaskel", dir.path(), dialogue("seg.dat", "out.dat", "2.1 2.5", "0 20", {"0", "0"}));
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err.rfind("quaskel: warning: the first point number 0 is below 1", 0), 0u) << r.err;
  EXPECT_NE(r.err.find("\nquaskel: warning: 15 of the 21 samples lie more than SL/2 = 1.05"), std::string::npos)
      << r.err;
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 2);
  EXPECT_EQ(read_lines(dir / "rec.dat").size(), 21u);
  EXPECT_EQ(read_lines(dir / "out.dat").size(), 21u);
}

// ---------------------------------------------------------------- the run, bit for bit
//
// A plain transcription of the run's arithmetic, step by step with separate real and
// imaginary parts, written through the same record formats: every output file of the
// program must come out byte for byte the same. Any change in the order of a sum, the
// form of a phase or the operand order of a division shows up in the 15 and 16 digit
// fields of rec.dat, err.dat and the DFT file. (svd itself is checked against its own
// transcription in the decomposition tests.)
struct PlainRun {
  std::string sv, rec, err, dft, console_err;
};

PlainRun plain_run(const std::string& file_text, double SL, double TMID, int N1, int N2,
                   const std::vector<int>& nsves) {
  const double PI = suite::PI;
  std::vector<std::string> lines;
  {
    std::size_t pos = 0;
    while (pos < file_text.size()) {
      const std::size_t end = file_text.find('\n', pos);
      lines.push_back(file_text.substr(pos, end - pos));
      pos = end + 1;
    }
  }
  const int NPTS = N2 - N1 + 1;
  const int M = 2 * (NPTS / 2) == NPTS ? NPTS - 1 : NPTS;
  const int MH = (M - 1) / 2;
  const double DT = SL / M;
  const int first = N1 > 1 ? N1 - 1 : 0;
  std::vector<double> T(NPTS), GR(NPTS), GI(NPTS), VAR(NPTS);
  double sum6 = 0.0, sum7 = 0.0;
  for (int n = 1; n <= NPTS; ++n) {
    const std::string& l = lines[first + n - 1];
    auto field = [&](int col, int w) { return column(l, col, col + w - 1); };
    T[n - 1] = field(22, 10);
    GR[n - 1] = field(32, 11);
    GI[n - 1] = field(43, 11);
    const double f8 = field(54, 11), f9 = field(65, 11);
    VAR[n - 1] = f8 * f8 + f9 * f9;
    sum6 = sum6 + GR[n - 1];
    sum7 = sum7 + GI[n - 1];
  }
  const double xm = sum6 / NPTS, ym = sum7 / NPTS;
  double sumg2 = 0.0;
  for (int n = 1; n <= NPTS; ++n) {
    GR[n - 1] = GR[n - 1] - xm;
    GI[n - 1] = GI[n - 1] - ym;
    sumg2 = sumg2 + (GR[n - 1] * GR[n - 1] + GI[n - 1] * GI[n - 1]);
    double w = 0.0;
    window(T[n - 1], TMID, SL, w);
    GR[n - 1] = GR[n - 1] * w;
    GI[n - 1] = GI[n - 1] * w;
  }
  const double E0 = sumg2 * DT;
  const double RMS0 = std::sqrt(sumg2 / NPTS);

  const std::size_t MM = static_cast<std::size_t>(M) * M;
  std::vector<std::complex<double>> A(MM), U(MM), VH(MM);
  std::vector<double> BR(M), BI(M), S(M);
  auto k = [&](int I, int J) { return static_cast<std::size_t>(I - 1) + static_cast<std::size_t>(J - 1) * M; };
  for (int K = 1; K <= M; ++K) {
    double ar = 0.0, ai = 0.0, br = 0.0, bi = 0.0;
    for (int n = 1; n <= NPTS; ++n) {
      const double theta = ((PI * (-2)) * T[n - 1]) / SL;
      const double xa = theta * static_cast<double>(K - 1);
      ar = ar + std::cos(xa) / VAR[n - 1];
      ai = ai + std::sin(xa) / VAR[n - 1];
      const double xb = theta * static_cast<double>(K - MH - 1);
      const double er = std::cos(xb), ei = std::sin(xb);
      br = br + (er * GR[n - 1] - ei * GI[n - 1]) / VAR[n - 1];
      bi = bi + (er * GI[n - 1] + ei * GR[n - 1]) / VAR[n - 1];
    }
    A[k(K, 1)] = {ar, ai};
    BR[K - 1] = SL * br;
    BI[K - 1] = SL * bi;
  }
  for (int K = 2; K <= M; ++K)
    for (int I = 1; I <= M; ++I)
      A[k(I, K)] = I >= K ? A[k(I - K + 1, 1)] : std::complex<double>(A[k(K - I + 1, 1)].real(),
                                                                      -A[k(K - I + 1, 1)].imag());
  svd(A, U, S, VH, M, M, [](std::string_view) { ADD_FAILURE() << "unexpected pause"; });
  std::vector<double> PR(M), PI_(M);
  for (int J = 1; J <= M; ++J) {
    double sr = 0.0, si = 0.0;
    for (int K = 1; K <= M; ++K) {
      const double ur = U[k(K, J)].real(), ui = -U[k(K, J)].imag();
      sr = sr + (ur * BR[K - 1] - ui * BI[K - 1]);
      si = si + (ur * BI[K - 1] + ui * BR[K - 1]);
    }
    PR[J - 1] = sr;
    PI_[J - 1] = si;
  }

  TempDir out;
  std::istringstream in;
  std::ostringstream console;
  rec::Units units(in, console, out.path());
  units.open_unit(2, "err.dat", rec::Status::UNKNOWN);
  units.open_unit(3, "dft.dat", rec::Status::UNKNOWN);
  units.open_unit(4, "sv.dat", rec::Status::UNKNOWN);
  units.open_unit(7, "rec.dat", rec::Status::UNKNOWN);
  units.write_formatted(4, quaskel::SV_HEADER);
  for (int J = 1; J <= M; ++J) units.write_formatted(4, quaskel::SV_RECORD, {S[J - 1]});

  std::vector<double> SR(M), SI(M);
  std::string console_err;
  for (const int NSVE : nsves) {
    const int NKEEP = M - NSVE;
    std::vector<double> USR(MM), USI(MM);
    for (int J = 1; J <= M; ++J)
      for (int K = 1; K <= M; ++K) {
        USR[k(J, K)] = K <= NKEEP ? VH[k(K, J)].real() / S[K - 1] : 0.0;
        USI[k(J, K)] = K <= NKEEP ? -VH[k(K, J)].imag() / S[K - 1] : 0.0;
      }
    double sumsv2 = 0.0;
    for (int J = 1; J <= M; ++J) {
      double sr = 0.0, si = 0.0;
      for (int K = 1; K <= M; ++K) {
        sr = sr + (USR[k(J, K)] * PR[K - 1] - USI[k(J, K)] * PI_[K - 1]);
        si = si + (USR[k(J, K)] * PI_[K - 1] + USI[k(J, K)] * PR[K - 1]);
      }
      SR[J - 1] = sr;
      SI[J - 1] = si;
      sumsv2 = sumsv2 + (sr * sr + si * si);
    }
    const double PFRAC = sumsv2 / (SL * E0);
    double sumd2 = 0.0;
    for (int n = 1; n <= NPTS; ++n) {
      double gr = 0.0, gi = 0.0;
      for (int J = 1; J <= M; ++J) {
        const double x = (((PI + PI) * static_cast<double>(J - MH - 1)) * T[n - 1]) / SL;
        const double c = std::cos(x), s = std::sin(x);
        gr = gr + (SR[J - 1] * c - SI[J - 1] * s);
        gi = gi + (SR[J - 1] * s + SI[J - 1] * c);
      }
      gr = gr / SL;
      gi = gi / SL;
      const double dr = GR[n - 1] - gr, di = GI[n - 1] - gi;
      sumd2 = sumd2 + (dr * dr + di * di);
      units.write_formatted(7, quaskel::REC_RECORD, {T[n - 1], GR[n - 1], GI[n - 1], gr, gi});
    }
    const double ERR = std::sqrt(sumd2 / NPTS) / RMS0;
    const std::int32_t nsve = NSVE;
    units.write_formatted(2, quaskel::ERR_RECORD, {nsve, ERR, PFRAC});
    units.write_formatted(6, quaskel::ERR_RECORD, {nsve, ERR, PFRAC});
  }
  for (int J = 1; J <= M; ++J) {
    const double f = static_cast<double>(J - MH - 1) / SL;
    units.write_formatted(3, quaskel::DFT_RECORD, {f, SR[J - 1], SI[J - 1]});
  }
  units.stop_run();
  return {read_file(out / "sv.dat"), read_file(out / "rec.dat"), read_file(out / "err.dat"),
          read_file(out / "dft.dat"), console.str()};
}

TEST(Quaskel, OutputFilesHoldTheBitsOfThePlainSteps) {
  // Uneven times, a signal of several frequencies, uneven uncertainties, a window
  // centre off the middle of the segment.
  TempDir dir;
  std::vector<Sample> samples;
  for (int n = 0; n < 60; ++n) {
    const double t = 3.0 + 0.0521 * n + 0.011 * std::sin(1.7 * n);
    samples.push_back({t,
                       {12.0 * std::cos(6.1 * t) + 3.0 * std::sin(17.0 * t) + 40.0, -9.0 * std::sin(6.1 * t) + 0.5 * t},
                       0.05 + 0.002 * (n % 11), 0.07 + 0.003 * (n % 5)});
  }
  write_pole_file(dir / "seg.dat", samples);
  const std::string text = read_file(dir / "seg.dat");
  struct Case {
    const char* what;
    double SL, TMID;
    int N1, N2;
    std::string segment, points;
  };
  for (const Case& c : {Case{"odd segment", 2.2, 4.25, 5, 47, "2.2 4.25", "5 47"},
                        Case{"even segment from point 1", 3.1, 4.6, 1, 58, "3.1 4.6", "1 58"}}) {
    SCOPED_TRACE(c.what);
    const RunResult r = run_in("quaskel", run_quaskel, dir.path(),
                               dialogue("seg.dat", "dft.dat", c.segment, c.points, {"0", "1", "4", "3", "11", "0"}));
    ASSERT_EQ(r.status, 0) << r.err;
    const PlainRun want = plain_run(text, c.SL, c.TMID, c.N1, c.N2, {0, 4, 11});
    EXPECT_EQ(read_file(dir / "sv.dat"), want.sv);
    EXPECT_EQ(read_file(dir / "rec.dat"), want.rec);
    EXPECT_EQ(read_file(dir / "err.dat"), want.err);
    EXPECT_EQ(read_file(dir / "dft.dat"), want.dft);
    std::istringstream lines(want.console_err);
    for (std::string line; std::getline(lines, line);) EXPECT_NE(r.out.find(line + "\n"), std::string::npos) << line;
  }
}

}  // namespace

// Tests of quaskel through scripted console dialogues on generated segments.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "quaskel.hpp"
#include "test_support.hpp"
#include "window.hpp"

namespace {

using namespace testing_support;
namespace fs = std::filesystem;

constexpr double kPi = 3.141592653589793;

// One sample of a dated pole file: time, complex value and the two uncertainties.
struct Sample {
  double t;
  std::complex<double> g;
  double sx, sy;
};

void write_pole_file(const fs::path& file, const std::vector<Sample>& samples) {
  std::string text;
  char line[128];
  int n = 0;
  for (const Sample& s : samples) {
    ++n;
    std::snprintf(line, sizeof line, " %5d%5d%5d%5d%10.6f%11.6f%11.6f%11.6f%11.6f\n", n, 2000, 1, 1, s.t,
                  s.g.real(), s.g.imag(), s.sx, s.sy);
    text += line;
  }
  write_file(file, text);
}

// count samples spaced step apart from t0, with a smooth signal of a few frequencies
// and equal uncertainties (unless unit_sigma is false).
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

// A number under an F or D element (D or E as the exponent letter).
double number(const std::string& field) {
  std::string f = field;
  for (char& c : f)
    if (c == 'D' || c == 'd') c = 'E';
  return std::stod(f);
}

std::vector<double> fields(const std::string& record, const std::vector<int>& widths) {
  std::vector<double> v;
  std::size_t col = 1;
  for (int w : widths) {
    v.push_back(number(record.substr(col, w)));
    col += w;
  }
  return v;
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
  const auto e = fields(err[0], {10, 15, 15});
  EXPECT_EQ(e[0], 0.0);
  EXPECT_LT(e[1], 1e-12);
  EXPECT_NEAR(e[2], sumy2 / p.sumg2, 1e-7 * e[2]);

  // rec.dat: the windowed segment and its reconstruction.
  const auto rec = read_lines(dir / "rec.dat");
  ASSERT_EQ(rec.size(), static_cast<std::size_t>(NPTS));
  for (int n = 0; n < NPTS; ++n) {
    EXPECT_EQ(rec[n].size(), 73u);
    const auto f = fields(rec[n], {12, 15, 15, 15, 15});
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
    const auto f = fields(dft[j - 1], {15, 26, 26});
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
  const auto e = fields(read_lines(dir / "err.dat").at(0), {10, 15, 15});
  EXPECT_EQ(e[0], 40.0);
  EXPECT_NEAR(e[1], std::sqrt(sumy2 / p.sumg2), 1e-7);
  EXPECT_EQ(e[2], 0.0);
  for (const auto& line : read_lines(dir / "rec.dat")) {
    const auto f = fields(line, {12, 15, 15, 15, 15});
    EXPECT_EQ(f[3], 0.0);
    EXPECT_EQ(f[4], 0.0);
  }
  const auto dft = read_lines(dir / "dft.dat");
  ASSERT_EQ(dft.size(), 15u);
  for (const auto& line : dft) {
    const auto f = fields(line, {15, 26, 26});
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
  const auto e = fields(read_lines(dir / "err.dat").at(0), {10, 15, 15});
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

}  // namespace

#include "zumfel.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "constants.hpp"
#include "inputs.hpp"
#include "nutation_model.hpp"
#include "nutation_series.hpp"
#include "test_support.hpp"

namespace {

namespace ts = testing_support;
using namespace nutation;

constexpr int NREC = SERIES_RECORDS;

struct Row {
  int label;
  double tau, u, f4, v, f6;
};

// One nut.dat record written the way the program writes it.
std::string record(const Row& r) {
  return ts::nutation_record(r.label, r.tau, r.u, r.f4, r.v, r.f6) + "\n";
}

// A nut.dat of `records` records whose record n (from 1) is row(n).
std::string nut_file(int records, const std::function<Row(int)>& row) {
  std::string text;
  for (int n = 1; n <= records; ++n) text += record(row(n));
  return text;
}

// A daily series over the span of the bundled data: labels 1, 2, ..., tau from 0.
Row daily(int n) {
  return {n % 10000, n - 1.0, 0.1 * std::sin(0.01 * n), 0.05, -0.2 * std::cos(0.02 * n), 0.07};
}

// The fields of one output record, parsed by columns.
Row parse(const std::string& rec) {
  EXPECT_EQ(rec.size(), 60u) << rec;
  EXPECT_EQ(rec[0], ' ');
  const std::vector<double> f = ts::fields(rec, 2, {4, 15, 10, 10, 10, 10});
  return {static_cast<int>(f[0]), f[1], f[2], f[3], f[4], f[5]};
}

// The model function of one column in long double, from the published coefficients:
// an independent reference for the sum of the ten terms.
long double model(long double t, Column column) {
  const long double pi = suite::PI_SHORT;
  const long double w1 = 2 * pi / 6798.58L, w2 = 2 * pi / 365.25971L;
  const long double cu[10] = {2.4496L,   1.9307L,  -0.37214L, -0.24779L, -1.0785L,
                              1.7798L,   0.82405L, 0.19983L,  -0.00324337L, 150.02L};
  const long double cv[10] = {1.9026L,   -2.3741L,  -0.18244L, 0.1371L, 1.6863L,
                              1.2533L,   -0.17113L, 0.71118L,  -0.000665044L, 29.144L};
  const long double* c = column == Column::U ? cu : cv;
  return c[0] * std::cos(w1 * t) + c[1] * std::sin(w1 * t) + c[2] * std::cos(2 * w1 * t) +
         c[3] * std::sin(2 * w1 * t) + c[4] * std::cos(w2 * t) + c[5] * std::sin(w2 * t) +
         c[6] * std::cos(2 * w2 * t) + c[7] * std::sin(2 * w2 * t) + c[8] * t + c[9];
}

// The model removal written out in double, term by term: pi = suite::PI_SHORT
// (fifteen digits), 2 pi as pi + pi, each doubled frequency as a sum, and the ten
// terms subtracted one after the other, cosine and sine of w1, of 2 w1, of w2, of 2 w2,
// the trend, the constant.
double removed_u(double u, double t) {
  const double pi = suite::PI_SHORT, twopi = pi + pi;
  const double w1 = twopi / 6798.58, w11 = w1 + w1, w2 = twopi / 365.25971, w22 = w2 + w2;
  u = u - 2.4496 * std::cos(w1 * t);
  u = u - 1.9307 * std::sin(w1 * t);
  u = u - -0.37214 * std::cos(w11 * t);
  u = u - -0.24779 * std::sin(w11 * t);
  u = u - -1.0785 * std::cos(w2 * t);
  u = u - 1.7798 * std::sin(w2 * t);
  u = u - 0.82405 * std::cos(w22 * t);
  u = u - 0.19983 * std::sin(w22 * t);
  u = u - -0.00324337 * t;
  return u - 150.02;
}

double removed_v(double v, double t) {
  const double pi = suite::PI_SHORT, twopi = pi + pi;
  const double w1 = twopi / 6798.58, w11 = w1 + w1, w2 = twopi / 365.25971, w22 = w2 + w2;
  v = v - 1.9026 * std::cos(w1 * t);
  v = v - -2.3741 * std::sin(w1 * t);
  v = v - -0.18244 * std::cos(w11 * t);
  v = v - 0.1371 * std::sin(w11 * t);
  v = v - 1.6863 * std::cos(w2 * t);
  v = v - 1.2533 * std::sin(w2 * t);
  v = v - -0.17113 * std::cos(w22 * t);
  v = v - 0.71118 * std::sin(w22 * t);
  v = v - -0.000665044 * t;
  return v - 29.144;
}

// The whole program written out the same way, for comparing zumfel.dat text for text.
void reference_zumfel(rec::Units& units) {
  const rec::Format& layout = SERIES_FORMAT;
  units.open_unit(1, SERIES_FILE, rec::Status::OLD);
  units.open_unit(2, RESIDUAL_FILE, rec::Status::UNKNOWN);
  for (int n = 1; n <= SERIES_RECORDS; ++n) {
    std::int32_t label = 0;
    double tau = 0.0, u = 0.0, f4 = 0.0, v = 0.0, f6 = 0.0;
    units.read_formatted(1, layout, {label, tau, u, f4, v, f6});
    const double t = tau + suite::ORIGIN_EPOCH;
    u = removed_u(u, t);
    v = removed_v(v, t);
    double time = (t - suite::ORIGIN_EPOCH) + 0.8618055;
    units.write_formatted(2, layout, {label, time, u, f4, v, f6});
  }
  units.stop_run();
}

// Runs zumfel in a fresh folder on the given nut.dat and returns the output records.
std::vector<std::string> run_on(const std::string& input) {
  ts::TempDir dir;
  ts::write_file(dir / "nut.dat", input);
  const ts::RunResult r = ts::run_in("zumfel", run_zumfel, dir.path());
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "");
  return ts::read_lines(dir / "zumfel.dat");
}

TEST(NutationModel, FrequenciesAreFormedFromTheShortPi) {
  const Frequencies w = frequencies();
  EXPECT_EQ(w.W1, 0.0009241908320825202);
  EXPECT_EQ(w.W2, 0.017201966532743456);
  EXPECT_EQ(w.W12, w.W1 + w.W1);
  EXPECT_EQ(w.W22, w.W2 + w.W2);
  // 2 pi with the Real nearest to pi would give a different last bit for W1 or W2.
  EXPECT_NE(w.W1, 2 * suite::PI / 6798.58);
}

TEST(NutationModel, AtTheZeroOfTheDayScaleOnlyCosinesAndConstantRemain) {
  const Frequencies w = frequencies();
  EXPECT_NEAR(-correct(0.0, 0.0, w, Column::U), 151.84301, 1e-11);
  EXPECT_NEAR(-correct(0.0, 0.0, w, Column::V), 32.37933, 1e-11);
}

TEST(NutationModel, MatchesTheSumOfTheTermsOverTheSpanOfTheData) {
  // Over tau from -1000 to 12000 days and data values of a few units: the ten
  // subtractions in double agree with the model summed in long double.
  const Frequencies w = frequencies();
  std::mt19937_64 gen(7);
  std::uniform_real_distribution<double> tau(-1000.0, 12000.0), x(-5.0, 5.0);
  for (int k = 0; k < 2000; ++k) {
    const double t = tau(gen) + suite::ORIGIN_EPOCH;
    const double u = x(gen), v = x(gen);
    EXPECT_NEAR(correct(u, t, w, Column::U), static_cast<double>(u - model(t, Column::U)), 1e-11);
    EXPECT_NEAR(correct(v, t, w, Column::V), static_cast<double>(v - model(t, Column::V)), 1e-11);
  }
}

TEST(NutationModel, BitForBitAsTheTermsWrittenOut) {
  // The order of the ten subtractions and the forming of the frequencies show in the
  // last bits: over the span of the data, at large |t| and at the zero of the day scale.
  const Frequencies w = frequencies();
  std::mt19937_64 gen(3343);
  std::uniform_real_distribution<double> tau(-2000.0, 14000.0), x(-500.0, 500.0), far(-1e7, 1e7);
  for (int k = 0; k < 20000; ++k) {
    const double t = k == 0 ? 0.0 : (k % 10 == 0 ? far(gen) : tau(gen)) + suite::ORIGIN_EPOCH;
    const double u = k % 7 == 0 ? 0.0 : x(gen), v = k % 7 == 0 ? 0.0 : x(gen);
    ASSERT_EQ(std::bit_cast<std::uint64_t>(correct(u, t, w, Column::U)),
              std::bit_cast<std::uint64_t>(removed_u(u, t)))
        << "u = " << u << ", t = " << t;
    ASSERT_EQ(std::bit_cast<std::uint64_t>(correct(v, t, w, Column::V)),
              std::bit_cast<std::uint64_t>(removed_v(v, t)))
        << "v = " << v << ", t = " << t;
  }
}

TEST(Zumfel, WorkedValuesOfTheModel) {
  // Record 1: tau = 0 with zero data. Record 2: t = 0, where the model is the cosine
  // coefficients plus the constant.
  const std::vector<std::string> out = run_on(nut_file(NREC, [](int n) -> Row {
    if (n == 1) return {1, 0.0, 0.0, 0.0, 0.0, 0.0};
    if (n == 2) return {2, -suite::ORIGIN_EPOCH, 0.0, 0.0, 0.0, 0.0};
    return daily(n);
  }));
  ASSERT_EQ(out.size(), static_cast<std::size_t>(NREC));
  EXPECT_EQ(out[0], "    1       0.861806    -2.382     0.000     3.640     0.000");
  EXPECT_EQ(out[1], "    2  -44089.131945  -151.843     0.000   -32.379     0.000");
}

TEST(Zumfel, CorrectsTwoColumnsAndCarriesTheOthersOver) {
  // Random labels, times and values; fields 1, 4 and 6 are given in other layouts
  // than the output's (no decimal point, fewer decimals, an exponent) and must come out
  // with the same value.
  std::mt19937_64 gen(11);
  std::uniform_real_distribution<double> tau(-500.0, 12500.0), x(-9.0, 9.0);
  std::uniform_int_distribution<int> label(-999, 9999);
  std::vector<Row> rows;
  std::string input;
  const char* f4_texts[] = {"    123456", "      -2.5", "   1.5D+01", "          "};
  const double f4_values[] = {123.456, -2.5, 15.0, 0.0};
  for (int n = 1; n <= NREC; ++n) {
    Row r{label(gen), tau(gen), x(gen), 0.0, x(gen), x(gen)};
    std::string line = record(r);
    line.replace(30, 10, f4_texts[n % 4]);
    r.f4 = f4_values[n % 4];
    // Read the values back as the program sees them (the record holds three decimals).
    r.tau = ts::column(line, 6, 20);
    r.u = ts::column(line, 21, 30);
    r.v = ts::column(line, 41, 50);
    r.f6 = ts::column(line, 51, 60);
    rows.push_back(r);
    input += line;
  }
  const std::vector<std::string> out = run_on(input);
  ASSERT_EQ(out.size(), static_cast<std::size_t>(NREC));
  char expected[32];
  for (int n = 0; n < NREC; ++n) {
    const Row& r = rows[n];
    const Row got = parse(out[n]);
    EXPECT_EQ(got.label, r.label) << "record " << n + 1;
    // The time goes through the model's day scale and back before the shift.
    const double t0 = r.tau + suite::ORIGIN_EPOCH;
    std::snprintf(expected, sizeof expected, "%15.6f", (t0 - suite::ORIGIN_EPOCH) + 0.8618055);
    EXPECT_EQ(out[n].substr(5, 15), expected) << "record " << n + 1;
    EXPECT_NEAR(got.tau - r.tau, 0.8618055, 0.5e-6 + 1e-9) << "record " << n + 1;
    const long double t = static_cast<long double>(r.tau) + suite::ORIGIN_EPOCH;
    EXPECT_NEAR(got.u, static_cast<double>(r.u - model(t, Column::U)), 0.0005 + 1e-9) << out[n];
    EXPECT_NEAR(got.v, static_cast<double>(r.v - model(t, Column::V)), 0.0005 + 1e-9) << out[n];
    EXPECT_EQ(got.f4, r.f4) << out[n];
    EXPECT_EQ(got.f6, r.f6) << out[n];
  }
}

TEST(Zumfel, HandlesExactly3343Records) {
  // A longer file gives the same output, even when its extra records would not read.
  const std::string exact = nut_file(NREC, daily);
  const std::string longer = exact + nut_file(40, daily) + " bad record\n";
  const std::vector<std::string> a = run_on(exact), b = run_on(longer);
  ASSERT_EQ(a.size(), static_cast<std::size_t>(NREC));
  EXPECT_EQ(a, b);
  EXPECT_EQ(parse(a.back()).label, NREC);
}

TEST(Zumfel, MissingInputLeavesAnExistingOutputUntouched) {
  ts::TempDir dir;
  ts::write_file(dir / "zumfel.dat", "earlier results\n");
  const ts::RunResult r = ts::run_in("zumfel", run_zumfel, dir.path());
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err.rfind("zumfel: ", 0), 0u) << r.err;
  EXPECT_NE(r.err.find("nut.dat"), std::string::npos) << r.err;
  EXPECT_EQ(ts::read_file(dir / "zumfel.dat"), "earlier results\n");
}

TEST(Zumfel, RefusedInputKeepsTheRecordsWrittenBeforeIt) {
  std::string bad_u = nut_file(NREC, daily);
  bad_u[(100 - 1) * 61 + 25] = 'x';  // inside u (columns 21-30) of record 100
  std::string bad_f6 = nut_file(NREC, daily);
  bad_f6[(2500 - 1) * 61 + 55] = '#';  // inside field 6 (columns 51-60) of record 2500
  std::string fraction_label = nut_file(NREC, daily);
  fraction_label.replace((7 - 1) * 61 + 1, 4, " 7.0");  // a fraction in the label of record 7
  const struct {
    const char* what;
    std::string input;
    std::size_t kept;
  } cases[] = {
      {"empty file", "", 0},
      {"one record short", nut_file(NREC - 1, daily), NREC - 1},
      {"a short file", nut_file(1200, daily), 1200},
      {"letter in u", bad_u, 99},
      {"letter in field 6", bad_f6, 2499},
      {"fraction in the label", fraction_label, 6},
  };
  const std::vector<std::string> full = run_on(nut_file(NREC, daily));
  ASSERT_EQ(full.size(), static_cast<std::size_t>(NREC));
  for (const auto& c : cases) {
    ts::TempDir dir;
    ts::write_file(dir / "nut.dat", c.input);
    ts::write_file(dir / "zumfel.dat", "earlier results that must go\n");
    const ts::RunResult r = ts::run_in("zumfel", run_zumfel, dir.path());
    EXPECT_EQ(r.status, 2) << c.what;
    EXPECT_EQ(r.err.rfind("zumfel: ", 0), 0u) << c.what << ": " << r.err;
    EXPECT_NE(r.err.find("nut.dat"), std::string::npos) << c.what << ": " << r.err;
    const std::vector<std::string> out = ts::read_lines(dir / "zumfel.dat");
    ASSERT_EQ(out.size(), c.kept) << c.what;
    EXPECT_EQ(out, std::vector<std::string>(full.begin(), full.begin() + c.kept)) << c.what;
  }
}

TEST(Zumfel, RunsOnTheBundledSeries) {
  const std::filesystem::path nut = ts::data_dir() / "nut.dat";
  const std::vector<std::string> input = ts::read_lines(nut);
  ASSERT_GE(input.size(), static_cast<std::size_t>(NREC));
  const std::vector<std::string> out = run_on(ts::read_file(nut));
  ASSERT_EQ(out.size(), static_cast<std::size_t>(NREC));
  for (int n = 0; n < NREC; ++n) {
    // The bundled file has the output's layout, so the carried fields keep their text.
    EXPECT_EQ(out[n].substr(0, 5), input[n].substr(0, 5));
    EXPECT_EQ(out[n].substr(30, 10), input[n].substr(30, 10));
    EXPECT_EQ(out[n].substr(50, 10), input[n].substr(50, 10));
    EXPECT_EQ(out[n].find('*'), std::string::npos) << out[n];
    EXPECT_NEAR(parse(out[n]).tau - parse(input[n]).tau, 0.8618055, 0.5e-6 + 1e-9) << out[n];
  }
}

TEST(Zumfel, BundledSeriesAsTheProgramWrittenOut) {
  const std::string input = ts::read_file(ts::data_dir() / "nut.dat");
  ts::TempDir ref;
  ts::write_file(ref / "nut.dat", input);
  ASSERT_EQ(ts::run_in("zumfel", reference_zumfel, ref.path()).status, 0);
  EXPECT_EQ(run_on(input), ts::read_lines(ref / "zumfel.dat"));
}

TEST(Zumfel, ExecutableRunsSilently) {
  ts::TempDir dir;
  ts::write_file(dir / "nut.dat", nut_file(NREC, daily));
  const ts::RunResult r = ts::run_executable("zumfel", dir.path());
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(ts::read_lines(dir / "zumfel.dat").size(), static_cast<std::size_t>(NREC));

  ts::TempDir empty;
  const ts::RunResult missing = ts::run_executable("zumfel", empty.path());
  EXPECT_EQ(missing.status, 2);
  EXPECT_EQ(missing.err.rfind("zumfel: ", 0), 0u) << missing.err;
  EXPECT_FALSE(std::filesystem::exists(empty / "zumfel.dat"));
}

}  // namespace

// lovenum's solver mode: the degree list, the table, the command line and its refusals.
#include "love_table.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "failure.hpp"
#include "test_support.hpp"

namespace {

namespace ts = testing_support;

using Call = ts::RunResult;

// Runs the solver mode through its own entry point and gives back the exit status and the text of
// both streams.
Call lovenum(const std::vector<std::string>& args) {
  return ts::call_tool("lovenum", love::lovenum_solve, args);
}

TEST(LoveTable, DegreeLists) {
  EXPECT_EQ(love::parse_degrees("2,3,10"), (std::vector<int>{2, 3, 10}));
  // Covers degree 0, a range of a single degree, and the order of the list being kept though 5
  // comes after 1000.
  EXPECT_EQ(love::parse_degrees("0-3,1000,5-5"), (std::vector<int>{0, 1, 2, 3, 1000, 5}));
  EXPECT_EQ(love::parse_degrees("1-10000").size(), 10000u);
  // Each text breaks one rule: empty items at the start, middle and end, a sign, a range that runs
  // down or has no end, other characters, and a second dash. 10000001 is one above MAX_DEGREE, and
  // the twenty digits would overflow std::stol if their length were not tested first.
  for (const char* bad : {"", "2,", ",2", "2,,3", "-2", "3-2", "2-", "a", "2.5", "1e3", " 2", "10000001", "1-2-3",
                          "99999999999999999999"}) {
    EXPECT_THROW(love::parse_degrees(bad), rec::Failure) << bad;
  }
}

// The table: header lines, then n and the numbers in 17 significant digits with an E
// exponent, the columns as asked; the values are the solver's.
TEST(LoveTable, TableAndItsColumns) {
  const Call both = lovenum({"--degrees", "2,10", "prem-noocean"});
  ASSERT_EQ(both.status, 0) << both.err;
  const std::vector<std::string> lines = ts::split_lines(both.out);
  // Five header lines (the model, G, the frame, the half-space limits, the columns) and one row
  // for each of the two degrees. A new header line changes this count and the indexes below.
  ASSERT_EQ(lines.size(), 7u) << both.out;
  EXPECT_NE(lines[0].find("'prem-noocean'"), std::string::npos);
  EXPECT_NE(lines[1].find("G = 6.67428E-11"), std::string::npos);
  EXPECT_NE(lines[2].find("CE frame"), std::string::npos);
  EXPECT_EQ(lines[3].rfind("# half-space limits of the top layer (Farrell 1972): h' -> -6.2", 0), 0u) << lines[3];
  EXPECT_EQ(lines[4], "# columns: n h k l h' k' l'");
  // lines[5] is the row of degree 2. Its numbers are read in the order of the columns line, so
  // v[0] is h and v[5] is l'.
  std::istringstream row(lines[5]);
  int n = 0;
  double v[6];
  row >> n >> v[0] >> v[1] >> v[2] >> v[3] >> v[4] >> v[5];
  ASSERT_TRUE(row) << lines[4];
  // The same model, degree and default options solved directly. The comparison is exact, so it
  // checks that printing and reading back lose nothing.
  const love::LoveNumbers L = love::love_numbers(love::builtin_model("prem-noocean"), {2}, love::Options{})[0];
  EXPECT_EQ(n, 2);
  EXPECT_EQ(v[0], L.h);  // 17 digits give every double back
  EXPECT_EQ(v[5], L.lp);
  // Reading the row accepts other notations as well, so the E exponent is looked for in the text
  // itself.
  EXPECT_NE(lines[5].find("E-01"), std::string::npos);

  // Also mixes the two ways of giving a value, --frame=CM and --ocean float, with the options in
  // another order than in the usage.
  const Call load = lovenum({"--load", "--frame=CM", "--degrees=1", "--gravitational-constant", "6.670e-11",
                             "--ocean", "float", "prem"});
  ASSERT_EQ(load.status, 0) << load.err;
  EXPECT_NE(load.out.find("CM frame"), std::string::npos);
  // Only load columns, followed by their floor columns, which appear because the ocean is kept.
  // The newline in the text sought ensures that nothing comes after them.
  EXPECT_NE(load.out.find("# columns: n h' k' l' h'_floor l'_floor\n"), std::string::npos) << load.out;
  // 6.670e-11 was typed; the header prints the number, not the text, so the trailing zero is gone.
  EXPECT_NE(load.out.find("G = 6.67E-11"), std::string::npos);
  EXPECT_NE(load.out.find("-1.0000000000000000E+00"), std::string::npos) << load.out;  // k'_1 in CM
}

// At a period: each number as its real and imaginary parts, named in the columns line,
// the solver's to the bit; the period with its unit and the dispersion in the header.
TEST(LoveTable, ComplexNumbersAtAPeriod) {
  const Call r = lovenum({"--degrees", "2", "--period", "433d", "--anelastic", "0.15", "--tidal", "prem-noocean"});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<std::string> lines = ts::split_lines(r.out);
  // 433 days of 86400 s are 37411200 s. The double nearest to 0.15 lies slightly below it, so
  // seventeen digits begin 0.1499.
  EXPECT_NE(r.out.find("# period 37411200 s: moduli from the model's Q by a power law, alpha 0.1499"),
            std::string::npos) << r.out;
  // With one degree the row is the last line and the columns line the one before it, however many
  // header lines there are.
  EXPECT_EQ(lines[lines.size() - 2], "# columns: n h_re h_im k_re k_im l_re l_im");
  std::istringstream row(lines.back());
  int n = 0;
  double v[6];
  row >> n >> v[0] >> v[1] >> v[2] >> v[3] >> v[4] >> v[5];
  ASSERT_TRUE(row) << lines.back();
  // The reference period 0.0 stands for the model's own, as when --anelastic has no comma. The
  // period is given in seconds, the unit the option is converted to.
  const love::ComplexLoveNumbers L = love::love_numbers_at(love::builtin_model("prem-noocean"), {2}, love::Options{},
                                                           433.0 * 86400.0, love::Anelasticity{0.15, 0.0})[0];
  EXPECT_EQ(v[2], L.k.real());
  EXPECT_EQ(v[3], L.k.imag());
  // With the time dependence exp(i omega t) a response that lags its forcing has a negative
  // imaginary part when its real part is positive.
  EXPECT_LT(v[3], 0.0);
  // Without --anelastic: the static numbers, imaginary parts 0.
  const Call e = lovenum({"--degrees", "2", "--period", "12.42h", "--load", "--ocean=float", "prem"});
  ASSERT_EQ(e.status, 0) << e.err;
  // An ocean that floats, the load alone and a period together: three load numbers and two at the
  // floor, each as two columns.
  EXPECT_NE(e.out.find("# columns: n h'_re h'_im k'_re k'_im l'_re l'_im h'_floor_re h'_floor_im l'_floor_re "
                       "l'_floor_im\n"),
            std::string::npos)
      << e.out;
  EXPECT_NE(e.out.find("elastic (no --anelastic)"), std::string::npos);
}

// prem's ocean: replaced by crust unless it is asked to float, and the header says which.
TEST(LoveTable, OceanReplacedByCrustOrFloating) {
  // Keeps only the rows. The headers of the runs differ on purpose, in the model's name and the
  // remark on the ocean, so whole outputs could not be compared.
  const auto body = [](const std::string& out) {
    std::string b;
    for (const std::string& line : ts::split_lines(out))
      if (line.rfind("#", 0) != 0) b += line + "\n";
    return b;
  };
  // The list takes in degrees 0 and 1, which the header singles out, and a high one.
  const Call crust = lovenum({"--degrees", "0-3,100", "prem"});
  const Call noocean = lovenum({"--degrees", "0-3,100", "prem-noocean"});
  const Call floating = lovenum({"--degrees", "0-3,100", "--ocean", "float", "prem"});
  ASSERT_EQ(crust.status, 0) << crust.err;
  ASSERT_EQ(floating.status, 0) << floating.err;
  // Equal text means equal numbers to all 17 digits: replacing prem's ocean must give the same
  // results as the built-in model without one.
  EXPECT_EQ(body(crust.out), body(noocean.out));
  EXPECT_NE(crust.out.find("its ocean replaced by crust)\n"), std::string::npos) << crust.out;
  EXPECT_NE(crust.out.find("# --ocean crust (the default): the ocean is replaced by the crust below it"),
            std::string::npos);
  // prem-noocean has no ocean to replace, so its header must not mention the option, even though
  // crust is the default.
  EXPECT_EQ(noocean.out.find("--ocean"), std::string::npos) << noocean.out;
  EXPECT_NE(floating.out.find("# --ocean float: the ocean is a fluid layer"), std::string::npos);
  EXPECT_NE(floating.out.find("h'_floor l'_floor\n"), std::string::npos);
  const Call bad = lovenum({"--degrees", "2", "--ocean", "sea", "prem"});
  EXPECT_EQ(bad.status, 2);
  EXPECT_EQ(bad.err.rfind("lovenum: --ocean takes crust or float, not \"sea\"", 0), 0u) << bad.err;
}

TEST(LoveTable, OutFileIsReplacedOnlyWhenComplete) {
  ts::TempDir dir;
  const std::string file = (dir / "prem.dat").string();
  ASSERT_EQ(lovenum({"--degrees", "1-5", "--out", file, "prem-noocean"}).status, 0);
  // Five header lines and five rows, as prem-noocean has neither a period nor an ocean to add a
  // header line.
  EXPECT_EQ(ts::read_lines(file).size(), 5u + 5u);
  // The good table is overwritten with a known text, so that any change made by the failing call
  // below would show.
  ts::write_file(file, "kept\n");
  // The model file does not exist, so the call fails while the table is being made, after --out
  // has been accepted.
  const Call bad = lovenum({"--degrees", "1-5", "--out", file, (dir / "missing.txt").string()});
  EXPECT_EQ(bad.status, 2);
  EXPECT_EQ(ts::read_file(file), "kept\n");
  // A refused value or model is reported in one line; the usage is for wrong calls only.
  EXPECT_EQ(ts::split_lines(bad.err).size(), 1u) << bad.err;
}

// Wrong calls and refused values: one line on the error stream (then the usage for a
// wrong call), status 2, nothing written.
TEST(LoveTable, Refusals) {
  // report is the beginning of the error text, not the whole of it, so the rest of a message or a
  // usage after it does not matter.
  struct Case {
    std::vector<std::string> args;
    const char* report;
  };
  // Where a call breaks two rules, the expected report shows which check comes first: --rotation
  // with m = -3 on prem is refused for its degree before the model's layout is looked at.
  const Case cases[] = {
      {{"prem"}, "lovenum: --degrees LIST is needed"},
      {{"--degrees", "2"}, "lovenum: missing MODEL (0 of the 1 operands needed were given) (see lovenum --degrees --help)"},
      {{"--degrees", "2", "prem", "more"}, "lovenum: too many operands"},
      {{"--degrees"}, "lovenum: the option --degrees needs a value"},
      {{"--degrees", "2", "--tidal", "--load", "prem"}, "lovenum: --tidal, --load and --both exclude one another"},
      {{"--degrees", "2", "--speed", "prem"}, "lovenum: unknown option"},
      {{"--degrees", "2,x", "prem"}, "lovenum: --degrees \"2,x\": \"x\" is not a degree"},
      {{"--degrees", "2", "--frame", "XY", "prem"}, "lovenum: --frame takes CE, CM or CF, not \"XY\""},
      {{"--degrees", "2", "--gravitational-constant", "-1", "prem"},
       "lovenum: --gravitational-constant takes a positive number, not \"-1\""},
      {{"--degrees", "2", "--rotation", "12,2,1", "prem"},
       "lovenum: --rotation takes four values HOURS,M,INERTIAL,CORIOLIS, not \"12,2,1\""},
      {{"--degrees", "2", "--rotation", "12,2,1,1", "prem"}, "lovenum: --rotation is for a solid model in brindor's layout"},
      // An azimuthal number larger in size than a degree of the list, refused as brindor refuses it.
      {{"--degrees", "2,3", "--rotation", "12,-3,1,1", "prem"},
       "lovenum: the azimuthal number -3 of --rotation is larger in size than the degree 2 of --degrees: a spherical "
       "harmonic of degree N has an azimuthal number from -N to N"},
      {{"--degrees", "2", "--threads", "0", "prem"}, "lovenum: --threads takes a whole number from 1 to 1024, not \"0\""},
      {{"--degrees", "2", "--tidal=yes", "prem"}, "lovenum: the option --tidal takes no value"},
      {{"--degrees", "2", "--anelastic", "0.15", "prem"}, "lovenum: --anelastic needs --period"},
      {{"--degrees", "2", "--period", "12.42x", "prem"},
       "lovenum: --period takes a positive length of time, in s or with a unit (433d, 12.42h, 1s; min, y), not "
       "\"12.42x\""},
      {{"--degrees", "2", "--period", "0.5s", "prem"}, "lovenum: --period takes a period from 1 s to 1e6 years"},
      {{"--degrees", "2", "--period", "2e6y", "prem"}, "lovenum: --period takes a period from 1 s to 1e6 years"},
      {{"--degrees", "2", "--period", "1d", "--anelastic", "1", "prem"},
       "lovenum: --anelastic takes ALPHA from 0 to below 1 (and a reference period after a comma), not \"1\""},
      {{"--degrees", "2", "--period", "1d", "--anelastic", "0.1,0", "prem"},
       "lovenum: --anelastic REFERENCE_PERIOD takes a positive length of time"},
  };
  for (const Case& c : cases) {
    const Call r = lovenum(c.args);
    EXPECT_EQ(r.status, 2) << c.report;
    EXPECT_EQ(r.err.rfind(c.report, 0), 0u) << r.err;
    // Standard output must stay empty, so that a caller who redirects it does not take an error
    // for a table.
    EXPECT_TRUE(r.out.empty()) << r.out;
  }
  // --help is answered even though MODEL is absent, with status 0 and the usage on standard output
  // rather than the error stream.
  const Call help = lovenum({"--degrees", "2", "--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out.rfind("usage: lovenum --degrees LIST", 0), 0u);
}

}  // namespace

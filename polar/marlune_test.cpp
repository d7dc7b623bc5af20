#include "marlune.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "constants.hpp"
#include "inputs.hpp"
#include "test_support.hpp"

namespace {

using testing_support::read_lines;
using testing_support::run_in;
using testing_support::TempDir;
using testing_support::write_file;

std::string extracted(int n, double t, double x, double sx, double y, double sy) {
  return testing_support::extracted_record(n, t, x, sx, y, sy) + "\n";
}

using testing_support::dated_record;

// An extracted pole file of 4443 records whose first three are the cases of interest.
std::string input(int records = 4443) {
  std::string text = extracted(12, suite::YEAR_LENGTH, 0.1, 0.015, 0.2, 0.025) +
                     extracted(2, 0.0, -0.05, 0.001, 0.3, 0.002) +
                     extracted(3, 1.0, 0.0, 0.0, 0.0, 0.0);
  for (int n = 4; n <= records; ++n) text += extracted(n, 2.5 * n, 0.01 * (n % 17), 0.0003, 0.3, 0.0004);
  return text;
}

TEST(Marlune, DatesScalesAndReordersTheValues) {
  TempDir dir;
  std::string text = input();
  // Records 3561 and later are never read: a bad field there changes nothing.
  const std::size_t at = text.find("\n 3561 ");
  ASSERT_NE(at, std::string::npos);
  text[at + 10] = 'x';
  write_file(dir / "oskarn.dat", text);
  const auto r = run_in("marlune", run_marlune, dir.path());
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "");
  const auto out = read_lines(dir / "ppy2009a.dat");
  ASSERT_EQ(out.size(), 3560u);
  // The record number as read, the date, one year, then x', y', sx', sy'.
  EXPECT_EQ(out[0], dated_record(12, 1980, 8, 3, 1.0, 10.0, -20.0, 1.5, 2.5));
  // t = 0 is Julian day 2444089 (the origin epoch cut toward zero), 1979 8 3; t = 1 the
  // next day.
  EXPECT_EQ(out[1], dated_record(2, 1979, 8, 3, 0.0, -5.0, -30.0, 0.1, 0.2));
  EXPECT_EQ(out[2].substr(0, 31), dated_record(3, 1979, 8, 4, 1.0 / suite::YEAR_LENGTH, 0, 0, 0, 0).substr(0, 31));
  EXPECT_EQ(out[3559].substr(0, 6), "  3560");
}

TEST(Marlune, RefusesBadInput) {
  struct Case {
    const char* what;
    std::string text;
    const char* report;
    std::size_t written;
  };
  std::string letter = input();
  letter[letter.find("\n  100 ") + 30] = 'y';  // record 100, column 29: the x field
  const Case cases[] = {
      {"short input", input(3559), "end of file reading record 3560 of oskarn.dat", 3559},
      {"letter in a field", letter, "columns 22-31 of record 100 of oskarn.dat", 99},
      {"time beyond the calendar", "    1         1.0E+12  0.000000  0.000000  0.000000  0.000000\n" + input(),
       "record 1 of oskarn.dat: the time gives the Julian date", 0},
  };
  for (const Case& c : cases) {
    TempDir dir;
    write_file(dir / "oskarn.dat", c.text);
    const auto r = run_in("marlune", run_marlune, dir.path());
    EXPECT_EQ(r.status, 2) << c.what;
    EXPECT_NE(r.err.find(c.report), std::string::npos) << c.what << ": " << r.err;
    EXPECT_EQ(read_lines(dir / "ppy2009a.dat").size(), c.written) << c.what;
  }
}

TEST(Marlune, MissingInputLeavesAnExistingOutputAlone) {
  TempDir dir;
  write_file(dir / "ppy2009a.dat", "earlier output\n");
  const auto r = run_in("marlune", run_marlune, dir.path());
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("oskarn.dat"), std::string::npos) << r.err;
  EXPECT_EQ(testing_support::read_file(dir / "ppy2009a.dat"), "earlier output\n");
}

}  // namespace

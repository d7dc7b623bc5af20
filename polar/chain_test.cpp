// The chain from the EOP input series to the interpolated pole file, run by the real
// programs on a generated series of the real shape.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "pole_series.hpp"
#include "inputs.hpp"
#include "test_support.hpp"

namespace {

using testing_support::read_lines;
using testing_support::run_executable;
using testing_support::TempDir;
using testing_support::write_file;

using testing_support::column;

TEST(Chain, GeneratedSeriesToTheUniformGrid) {
  TempDir dir;
  write_file(dir / "2009a.eops", testing_support::generated_eops());
  for (const char* program : {"oskarn", "marlune", "veltrop"}) {
    const auto r = run_executable(program, dir.path());
    ASSERT_EQ(r.status, 0) << program << ": " << r.err;
    EXPECT_EQ(r.out, "") << program;
    EXPECT_EQ(r.err, "") << program;
  }
  EXPECT_EQ(read_lines(dir / "oskarn.dat").size(), 4443u);

  const auto dated = read_lines(dir / "ppy2009a.dat");
  ASSERT_EQ(dated.size(), 3560u);
  EXPECT_EQ(dated[0].substr(0, 31), "     1 1979    8    3  0.000000");
  for (int i = 0; i < 3560; ++i) {
    const double ty = column(dated[i], 22, 31);
    if (i < 47)
      ASSERT_LT(ty, 4.0) << i + 1;
    else
      ASSERT_TRUE(ty > 4.0 && ty < 30.25) << i + 1;
  }

  const auto grid = read_lines(dir / "veltrop.dat");
  ASSERT_EQ(grid.size(), 3513u);
  EXPECT_EQ(grid[0].substr(0, 33), "     1 1983    8    5   4.0037361");
  EXPECT_EQ(grid[3512].substr(0, 33), "  3513 2009   11    1  30.2462639");
  // Inside the data the spline follows the smooth pole of the series, 100 x and -100 y,
  // to the rounding of the files.
  const double last_data = column(dated[3559], 22, 31);
  int checked = 0;
  for (const std::string& g : grid) {
    const double tg = column(g, 22, 33);
    if (tg > last_data) continue;
    const double days = tg * suite::YEAR_LENGTH;
    ASSERT_NEAR(column(g, 34, 45), 100.0 * testing_support::pole_x(days), 1e-3) << g;
    ASSERT_NEAR(column(g, 46, 57), -100.0 * testing_support::pole_y(days), 1e-3) << g;
    ++checked;
  }
  EXPECT_GT(checked, 3500);
}

}  // namespace

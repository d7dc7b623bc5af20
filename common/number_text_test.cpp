// The columns of the tables: e_column gives the bytes that "%*.*E" gives wherever the
// column holds the number beside a blank, and refuses the rest.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <string>

#include "failure.hpp"
#include "number_text.hpp"

namespace {

std::string c_printed(const char* format, double v) {
  char text[64];
  std::snprintf(text, sizeof text, format, v);
  return text;
}

TEST(NumberText, ColumnsAsPrintfGivesThemOrRefused) {
  const double values[] = {0.0, -0.0, 1.0, -1.0, 0.1, -2.5e-99, 1e-100, -1e-100, 1e300, -1e300, DBL_MAX, -DBL_MAX,
                           DBL_TRUE_MIN, -DBL_TRUE_MIN, 9.99999999999999999e99, -9.9999999999999999e99};
  for (const double v : values) {
    SCOPED_TRACE(v);
    // A column of 25 (a blank and "%24.16E") holds every finite number.
    EXPECT_EQ(rec::e_column(v, 25, 16), c_printed(" %24.16E", v));
    const std::string alone = c_printed("%.16E", v);
    if (alone.size() < 24) {
      EXPECT_EQ(rec::e_column(v, 24, 16), c_printed("%24.16E", v));
    } else {  // a negative number with a three-digit exponent fills the 24
      EXPECT_EQ(alone.size(), 24u);
      EXPECT_THROW(rec::e_column(v, 24, 16), rec::Failure);
    }
  }
  for (const double v : {INFINITY, -INFINITY, NAN}) EXPECT_THROW(rec::e_column(v, 25, 16), rec::Failure);
  try {
    rec::e_column(-1e300, 24, 16);
    ADD_FAILURE() << "accepted";
  } catch (const rec::Failure& f) {
    EXPECT_STREQ(f.what(), "the value -1e+300 needs 24 characters (its exponent has three digits), more than the 23 "
                           "that its column of 24 holds beside a blank");
  }
  EXPECT_EQ(rec::shown_number(6371e3), "6.371e+06");
  EXPECT_EQ(rec::printed("%.4f km", 6371.0), "6371.0000 km");
}

}  // namespace

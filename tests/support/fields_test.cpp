// The reader of written fields that the tests read every output with: each form that
// the record layer writes, read back to the value written.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>

#include "record.hpp"
#include "test_support.hpp"

namespace {

namespace ts = testing_support;

TEST(WrittenFields, EveryFormTheRecordLayerWritesReadsBack) {
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    const char* format;
    double value;
  } cases[] = {
      {"(I6)", -4443.0},        {"(F10.6)", -0.25},      {"(F6.0)", 2.0},       {"(D15.5)", -66.895},
      {"(D14.6)", 1e-299},      {"(D14.6)", -1e300},     {"(D26.15)", 0.1},     {"(D14.6)", 5e-324},
      {"(D15.5)", inf},         {"(D15.5)", -inf},       {"(F10.3)", 0.0},
  };
  for (const auto& c : cases) {
    std::istringstream in;
    std::ostringstream out;
    ts::TempDir dir;
    rec::Units units(in, out, dir.path());
    if (std::string(c.format) == "(I6)") {
      const std::int32_t i = static_cast<std::int32_t>(c.value);
      units.write_formatted(6, rec::Format(c.format), {i});
    } else {
      units.write_formatted(6, rec::Format(c.format), {c.value});
    }
    std::string field = out.str();
    field.pop_back();
    const double got = ts::number(field);
    if (std::isinf(c.value)) {
      EXPECT_EQ(got, c.value) << field;
    } else {
      // D keeps six significant digits of 5e-324 (0.494066-323), the others all digits written.
      EXPECT_NEAR(got, c.value, std::abs(c.value) * 1e-5) << c.format << " \"" << field << "\"";
    }
  }
  EXPECT_EQ(ts::number("          "), 0.0);
  EXPECT_EQ(ts::column(" 4443    11111.006250", 6, 21), 11111.00625);
  EXPECT_EQ(ts::fields(" 12 -0.5D+01  1.0-100", 2, {2, 9, 9}), (std::vector<double>{12.0, -5.0, 1e-100}));
}

TEST(WrittenFields, ATestReadingTheWrongColumnsFailsThere) {
  EXPECT_THROW(ts::number("  1.5 abc"), std::invalid_argument);
  EXPECT_THROW(ts::number("Singular"), std::invalid_argument);
  EXPECT_THROW(ts::column("  1.5", 3, 9), std::out_of_range);
}

}  // namespace

// The record layer through its public interface: fields written and read under format
// texts, the walk of a format, and the console.
#include "record.hpp"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <cstdio>
#include <random>
#include <sstream>

#include "record_fields.hpp"
#include "test_support.hpp"

namespace {

using rec::Format;
using rec::Units;

// A unit table on string consoles in a temporary folder.
struct Console {
  // The order of the members matters: the unit table refers to the two streams and works in the
  // folder, so it is built after them and destroyed before them.
  testing_support::TempDir dir;
  std::istringstream in;
  std::ostringstream out;
  Units units;
  explicit Console(const std::string& input = "") : in(input), units(in, out, dir.path()) {}
};

// What one write statement on unit 6 gives.
std::string written(const std::string& format, std::initializer_list<rec::Out> items) {
  // Each call has a fresh console, so the text returned holds the records of this one statement,
  // each closed by a newline.
  Console c;
  c.units.write_formatted(6, Format(format), items);
  return c.out.str();
}

// The field is given without the newline that ends the record; the test adds it.
struct RealCase {
  const char* format;
  double value;
  const char* field;
};

class RealOutput : public ::testing::TestWithParam<RealCase> {};

// The shortest text that reads back as v ("0.35", "1e+150", "-inf").
std::string shortest(double v) {
  // The shortest form of a double takes at most 24 characters, so 32 suffice. to_chars writes no
  // terminating zero, hence the string is built from the start and the end pointer.
  char text[32];
  return std::string(text, std::to_chars(text, text + sizeof text, v).ptr);
}

// The value goes into the name because the same format, such as (F10.6), appears with many values.
std::string real_output_name(const ::testing::TestParamInfo<RealCase>& info) {
  return testing_support::case_name(info.index, std::string(info.param.format) + " of " + shortest(info.param.value));
}

TEST_P(RealOutput, Field) {
  const RealCase& k = GetParam();
  EXPECT_EQ(written(k.format, {k.value}), std::string(k.field) + "\n") << k.format << " of " << k.value;
}

const double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::numeric_limits<double>::quiet_NaN();

INSTANTIATE_TEST_SUITE_P(
    F, RealOutput,
    ::testing::Values(RealCase{"(F10.6)", 12.5, " 12.500000"}, RealCase{"(F10.6)", -123.25, "**********"},
                      RealCase{"(F10.6)", 0.5, "  0.500000"}, RealCase{"(F4.3)", 0.5, ".500"},
                      RealCase{"(F5.3)", -0.5, "-.500"}, RealCase{"(F6.3)", -0.5, "-0.500"},
                      RealCase{"(F10.6)", -1e-9, " -0.000000"}, RealCase{"(F6.2)", -0.0, " -0.00"},
                      RealCase{"(F4.1)", 0.25, " 0.2"}, RealCase{"(F4.1)", 0.35, " 0.3"},  // 0.35 is below .35
                      RealCase{"(F4.1)", 0.75, " 0.8"}, RealCase{"(F9.1)", 99999999.96, "*********"},
                      RealCase{"(F6.2)", 999.995, "******"}, RealCase{"(F6.2)", 99.995, "100.00"},
                      RealCase{"(F6.0)", 2.5, "    2."}, RealCase{"(F16.6)", 44089.99375, "    44089.993750"},
                      RealCase{"(F12.7)", 30.25, "  30.2500000"}, RealCase{"(F3.1)", 12.0, "***"},
                      RealCase{"(F10.6)", kNaN, "       NaN"}, RealCase{"(F10.6)", kInf, "  Infinity"},
                      RealCase{"(F10.6)", -kInf, " -Infinity"}, RealCase{"(F6.2)", kInf, "   Inf"},
                      RealCase{"(F8.2)", -kInf, "    -Inf"}, RealCase{"(F2.1)", kNaN, "**"},
                      RealCase{"(F3.1)", -kInf, "***"}),
    real_output_name);

INSTANTIATE_TEST_SUITE_P(
    D, RealOutput,
    ::testing::Values(RealCase{"(D15.8)", 1234.5, " 0.12345000D+04"}, RealCase{"(D10.3)", 0.5, " 0.500D+00"},
                      RealCase{"(D9.3)", -0.5, "-.500D+00"}, RealCase{"(D9.3)", 0.5, "0.500D+00"},
                      RealCase{"(D10.3)", 1e150, " 0.100+151"}, RealCase{"(D10.3)", 1e-150, " 0.100-149"},
                      RealCase{"(D10.3)", 0.0, " 0.000D+00"}, RealCase{"(D10.3)", 9.9996, " 0.100D+02"},
                      RealCase{"(D10.3)", 0.1, " 0.100D+00"}, RealCase{"(D10.3)", 0.09999, " 0.100D+00"},
                      RealCase{"(D10.3)", 99.0, " 0.990D+02"}, RealCase{"(D7.3)", 1.0, "*******"},
                      RealCase{"(D8.3)", -1.0, "********"},
                      RealCase{"(D23.15)", 1.0 / 3.0, "  0.333333333333333D+00"},
                      RealCase{"(D26.15)", -2.0 / 3.0, "    -0.666666666666667D+00"},
                      RealCase{"(D14.6)", 5e-324, "  0.494066-323"}, RealCase{"(D15.5)", kNaN, "            NaN"},
                      RealCase{"(D15.5)", -kInf, "      -Infinity"}),
    real_output_name);

TEST(Output, Integers) {
  EXPECT_EQ(written("(I5)", {42}), "   42\n");
  EXPECT_EQ(written("(I5)", {-1234}), "-1234\n");
  EXPECT_EQ(written("(I5)", {123456}), "*****\n");
  // The sign counts as a column: five digits fit I5, but with the minus sign there are six
  // characters.
  EXPECT_EQ(written("(I5)", {-12345}), "*****\n");
  EXPECT_EQ(written("(I3)", {0}), "  0\n");
  // The smallest integer has no positive counterpart in 32 bits, so its digits cannot be had by
  // just negating it. With its sign it fills the 11 columns exactly.
  EXPECT_EQ(written("(I11)", {std::numeric_limits<std::int32_t>::min()}), "-2147483648\n");
}

TEST(Output, Characters) {
  const std::string eight = "ABCDEFGH";
  // A field narrower than the item keeps the left end of the text.
  EXPECT_EQ(written("(A7)", {eight}), "ABCDEFG\n");
  // A wider field puts its blanks in front, so the text stands at the right.
  EXPECT_EQ(written("(A10)", {eight}), "  ABCDEFGH\n");
  // Without a width the parser stores 0, and the field becomes as long as the item.
  EXPECT_EQ(written("(A)", {eight}), "ABCDEFGH\n");
}

TEST(Output, WalkOfTheFormat) {
  // Reuse from the first element on a new record.
  const std::vector<double> five = {1, 2, 3, 4, 5};
  // The format has one data element for five values, so it starts over four times, and each
  // restart opens a new record and applies the 1X again.
  EXPECT_EQ(written("(1X,D23.15)", {five}),
            "   0.100000000000000D+01\n   0.200000000000000D+01\n   0.300000000000000D+01\n"
            "   0.400000000000000D+01\n   0.500000000000000D+01\n");
  // Text and slash carried out after the last item, up to the next data element.
  EXPECT_EQ(written("(/,5X,'Fundamental solution number ',I3)", {2}),
            "\n     Fundamental solution number   2\n");
  EXPECT_EQ(written("(/,/,5X,'Radius',6X,'Rho')", {}), "\n\n     Radius      Rho\n");
  // A slash at the end closes the current record and leaves an empty one behind it, hence the two
  // newlines.
  EXPECT_EQ(written("(6X,'(km)',5X,'(gm/cc)',/)", {}), "      (km)     (gm/cc)\n\n");
  // With no item left, the walk stops at the second I3, and the text behind that element is not
  // written.
  EXPECT_EQ(written("(1X,I3,' and ',I3,' end')", {7}), "   7 and \n");
  // Here no data element follows, so the walk runs to the closing parenthesis and the text does
  // appear. Reaching the end without items left does not start the format over.
  EXPECT_EQ(written("(1X,I2,' end')", {7}), "  7 end\n");
  EXPECT_EQ(written("(1X,'Enter period in hours',1X,'and',/,'(1 for in, 0 for out).')", {}),
            " Enter period in hours and\n(1 for in, 0 for out).\n");
  EXPECT_EQ(written("('It''s')", {}), "It's\n");
  // A Complex takes two elements, real part first; arrays go in index order.
  const rec::Complex z(1.5, -2.25);
  const std::vector<rec::Complex> zs = {{1, 2}, {3, 4}};
  EXPECT_EQ(written("(2F6.2)", {z}), "  1.50 -2.25\n");
  // Two Complex values count as four Reals, so they use up the 4F5.1 completely.
  EXPECT_EQ(written("(1X,I2,4F5.1)", {3, zs}), "  3  1.0  2.0  3.0  4.0\n");
  // With only two elements the format is used again after the first Complex value, giving one
  // record for each.
  EXPECT_EQ(written("(2F5.1)", {zs}), "  1.0  2.0\n  3.0  4.0\n");
  // A built-in array and a std::array serve as items as well; each gives its elements one by one
  // to the format.
  const std::int32_t date[3] = {1979, 8, 3};
  const std::array<double, 2> xy = {0.5, -0.25};
  EXPECT_EQ(written("(3I5,2F6.2)", {date, xy}), " 1979    8    3  0.50 -0.25\n");
  // Repeat counts, lower case letters, a slash without commas.
  EXPECT_EQ(written("(2i3/1x,a3)", {1, 2, std::string("abc")}), "  1  2\n abc\n");
  // An empty format still writes a record, an empty one.
  EXPECT_EQ(written("()", {}), "\n");
}

// Mistakes in the calling program raise std::invalid_argument, unlike bad input or files, which
// raise rec::Failure. Callers can tell the two apart by the type.
TEST(Output, ProgramFaults) {
  Console c;
  // An item needs a data element to take it. Starting this format over would never reach one, so
  // the call has to be refused instead of repeated.
  EXPECT_THROW(c.units.write_formatted(6, Format("(1X,'text')"), {1}), std::invalid_argument);
  EXPECT_THROW(c.units.write_formatted(6, Format("(F10.3)"), {1}), std::invalid_argument);
  EXPECT_THROW(c.units.write_formatted(6, Format("(I3)"), {1.0}), std::invalid_argument);
  // Three kinds of wrong unit: 5 is console input and cannot be written, 8 is not a unit number of
  // the suite, and 2 is valid but has not been opened.
  EXPECT_THROW(c.units.write_formatted(5, Format("(I3)"), {1}), std::invalid_argument);
  EXPECT_THROW(c.units.write_formatted(8, Format("(I3)"), {1}), std::invalid_argument);
  EXPECT_THROW(c.units.write_formatted(2, Format("(I3)"), {1}), std::invalid_argument);
  // Each text breaks one rule of the parser, such as a missing parenthesis, width, digit count or
  // comma, an unclosed quotation, a zero repeat count, or text after the closing parenthesis.
  for (const char* bad : {"I3", "(I3", "(I3,)", "(I)", "(F10)", "(D10.0)", "(2(I3))", "('abc)", "(Q3)",
                          "(I3 I4)", "(0I3)", "(3'a')", "(I3))"})
    EXPECT_THROW(Format{bad}, std::invalid_argument) << bad;
}

TEST(Format, ElementsAndRepeats) {
  // Repeat counts are expanded, so the ten elements are X at 0, the four I5 at 1 to 4, F10.6 at 5
  // and the four F11.6 at 6 to 9. An X with a count would remain one element.
  const Format f("(1X,4I5,F10.6,4F11.6)");
  ASSERT_EQ(f.elements().size(), 10u);
  EXPECT_EQ(f.elements()[0].kind, rec::Element::X);
  EXPECT_EQ(f.elements()[4].kind, rec::Element::I);
  EXPECT_EQ(f.elements()[4].width, 5);
  EXPECT_EQ(f.elements()[9].kind, rec::Element::F);
  EXPECT_EQ(f.elements()[9].digits, 6);
  EXPECT_TRUE(f.has_data());
  // Blanks between elements are dropped while those inside the quotes are kept, and the comma and
  // the parentheses there do not act as punctuation.
  const Format t("( 5X , 'a, (b)' , / )");
  ASSERT_EQ(t.elements().size(), 3u);
  EXPECT_EQ(t.elements()[1].text, "a, (b)");
  // Only elements that take an item count as data; blanks, text and slashes do not.
  EXPECT_FALSE(t.has_data());
}

// Reading one field under a format from a console line.
template <class T>
T read_one(const std::string& format, const std::string& line, T start = T()) {
  // The start value matters in two ways: it shows whether a blank field is stored as zero or left
  // alone, and for a string its length is the length of the item.
  Console c(line + "\n");
  T v = start;
  c.units.read_formatted(5, Format(format), {v});
  return v;
}

struct RealInCase {
  const char* format;
  const char* field;
  double value;
};

class RealInput : public ::testing::TestWithParam<RealInCase> {};

std::string real_input_name(const ::testing::TestParamInfo<RealInCase>& info) {
  return testing_support::case_name(info.index, std::string(info.param.format) + " from " + info.param.field);
}

TEST_P(RealInput, Field) {
  const RealInCase& k = GetParam();
  // Starting from -99 makes sure that the zeros wanted for blank fields were really stored.
  EXPECT_EQ(read_one<double>(k.format, k.field, -99.0), k.value) << k.format << " of \"" << k.field << "\"";
}

// Without a point the last d digits are the fraction, so "123456" under F10.6 is 0.123456; an
// exponent applies on top, so "123E2" under F10.2 is 1.23 times 100. A point in the field
// overrides d. Blanks inside the field are skipped, which turns "-12 3" into -123 before scaling.
// A line that ends early reads as if filled with blanks, and columns beyond the width are not
// looked at.
INSTANTIATE_TEST_SUITE_P(
    F, RealInput,
    ::testing::Values(RealInCase{"(F10.6)", "  1.5     ", 1.5}, RealInCase{"(F10.6)", "    123456", 0.123456},
                      RealInCase{"(F10.6)", "   1.5D+02", 150.0}, RealInCase{"(F10.6)", "          ", 0.0},
                      RealInCase{"(F10.6)", "", 0.0}, RealInCase{"(F10.6)", "  1.5e2   ", 150.0},
                      RealInCase{"(F10.6)", " 1.5d-2   ", 0.015}, RealInCase{"(F10.6)", "  1.5+3   ", 1500.0},
                      RealInCase{"(F10.6)", "  1.5-3   ", 0.0015}, RealInCase{"(F10.6)", "   -12 3  ", -0.000123},
                      RealInCase{"(F10.2)", "  123E2   ", 123.0}, RealInCase{"(F10.6)", "     -.5  ", -0.5},
                      RealInCase{"(F10.6)", "      +5. ", 5.0}, RealInCase{"(F3.0)", "1 2", 12.0},
                      RealInCase{"(F12.6)", " 44089.99375", 44089.99375},
                      RealInCase{"(F25.0)", "0.1000000000000000055511151231257827", 0.1},
                      RealInCase{"(F30.0)", "2.2250738585072011e-308", 2.2250738585072011e-308},
                      RealInCase{"(F10.6)", "1.0000000000000002", 1.0},  // the field is 10 columns
                      RealInCase{"(3X,F5.1)", "xyz  2.5", 2.5}, RealInCase{"(D10.3)", "   1.5D+02", 150.0}),
    real_input_name);

TEST(Input, CorrectlyRounded) {
  // The halfway case between two doubles: 1 + 2^-53 exactly rounds to even (1.0);
  // a digit more above it rounds up.
  EXPECT_EQ(read_one<double>("(F60.0)", "1.00000000000000011102230246251565404236316680908203125"), 1.0);
  // The text has 55 characters, so F60.0 takes it whole. The last digit alone decides the
  // rounding, and a reader that kept only the first 17 or so digits would give 1.0 here too.
  EXPECT_EQ(read_one<double>("(F60.0)", "1.00000000000000011102230246251565404236316680908203126"),
            std::nextafter(1.0, 2.0));
}

TEST(Input, Integers) {
  EXPECT_EQ(read_one<std::int32_t>("(I5)", "   -7"), -7);
  EXPECT_EQ(read_one<std::int32_t>("(I5)", "1 2  "), 12);
  // The item starts at 9, so the zero shows that a blank field, or an empty line in the next
  // check, is stored as 0 and not skipped.
  EXPECT_EQ(read_one<std::int32_t>("(I5)", "     ", 9), 0);
  EXPECT_EQ(read_one<std::int32_t>("(I5)", "", 9), 0);
  // The field ends after three columns, sign included, so only "+12" is read.
  EXPECT_EQ(read_one<std::int32_t>("(I3)", "+12345"), 12);
  EXPECT_EQ(read_one<std::int32_t>("(I11)", "-2147483648"), std::numeric_limits<std::int32_t>::min());
}

TEST(Input, Characters) {
  Console c("fsolns.dat\n");
  std::string name(20, ' ');
  c.units.read_formatted(5, Format("(A20)"), {name});
  // The line has 10 characters and the field 20, so the name arrives with blanks up to the length
  // of the item. trimmed takes them off again, and last_record shows the line without any padding.
  EXPECT_EQ(name, "fsolns.dat          ");
  EXPECT_EQ(rec::trimmed(name), "fsolns.dat");
  EXPECT_EQ(c.units.last_record(5), "fsolns.dat");

  std::string eight(8, '?');
  // A field wider than the item keeps its right end, the opposite of writing: the last 8 of 33
  // characters are stored.
  EXPECT_EQ(read_one<std::string>("(A33)", "abcdefghijklmnopqrstuvwxyz0123456", eight), "z0123456");
  // A narrower field is stored from the left, and the rest of the item is filled with blanks, so
  // no question mark survives.
  EXPECT_EQ(read_one<std::string>("(A3)", "abcdef", eight), "abc     ");
  // The short line is first filled with blanks to 33 columns and then cut to the last 8, which are
  // all blank; the "ab" at the left is lost.
  EXPECT_EQ(read_one<std::string>("(A33)", "ab", eight), "        ");
  EXPECT_EQ(read_one<std::string>("(A7)", "abc", eight), "abc     ");
  // Without a width the field has the length of the item, here 8 columns after the one skipped.
  EXPECT_EQ(read_one<std::string>("(1X,A)", "xabcdefghij", eight), "abcdefgh");
}

struct BadField {
  const char* format;
  const char* line;
  const char* report;
};

class BadInput : public ::testing::TestWithParam<BadField> {};

std::string bad_input_name(const ::testing::TestParamInfo<BadField>& info) {
  return testing_support::case_name(info.index, std::string(info.param.format) + " from " + info.param.line);
}

// The whole message is compared, since the columns and the line number in it are what leads a user
// to the bad value.
TEST_P(BadInput, Reported) {
  const BadField& k = GetParam();
  Console c(std::string("first\n") + k.line + "\n");
  std::string skip;
  c.units.read_formatted(5, Format("(A1)"), {});
  double x = 0;
  std::int32_t i = 0;
  const Format f(k.format);
  try {
    // The item must suit the element, so the last element of the format selects an integer or a
    // Real.
    if (f.elements().back().kind == rec::Element::I)
      c.units.read_formatted(5, f, {i});
    else
      c.units.read_formatted(5, f, {x});
    // Reached only when the read accepted the field; otherwise the exception has already left the
    // block.
    ADD_FAILURE() << "no failure for \"" << k.line << "\"";
  } catch (const rec::Failure& e) {
    EXPECT_EQ(std::string(e.what()), k.report);
  }
}

// The columns are those of the field in the format, even where the line is shorter: "1a" under
// F5.1 is reported as columns 1-5. The value is shown without its outer blanks, and bytes that do
// not print appear as \\x and two hexadecimal digits. "1-2" is refused only as an integer, because
// a Real takes a bare sign as the start of an exponent. 1D999 and 2147483648 are well formed but
// too large for their types.
INSTANTIATE_TEST_SUITE_P(
    Fields, BadInput,
    ::testing::Values(
        BadField{"(1X,F11.7)", "x  1.2.3  ", "bad real value \"1.2.3\" in columns 2-12 of line 2 of console input (unit 5)"},
        BadField{"(F5.1)", "1a", "bad real value \"1a\" in columns 1-5 of line 2 of console input (unit 5)"},
        BadField{"(F5.1)", "1.5E", "bad real value \"1.5E\" in columns 1-5 of line 2 of console input (unit 5)"},
        BadField{"(F5.1)", "  -  ", "bad real value \"-\" in columns 1-5 of line 2 of console input (unit 5)"},
        BadField{"(F5.1)", "  .  ", "bad real value \".\" in columns 1-5 of line 2 of console input (unit 5)"},
        BadField{"(F5.1)", "E5", "bad real value \"E5\" in columns 1-5 of line 2 of console input (unit 5)"},
        BadField{"(F5.1)", "1+-2", "bad real value \"1+-2\" in columns 1-5 of line 2 of console input (unit 5)"},
        BadField{"(F6.1)", "1D999", "bad real value \"1D999\" in columns 1-6 of line 2 of console input (unit 5)"},
        BadField{"(F6.1)", "NaN", "bad real value \"NaN\" in columns 1-6 of line 2 of console input (unit 5)"},
        BadField{"(F5.1)", "1\xC3\xA9", "bad real value \"1\\xC3\\xA9\" in columns 1-5 of line 2 of console input (unit 5)"},
        BadField{"(F5.1)", "1\t2", "bad real value \"1\\x092\" in columns 1-5 of line 2 of console input (unit 5)"},
        BadField{"(F6.1)", "******", "bad real value \"******\" in columns 1-6 of line 2 of console input (unit 5)"},
        BadField{"(I5)", "*****", "bad integer value \"*****\" in columns 1-5 of line 2 of console input (unit 5)"},
        BadField{"(I5)", "  2.5", "bad integer value \"2.5\" in columns 1-5 of line 2 of console input (unit 5)"},
        BadField{"(I5)", "    -", "bad integer value \"-\" in columns 1-5 of line 2 of console input (unit 5)"},
        BadField{"(I5)", "1-2", "bad integer value \"1-2\" in columns 1-5 of line 2 of console input (unit 5)"},
        BadField{"(I10)", "2147483648", "bad integer value \"2147483648\" in columns 1-10 of line 2 of console input (unit 5)"},
        BadField{"(2X,I3)", "  \"x\"", "bad integer value \"\\\"x\\\"\" in columns 3-5 of line 2 of console input (unit 5)"}),
    bad_input_name);

// In "12\r" under I5 the carriage return would fall inside the field and spoil the number if it
// were kept, so it is removed with the end of the line. last_record does not show it either.
TEST(Input, CarriageReturnEndsTheLine) {
  Console c("12\r\n   7\r\n");
  std::int32_t a = 0, b = 0;
  c.units.read_formatted(5, Format("(I5)"), {a});
  c.units.read_formatted(5, Format("(I4)"), {b});
  EXPECT_EQ(a, 12);
  EXPECT_EQ(b, 7);
  EXPECT_EQ(c.units.last_record(5), "   7");
}

TEST(Input, WalkOfTheFormat) {
  // Reuse on new records; a slash moves to the next record; the rest of the last record
  // used is passed over.
  Console c("  1  2\n  3\n  4  5  6\n  7\n  8  9\n 10\n");
  // Three values for two elements: the format starts over on the second line, which holds the 3.
  std::vector<std::int32_t> v(3);
  c.units.read_formatted(5, Format("(2I3)"), {v});
  EXPECT_EQ(v, (std::vector<std::int32_t>{1, 2, 3}));
  std::int32_t two[2] = {};
  std::array<std::int32_t, 1> one = {};
  // Two arrays are filled from one line; the boundary between the items has no bearing on the
  // columns.
  c.units.read_formatted(5, Format("(3I3)"), {two, one});
  EXPECT_EQ(two[0], 4);
  EXPECT_EQ(two[1], 5);
  EXPECT_EQ(one[0], 6);
  std::int32_t a = 0, b = 0;
  // The slash leaves the line with the 7 and goes on with "  8  9". The 9 is not asked for and is
  // dropped with its line.
  c.units.read_formatted(5, Format("(I3,/,I3)"), {a, b});
  EXPECT_EQ(a, 7);
  EXPECT_EQ(b, 8);
  c.units.read_formatted(5, Format("(I3)"), {a});
  // Getting 10 and not 9 shows that a statement does not resume in the middle of a line.
  EXPECT_EQ(a, 10);
  EXPECT_THROW(c.units.read_formatted(5, Format("(I3)"), {a}), rec::Failure);
}

// Two stream buffers make the order visible: Held passes text on only when flushed, and Watch
// notes what has arrived at the moment the first input is asked for. A prompt still held back
// would be missing from that note.
TEST(Console, OutputIsVisibleBeforeInputIsAwaited) {
  // The input stream checks that the prompt reached the output before it is read.
  struct Watch : std::streambuf {
    std::ostringstream* out;
    std::string seen;
    std::string line;
    bool given = false;
    // Called when the stream has no characters left. The first call takes the snapshot and hands
    // out the line; a second one reports the end of the input.
    int underflow() override {
      if (given) return traits_type::eof();
      seen = out->str();
      given = true;
      // The stream now reads straight from line, so the string must not change until these
      // characters have been used up.
      setg(line.data(), line.data(), line.data() + line.size());
      return line[0];
    }
  };
  std::ostringstream raw;
  // An output stream that holds back what it is given until flushed.
  struct Held : std::streambuf {
    std::ostringstream* to;
    std::string pending;
    // Single characters and whole strings arrive by different functions, so both collect into
    // pending; nothing reaches the real output from either.
    int overflow(int c) override {
      if (c != traits_type::eof()) pending += static_cast<char>(c);
      return c;
    }
    std::streamsize xsputn(const char* s, std::streamsize n) override {
      pending.append(s, static_cast<std::size_t>(n));
      return n;
    }
    // A flush of the output stream ends here, and this is the only place where the pending text is
    // passed on.
    int sync() override {
      *to << pending;
      pending.clear();
      return 0;
    }
  } held;
  held.to = &raw;
  Watch watch;
  watch.out = &raw;
  std::istream in(&watch);
  std::ostream out(&held);
  testing_support::TempDir dir;
  // The three rounds cover the three ways of asking the console: a list read, a formatted read and
  // a pause.
  for (int way = 0; way < 3; ++way) {
    raw.str("");
    watch.given = false;
    // The pause goes on only for an empty answer or "go", so it cannot be given the number.
    watch.line = way == 2 ? "go\n" : "5\n";
    // Clears an end-of-file state that the round before may have left, which would keep the stream
    // from asking Watch again.
    in.clear();
    Units units(in, out, dir.path());
    units.write_formatted(6, Format("(1X,'Enter N.')"));
    std::int32_t n = 0;
    if (way == 0) units.read_list({n});
    if (way == 1) units.read_formatted(5, Format("(I3)"), {n});
    if (way == 2) units.pause_run("wait");
    // Only the ten characters of the prompt and its newline are compared, because pause_run writes
    // lines of its own before it reads.
    EXPECT_EQ(watch.seen.substr(0, 10), " Enter N.\n") << way;
  }
}

}  // namespace

namespace {

// read_list of two Reals and two integers from the given console input; the items
// start at -1 so that the ones left unchanged show.
struct ListCase {
  const char* input;
  double a, b;
  std::int32_t i, j;
};

class ListInput : public ::testing::TestWithParam<ListCase> {};

std::string list_input_name(const ::testing::TestParamInfo<ListCase>& info) {
  return testing_support::case_name(info.index, info.param.input);
}

TEST_P(ListInput, Values) {
  const ListCase& k = GetParam();
  // The line "next" serves two ends: it tells whether the statement stopped where it should, and
  // it would spoil a value if the statement read too far.
  Console c(std::string(k.input) + "\nnext\n");
  double a = -1, b = -1;
  std::int32_t i = -1, j = -1;
  c.units.read_list({a, b, i, j});
  EXPECT_EQ(a, k.a) << k.input;
  EXPECT_EQ(b, k.b) << k.input;
  EXPECT_EQ(i, k.i) << k.input;
  EXPECT_EQ(j, k.j) << k.input;
  // The rest of the last line read is discarded: the next statement reads "next".
  std::string rest(4, ' ');
  c.units.read_formatted(5, Format("(A4)"), {rest});
  EXPECT_EQ(rest, "next") << k.input;
}

// A comma after a value only separates, and a comma without a value before it is null: "1,,3,4"
// leaves b at -1, and so does "1,\\n,3,4", since the end of a line does not clear that state. A
// repeat count may run across items of different kinds: in "3*2 1" the text 2 is converted anew
// for a, b and i. Copies beyond the last item, as in "4*1 5", cause no error, and once all items
// are filled the rest of the line is not examined, which lets "99 junk" pass.
INSTANTIATE_TEST_SUITE_P(
    Statements, ListInput,
    ::testing::Values(ListCase{"2.5 3 4 5", 2.5, 3, 4, 5}, ListCase{"  2.5,3 , 4,  5  ", 2.5, 3, 4, 5},
                      ListCase{"2.5,\n3\n\n4 5", 2.5, 3, 4, 5}, ListCase{"1 2 3 4 99 junk", 1, 2, 3, 4},
                      ListCase{",2,3,4", -1, 2, 3, 4}, ListCase{"1,,3,4", 1, -1, 3, 4},
                      ListCase{"1, ,3,4", 1, -1, 3, 4}, ListCase{"1,\n,3,4", 1, -1, 3, 4},
                      ListCase{"2*1.5 2*7", 1.5, 1.5, 7, 7}, ListCase{"2* 3 4", -1, -1, 3, 4},
                      ListCase{"1 1*0.25,9 8", 1, 0.25, 9, 8},
                      ListCase{"1 2 /", 1, 2, -1, -1}, ListCase{"1/ 2 3 4", 1, -1, -1, -1},
                      ListCase{"/", -1, -1, -1, -1}, ListCase{"1.5D2 -2e-1 +3 -4", 150, -0.2, 3, -4},
                      ListCase{"1.5+2 .5 -0 +0", 150, 0.5, 0, 0}, ListCase{"3*2 1", 2, 2, 2, 1},
                      ListCase{"4*1 5", 1, 1, 1, 1}, ListCase{"1\r\n2 3 4", 1, 2, 3, 4},
                      ListCase{"1\t2\t3\t4", 1, 2, 3, 4}),
    list_input_name);

TEST(ListInput, Refusals) {
  // Returns the message of the failure, or a fixed text when the read succeeds, so that each check
  // below is a plain comparison.
  auto report = [](const std::string& input) {
    Console c(input);
    double a = 0;
    std::int32_t i = 0;
    try {
      c.units.read_list({a, i});
    } catch (const rec::Failure& e) {
      return std::string(e.what());
    }
    return std::string("no failure");
  };
  // The 2.5 is fine for the Real. The second item is an integer, so the point is refused and the
  // columns 5-7 are those of the second value alone.
  EXPECT_EQ(report("2.5 3.5\n"), "bad integer value \"3.5\" in columns 5-7 of line 1 of console input (unit 5)");
  EXPECT_EQ(report("x 3\n"), "bad real value \"x\" in columns 1-1 of line 1 of console input (unit 5)");
  // The star is split off for the conversion, but the report quotes the value as typed, with its
  // count.
  EXPECT_EQ(report("1 2*x\n"), "bad integer value \"2*x\" in columns 3-5 of line 1 of console input (unit 5)");
  // A count of zero is not taken as a repeat count, so the whole of "0*3" is tried as an integer
  // and refused.
  EXPECT_EQ(report("1 0*3\n"), "bad integer value \"0*3\" in columns 3-5 of line 1 of console input (unit 5)");
  // Running out of input within a statement tells how many items were served; with no line at all
  // the shorter message of the next check applies.
  EXPECT_EQ(report("1\n"), "end of console input after 1 of the 2 values of the statement (unit 5)");
  EXPECT_EQ(report(""), "end of console input (unit 5)");
  Console c("x\n");
  std::string s(4, ' ');
  // The kinds are checked before a line is read, and a character item is a fault of the program,
  // hence the other type of exception.
  EXPECT_THROW(c.units.read_list({s}), std::invalid_argument);
}

TEST(ListInput, ComplexAndArrays) {
  Console c("1 2 3\n4 5\n");
  rec::Complex z;
  std::vector<double> v(3);
  // The Complex counts as two values, so five are wanted; the first line gives z and the first
  // element of v, and the second line completes v.
  c.units.read_list({z, v});
  EXPECT_EQ(z, rec::Complex(1, 2));
  EXPECT_EQ(v, (std::vector<double>{3, 4, 5}));
}

// pause_run: what it shows, and which answers let the run go on.
TEST(Pause, Answers) {
  // Case, surrounding blanks and a carriage return make no difference to the answer.
  for (const char* go : {"\n", "go\n", "  go \n", "GO\n", "\r\n"}) {
    Console c(go);
    EXPECT_NO_THROW(c.units.pause_run("Maximum iterations reached.")) << go;
    EXPECT_EQ(c.out.str(),
              "PAUSE Maximum iterations reached.\n"
              "To go on, press Enter or type go; any other answer ends the run.\n");
  }
  // Another answer ends the run through a Failure that names both the pause and the answer.
  Console stop("stop\n");
  try {
    stop.units.pause_run("Maximum iterations reached.");
    ADD_FAILURE();
  } catch (const rec::Failure& e) {
    EXPECT_STREQ(e.what(), "run ended at the pause \"Maximum iterations reached.\" by the answer \"stop\" (unit 5)");
  }
  // The end of the input is not taken as an empty answer: it ends the run with a message of its
  // own.
  Console none("");
  try {
    none.units.pause_run("x");
    ADD_FAILURE();
  } catch (const rec::Failure& e) {
    EXPECT_STREQ(e.what(), "end of console input at the pause \"x\" (unit 5)");
  }
}

}  // namespace

namespace {

// The digits of F and D fields against C's printf, the reference for rounding the exact
// binary value (ties to even), on random values of every magnitude the fields meet.
TEST(Output, DigitsAgreeWithPrintf) {
  // A fixed seed gives the same sequence of values on every run with the same library, so a
  // failure can be repeated.
  std::mt19937_64 gen(1979);
  std::uniform_int_distribution<std::uint64_t> bits;
  // D fields are tried with 1 to 15 digits and F fields with 0 to 18 decimals. The scale reaches
  // 10 to the power 20, so the longest F text has about 41 characters and never fills the 60
  // columns.
  std::uniform_int_distribution<int> digits(1, 15), fixed_digits(0, 18), scale(-12, 20);
  std::uniform_real_distribution<double> unit(-1.0, 1.0);
  for (int k = 0; k < 100000; ++k) {
    // Half the values are random doubles near a decimal scale, half exact binary
    // fractions such as 0.125 or 2.5, which give the ties.
    double v = k % 2 ? unit(gen) * std::pow(10.0, scale(gen))
                     : static_cast<double>(static_cast<std::int64_t>(bits(gen) % 2000001) - 1000000) /
                           std::pow(2.0, static_cast<double>(bits(gen) % 12));
    const int f = fixed_digits(gen);
    char ref[128];
    std::string got;
    std::snprintf(ref, sizeof ref, "%.*f", f, v);
    // printf leaves the point out when no decimals are asked for, but an F field shows it, as in
    // "2.".
    if (f == 0) std::strcat(ref, ".");
    rec::fields::put_fixed(got, 60, f, v);
    ASSERT_EQ(got.substr(got.find_first_not_of(' ')), ref) << "F60." << f << " of " << v;
    const int d = digits(gen);
    // Zero is written with exponent 0, while the conversion below would add 1 to the exponent that
    // printf gives.
    if (v == 0) continue;
    // printf puts one digit before the point, so d - 1 decimals give d digits in all. For 1234.5
    // and d = 3 it writes 1.23e+03; the digits become 123 and the exponent 4, which makes
    // 0.123D+04.
    std::snprintf(ref, sizeof ref, "%.*e", d - 1, std::fabs(v));
    // d.ddde+X  ->  0.dddd with exponent X+1
    std::string mant = std::string(1, ref[0]) + (d > 1 ? std::string(ref + 2, ref + 1 + d) : "");
    const int e = std::atoi(std::strchr(ref, 'e') + 1) + 1;
    char expo[8];
    std::snprintf(expo, sizeof expo, std::abs(e) <= 99 ? "D%+03d" : "%+04d", e);
    // The sign is put in front by hand, since printf was given the absolute value.
    const std::string want = (v < 0 ? "-0." : "0.") + mant + expo;
    got.clear();
    rec::fields::put_exp(got, 40, d, v);
    ASSERT_EQ(got.substr(got.find_first_not_of(' ')), want) << "D40." << d << " of " << v;
  }
}

}  // namespace

namespace {

// Reading is correctly rounded: random decimal texts against strtod, the reference,
// from subnormal values to beyond the range of a double (refused).
TEST(Input, DigitsAgreeWithStrtod) {
  std::mt19937_64 gen(2009);
  // The exponents reach beyond both ends of the range of a double, whose powers of ten run from
  // about -324 to 308.
  std::uniform_int_distribution<int> len(1, 25), digit(0, 9), expo(-330, 330), coin(0, 3);
  for (int k = 0; k < 50000; ++k) {
    std::string text = coin(gen) == 0 ? "-" : "";
    // The point stands before one of the n digits, so there is always one, and at least one digit
    // follows it.
    const int n = len(gen), point = std::uniform_int_distribution<int>(0, n - 1)(gen);
    for (int j = 0; j < n; ++j) {
      if (j == point) text += '.';
      text += static_cast<char>('0' + digit(gen));
    }
    // Three texts in four get an exponent. One in four of those uses the full range up to 330; the
    // others are divided by 30 and stay within 11, where most results are ordinary numbers.
    if (coin(gen) != 0) text += "e" + std::to_string(coin(gen) == 1 ? expo(gen) : expo(gen) / 30);
    const double want = std::strtod(text.c_str(), nullptr);
    double got = -7;
    // The digit count 3 must have no effect, as each text has its own point; a reader that applied
    // it anyway would be off by a factor of 1000.
    const bool ok = rec::fields::get_real(text, 3, got);
    // A value too large for a double must be refused. One too small is accepted, as zero or as the
    // subnormal value that strtod gives.
    if (std::isinf(want)) {
      EXPECT_FALSE(ok) << text;
      continue;
    }
    ASSERT_TRUE(ok) << text;
    ASSERT_EQ(got, want) << text;
  }
}

}  // namespace

namespace {

// Fields without a decimal point: the last d digits are the fraction, also when an
// exponent follows (E, or a bare sign), and blanks anywhere are ignored; against strtod
// of the digits with the exponent lowered by d.
TEST(Input, ImpliedPointAgreesWithStrtod) {
  std::mt19937_64 gen(1986);
  // At most 20 digits and an exponent of at most 30 keep the values below 1e50, so no field here
  // may be refused.
  std::uniform_int_distribution<int> len(1, 20), digit(0, 9), d_of(0, 17), expo(-30, 30), form(0, 2), coin(0, 4);
  for (int k = 0; k < 50000; ++k) {
    const bool negative = coin(gen) == 0;
    std::string digits;
    for (int j = len(gen); j > 0; --j) digits += static_cast<char>('0' + digit(gen));
    const int d = d_of(gen), kind = form(gen);
    // Kind 0 has no exponent; kind 1 writes it with E and kind 2 with its sign alone.
    const int e = kind == 0 ? 0 : expo(gen);
    std::string text = (negative ? "-" : "") + digits;
    if (kind == 1) text += "E" + std::to_string(e);
    // A negative exponent brings its own sign. A positive one needs the plus, or its digits would
    // run on from those of the number.
    if (kind == 2) text += (e < 0 ? "" : "+") + std::to_string(e);
    std::string field;
    for (char ch : text) {
      field += ch;
      // About one character in five is followed by a blank, which may fall between digits, after
      // the sign or within the exponent.
      if (coin(gen) == 0) field += ' ';
    }
    // The implied point is worth a factor of 10 to the power -d: the digits 12345 with E2 under d
    // = 3 are 12.345 times 100, and the reference text is 12345e-1.
    const std::string ref = (negative ? "-" : "") + digits + "e" + std::to_string(e - d);
    const double want = std::strtod(ref.c_str(), nullptr);
    double got = -7;
    ASSERT_TRUE(rec::fields::get_real(field, d, got)) << field;
    // Comparing the bytes also tells -0 from 0, which == would treat as equal.
    ASSERT_EQ(std::memcmp(&got, &want, sizeof got), 0) << "\"" << field << "\" under d = " << d << ": " << got;
  }
}

}  // namespace

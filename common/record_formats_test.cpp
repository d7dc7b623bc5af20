// Every format text of the suite through the record layer: each is written with
// representative values and compared with records worked out by hand, and each format
// that a program reads with is read back from the file it wrote, column for column,
// statement by statement.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include "love_file.hpp"
#include "model_files.hpp"
#include "nutation_series.hpp"
#include "pole_series.hpp"
#include "quaskel_files.hpp"
#include "record.hpp"
#include "test_support.hpp"

namespace {

using rec::Element;
using rec::Format;
using rec::Status;
using rec::Units;
using testing_support::read_lines;
using testing_support::TempDir;

using Value = std::variant<std::int32_t, double, std::string>;

// A run of consecutive values of one kind, handed to the layer as one array item.
struct Group {
  // The kind decides which one of the three vectors below is filled; the other two stay empty, and
  // out_item and in_item choose by it.
  std::size_t kind;  // index of the alternative in Value
  std::vector<std::int32_t> ints;
  std::vector<double> reals;
  std::vector<std::string> chars;
};

// A new group starts wherever the alternative changes, so one list can give several groups of the
// same kind. The 18 values of the DATED_FORMAT case come out as four groups: 4 integers, 5 Reals,
// 4 integers, 5 Reals. An empty list gives no group, which is what the formats made of text alone
// need.
std::vector<Group> groups_of(const std::vector<Value>& values) {
  std::vector<Group> g;
  for (const Value& v : values) {
    // The test for an empty vector has to stand first, because back() may not be called on one.
    if (g.empty() || g.back().kind != v.index()) g.push_back(Group{v.index(), {}, {}, {}});
    if (v.index() == 0) g.back().ints.push_back(std::get<0>(v));
    if (v.index() == 1) g.back().reals.push_back(std::get<1>(v));
    if (v.index() == 2) g.back().chars.push_back(std::get<2>(v));
  }
  return g;
}

rec::Out out_item(const Group& g) {
  if (g.kind == 0) return g.ints;
  if (g.kind == 1) return g.reals;
  return g.chars;
}

// The group comes by non-const reference because the read stores into its vectors. They must have
// their final length beforehand: the layer walks an item up to its count, so a read fills the
// elements that are there and adds none.
rec::In in_item(Group& g) {
  if (g.kind == 0) return g.ints;
  if (g.kind == 1) return g.reals;
  return g.chars;
}

// Calls call with an initializer list of one item per group.
template <class Item, class Groups, class Make, class Call>
void with_items(Groups& g, Make make, Call call) {
  // The length of a braced list is fixed when the program is compiled, so each number of groups
  // needs a case of its own; x(k) makes the item for group k in place.
  auto x = [&](std::size_t k) -> Item { return make(g[k]); };
  switch (g.size()) {
    // No items at all: the formats that hold only text, blanks and slashes.
    case 0: return call({});
    case 1: return call({x(0)});
    case 2: return call({x(0), x(1)});
    case 3: return call({x(0), x(1), x(2)});
    case 4: return call({x(0), x(1), x(2), x(3)});
    case 5: return call({x(0), x(1), x(2), x(3), x(4)});
    case 6: return call({x(0), x(1), x(2), x(3), x(4), x(5)});
    // Seven is what the EOP_FORMAT case takes: 16 Reals, 1 integer, 1 text, 4 Reals, 2 texts, 3
    // Reals and 4 texts.
    case 7: return call({x(0), x(1), x(2), x(3), x(4), x(5), x(6)});
  }
  // FAIL leaves this helper but not the test that called it, which goes on with its next
  // statement. A case with eight groups or more needs another line in the switch.
  FAIL() << "too many groups of items";
}

// What a reader gets from the records under a format without slashes: the fields
// taken column by column, the Reals converted by strtod, the reference.
std::vector<Value> fields_of(const Format& f, const std::vector<std::string>& records) {
  // Values come from I, F and A elements, and A must state its width. D, Text and Slash elements
  // add no value here, so a case marked as read has to do without them.
  std::vector<Value> v;
  for (const std::string& r : records) {
    std::size_t col = 0;
    for (const Element& e : f.elements()) {
      // For an X element the width is its count of blanks, so the same step over w columns passes
      // it, and no value is added.
      const std::size_t w = static_cast<std::size_t>(e.width);
      // A record may end before the format does: substr throws when its start lies beyond the end,
      // so such a field is taken as empty and then filled with blanks. Cutting goes by column
      // because neighbours may touch: "0.0234389999.999999" is 0.023438 followed by 9999.999999.
      std::string field = col < r.size() ? r.substr(col, w) : "";
      field.resize(w, ' ');
      col += w;
      std::string packed;
      for (char c : field)
        if (c != ' ') packed += c;
      // The cast picks the integer alternative of Value, which a long would not select by itself.
      // stol throws on an empty text, so an integer field in a read case must not be blank.
      if (e.kind == Element::I) v.emplace_back(static_cast<std::int32_t>(std::stol(packed)));
      // strtod knows nothing of the digit count of the element, so the field must show its decimal
      // point.
      if (e.kind == Element::F) v.emplace_back(std::strtod(packed.c_str(), nullptr));
      // Character fields keep their blanks, so the item that is compared with one must be as long
      // as the field is wide.
      if (e.kind == Element::A) v.emplace_back(field);
    }
  }
  return v;
}

struct Case {
  // The text is not owned: it must outlive the test run, as literals do.
  const char* format;
  std::vector<Value> values;         // all written by one statement
  std::vector<std::string> records;  // what that statement writes
  bool read = false;                 // a format that a program reads with
};

// gtest prints the parameter of a failed test through this operator; without it the report would
// show the bytes of the struct.
std::ostream& operator<<(std::ostream& os, const Case& k) { return os << k.format; }

class SuiteFormat : public ::testing::TestWithParam<Case> {};

// gtest demands distinct test names, so the index goes in along with the format text.
std::string format_name(const ::testing::TestParamInfo<Case>& info) {
  return testing_support::case_name(info.index, info.param.format);
}

// Writing is checked first, against the records given in the case. A case marked as read then goes
// back through the same file on unit 1, where the wanted values are derived from the records and
// not from the values written.
TEST_P(SuiteFormat, WrittenAndReadBack) {
  const Case& k = GetParam();
  const Format f(k.format);
  TempDir dir;
  std::istringstream in;
  std::ostringstream out;
  Units units(in, out, dir.path());
  units.open_unit(2, "records.dat", Status::UNKNOWN);
  const std::vector<Group> written = groups_of(k.values);
  with_items<rec::Out>(written, out_item,
                       [&](std::initializer_list<rec::Out> items) { units.write_formatted(2, f, items); });
  // The mark is a statement of its own behind the one under test. It shows that the statement
  // ended its last record, and on reading it shows where the next statement starts.
  static const Format end_mark("(A3)");
  units.write_formatted(2, end_mark, {std::string("END")});
  // Records of a written unit may wait in its buffer, so the file is looked at only after the run
  // has been stopped.
  units.stop_run();
  std::vector<std::string> want = k.records;
  want.push_back("END");
  // A fatal check, since reading back a file with wrong records would only add misleading
  // failures.
  ASSERT_EQ(read_lines(dir / "records.dat"), want);
  if (!k.read) return;

  // One statement reads back exactly the records that one statement wrote (two of
  // them where the format is used again), and the next statement starts after them.
  units.open_unit(1, "records.dat", Status::OLD);
  // Built from the same values so that kinds, counts and text lengths agree with what was written;
  // the loop below then wipes the contents, and a field that the read leaves out shows up.
  std::vector<Group> got = groups_of(k.values);
  for (Group& g : got) {
    for (auto& i : g.ints) i = -7;
    for (auto& r : g.reals) r = -7.0;
    // The length is kept because it is part of the item: it settles how many characters the read
    // stores.
    for (auto& s : g.chars) s.assign(s.size(), '?');
  }
  with_items<rec::In>(got, in_item, [&](std::initializer_list<rec::In> items) { units.read_formatted(1, f, items); });
  // The reference comes from the records because writing rounds: 0.0078125 stands in the file as
  // 0.007812, and that is the value to be read back.
  const std::vector<Group> ref = groups_of(fields_of(f, k.records));
  // Fatal, because the loop below indexes both lists with the same j.
  ASSERT_EQ(got.size(), ref.size());
  for (std::size_t j = 0; j < got.size(); ++j) {
    EXPECT_EQ(got[j].ints, ref[j].ints);
    EXPECT_EQ(got[j].chars, ref[j].chars);
    // Fatal for the same reason: the loop over m would run past a shorter reference. The integers
    // and texts are compared as whole vectors, lengths included.
    ASSERT_EQ(got[j].reals.size(), ref[j].reals.size());
    for (std::size_t m = 0; m < got[j].reals.size(); ++m)  // bit for bit, the sign of zero too
      EXPECT_EQ(std::memcmp(&got[j].reals[m], &ref[j].reals[m], sizeof(double)), 0)
          << got[j].reals[m] << " read, " << ref[j].reals[m] << " wanted";
  }
  std::string mark(3, ' ');
  units.read_formatted(1, end_mark, {mark});
  EXPECT_EQ(mark, "END");
  // Nothing may follow the mark, so one more read is a Failure at the end of the file.
  EXPECT_THROW(units.read_formatted(1, end_mark, {mark}), rec::Failure);
}

// Both texts have 33 characters. They fill the last two fields of the EOP record without padding,
// so a shift by one column shows.
const std::string kFox = "The quick brown fox jumps over it";
const std::string kAlnum = "abcdefghijklmnopqrstuvwxyz0123456";

// The cases here are all read back as well. Those with two records repeat the kinds of the first
// record in the second, so that one statement has to reuse the format in both directions. In the
// last case 0.0625 is a tie at three decimals and goes to the even 0.062.
INSTANTIATE_TEST_SUITE_P(
    PoleFiles, SuiteFormat,
    ::testing::Values(
        // Two records by reuse; rounding of the exact binary value, ties to even
        // (0.0078125, 0.0234375), below one half (5e-7), and the sign of a negative
        // value that rounds to zero.
        Case{pole::EXTRACTED_FORMAT.text().c_str(),
             {4443, 11111.00625, 0.123456, 0.000135, -0.654321, 0.0002,  //
              1, 0.0078125, 0.0000005, -0.0000005, 0.0234375, -0.0078125},
             {" 4443    11111.006250  0.123456  0.000135 -0.654321  0.000200",
              "    1        0.007812  0.000000 -0.000000  0.023438 -0.007812"},
             true},
        Case{pole::DATED_FORMAT.text().c_str(),
             {17, 1979, 10, 5, 0.072548, 10.5, -20.25, 0.0135, 0.02,  //
              -9999, 0, 99999, -1, -0.0, 0.0000005, -1e-9, 0.0234375, 9999.9999994},
             {"    17 1979   10    5  0.072548  10.500000 -20.250000   0.013500   0.020000",
              " -9999    099999   -1 -0.000000   0.000000  -0.000000   0.0234389999.999999"},
             true},
        Case{pole::INTERPOLATED_FORMAT.text().c_str(),
             {3513, 2009, 12, 31, 30.2462633, -0.123456, 0.5},
             {"  3513 2009   12   31  30.2462633   -0.123456    0.500000"},
             true},
        // The EOP input series: 31 fields, 300 columns.
        Case{pole::EOP_FORMAT.text().c_str(),
             {44089.99375, 0.0345, 0.2983, 0.1234567, 1.5, -2.25, 0.000135, 0.0002, 0.0000123, 0.25, -0.125, 12.5,
              0.1, -0.2, 0.3, -0.4, 44090, "abcdefg", -1.25, 1.0, -1.0, 0.5, "xyz", "ab ", 2.5, -2.5, -0.0625,
              "mnp", "qrs", kFox, kAlnum},
             {" 44089.993750 0.034500 0.298300  0.1234567    1.500   -2.250 0.000135 0.000200 0.0000123"
              "   0.250  -0.125   12.50 0.1000-0.2000 0.3000-0.4000  44090abcdefg -1.25  1.000000 -1.000000"
              "  0.5000000xyzab   2.500000 -2.500000 -0.0625000mnpqrs" +
              kFox + kAlnum},
             true},
        Case{nutation::SERIES_FORMAT.text().c_str(),
             {1, 1234.567891, 12.345, -0.125, 999999.999, -99999.999,  //
              -999, 0.0, 0.0005, 0.0015, 0.0625, -0.0004},
             {"    1    1234.567891    12.345    -0.125999999.999-99999.999",
              " -999       0.000000     0.001     0.002     0.062    -0.000"},
             true}),
    format_name);

// Ties again decide several fields: 0.125 gives 0.12 and 0.25 gives 0.2, while 1234565 and 1234575
// at six digits give 0.123456D+07 and 0.123458D+07. 9.99999951e98 rounds up to a mantissa of 1, is
// rewritten as 0.1 with exponent 100 and so loses its D; 9.9999949e98 stays at 0.999999D+99. A
// slash at the start of a format gives an empty first record, one at the end an empty last record.
INSTANTIATE_TEST_SUITE_P(
    EarthModel, SuiteFormat,
    ::testing::Values(
        Case{"(A20)", {"fsolns.dat          "}, {"fsolns.dat          "}, true},
        Case{earth::MODEL_TITLE.text().c_str(),
             {"abcdefg", "hijklmn", "opqrstu", "vwxyz01", "2345678", "9ABCDEF", "GHIJKLM", "NOPQRST", "UVWXYZ ",
              " end   "},
             {"abcdefghijklmnopqrstuvwxyz0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ  end   "},
             true},
        Case{earth::MODEL_RECORD2.text().c_str(), {42}, {"        42"}, true},
        Case{earth::MODEL_RECORD3.text().c_str(),
             {94, 0, -1, 2147483647, -999999999, 7, 123456789, -42},
             {"        94         0        -12147483647-999999999         7 123456789       -42"},
             true},
        Case{earth::MODEL_ROW.text().c_str(),
             {6371.0, 2.6, 1.0, 0.5, 982.2,  //
              0.05, 0.125, 0.25, -0.04, 1221.5},
             {"     6371.0      2.60       1.0       0.5     982.2",
              "        0.1      0.12       0.2      -0.0    1221.5"},
             true},
        // A7 from 8-character items writes their first seven characters.
        Case{earth::MODEL_TITLE_OUT.text().c_str(),
             {"aaaaaaa1", "bbbbbbb2", "ccccccc3", "ddddddd4", "eeeeeee5", "fffffff6", "ggggggg7", "hhhhhhh8",
              "iiiiiii9", "jjjjjjj0"},
             {"     aaaaaaabbbbbbbcccccccdddddddeeeeeeefffffffggggggghhhhhhhiiiiiiijjjjjjj"}},
        Case{earth::SOLUTION_RECORD.text().c_str(),
             {1.2, 1.0, -2.0, 0.0, 1e-300, -1e300, 1234565.0,  //
              0.25, 1234575.0, 0.99999995, -0.0, 5e-324, 9.99999951e98, 9.9999949e98},
             {"   1.20  0.100000D+01 -0.200000D+01  0.000000D+00  0.100000-299 -0.100000+301  0.123456D+07",
              "   0.25  0.123458D+07  0.100000D+01 -0.000000D+00  0.494066-323  0.100000+100  0.999999D+99"}},
        // love.dat: the record of the main job's run.
        Case{earth::LOVE_RECORD.text().c_str(),
             {2, 44714.2, 2, 0.497024419023752, 0.297917132055478, 0.148613903773227, -0.337745370248905,
              -0.199103784710380, -0.0967962767285934},
             {"     2       44714.2    2  0.497024419023752D+00  0.297917132055478D+00  0.148613903773227D+00"
              " -0.337745370248905D+00 -0.199103784710380D+00 -0.967962767285934D-01"}},
        Case{earth::SOLUTIONS_TERMS.text().c_str(),
             {1.0, -0.25, 0.001, 2.0, -0.5, 0.002, 3.0, -0.75, 0.003, 4.0, -1.0, 0.004, 5.0, -1.25, 0.005, 6.0, -1.5,
              0.006},
             {"      0.10000000D+01     -0.25000000D+00      0.10000000D-02",
              "      0.20000000D+01     -0.50000000D+00      0.20000000D-02",
              "      0.30000000D+01     -0.75000000D+00      0.30000000D-02",
              "      0.40000000D+01     -0.10000000D+01      0.40000000D-02",
              "      0.50000000D+01     -0.12500000D+01      0.50000000D-02",
              "      0.60000000D+01     -0.15000000D+01      0.60000000D-02"}},
        Case{"(/,/,5X,'Radius',6X,'Rho',4X,'Lambda',7X,'Mu',6X,'Gzero')",
             {},
             {"", "", "     Radius      Rho    Lambda       Mu      Gzero"}},
        Case{"(6X,'(km)',5X,'(gm/cc)',2X,'(kbars)',4X,'(kbars)',2X,'(cm/sec/sec)',/)",
             {},
             {"      (km)     (gm/cc)  (kbars)    (kbars)  (cm/sec/sec)", ""}},
        Case{earth::SOLUTIONS_DEGREE.text().c_str(),
             {2},
             {"", "     Degree of computed fundamental solutions =  2"}},
        Case{earth::SOLUTIONS_PERIOD.text().c_str(),
             {43200.0},
             {"", "     Period (sec.) of computed fundamental solutions =  43200.0"}},
        Case{earth::SOLUTIONS_AZIMUTH.text().c_str(),
             {-1},
             {"", "     Azimuthal number of computed fundamental solutions = -1"}},
        Case{earth::SOLUTIONS_NUMBER.text().c_str(), {3}, {"", "     Fundamental solution number   3"}},
        Case{earth::SOLUTIONS_HEADINGS.text().c_str(),
             {},
             {"", "      first term          second term         third term"}},
        Case{"(1X,'Type in Earth model file name.')", {}, {" Type in Earth model file name."}},
        Case{"(1X,'Enter period in hours, azimuthal number and',1X,'inertial and Coriolis switches',/,"
             "'(1 for in, 0 for out).')",
             {},
             {" Enter period in hours, azimuthal number and inertial and Coriolis switches",
              "(1 for in, 0 for out)."}},
        Case{"(1X,'Enter degree N of fundamental solutions to',1X,'be computed')",
             {},
             {" Enter degree N of fundamental solutions to be computed"}}),
    format_name);

// The mantissa lies below 1, so the printed exponent is one more than in the usual notation:
// 1e-100 becomes 0.1 with exponent -99 and still keeps its D, whereas 1e150 becomes +151 without
// it. The cases with one element and several values also show one record per value.
INSTANTIATE_TEST_SUITE_P(
    Transforms, SuiteFormat,
    ::testing::Values(
        // Mantissas that round up to 1 (0.99999999, 1e150 just below 10^150), the
        // exponent beyond 99 without its letter, negative zero.
        Case{pole::SPECTRUM_FORMAT.text().c_str(),
             {1.5, 2.0, 0.99999999, -66.895, -0.0, 1e-100},
             {"     0.15000D+01     0.200000000000000D+01",
              "     0.10000D+01    -0.668950000000000D+02",
              "    -0.00000D+00     0.100000000000000D-99"}},
        Case{quaskel::DFT_RECORD.text().c_str(),
             {-0.5, 1.0 / 3.0, -2.0 / 3.0, 66.895, 1e150, -1e-150},
             {"    -0.50000D+00     0.333333333333333D+00    -0.666666666666667D+00",
              "     0.66895D+02     0.100000000000000+151    -0.100000000000000-149"}},
        Case{quaskel::SV_RECORD.text().c_str(),
             {0.0, 123456.789, -1e-5},
             {"   0.000000000000000D+00", "   0.123456789000000D+06", "  -0.100000000000000D-04"}},
        Case{quaskel::REC_RECORD.text().c_str(),
             {12.3456, 1.0, -1.0, 1234.5678, 1e-10},
             {"      12.3456  0.1000000D+01 -0.1000000D+01  0.1234568D+04  0.1000000D-09"}},
        Case{quaskel::ERR_RECORD.text().c_str(),
             {3, 0.5, 2.5e-3, 4, 1e-100, -1e150},
             {"          3 0.50000000D+00 0.25000000D-02", "          4 0.10000000D-99-0.10000000+151"}},
        Case{"(1X,'Type in name of input sequence file.')", {}, {" Type in name of input sequence file."}},
        Case{"(1X,'Type in name of output DFT file.')", {}, {" Type in name of output DFT file."}},
        Case{"(1X,'Enter segment length and time at segment midpoint.')",
             {},
             {" Enter segment length and time at segment midpoint."}},
        Case{"(1X,'Enter first and last point numbers of segment.')",
             {},
             {" Enter first and last point numbers of segment."}},
        Case{"(1X,'Enter number of singular values to be eliminated.')",
             {},
             {" Enter number of singular values to be eliminated."}},
        Case{"(1X,'Enter 1 for new NSVE or 0 to end.')", {}, {" Enter 1 for new NSVE or 0 to end."}},
        Case{"(1X,'Enter new value of NSVE.')", {}, {" Enter new value of NSVE."}},
        Case{quaskel::SV_HEADER.text().c_str(), {}, {" Singular values are:"}}),
    format_name);

// The console statements of the dialogues: free-form answers over several lines, and
// the rest of the last line read left unread.
TEST(ConsoleAnswers, ListDirected) {
  TempDir dir;
  // Five statements share this input. The first leaves the 7 unread, the second runs over two
  // lines, the third ends at the slash, the fourth has two commas in front, and the last reads
  // "next".
  std::istringstream in("1 0 1 7\n2.5,\n3\n4*0.5 /\n,,9\nnext\n");
  std::ostringstream out;
  Units units(in, out, dir.path());
  std::int32_t a = -1, b = -1, c = -1;
  units.read_list({a, b, c});
  EXPECT_EQ(std::vector<std::int32_t>({a, b, c}), std::vector<std::int32_t>({1, 0, 1}));
  double sl = 0;
  std::int32_t n = 0;
  // The comma after 2.5 only separates, so the end of the line behind it does not count as a null
  // value and n is taken from the next line.
  units.read_list({sl, n});
  EXPECT_EQ(sl, 2.5);
  EXPECT_EQ(n, 3);
  std::vector<double> v(6, -1.0);
  units.read_list({v});  // four copies, then the slash leaves the last two
  EXPECT_EQ(v, (std::vector<double>{0.5, 0.5, 0.5, 0.5, -1.0, -1.0}));
  // The items keep what the first statement gave them, so a and b must still be 1 and 0.
  units.read_list({a, b, c});  // two null values
  EXPECT_EQ(std::vector<std::int32_t>({a, b, c}), std::vector<std::int32_t>({1, 0, 9}));
  std::string rest(4, ' ');
  // A formatted read starts on a new line, so this passes only if the list reads above took
  // exactly the lines they needed.
  units.read_formatted(5, Format("(A4)"), {rest});
  EXPECT_EQ(rest, "next");
}

}  // namespace

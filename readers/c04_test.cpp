// The C04 reader on the 20 layout: the same values as from the 14 file it was made from,
// and its refusals, each naming the line and columns.
#include "c04.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "failure.hpp"
#include "test_support.hpp"

namespace {

namespace ts = testing_support;

// The two samples are paired by index, so they must hold the same days in the same order. Whatever
// one layout has and the other lacks is checked after the loop.
TEST(ReadC04Layout20, GivesTheValuesOfThe14FileItWasMadeFrom) {
  // readers/c04_20_sample.txt: tools/c04_to_20.py tools/c04_sample.txt readers/c04_20_sample.txt
  const std::vector<C04Day> a = read_c04(ts::source_path("tools/c04_sample.txt").string());
  const std::vector<C04Day> b = read_c04(ts::source_path("readers/c04_20_sample.txt").string());
  // This must be an ASSERT: the loop runs to a.size() and would index b past its end if b were
  // shorter.
  ASSERT_EQ(a.size(), b.size());
  for (std::size_t k = 0; k < a.size(); ++k) {
    EXPECT_EQ(a[k].layout, C04Layout::C14);
    EXPECT_EQ(b[k].layout, C04Layout::C20);
    // The date is packed into one number, so that 1983-12-31 compares as 19831231.
    EXPECT_EQ(b[k].year * 10000 + b[k].month * 100 + b[k].day, a[k].year * 10000 + a[k].month * 100 + a[k].day);
    EXPECT_EQ(b[k].mjd, a[k].mjd);
    EXPECT_EQ(b[k].line, a[k].line - 9);  // four header lines against the 14 file's thirteen
    // The comparison is exact, with no tolerance: both files must give the same double for each of
    // the twelve shared fields.
    for (const C04Field& f : C04_FIELDS) EXPECT_EQ(b[k].*f.value, a[k].*f.value) << f.what << " of day " << k;
  }
  // The rates that only the 20 layout holds: the central difference of day 2's x.
  EXPECT_EQ(b[1].xrate, -0.002087);
  EXPECT_EQ(a[1].xrate, 0.0);
  // The column follows the day's own layout: twelve-column fields from column 27 put the sixth at
  // 27 + 5 * 12 = 87.
  EXPECT_EQ(c04_field(b[1], &C04Day::xrate)->col, 87);
  EXPECT_EQ(c04_field(a[1], &C04Day::xrate), nullptr);
  EXPECT_EQ(c04_field(a[1], &C04Day::lod)->col, 54);
  EXPECT_EQ(c04_field(b[1], &C04Day::lod)->col, 111);
}

TEST(ReadC04Layout20, RefusesDamagedLinesWithTheirPlace) {
  const std::string file = ts::read_file(ts::source_path("readers/c04_20_sample.txt"));
  const std::size_t day2 = file.find("1983  12  31");
  ASSERT_NE(day2, std::string::npos);
  // Overwrites as many characters as text holds, so the line keeps its length and the later fields
  // their columns.
  auto edited = [&](std::size_t col, const std::string& text) {  // col from 1, on day 2 (line 6)
    std::string s = file;
    s.replace(day2 + col - 1, text.size(), text);
    return s;
  };
  std::string cut = file;
  // Drops the last 30 of the line's 218 columns but keeps its newline, leaving 188 columns, which
  // end inside the field at 183-194.
  cut.erase(cut.find('\n', day2) - 30, 30);
  const struct {
    std::string text, report;
  } cases[] = {
      {edited(13, "  12"), "damaged line 6 of C04 file c.txt: the hour in columns 13-16 is 12, not 0: the suite "
                           "reads the daily series at 0h UTC"},
      {edited(17, "  45699.50"), "damaged line 6 of C04 file c.txt: columns 17-26 (MJD) hold no whole day "
                                 "(\"45699.50\")"},
      {edited(27, "    nan    "), "damaged line 6 of C04 file c.txt: columns 27-38 (x) hold no decimal number"},
      {edited(99, "      1e999 "), "damaged line 6 of C04 file c.txt: columns 99-110 (y rate) hold \""},
      {cut, "damaged line 6 of C04 file c.txt: the line ends at column 188, before columns 183-194 (x rate Err)"},
      {edited(17, "  45690.00"), "damaged line 6 of C04 file c.txt: the date in columns 1-12 is not that of MJD "
                                 "45690 (1983-12-22)"},
      {"# header only\n#\n", "no data lines in C04 file c.txt after its header of lines beginning with #"},
  };
  for (const auto& c : cases) {
    std::istringstream in(c.text);
    try {
      read_c04_text(in, "c.txt");
      ADD_FAILURE() << "accepted: " << c.report;
    } catch (const rec::Failure& f) {
      // rfind from position 0 matches only at the start, so a report may give just the beginning
      // of the message.
      EXPECT_EQ(std::string(f.what()).rfind(c.report, 0), 0u) << f.what();
    }
  }
}

}  // namespace

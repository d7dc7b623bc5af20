#include "oskarn.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "pole_series.hpp"
#include "inputs.hpp"
#include "test_support.hpp"

namespace {

using testing_support::read_lines;
using testing_support::run_in;
using testing_support::TempDir;
using testing_support::write_file;

using testing_support::split_lines;
using testing_support::joined_lines;

// The extracted record that a full EOP record gives, formed from its fields' text.
std::string expected_extracted(int n, const std::string& eop) {
  auto field = [&](int from, int to) { return testing_support::column(eop, from, to); };
  char line[80];
  std::snprintf(line, sizeof line, " %4d%16.6f%10.6f%10.6f%10.6f%10.6f", n, field(2, 13) - suite::ORIGIN_EPOCH,
                field(14, 22), field(61, 69), field(23, 31), field(70, 78));
  return line;
}

TEST(Oskarn, ExtractsEveryRecordOfTheGeneratedSeries) {
  TempDir dir;
  std::vector<std::string> eop = split_lines(testing_support::generated_eops());
  // An epoch before the origin, and a record that ends after column 78 (its missing
  // fields read as blanks and give the same extracted record as the full one).
  eop[1] = testing_support::eop_record(suite::ORIGIN_EPOCH - 1.5, -0.25, 0.5, 0.001, 0.002);
  const std::string full = eop[2];
  eop[2] = full.substr(0, 78);
  eop.push_back(testing_support::eop_record(60000.0, 0.1, 0.2, 0.0, 0.0));  // record 4444, never read
  write_file(dir / "2009a.eops", joined_lines(eop));
  const auto r = run_in("oskarn", run_oskarn, dir.path());
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "");
  const auto out = read_lines(dir / "oskarn.dat");
  ASSERT_EQ(out.size(), 4443u);
  EXPECT_EQ(out[0], "    1        0.000000  0.120000  0.000300  0.470000  0.000400");
  EXPECT_EQ(out[1], "    2       -1.500000 -0.250000  0.001000  0.500000  0.002000");
  EXPECT_EQ(out[2], expected_extracted(3, full));
  for (int i = 3; i < 4443; ++i) ASSERT_EQ(out[i], expected_extracted(i + 1, eop[i])) << i + 1;
}

// Inputs refused at a given record: the report names the file, the record and the
// columns, and the records before it stay in oskarn.dat.
TEST(Oskarn, RefusesBadInputAtTheRecordItIsIn) {
  struct Case {
    const char* what;
    int record;       // from 1; the record changed (or the first missing one)
    int cut;          // for a short input: the number of records kept
    int column;       // column changed to a letter (0: none)
    const char* report;
  };
  const Case cases[] = {
      {"letter in the unused field 4", 10, 0, 35, "columns 32-42 of record 10 of 2009a.eops"},
      {"letter in the epoch", 4443, 0, 8, "columns 2-13 of record 4443 of 2009a.eops"},
      {"letter in the integer field 17", 7, 0, 146, "columns 141-147 of record 7 of 2009a.eops"},
      {"short input", 4443, 4442, 0, "end of file reading record 4443 of 2009a.eops"},
  };
  const std::vector<std::string> base = split_lines(testing_support::generated_eops());
  for (const Case& c : cases) {
    TempDir dir;
    std::vector<std::string> eop = base;
    if (c.cut) eop.resize(c.cut);
    if (c.column) eop[c.record - 1][c.column - 1] = 'x';
    write_file(dir / "2009a.eops", joined_lines(eop));
    const auto r = run_in("oskarn", run_oskarn, dir.path());
    EXPECT_EQ(r.status, 2) << c.what;
    EXPECT_NE(r.err.find(c.report), std::string::npos) << c.what << ": " << r.err;
    EXPECT_EQ(read_lines(dir / "oskarn.dat").size(), static_cast<std::size_t>(c.record - 1)) << c.what;
  }
}

TEST(Oskarn, MissingInputLeavesAnExistingOutputAlone) {
  TempDir dir;
  write_file(dir / "oskarn.dat", "earlier output\n");
  const auto r = testing_support::run_executable("oskarn", dir.path());
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("oskarn: "), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("2009a.eops"), std::string::npos) << r.err;
  EXPECT_EQ(testing_support::read_file(dir / "oskarn.dat"), "earlier output\n");
}

}  // namespace

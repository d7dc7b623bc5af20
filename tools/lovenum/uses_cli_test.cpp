// The command lines of lovenum --green and --chandler: wrong calls, help, and an output
// file that is replaced only by a complete table.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "test_support.hpp"
#include "tool_line.hpp"
#include "uses_cli.hpp"

namespace {

struct Call {
  int status;
  std::string out, err;
};

// The two modes as lovenum's command line has them.
Call call(std::vector<std::string> args) {
  args.insert(args.begin(), "lovenum");
  std::vector<const char*> argv;
  for (const std::string& a : args) argv.push_back(a.c_str());
  std::istringstream in;
  std::ostringstream out, err;
  const int status =
      rec::tool_main({love::green_mode(), love::chandler_mode()}, static_cast<int>(argv.size()), argv.data(), in, out, err);
  return {status, out.str(), err.str()};
}

TEST(UsesCli, WrongCallsSayWhatIsWrong) {
  struct Case {
    std::vector<std::string> args;
    const char* says;
  };
  for (const Case& c : std::vector<Case>{
           {{"--green"}, "the option --green needs a value (--green THETAS) (see lovenum --green --help)"},
           {{"--green", "1"}, "missing MODEL (0 of the 1 operands needed were given) (see lovenum --green --help)"},
           {{"--green", "1", "a", "b"}, "too many operands: \"b\" after MODEL (at most 1)"},
           {{"--green", "1", "--flattening", "0.003", "prem-noocean"}, "unknown option \"--flattening\""},
           {{"--chandler", "--max-degree", "9", "prem"}, "unknown option \"--max-degree\" (see lovenum --chandler --help)"},
           {{"--green", "1", "--max-degree", "10", "prem-noocean"},
            "--max-degree takes a whole number from 2000 to 10000000, not \"10\""},
           {{"--chandler", "--flattening", "0.5", "prem"}, "--flattening takes H = (C-A)/C below 0.1, not \"0.5\""},
           {{"--chandler", "--flattening", "x", "prem"}, "--flattening takes a positive number, not \"x\""},
           {{"--chandler", "--gravitational-constant", "-1", "prem"}, "takes a positive number, not \"-1\""},
           {{"--chandler", "--threads", "0", "prem"}, "--threads takes a whole number from 1 to 1024, not \"0\""},
           {{"--chandler", "--green", "1", "prem"}, "the options --chandler and --green exclude one another"},
           {{"--chandler", "--anelastic", "1", "prem"}, "--anelastic takes ALPHA from 0 to below 1"},
           {{"--chandler", "--anelastic", "0.15,x", "prem"}, "--anelastic REFERENCE_PERIOD"},
       }) {
    const Call r = call(c.args);
    EXPECT_EQ(r.status, 2) << c.says;
    EXPECT_EQ(r.err.rfind("lovenum: ", 0), 0u) << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "one line: " << r.err;
    EXPECT_EQ(r.out, "");
  }
  const Call help = call({"--green", "--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out.rfind("usage: lovenum --green", 0), 0u);
  EXPECT_EQ(help.err, "");
  // A failure of the run: its report, status 2.
  const Call bad = call({"--green", "0", "prem-noocean"});
  EXPECT_EQ(bad.status, 2);
  EXPECT_NE(bad.err.find("lovenum: the angle list \"0\""), std::string::npos) << bad.err;
  const Call ocean = call({"--green", "1", "prem"});
  EXPECT_EQ(ocean.status, 2);
  EXPECT_NE(ocean.err.find("fluid top layer"), std::string::npos) << ocean.err;
}

TEST(UsesCli, OutputReplacedOnlyWhole) {
  testing_support::TempDir dir;
  const std::string file = (dir / "chandler.dat").string();
  testing_support::write_file(file, "earlier\n");
  // A run that fails (no such model) leaves the file as it was.
  Call r = call({"--chandler", "--out", file, (dir / "missing.mod").string()});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(testing_support::read_file(file), "earlier\n");
  // Outputs that are not the tool's to replace (the model's own file, ...): outputs_test.cpp.
  // A run that succeeds replaces it, and writes nothing on standard output.
  r = call({"--chandler", "--threads", "2", "--out", file, "prem-noocean"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "");
  const std::string table = testing_support::read_file(file);
  EXPECT_EQ(table.rfind("# Chandler period of the model prem-noocean", 0), 0u) << table;
  EXPECT_NE(table.find("\nperiod_fluid_core "), std::string::npos);
  // The same table on standard output, whatever the thread count.
  r = call({"--chandler", "--threads", "1", "prem-noocean"});
  EXPECT_EQ(r.out, table);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), std::filesystem::directory_iterator()), 1);
}

}  // namespace

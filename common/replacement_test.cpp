// OutputSet where the tools' tables cannot reach: a rename that fails after another
// output was put in place, and an output written by a child process into its temporary
// file (as a plot is drawn).
#include "replacement.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "failure.hpp"
#include "test_support.hpp"

namespace {

namespace fs = std::filesystem;
namespace ts = testing_support;

TEST(OutputSet, AFailedRenameSaysWhatWasReplacedAlready) {
  ts::TempDir dir;
  ts::write_file(dir / "a.txt", "old a\n");
  ts::write_file(dir / "b.txt", "old b\n");
  ts::write_file(dir / "c.txt", "old c\n");
  {
    rec::OutputSet outputs;
    rec::Replacement& a = outputs.add({"the output", "a.txt", dir / "a.txt"}, "the first table");
    rec::Replacement& b = outputs.add({"the output", "b.txt", dir / "b.txt"}, "the second table");
    rec::Replacement& c = outputs.add({"the output", "c.txt", dir / "c.txt"}, "the third table");
    outputs.write(a, "new a\n");
    outputs.write(b, "new b\n");
    outputs.write(c, "new c\n");
    // b.txt becomes a folder that is not empty after it was checked: no file is renamed over it.
    fs::remove(dir / "b.txt");
    fs::create_directory(dir / "b.txt");
    ts::write_file(dir / "b.txt" / "inside", "");
    try {
      outputs.commit();
      ADD_FAILURE() << "the commit went through";
    } catch (const rec::Failure& f) {
      const std::string report = f.what();
      EXPECT_EQ(report.rfind("cannot move the second table into place as b.txt: ", 0), 0u) << report;
      const std::string end = "; a.txt was replaced already, b.txt, c.txt were not changed";
      EXPECT_EQ(report.substr(report.size() - std::min(report.size(), end.size())), end) << report;
    }
  }
  EXPECT_EQ(ts::read_file(dir / "a.txt"), "new a\n");
  EXPECT_EQ(ts::read_file(dir / "c.txt"), "old c\n");
  EXPECT_EQ(ts::folder_state(dir.path()).size(), 3u) << "a temporary file was left";
}

TEST(OutputSet, AChildProcessWritesTheTemporaryFile) {
  ts::TempDir dir;
  ts::write_file(dir / "plot.png", "old picture\n");
  {
    rec::OutputSet outputs;
    const rec::Replacement& plot = outputs.add({"the output", "plot.png", dir / "plot.png"}, "the plot");
    ASSERT_EQ(std::system(("printf 'drawn\\n' > '" + plot.written().string() + "'").c_str()), 0);
    EXPECT_EQ(ts::read_file(dir / "plot.png"), "old picture\n");
    EXPECT_EQ(outputs.commit(), std::vector<std::string>{"plot.png"});
  }
  EXPECT_EQ(ts::read_file(dir / "plot.png"), "drawn\n");
  EXPECT_EQ(ts::folder_state(dir.path()).size(), 1u);
}

}  // namespace

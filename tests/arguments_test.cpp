// The command line of the seven programs: they take no arguments. -h or --help prints
// their help and exits 0, any other argument is refused with status 2, and neither
// opens, creates or empties a file: in a folder that holds every input and output of
// the suite, every file stays byte for byte as it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "test_support.hpp"

namespace {

namespace ts = testing_support;
namespace fs = std::filesystem;

std::map<std::string, std::string> folder(const fs::path& dir) {
  std::map<std::string, std::string> files;
  for (const auto& e : fs::directory_iterator(dir)) files[e.path().filename().string()] = ts::read_file(e.path());
  return files;
}

TEST(Arguments, HelpAndRefusalTouchNoFile) {
  const char* const programs[] = {"oskarn", "marlune", "veltrop", "gannix", "quaskel", "zumfel", "brindor"};
  ts::TempDir dir;
  for (const char* name : {"2009a.eops", "oskarn.dat", "ppy2009a.dat", "veltrop.dat", "gannix.dat", "sv.dat",
                           "rec.dat", "err.dat", "dft.dat", "nut.dat", "zumfel.dat", "model.dat", "fsolns.dat",
                           "fs1.dat", "fs2.dat", "fs3.dat"})
    ts::write_file(dir / name, std::string("earlier content of ") + name + "\n");
  const auto before = folder(dir.path());
  // Answers that would run quaskel and brindor far enough to empty their outputs.
  const std::string answers = "ppy2009a.dat\ndft.dat\n1 1\n1 3\n0\n0\nmodel.dat\n12 2 1 1\n2\n";

  const struct {
    std::vector<std::string> args;
    int status;
    bool help;
    const char* refused;  // the argument named in the report
  } calls[] = {
      {{"--help"}, 0, true, nullptr},
      {{"-h"}, 0, true, nullptr},
      {{"ppy2009a.dat", "--help"}, 0, true, nullptr},
      {{"ppy2009a.dat"}, 2, false, "ppy2009a.dat"},
      {{"-v", "x"}, 2, false, "-v"},
      {{""}, 2, false, ""},
  };
  for (const char* program : programs) {
    for (const auto& c : calls) {
      const std::string what = std::string(program) + " '" + c.args[0] + "'";
      const ts::RunResult r = ts::run_executable(program, dir.path(), answers, c.args);
      EXPECT_EQ(r.status, c.status) << what << ": " << r.err;
      if (c.help) {
        EXPECT_EQ(r.out.rfind(std::string("usage: ") + program + " ", 0), 0u) << what << ": " << r.out;
        EXPECT_NE(r.out.find(std::string("Manual: man ") + program + " (installed) or docs/" + program + ".md"),
                  std::string::npos)
            << what;
        EXPECT_EQ(r.err, "") << what;
      } else {
        EXPECT_EQ(r.out, "") << what;
        EXPECT_EQ(r.err, std::string(program) + ": unknown argument \"" + c.refused +
                             "\": the program takes no arguments (" + program +
                             " --help tells what it reads and writes)\n")
            << what;
      }
      EXPECT_EQ(folder(dir.path()), before) << what;
    }
  }
}

// A help text that cannot be written is a failure said on the error stream, with the
// folder as it was: the programs and the tools alike.
TEST(Arguments, HelpOnAFullDisk) {
  ts::TempDir dir;
  ts::write_file(dir / "2009a.eops", "earlier content\n");
  const auto before = folder(dir.path());
  for (const char* program :
       {"oskarn", "marlune", "veltrop", "gannix", "quaskel", "zumfel", "brindor", "c04eops", "lovenum"}) {
    const ts::RunResult r = ts::run_executable(program, dir.path(), "", {"--help"}, 0, {"/dev/full", ""});
    EXPECT_EQ(r.status, 2) << program;
    EXPECT_EQ(r.err, std::string(program) + ": cannot write the help text to standard output: No space left on device\n");
    EXPECT_EQ(folder(dir.path()), before) << program;
  }
}

}  // namespace

// Every option of every tool and mode (c04eops; lovenum, lovenum --degrees, --green, --convolve,
// --chandler; polespec), given what a careless user or an attacker gives it: an empty
// value, control characters, 100 KB. Each is refused, or fails, with status 2 and one
// line on the error stream that holds the user's text escaped and cut, and the folder
// stays as it was. Help and the version that cannot be written are reported the same
// way. The options are those of the tools' own lines, so that an option added later is
// in the table too.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "love_table.hpp"
#include "convolve_cli.hpp"
#include "lovenum.hpp"
#include "polespec.hpp"
#include "test_support.hpp"
#include "tool_line.hpp"
#include "uses_cli.hpp"

namespace {

namespace fs = std::filesystem;
namespace ts = testing_support;

// A mode and a call of it that runs: its options with their values, then its operands.
struct Mode {
  std::string program;
  const rec::ToolLine* line;  // nullptr: a tool without options (c04eops)
  std::vector<std::pair<std::string, std::string>> options;
  std::vector<std::string> operands;
};

std::vector<Mode> modes() {
  return {
      {"c04eops", nullptr, {}, {"c04.txt", "a.eops", "n.dat"}},
      {"lovenum", lovenum_mode().line, {}, {"model.mod"}},
      {"lovenum", &love::solver_line(), {{"--degrees", "2"}}, {"prem-noocean"}},
      {"lovenum", love::green_mode().line, {{"--green", "1"}, {"--max-degree", "2000"}}, {"prem-noocean"}},
      {"lovenum", love::chandler_mode().line, {{"--chandler", ""}}, {"prem-noocean"}},
      {"lovenum", love::convolve_mode().line, {{"--convolve", "grid.txt"}, {"--stations", "stations.txt"}},
       {"prem-noocean"}},
      {"polespec", &polespec::polespec_line(), {}, {"in.c04"}},
  };
}

std::string name_of(const Mode& m) { return m.program + (m.line && !m.line->mode.empty() ? " " + m.line->mode : ""); }

// The arguments of the mode's call with one option set to value (added when the call
// does not give it; a switch as --name=VALUE).
std::vector<std::string> with(const Mode& m, const rec::ToolOption& o, const std::string& value) {
  std::vector<std::string> args;
  bool set = false;
  for (const auto& [name, v] : m.options) {
    if (name == o.name && !o.value.empty()) {
      args.insert(args.end(), {name, value});
      set = true;
    } else {
      args.push_back(name);
      if (!v.empty()) args.push_back(v);
    }
  }
  if (!set) {
    if (o.value.empty())
      args.push_back(o.name + "=" + value);
    else
      args.insert(args.end(), {o.name, value});
  }
  args.insert(args.end(), m.operands.begin(), m.operands.end());
  return args;
}

std::map<std::string, std::string> folder(const fs::path& dir) {
  std::map<std::string, std::string> files;
  for (const auto& e : fs::recursive_directory_iterator(dir))
    files[e.path().lexically_relative(dir).string()] = e.is_regular_file() ? ts::read_file(e.path()) : "<folder>";
  return files;
}

// A folder with the inputs that the calls name: none of them is one that a tool takes
// whole (a damaged C04 file, an empty model), so that no call writes an output.
struct Folder {
  ts::TempDir dir;
  Folder() {
    ts::write_file(dir / "c04.txt", "not a C04 file\n");
    ts::write_file(dir / "in.c04", "not a C04 file\n");
    ts::write_file(dir / "model.mod", "");
  }
};

// Status 2, nothing on standard output, one line on the error stream that begins with the
// tool's name, holds printable characters only and is short.
void expect_one_line(const ts::RunResult& r, const std::string& program, const std::string& what) {
  EXPECT_EQ(r.status, 2) << what << ": " << r.err.substr(0, 300);
  EXPECT_EQ(r.out, "") << what;
  EXPECT_EQ(r.err.rfind(program + ": ", 0), 0u) << what << ": " << r.err.substr(0, 300);
  ASSERT_FALSE(r.err.empty()) << what;
  EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << what << ": " << r.err.substr(0, 300);
  for (std::size_t k = 0; k + 1 < r.err.size(); ++k) {
    const unsigned char c = static_cast<unsigned char>(r.err[k]);
    if (c < 0x20 || c >= 0x7f) {
      ADD_FAILURE() << what << ": a raw byte " << int(c) << " in the report at " << k << ": " << r.err.substr(0, 300);
      break;
    }
  }
  EXPECT_LT(r.err.size(), rec::REPORT_LENGTH + 100) << what;
}

const std::string kControl = "nodir/\x1b]0;t\x07\r\n\x7f\xc3\xa9";
const std::string kLong = "nodir/" + std::string(100000, 'y');

TEST(ToolOptions, EveryValueOfEveryOption) {
  Folder f;
  const auto before = folder(f.dir.path());
  std::size_t calls = 0;
  for (const Mode& m : modes()) {
    if (!m.line) continue;
    for (const rec::ToolOption& o : m.line->options) {
      for (const std::string& value : {std::string(), kControl, kLong}) {
        const std::string what = name_of(m) + " " + o.name + " (" + std::to_string(value.size()) + " characters)";
        const ts::RunResult r = ts::run_executable(m.program, f.dir.path(), "", with(m, o, value));
        expect_one_line(r, m.program, what);
        // An empty value: the option named, with what it takes.
        if (value.empty() && !o.value.empty()) {
          EXPECT_NE(r.err.find(o.name + " takes "), std::string::npos) << what << ": " << r.err;
          EXPECT_NE(r.err.find(", not an empty value"), std::string::npos) << what << ": " << r.err;
        }
        // A report that quotes the long value says that it is cut.
        if (value == kLong && r.err.find(std::string(60, 'y')) != std::string::npos) {
          EXPECT_NE(r.err.find("...[cut, "), std::string::npos) << what << ": " << r.err.substr(0, 300);
        }
        EXPECT_EQ(folder(f.dir.path()), before) << what;
        ++calls;
      }
    }
  }
  EXPECT_GT(calls, 0u);
}

// The operands (a model, an input, an output) as hostile as the values.
TEST(ToolOptions, EveryOperandShownEscapedAndCut) {
  Folder f;
  const auto before = folder(f.dir.path());
  for (const Mode& m : modes()) {
    for (std::size_t k = 0; k < m.operands.size(); ++k) {
      for (const std::string& value : {kControl, kLong}) {
        std::vector<std::string> args;
        for (const auto& [name, v] : m.options) {
          args.push_back(name);
          if (!v.empty()) args.push_back(v);
        }
        for (std::size_t j = 0; j < m.operands.size(); ++j) args.push_back(j == k ? value : m.operands[j]);
        const std::string what = name_of(m) + " operand " + std::to_string(k + 1);
        const ts::RunResult r = ts::run_executable(m.program, f.dir.path(), "", args);
        expect_one_line(r, m.program, what);
        EXPECT_EQ(folder(f.dir.path()), before) << what;
      }
    }
  }
}

// Help and the version of every mode: on standard output with status 0; into a full
// device, one line and status 2.
TEST(ToolOptions, HelpAndVersionOfEveryMode) {
  Folder f;
  const auto before = folder(f.dir.path());
  for (const Mode& m : modes()) {
    std::vector<std::string> args;
    if (m.line && !m.line->mode.empty()) {
      args.push_back(m.line->mode);
      if (m.options.front().second != "") args.push_back(m.options.front().second);
    }
    for (const std::string ask : {"--help", "--version"}) {
      std::vector<std::string> call = args;
      call.push_back(ask);
      const std::string what = name_of(m) + " " + ask;
      const ts::RunResult shown = ts::run_executable(m.program, f.dir.path(), "", call);
      EXPECT_EQ(shown.status, 0) << what << ": " << shown.err;
      EXPECT_EQ(shown.err, "") << what;
      if (ask == "--version") {
        EXPECT_EQ(shown.out, m.program + " " + rec::suite_version() + "\n") << what;
      } else {
        EXPECT_EQ(shown.out.rfind("usage: " + m.program + " " + (m.line && !m.line->mode.empty() ? m.line->mode : ""), 0),
                  0u)
            << what << ": " << shown.out;
        EXPECT_NE(shown.out.find("--version"), std::string::npos) << what << ": the usage names --version";
        if (m.line) {
          EXPECT_EQ(shown.out, m.line->usage) << what;
        }
      }
      const ts::RunResult full = ts::run_executable(m.program, f.dir.path(), "", call, 0, {"/dev/full", ""});
      expect_one_line(full, m.program, what + " > /dev/full");
      EXPECT_EQ(full.err, m.program + ": cannot write " + (ask == "--help" ? "the help text" : "the version") +
                              " to standard output: No space left on device\n")
          << what;
      EXPECT_EQ(folder(f.dir.path()), before) << what;
    }
  }
}

// Two modes at once: one line, status 2, whatever their order.
TEST(ToolOptions, TwoModesAtOnce) {
  Folder f;
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--degrees", "2", "--chandler", "prem"}, {"--chandler", "--green", "1", "prem"},
        {"--green=1", "--degrees=2", "prem"}}) {
    const ts::RunResult r = ts::run_executable("lovenum", f.dir.path(), "", args);
    expect_one_line(r, "lovenum", args[0]);
    EXPECT_NE(r.err.find(" exclude one another (see lovenum --help)\n"), std::string::npos) << r.err;
  }
}

}  // namespace

// Every writer of lovenum's modes and of c04eops against outputs that are not theirs to
// replace: the input as output, a hard or a symbolic link to an input, a FIFO, a folder,
// the file of standard output or error, a device node, a full disk, a termination while
// the output is pending. One table, through the real executables: the status and the
// one line of the report as the tool gives them, every file of the user's as it was,
// no temporary file left.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "c04_test_data.hpp"
#include "test_support.hpp"

namespace {

namespace fs = std::filesystem;
namespace ts = testing_support;

const char kOld[] = "the user's earlier output\n";

// One writer: a tool and its mode, the folder it runs in, the output under test and
// the inputs that reports name.
struct Mode {
  const char* name;
  const char* program;
  std::string input;      // the input that is made the output, or a FIFO: the model or the series
  std::string in_role;    // how the reports name it
  std::string linked;     // the input that the links point to
  std::string link_role;
  std::string output;
  std::string out_role;
  std::string what;       // what the output holds, in the report of a failed write
  std::string other_output;  // the tool's other output, if any
  std::function<void(const fs::path&)> setup;                                   // the user's files
  std::function<std::vector<std::string>(const std::string& input, const std::string& output)> args;
};

void copy_model(const fs::path& dir) { fs::copy_file(ts::data_dir() / "homogeneous.mod", dir / "homogeneous.mod"); }

std::vector<Mode> modes() {
  static const std::string c04 = c04_test::c04_file(43000, 60000);
  const std::string model = "homogeneous.mod";
  return {
      {"lovenum on a brindor run", "lovenum", model, "the run's Earth model file", "fsolns.dat", "the run's file",
       "love.dat", "the output", "the Love numbers", "",
       [](const fs::path& dir) {
         copy_model(dir);
         const ts::RunResult r = ts::run_executable("brindor", dir, "homogeneous.mod\n12.4206012 2 1 1\n2\n");
         ASSERT_EQ(r.status, 0) << r.err;
       },
       [](const std::string& in, const std::string&) { return std::vector<std::string>{in}; }},
      {"lovenum --degrees --out", "lovenum", model, "the model file", model, "the model file", "table.txt",
       "the output", "the table of Love numbers", "", copy_model,
       [](const std::string& in, const std::string& out) {
         return std::vector<std::string>{"--degrees", "2", "--out", out, in};
       }},
      {"lovenum --green --out", "lovenum", model, "the model file", model, "the model file", "green.txt",
       "the output", "the table", "", copy_model,
       [](const std::string& in, const std::string& out) {
         return std::vector<std::string>{"--green", "1", "--max-degree", "2000", "--out", out, in};
       }},
      {"lovenum --chandler --out", "lovenum", model, "the model file", model, "the model file", "chandler.txt",
       "the output", "the table", "", copy_model,
       [](const std::string& in, const std::string& out) {
         return std::vector<std::string>{"--chandler", "--out", out, in};
       }},
      {"c04eops", "c04eops", "c04.txt", "the C04 file", "c04.txt", "the C04 file", "2009a.eops", "the EOP output",
       "the EOP series", "nut.dat",
       [](const fs::path& dir) {
         ts::write_file(dir / "c04.txt", c04);
         ts::write_file(dir / "nut.dat", "the user's nutation series\n");
       },
       [](const std::string& in, const std::string& out) { return std::vector<std::string>{in, out, "nut.dat"}; }},
  };
}

enum class Hostile { Input, HardLink, SymLink, Fifo, Folder, Stdout, Stderr, Device, FullDisk, Terminated };

const struct {
  Hostile kind;
  const char* name;
} kHostile[] = {{Hostile::Input, "the input as output"},
                {Hostile::HardLink, "a hard link to an input"},
                {Hostile::SymLink, "a symbolic link to an input"},
                {Hostile::Fifo, "a FIFO"},
                {Hostile::Folder, "a folder"},
                {Hostile::Stdout, "the file of standard output"},
                {Hostile::Stderr, "the file of standard error"},
                {Hostile::Device, "a device node"},
                {Hostile::FullDisk, "a full disk"},
                {Hostile::Terminated, "SIGTERM while the output is pending"}};

// A small file system of the test's own mounted on a folder (as root), unmounted at the
// end of the scope.
struct Mount {
  fs::path at;
  bool mounted = false;
  explicit Mount(const fs::path& where) : at(where) {
    mounted = ::mount("tmpfs", at.c_str(), "tmpfs", 0, "size=16m") == 0;
  }
  ~Mount() {
    if (mounted && ::umount2(at.c_str(), 0) != 0) ::umount2(at.c_str(), MNT_DETACH);
  }
};

// Fills the file system of dir until no byte more fits.
void fill(const fs::path& dir) {
  const int fd = ::open((dir / "filler").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(fd, 0) << std::strerror(errno);
  const std::string block(65536, 'f');
  while (::write(fd, block.data(), block.size()) > 0) {
  }
  while (::write(fd, "f", 1) > 0) {
  }
  ::close(fd);
}

// The names of the files that differ between two states of a folder (changed, made or
// removed), or "".
std::string changes(const std::map<std::string, std::string>& before, const std::map<std::string, std::string>& after) {
  std::string names;
  for (const auto& [name, text] : after)
    if (!before.count(name) || before.at(name) != text) names += " " + name;
  for (const auto& [name, text] : before)
    if (!after.count(name)) names += " " + name + " (removed)";
  return names;
}

// Whether a temporary file of the output has appeared in dir, waiting for it (the tool
// then waits for its input, a FIFO that nobody writes).
bool pending_appears(const fs::path& dir, const std::string& output) {
  const std::string prefix = "." + output + ".partial-";
  for (int k = 0; k < 3000; ++k) {
    for (const auto& e : fs::directory_iterator(dir))
      if (e.path().filename().string().rfind(prefix, 0) == 0) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

// The table: every writer against every hostile output of the given kinds.
void run_table(bool (*taken)(Hostile)) {
  for (const Mode& m : modes()) {
    for (const auto& h : kHostile) {
      if (!taken(h.kind)) continue;
      SCOPED_TRACE(std::string(m.name) + ": " + h.name);
      ts::TempDir dir, console;
      std::unique_ptr<Mount> disk;
      if (h.kind == Hostile::FullDisk) {
        disk = std::make_unique<Mount>(dir.path());
        ASSERT_TRUE(disk->mounted) << "a tmpfs cannot be mounted: " << std::strerror(errno);
      }
      m.setup(dir.path());
      if (::testing::Test::HasFatalFailure()) return;
      const fs::path out = dir / m.output;
      ts::write_file(out, kOld);
      std::string input = m.input;
      ts::Streams streams;
      streams.append = true;
      switch (h.kind) {
        case Hostile::Input:
          fs::remove(out);
          fs::copy_file(dir / m.input, out);
          input = m.output;
          break;
        case Hostile::HardLink:
          fs::remove(out);
          fs::create_hard_link(dir / m.linked, out);
          break;
        case Hostile::SymLink:
          fs::remove(out);
          fs::create_symlink(m.linked, out);
          break;
        case Hostile::Fifo:
          fs::remove(out);
          ASSERT_EQ(::mkfifo(out.c_str(), 0644), 0) << std::strerror(errno);
          break;
        case Hostile::Folder:
          fs::remove(out);
          fs::create_directory(out);
          break;
        case Hostile::Stdout: streams.out = m.output; break;
        case Hostile::Stderr: streams.err = m.output; break;
        case Hostile::Device:
          fs::remove(out);
          ASSERT_EQ(::mknod(out.c_str(), S_IFCHR | 0666, makedev(1, 3)), 0) << std::strerror(errno);
          break;
        case Hostile::FullDisk:
          // The console's files outside the full disk, so that the report can be read.
          streams.out = (console / "out").string();
          streams.err = (console / "err").string();
          fill(dir.path());
          break;
        case Hostile::Terminated:
          fs::remove(dir / m.input);
          ASSERT_EQ(::mkfifo((dir / m.input).c_str(), 0644), 0) << std::strerror(errno);
          break;
      }
      auto before = ts::folder_state(dir.path());
      const std::vector<std::string> args = m.args(input, m.output);
      ts::RunResult r;
      if (h.kind == Hostile::Terminated) {
        ts::BackgroundRun run(m.program, dir.path(), args, "/dev/null", streams);
        EXPECT_TRUE(pending_appears(dir.path(), m.output)) << "no temporary file while the input is awaited";
        r = run.end(SIGTERM);
      } else {
        r = ts::run_executable(m.program, dir.path(), "", args, 0, streams);
      }
      auto after = ts::folder_state(dir.path());

      const std::string tool = std::string(m.program) + ": ";
      const std::string cannot = tool + "cannot write " + m.output + ": ";
      int status = 2;
      std::string report;
      switch (h.kind) {
        case Hostile::Input:
          report = tool + m.out_role + " " + m.output + " is " + m.in_role + " " + m.output + "; nothing was written\n";
          break;
        case Hostile::HardLink:
        case Hostile::SymLink:
          report = tool + m.out_role + " " + m.output + " is " + m.link_role + " " + m.linked +
                   " under another name; nothing was written\n";
          break;
        case Hostile::Fifo: report = cannot + "it is a FIFO (named pipe), not a file\n"; break;
        case Hostile::Folder: report = cannot + "it is a folder, not a file\n"; break;
        case Hostile::Stdout:
        case Hostile::Stderr:
          report = cannot + "it is the file of standard " + (h.kind == Hostile::Stdout ? "output" : "error") +
                   ", whose contents would be lost; nothing was written\n";
          break;
        case Hostile::Device: status = 0; break;
        case Hostile::FullDisk: break;
        case Hostile::Terminated: status = 128 + SIGTERM; break;
      }
      EXPECT_EQ(r.status, status) << r.err;
      if (h.kind == Hostile::FullDisk) {
        const std::string start = tool + "cannot write " + m.what + " " + m.output + ": ";
        EXPECT_EQ(r.err.rfind(start, 0), 0u) << r.err;
        EXPECT_NE(r.err.find("No space left on device"), std::string::npos) << r.err;
        const std::string end = "; no file was changed\n";
        EXPECT_TRUE(r.err.size() > end.size() && r.err.compare(r.err.size() - end.size(), end.size(), end) == 0)
            << r.err;
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
      } else {
        EXPECT_EQ(r.err, (h.kind == Hostile::Stderr ? kOld : "") + report);
      }
      if (h.kind == Hostile::Stdout) {
        EXPECT_EQ(r.out, kOld);
      }
      if (h.kind == Hostile::Stderr) after[m.output] = kOld;
      if (h.kind == Hostile::Device) {  // the run went through: its other outputs are written
        before.erase(m.other_output);
        after.erase(m.other_output);
      }
      EXPECT_EQ(changes(before, after), "");
      if (h.kind == Hostile::Device) {
        struct stat st {};
        ASSERT_EQ(::lstat(out.c_str(), &st), 0);
        EXPECT_TRUE(S_ISCHR(st.st_mode)) << "the device node was replaced";
        EXPECT_EQ(st.st_rdev, makedev(1, 3));
      }
    }
  }
}

bool needs_root(Hostile kind) { return kind == Hostile::Device || kind == Hostile::FullDisk; }

TEST(Outputs, HostileOutputsOfEveryWriter) {
  run_table([](Hostile kind) { return !needs_root(kind); });
}

// A device node of the test's own folder (never the machine's) and a small file system
// of its own, filled: both made only as root.
TEST(Outputs, ADeviceAndAFullDiskOfEveryWriter) {
  if (::geteuid() != 0) GTEST_SKIP() << "the device node and full disk cases need root (mknod, a tmpfs mount); skipped";
  ts::TempDir probe;
  const bool can_mount = Mount(probe.path()).mounted;  // a container may refuse it even to root
  bool (*const device_only)(Hostile) = [](Hostile kind) { return kind == Hostile::Device; };
  run_table(can_mount ? needs_root : device_only);
  if (!can_mount) GTEST_SKIP() << "no tmpfs can be mounted here: the full disk cases are skipped";
}

}  // namespace

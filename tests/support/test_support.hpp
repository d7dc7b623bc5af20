// Helpers shared by the test suites: a temporary working folder, whole-file reads and
// writes, the reader of written fields, running a program in-process or as its real
// executable, and where the test data are.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <iosfwd>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "record.hpp"

namespace testing_support {

// A fresh, empty folder under the system's temporary folder, removed with its
// contents when the object goes out of scope.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

// An environment variable set to a value (or unset, for std::nullopt) while the object
// lives, as it was afterwards; the programs that a test starts meanwhile inherit it.
class ScopedVariable {
 public:
  ScopedVariable(const char* name, const std::optional<std::string>& value);
  ~ScopedVariable();
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;

 private:
  std::string name_;
  std::optional<std::string> old_;
};

std::string read_file(const std::filesystem::path& file);
void write_file(const std::filesystem::path& file, const std::string& text);
// The files of a folder by name: a regular file's contents, a symbolic link as "<link to
// TARGET>", anything else (a FIFO, a device, a folder) as "<not a file>", never opened.
std::map<std::string, std::string> folder_state(const std::filesystem::path& dir);
// The records of a file, or of a text: its lines without their line feeds.
std::vector<std::string> read_lines(const std::filesystem::path& file);
std::vector<std::string> split_lines(const std::string& text);
// The text of the first n records (all of them by default), each ended by a line feed.
std::string joined_lines(const std::vector<std::string>& lines, std::size_t n = std::string::npos);

// The reader of written fields, the one that every test uses.
//
// number(text): the value of a field as the record layer writes it under I, F or D:
// blanks around it; an exponent after D, d, E or e, or a bare sign before the three
// digits of an exponent beyond 99 ("0.1234-100"); NaN, Inf and Infinity with their
// signs. A field of blanks is 0. Anything else in the field throws
// std::invalid_argument, so a test that reads the wrong columns fails there.
double number(std::string_view text);
// The number in columns from .. to (counted from 1) of a record; columns outside the
// record throw std::out_of_range.
double column(const std::string& record, int from, int to);
// The numbers of consecutive fields of the given widths, the first one starting at
// column `first`.
std::vector<double> fields(const std::string& record, int first, const std::vector<int>& widths);

// A readable name for case number index of a value-parameterised test, made from text
// that describes the case (its format, its input): letters and digits as they stand,
// "-", "+", "*", "/" and "." as minus, plus, star, slash and p, bytes outside ASCII as x
// and their hex digits, each run of anything else as one "_". The zero-padded index in
// front keeps names unique where two texts read alike; long names are cut.
std::string case_name(std::size_t index, std::string_view text);

// What one run of a program gave.
struct RunResult {
  int status = -1;
  std::string out;  // console output
  std::string err;  // error stream
};

// A tool's entry point as its main calls it: the command line, then the console input,
// output and error streams; returns the exit status.
using ToolEntry = int (*)(int argc, const char* const* argv, std::istream& in, std::ostream& out,
                          std::ostream& err);

// Calls entry in-process with the command line "program args..." and no console input.
RunResult call_tool(const char* program, ToolEntry entry, const std::vector<std::string>& args);

// Runs a program's run function in-process in folder dir, with the given console input.
RunResult run_in(const char* program, rec::RunFunction run, const std::filesystem::path& dir,
                 const std::string& console_input = "");

// Where a run's standard output and error stream go instead of the runner's own files:
// a path relative to the run's folder or absolute (an output of the program, /dev/full),
// opened as a shell's "> file" opens it (created or emptied), or with append as ">> file"
// does (created or kept). RunResult::out and err then hold what that file holds
// afterwards when it is a regular file, else nothing.
struct Streams {
  std::string out, err;
  bool append = false;
};

// Runs the real executable bin/<program> of the build (found through the SUITE_BIN
// environment variable, else this build's bin/) in folder dir, console input from a file,
// with the given command-line arguments.
// With a memory_limit other than 0, the address space of the run is limited to that
// many bytes.
RunResult run_executable(const std::string& program, const std::filesystem::path& dir,
                         const std::string& console_input = "", const std::vector<std::string>& args = {},
                         std::size_t memory_limit = 0, const Streams& streams = {});

// A run of the real executable bin/<program> of the build (as run_executable finds it) in
// the background, in folder dir, while the test looks at what it does: started by the
// constructor, ended by end() or, if still running, killed by the destructor. Console
// input from the file `input` (a FIFO too; a relative name is taken in dir); standard
// output and error in files of dir (.console-out, .console-err, removed by end()) or
// where `streams` sends them; with a memory_limit other than 0, the address space of the
// run limited to that many bytes. run_executable is a BackgroundRun ended at once.
class BackgroundRun {
 public:
  BackgroundRun(const std::string& program, const std::filesystem::path& dir, const std::vector<std::string>& args,
                const std::filesystem::path& input = "/dev/null", const Streams& streams = {},
                std::size_t memory_limit = 0);
  ~BackgroundRun();
  BackgroundRun(const BackgroundRun&) = delete;
  BackgroundRun& operator=(const BackgroundRun&) = delete;

  // Whether the run has not ended yet.
  bool running();
  // Sends the signal (none for 0), waits for the run to end and returns what it gave
  // (status 128 + N for a run ended by signal N).
  RunResult end(int sig = 0);

 private:
  std::filesystem::path out_, err_;
  Streams streams_;
  int pid_ = -1;
  int wstatus_ = 0;
  bool ended_ = false;
};

// Whether the build runs under AddressSanitizer, which reserves more address space
// than any memory limit allows.
bool address_sanitized();

// The real executable of a program of this build (SUITE_BIN, else this build's bin/).
std::filesystem::path executable_path(const std::string& program);

// The user nobody, whom a test that runs as root becomes where root's privileges would
// hide what it checks (permissions, a process limit): none when there is no such user,
// or it is root.
struct UserIds {
  uid_t uid;
  gid_t gid;
};
std::optional<UserIds> nobody_user();
// In a child process: gives up root for the user (groups, group, then user); false when
// it cannot.
bool become_user(const UserIds& user);

// What checks that depend on file permissions gave in a child process that runs them
// without the privileges of root (checks that root passes whatever the permissions).
struct UnprivilegedResult {
  bool ran = false;                  // false: the checks could not run; skipped says why
  std::string skipped;
  std::vector<std::string> results;  // what the body returned
};

// Runs body in a forked child: as this user when it is not root; as root, after giving
// up root for the user nobody (groups, group, then user). The child's results come back
// through a pipe; an exception in body is reported as its single result.
UnprivilegedResult run_unprivileged(const std::function<std::vector<std::string>()>& body);

// The same with standard error on a pseudo-terminal, as on a user's screen: err holds
// what the terminal received (the terminal turns each line feed into CR LF).
RunResult run_executable_on_terminal(const std::string& program, const std::filesystem::path& dir,
                                     const std::string& console_input = "");

// Where the test data are: the folder of the bundled data (SUITE_DATA, else the
// source tree's data/), and a file or folder of the source tree by its path from the
// top (for example "earth_model/testdata" or "tools/c04_sample.txt").
std::filesystem::path data_dir();
std::filesystem::path source_path(const std::string& relative);

}  // namespace testing_support

// The runner of the bad input tables and the editors of their input files.
#include "bad_input.hpp"

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <stdexcept>
#include <thread>

namespace bad_input {

namespace ts = testing_support;
using namespace std::string_literals;

// The s suffix takes the length from the literal itself, so the NUL bytes stay in the string;
// without it the text would end at the first one.
const std::string kBinary = "\x1f\x8b\x08\x00\xc3\xa9\x00\xff\xfe\x7f\x01\x02\x03\x80\x81\x90\x1b[0m"
                            "\x00\x00\xde\xad\xbe\xef\x04\x05\x06\x07\x10\x11\x12\xa0\xa1\xa2"s;
const std::string kUnicodeMinus = "\xe2\x88\x92";
const std::string kMicro = "\xc2\xb5";

namespace {

// check_rows writes this text before a run and check_output expects it back for Left::Untouched.
// Naming the file in it makes a mix-up between two outputs show.
std::string earlier_content(const std::string& file) { return "earlier content of " + file + "\n"; }

// The regular files of a folder with their contents.
std::map<std::string, std::string> snapshot(const fs::path& dir) {
  std::map<std::string, std::string> files;
  for (const auto& e : fs::directory_iterator(dir)) {
    // Links and folders that a row put in place are left out: a folder has no text, and reading a
    // link to /dev/full would never end.
    if (e.is_symlink() || !e.is_regular_file()) continue;
    files[e.path().filename().string()] = ts::read_file(e.path());
  }
  return files;
}

// An ASSERT here returns from this function only, so the caller still goes on to the other outputs
// of the row.
void check_output(const Program& p, const std::string& what, const fs::path& dir, const Output& o) {
  const fs::path f = dir / o.file;
  const std::string where = p.name + ", " + what + ": " + o.file;
  if (o.state == Left::Absent) {
    // symlink_status looks at the name itself, so even a link whose target is gone counts as
    // existing.
    EXPECT_FALSE(fs::exists(fs::symlink_status(f))) << where << " exists";
    return;
  }
  if (o.state == Left::Folder) {
    EXPECT_TRUE(fs::is_directory(f) && fs::is_empty(f)) << where << " is no longer the empty folder";
    return;
  }
  ASSERT_TRUE(fs::is_regular_file(f)) << where << " is not a file";
  const std::string text = ts::read_file(f);
  switch (o.state) {
    case Left::Untouched: EXPECT_EQ(text, earlier_content(o.file)) << where; break;
    case Left::Empty: EXPECT_EQ(text, "") << where; break;
    case Left::Prefix: {
      const auto& ref = reference(p, o.file);
      // Checked first, so that a table asking for more records than the valid run wrote stops here
      // instead of being compared.
      ASSERT_LE(o.records, ref.size()) << where;
      EXPECT_EQ(text, ts::joined_lines(ref, o.records)) << where << " should hold the first " << o.records
                                              << " records of the valid run";
      break;
    }
    case Left::Whole: {
      const auto& ref = reference(p, o.file);
      // Compared inside EXPECT_TRUE so that a failure prints the two record counts and not both
      // files in full.
      EXPECT_TRUE(text == ts::joined_lines(ref))
          << where << " differs from the valid run's file (" << ts::read_lines(f).size() << " records against "
          << ref.size() << ")";
      break;
    }
    case Left::Begun: {
      const auto& ref = reference(p, o.file);
      const std::size_t n = ts::read_lines(f).size();
      EXPECT_GE(n, 1u) << where;
      EXPECT_TRUE(n <= ref.size() && text == ts::joined_lines(ref, n))
          << where << " is not the first " << n << " records of the valid run";
      break;
    }
    case Left::Records:
      EXPECT_EQ(ts::read_lines(f).size(), o.records) << where;
      // An empty file passes here because a row may ask for 0 records; Left::Some below has no
      // such exception.
      EXPECT_TRUE(text.empty() || text.back() == '\n') << where << " ends inside a record";
      break;
    case Left::Some:
      EXPECT_GE(ts::read_lines(f).size(), 1u) << where;
      EXPECT_TRUE(!text.empty() && text.back() == '\n') << where << " ends inside a record";
      break;
    // Both states returned before the switch; they are listed so that it names every value of
    // Left.
    case Left::Folder:
    case Left::Absent: break;
  }
}

}  // namespace

void check_outputs(const Program& p, const std::string& what, const fs::path& dir,
                   const std::vector<Output>& outputs) {
  for (const Output& o : outputs) check_output(p, what, dir, o);
}

// Two pipes join the test to the child: in carries the answers to its standard input, out brings
// back its console. The error stream goes to a file in the run's folder, so it cannot fill a pipe
// that nobody is reading.
LiveRun::LiveRun(const std::string& program, const fs::path& dir) : dir_(dir), err_file_(dir / ".console-err") {
  const fs::path exe = ts::executable_path(program);
  int in[2], out[2];
  if (pipe(in) != 0 || pipe(out) != 0) throw std::runtime_error("pipe failed");
  pid_ = fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  if (pid_ == 0) {
    // Must come before freopen, whose relative name then falls in dir and matches err_file_.
    if (chdir(dir.c_str()) != 0) _exit(127);
    dup2(in[0], 0);
    dup2(out[1], 1);
    if (!freopen(".console-err", "w", stderr)) _exit(127);
    // The child must not keep in[1]: while it held a write end of its own input, it would never
    // see that input end.
    close(in[0]), close(in[1]), close(out[0]), close(out[1]);
    // The signals the test sends take their default action whatever the test was given
    // (a shell starts a background job with interrupts ignored, nohup ignores hangups).
    for (const int sig : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) signal(sig, SIG_DFL);
    // A signal mask survives exec, so a signal blocked in the test would otherwise stay blocked in
    // the program.
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    execl(exe.c_str(), exe.c_str(), static_cast<char*>(nullptr));
    // Reached only when execl fails. _exit leaves out the exit handlers and stream buffers that
    // the child copied from the test.
    _exit(127);
  }
  // With the child's ends closed here, read on from_ can report the end of the console once the
  // run is over.
  close(in[0]);
  close(out[1]);
  to_ = in[1];
  from_ = out[0];
  // Writing to a run that has ended now returns an error, which answer reports, instead of killing
  // the test process. The setting is process-wide and outlasts this object.
  signal(SIGPIPE, SIG_IGN);
}

LiveRun::~LiveRun() {
  // end resets pid_ to -1, so a run that the test already ended is not signalled again. It also
  // closes to_, which leaves only from_ to close here.
  if (pid_ > 0) end(SIGKILL);
  if (from_ >= 0) close(from_);
  std::error_code ec;
  fs::remove(err_file_, ec);
}

void LiveRun::answer(const std::string& text) {
  // The text goes out in a single write, and a partial one fails the test. After end, to_ is -1
  // and this fails too.
  ASSERT_EQ(write(to_, text.data(), text.size()), static_cast<ssize_t>(text.size()));
}

void LiveRun::wait_for(const std::string& text, int count) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  auto seen = [&] {
    int n = 0;
    // Counts over all the output since the start, not just what is new: waiting for the second
    // showing of the same prompt takes count = 2. Stepping by one character also counts
    // overlapping matches.
    for (std::size_t at = out_.find(text); at != std::string::npos; at = out_.find(text, at + 1)) ++n;
    return n >= count;
  };
  while (!seen()) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    ASSERT_GT(left.count(), 0) << "no \"" << text << "\" on the console; it shows:\n" << out_;
    pollfd p{from_, POLLIN, 0};
    // A timeout or an interrupted poll goes round again, and the deadline check at the top decides
    // whether to give up.
    if (poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
    char buf[4096];
    const ssize_t n = read(from_, buf, sizeof buf);
    ASSERT_GT(n, 0) << "the console closed before \"" << text << "\"; it shows:\n" << out_ << err();
    out_.append(buf, static_cast<std::size_t>(n));
  }
}

void LiveRun::wait_for_files(const std::vector<std::string>& files) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  for (const std::string& f : files) {
    std::error_code ec;
    // For a missing file file_size returns the largest value, which is above 0, so the error code
    // has to be checked as well.
    while (!(fs::file_size(dir_ / f, ec) > 0 && !ec)) {
      ASSERT_LT(std::chrono::steady_clock::now(), deadline) << f << " is still empty after 60 s";
      siginfo_t info{};
      // WNOWAIT leaves an ended child to be collected later, so end can still get its status.
      // WNOHANG makes the call return at once, with si_pid 0 while the run goes on.
      ASSERT_EQ(waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT), 0);
      ASSERT_EQ(info.si_pid, 0) << "the run ended before " << f << " had begun to fill: " << err();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
}

// A second call returns -1, since the first has already collected the process.
int LiveRun::end(int sig) {
  if (pid_ <= 0) return -1;
  int wstatus = 0;
  bool ended = false;
  if (sig == SIGKILL) {
    // A stopped run stops on its way back from a system call, never inside one.
    kill(pid_, SIGSTOP);
    waitpid(pid_, &wstatus, WUNTRACED);
    // The run may have ended before the stop reached it. That waitpid has then collected it, so
    // neither another signal nor another wait may follow.
    ended = !WIFSTOPPED(wstatus);
  }
  if (sig != 0 && !ended) kill(pid_, sig);
  // Closed after the signal, so that the run meets the signal before the end of its input. With
  // sig 0 the closing alone has to end the run.
  if (to_ >= 0) close(to_);
  to_ = -1;
  if (!ended) waitpid(pid_, &wstatus, 0);
  pid_ = -1;
  // A run killed by SIGKILL (9) gives 137; one that exits by itself gives its own status.
  return WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
}

std::string LiveRun::err() const {
  std::error_code ec;
  // The child creates the file, so early in a run it may not be there yet.
  return fs::exists(err_file_, ec) ? ts::read_file(err_file_) : "";
}

// The first request for a program runs it in a folder of its own and keeps every output under the
// program's name; later requests only look up. The returned reference stays valid, since map
// entries do not move and none is erased. A failed run throws before anything is stored.
const std::vector<std::string>& reference(const Program& p, const std::string& file) {
  static std::map<std::string, std::map<std::string, std::vector<std::string>>> made;
  auto it = made.find(p.name);
  if (it == made.end()) {
    ts::TempDir dir;
    p.inputs(dir.path());
    const ts::RunResult r = ts::run_in(p.name.c_str(), p.run, dir.path(), p.console);
    if (r.status != 0) throw std::runtime_error("the valid run of " + p.name + " failed: " + r.err);
    std::map<std::string, std::vector<std::string>> outs;
    for (const std::string& o : p.outputs) outs[o] = ts::read_lines(dir / o);
    it = made.emplace(p.name, std::move(outs)).first;
  }
  auto f = it->second.find(file);
  if (f == it->second.end()) throw std::runtime_error(file + " is not an output of " + p.name);
  return f->second;
}

void check_rows(const Program& p, const std::vector<Row>& rows, bool executable) {
  for (const Row& row : rows) {
    SCOPED_TRACE(p.name + ": " + row.what);
    ts::TempDir dir;
    p.inputs(dir.path());
    // Written before the row's change, which may then remove an output or put a folder or link in
    // its place.
    for (const std::string& o : p.outputs) ts::write_file(dir / o, earlier_content(o));
    if (row.change) row.change(dir.path());
    // Taken after the change, so the edited inputs are what the run must leave alone. Listed
    // outputs and the error stream's file are dropped because they have checks of their own; an
    // output the row forgets to list must keep its earlier content.
    auto before = snapshot(dir.path());
    for (const Output& o : row.outputs) before.erase(o.file);
    if (!row.err_to.empty()) before.erase(row.err_to);

    const std::string console = row.console ? *row.console : p.console;
    // A row with a memory limit runs the real executable, limited unless the sanitizer
    // reserves the address space.
    const std::size_t limit = address_sanitized() ? 0 : row.memory_limit;
    // Redirecting the error stream, like limiting memory, needs a process of its own, so such rows
    // use the executable whatever the caller asked for.
    const ts::RunResult r = executable || row.memory_limit != 0 || !row.err_to.empty()
                                ? ts::run_executable(p.name, dir.path(), console, {}, limit, {"", row.err_to})
                                : ts::run_in(p.name.c_str(), p.run, dir.path(), console);
    EXPECT_EQ(r.status, row.status) << r.err;
    if (row.status == 0) {
      EXPECT_EQ(r.err, "");
    } else {
      EXPECT_TRUE(r.err.starts_with(p.name + ": ")) << r.err;
      // The first line feed must also be the last byte: "a\nb\n" has it at 1, not 3, and fails.
      EXPECT_TRUE(!r.err.empty() && r.err.find('\n') == r.err.size() - 1) << "not one line: " << r.err;
      // Whatever a row typed or put in a file, the report is a readable line of plain
      // text: no control character or escape sequence, no endless quote.
      EXPECT_LT(r.err.size(), 600u) << "a report too long to read";
      // For an empty report size() - 1 wraps to the largest value, which substr cuts back to an
      // empty text. Bytes above 127 fail whether char is signed or not.
      for (char c : r.err.substr(0, r.err.size() - 1))
        EXPECT_TRUE(c >= 0x20 && c < 0x7f) << "the report holds the byte " << int(static_cast<unsigned char>(c));
      for (const std::string& piece : row.report)
        EXPECT_NE(r.err.find(piece), std::string::npos) << "no \"" << piece << "\" in the report " << r.err;
    }
    for (const Output& o : row.outputs) check_output(p, row.what, dir.path(), o);
    auto after = snapshot(dir.path());
    for (const auto& [name, text] : before) {
      auto a = after.find(name);
      EXPECT_TRUE(a != after.end() && a->second == text) << name << " was changed by the run";
    }
  }
}

std::vector<Row> error_stream_rows(const Program& p) {
  std::vector<Row> rows;
  for (const std::string& target : p.outputs) {
    // The empty change and console mean valid inputs and valid answers, so the redirected error
    // stream is the only thing wrong.
    Row row{"the error stream on " + target, {}, {}, 2,
            {"cannot connect " + target + " (unit ", "): it is the file of the error stream (standard error)"}, {}};
    for (const std::string& o : p.outputs)
      if (o != target) row.outputs.push_back(untouched(o));
    // The target is not among the row's outputs, because it ends up holding the report. With
    // outputs A and B, the row for A lists only B as untouched.
    row.err_to = target;
    rows.push_back(std::move(row));
  }
  return rows;
}

// ---- Editing files.

std::vector<std::string> lines_of(const fs::path& file) { return ts::read_lines(file); }

void write_lines(const fs::path& file, const std::vector<std::string>& lines) {
  ts::write_file(file, ts::joined_lines(lines));
}

// Columns are bytes: kUnicodeMinus at column 34 fills 34 to 36. The text replaces as many bytes as
// it has, so later columns keep their place. A record number outside the file makes at() throw.
void set_columns(const fs::path& file, int record, int first, const std::string& text) {
  auto lines = lines_of(file);
  std::string& line = lines.at(static_cast<std::size_t>(record - 1));
  const std::size_t end = static_cast<std::size_t>(first - 1) + text.size();
  if (line.size() < end) line.resize(end, ' ');
  line.replace(static_cast<std::size_t>(first - 1), text.size(), text);
  write_lines(file, lines);
}

void replace_record(const fs::path& file, int record, const std::string& text) {
  auto lines = lines_of(file);
  lines.at(static_cast<std::size_t>(record - 1)) = text;
  write_lines(file, lines);
}

void keep_records(const fs::path& file, int n) {
  auto lines = lines_of(file);
  // An n above the number of records adds empty ones instead of failing.
  lines.resize(static_cast<std::size_t>(n));
  write_lines(file, lines);
}

void append_records(const fs::path& file, const std::vector<std::string>& more) {
  auto lines = lines_of(file);
  lines.insert(lines.end(), more.begin(), more.end());
  write_lines(file, lines);
}

void cut_records(const fs::path& file, std::size_t columns) {
  auto lines = lines_of(file);
  for (std::string& l : lines)
    if (l.size() > columns) l.resize(columns);
  write_lines(file, lines);
}

void lengthen_records(const fs::path& file, const std::string& text) {
  auto lines = lines_of(file);
  for (std::string& l : lines) l += text;
  write_lines(file, lines);
}

// Puts a carriage return before every line feed, so a text that already has both would get a
// second one. It serves console answers as well as files.
void to_crlf_text(std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  text = out;
}

void to_crlf(const fs::path& file) {
  std::string text = ts::read_file(file);
  to_crlf_text(text);
  ts::write_file(file, text);
}

void folder_in_place(const fs::path& file) {
  // The earlier file has to go first, since create_directory does not replace a file.
  fs::remove(file);
  fs::create_directory(file);
}

void link_to_full_disk(const fs::path& file) {
  fs::remove(file);
  // Opening /dev/full for writing works, but data written to it is refused with "No space left on
  // device", so the failure comes only when the program's output reaches the system.
  fs::create_symlink("/dev/full", file);
}

}  // namespace bad_input

/*
 * Gives tests scratch folders, whole-file access and several ways to run a program, with status,
 * output and error text collected in a RunResult. call_tool and run_in stay in this process and
 * use string streams. run_executable goes through BackgroundRun, which forks, redirects the
 * child's streams to files and reads them back after the child has been waited for;
 * run_executable_on_terminal does its own fork, because its error stream is a pseudo-terminal that
 * must be read while the program runs. The child of run_unprivileged instead keeps executing this
 * code and returns strings through a pipe.
 */
#include "test_support.hpp"

#include <grp.h>
#include <pwd.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <csignal>
#include <cstdio>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace testing_support {

TempDir::TempDir() {
  std::random_device rd;
  for (int attempt = 0; attempt < 100; ++attempt) {
    fs::path p = fs::temp_directory_path() / ("suite-test-" + std::to_string(getpid()) + "-" +
                                              std::to_string(rd()));
    // create_directory returns false when the name already exists, so a folder made by someone
    // else is never adopted and another number is drawn.
    if (fs::create_directory(p)) {
      path_ = p;
      return;
    }
  }
  throw std::runtime_error("cannot create a temporary folder");
}

TempDir::~TempDir() {
  std::error_code ec;
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  fs::remove_all(path_, ec);
}

ScopedVariable::ScopedVariable(const char* name, const std::optional<std::string>& value) : name_(name) {
  // The old value is copied before setenv or unsetenv runs, since either may invalidate the
  // pointer from getenv.
  if (const char* old = std::getenv(name)) old_ = old;
  if (value)
    setenv(name, value->c_str(), 1);
  else
    unsetenv(name);
}

ScopedVariable::~ScopedVariable() {
  if (old_)
    setenv(name_.c_str(), old_->c_str(), 1);
  else
    unsetenv(name_.c_str());
}

std::string read_file(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + file.string());
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void write_file(const fs::path& file, const std::string& text) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << text;
  if (!out) throw std::runtime_error("cannot write " + file.string());
}

std::map<std::string, std::string> folder_state(const fs::path& dir) {
  std::map<std::string, std::string> files;
  for (const auto& e : fs::directory_iterator(dir)) {
    // symlink_status examines the entry itself; status would follow a link and report its target,
    // so the link case would never be taken.
    const fs::file_status st = fs::symlink_status(e.path());
    files[e.path().filename().string()] = fs::is_symlink(st)        ? "<link to " + fs::read_symlink(e.path()).string() + ">"
                                          : fs::is_regular_file(st) ? read_file(e.path())
                                                                    : "<not a file>";
  }
  return files;
}

std::vector<std::string> read_lines(const fs::path& file) { return split_lines(read_file(file)); }

std::string joined_lines(const std::vector<std::string>& lines, std::size_t n) {
  std::string text;
  for (std::size_t i = 0; i < n && i < lines.size(); ++i) text += lines[i] + "\n";
  return text;
}

std::vector<std::string> split_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  // A last line without a line feed still counts, and empty text gives no lines: "a\n\nb" yields
  // "a", "" and "b".
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

std::string case_name(std::size_t index, std::string_view text) {
  std::string name = (index < 10 ? "0" : "") + std::to_string(index);
  bool gap = true;  // a "_" is due before the next word
  auto add = [&](std::string_view word) {
    if (gap) name += '_';
    gap = false;
    name += word;
  };
  // With index 3, "(F10.6)" becomes "03_F10p6": the opening bracket leaves the gap set, so "_"
  // comes before F, while the closing one sets a gap that no later word uses up.
  for (const char c : text) {
    // isalnum is undefined for negative values, and the hex digits below need the byte as 0 to
    // 255.
    const unsigned char u = static_cast<unsigned char>(c);
    if (u >= 0x80) {
      static const char hex[] = "0123456789ABCDEF";
      add(std::string{'x', hex[u >> 4], hex[u & 15]});
    } else if (std::isalnum(u)) {
      add(std::string(1, c));
    } else {
      switch (c) {
        case '-': add("minus"); break;
        case '+': add("plus"); break;
        case '*': add("star"); break;
        case '/': add("slash"); break;
        case '.': add("p"); break;
        default: gap = true;
      }
    }
  }
  const std::size_t longest = 72;
  // Cutting at the end leaves the index in front, which is what keeps names unique.
  if (name.size() > longest) name.resize(longest);
  return name;
}

RunResult call_tool(const char* program, ToolEntry entry, const std::vector<std::string>& args) {
  std::vector<const char*> argv{program};
  for (const std::string& a : args) argv.push_back(a.c_str());
  std::istringstream in;
  std::ostringstream out, err;
  RunResult r;
  r.status = entry(static_cast<int>(argv.size()), argv.data(), in, out, err);
  r.out = out.str();
  r.err = err.str();
  return r;
}

RunResult run_in(const char* program, rec::RunFunction run, const fs::path& dir,
                 const std::string& console_input) {
  std::istringstream in(console_input);
  std::ostringstream out, err;
  RunResult r;
  r.status = rec::run_program(program, run, in, out, err, dir);
  r.out = out.str();
  r.err = err.str();
  return r;
}

// A folder from the environment variable, else the one this build was configured with.
static fs::path env_path(const char* name, const char* built_in) {
  const char* v = std::getenv(name);
  // A variable set to an empty string counts as unset.
  return v && *v ? fs::path(v) : fs::path(built_in);
}

bool address_sanitized() {
#if defined(__SANITIZE_ADDRESS__)
  return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
  return true;
#else
  return false;
#endif
#else
  return false;
#endif
}

fs::path data_dir() { return env_path("SUITE_DATA", SUITE_DATA_DIR); }

fs::path source_path(const std::string& relative) { return fs::path(SUITE_SOURCE_DIR) / relative; }

fs::path executable_path(const std::string& program) { return env_path("SUITE_BIN", SUITE_BIN_DIR) / program; }

std::optional<UserIds> nobody_user() {
  const passwd* nobody = getpwnam("nobody");
  if (!nobody || nobody->pw_uid == 0) return std::nullopt;
  return UserIds{nobody->pw_uid, nobody->pw_gid};
}

bool become_user(const UserIds& user) {
  // The order matters: setgroups and setgid need the privileges that setuid gives up, so setuid
  // comes last.
  return setgroups(0, nullptr) == 0 && setgid(user.gid) == 0 && setuid(user.uid) == 0;
}

UnprivilegedResult run_unprivileged(const std::function<std::vector<std::string>()>& body) {
  UnprivilegedResult r;
  const bool root = geteuid() == 0;
  const std::optional<UserIds> nobody = root ? nobody_user() : std::nullopt;
  if (root && !nobody) {
    r.skipped = "the tests run as root and there is no user nobody to run the permission checks as";
    return r;
  }
  int fds[2];
  if (pipe(fds) != 0) throw std::runtime_error("pipe failed");
  // Empties the stdio buffers first; otherwise the child would inherit pending output and could
  // print it a second time.
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    close(fds[0]);
    // Status 3: root could not be given up.
    if (root && (!become_user(*nobody) || geteuid() == 0)) _exit(3);
    std::string text;
    try {
      // Each result ends with a NUL, which lets empty strings and line feeds through; a NUL inside
      // a result would split it in two.
      for (const std::string& s : body()) text += s + '\0';
    } catch (const std::exception& e) {
      text = std::string("exception: ") + e.what() + '\0';
    }
    // write may take only part of the text, so the loop continues from what was accepted.
    for (std::size_t done = 0; done < text.size();) {
      const ssize_t n = write(fds[1], text.data() + done, text.size() - done);
      if (n <= 0) _exit(4);
      done += static_cast<std::size_t>(n);
    }
    // _exit leaves without running the exit handlers and static destructors that the child copied
    // from the test process.
    _exit(0);
  }
  // While the parent holds a write end, its own read loop would never see the end of the pipe.
  close(fds[1]);
  std::string text;
  char buf[4096];
  // The pipe is drained before waitpid: a child with more text than the pipe holds would block in
  // write while the parent waited for it to exit.
  for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) text.append(buf, static_cast<std::size_t>(n));
  close(fds[0]);
  int wstatus = 0;
  waitpid(pid, &wstatus, 0);
  if (!WIFEXITED(wstatus) || WEXITSTATUS(wstatus) != 0) {
    r.skipped = WIFEXITED(wstatus) && WEXITSTATUS(wstatus) == 3
                    ? "the tests run as root, and root could not be given up for the user nobody"
                    : "the child process of the permission checks failed";
    return r;
  }
  r.ran = true;
  for (std::size_t from = 0, end; (end = text.find('\0', from)) != std::string::npos; from = end + 1)
    r.results.push_back(text.substr(from, end - from));
  return r;
}

// Joining dir with an absolute path yields that path alone, so a stream such as /dev/full is used
// unchanged. A child that fails before or at execv exits with 127, which end reports like any
// other status.
BackgroundRun::BackgroundRun(const std::string& program, const fs::path& dir, const std::vector<std::string>& args,
                             const fs::path& input, const Streams& streams, std::size_t memory_limit)
    : out_(dir / (streams.out.empty() ? ".console-out" : streams.out)),
      err_(dir / (streams.err.empty() ? ".console-err" : streams.err)),
      streams_(streams) {
  const fs::path exe = executable_path(program);
  const char* mode = streams.append ? "a" : "w";
  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    // Comes before the streams are opened, so that a relative input name is found in dir.
    if (chdir(dir.c_str()) != 0) _exit(127);
    if (!freopen(input.c_str(), "r", stdin) || !freopen(out_.c_str(), mode, stdout) ||
        !freopen(err_.c_str(), mode, stderr))
      _exit(127);
    if (memory_limit != 0) {
      const rlimit rl{memory_limit, memory_limit};
      // The limit survives execv, so it holds for the program from its start.
      if (setrlimit(RLIMIT_AS, &rl) != 0) _exit(127);
    }
    std::vector<char*> argv{const_cast<char*>(exe.c_str())};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(exe.c_str(), argv.data());
    _exit(127);
  }
  pid_ = pid;
}

BackgroundRun::~BackgroundRun() {
  // Waiting as well as killing keeps the child from being left as a zombie.
  if (!ended_) end(SIGKILL);
}

bool BackgroundRun::running() {
  if (ended_) return false;
  // A successful waitpid reaps the child and can't be repeated, so the status stays in wstatus_
  // and ended_ stops end from signalling a process number that may since have been reused.
  if (waitpid(pid_, &wstatus_, WNOHANG) == pid_) ended_ = true;
  return !ended_;
}

RunResult BackgroundRun::end(int sig) {
  if (!ended_) {
    if (sig != 0) kill(pid_, sig);
    while (waitpid(pid_, &wstatus_, 0) < 0 && errno == EINTR) {
    }
    ended_ = true;
  }
  RunResult r;
  // A run killed by SIGKILL, signal 9, gives 137.
  r.status = WIFEXITED(wstatus_) ? WEXITSTATUS(wstatus_) : 128 + WTERMSIG(wstatus_);
  std::error_code ec;
  // Reading only regular files matters for devices: a read of /dev/full would never come to an
  // end.
  r.out = fs::is_regular_file(out_, ec) ? read_file(out_) : "";
  r.err = fs::is_regular_file(err_, ec) ? read_file(err_) : "";
  // Only the runner's own files are removed; a stream that the caller named stays for the test to
  // look at.
  if (streams_.out.empty()) fs::remove(out_, ec);
  if (streams_.err.empty()) fs::remove(err_, ec);
  return r;
}

RunResult run_executable(const std::string& program, const fs::path& dir, const std::string& console_input,
                         const std::vector<std::string>& args, std::size_t memory_limit, const Streams& streams) {
  write_file(dir / ".console-in", console_input);
  // The input name is relative because the child opens it after changing to dir.
  RunResult r = BackgroundRun(program, dir, args, ".console-in", streams, memory_limit).end();
  fs::remove(dir / ".console-in");
  return r;
}

RunResult run_executable_on_terminal(const std::string& program, const fs::path& dir,
                                     const std::string& console_input) {
  fs::path exe = executable_path(program);
  write_file(dir / ".console-in", console_input);
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) throw std::runtime_error("no pseudo-terminal");
  const std::string slave = ptsname(master);
  // This process holds the terminal open too, so that a read of the master never ends
  // with EIO before the program has opened it, nor drops what the program wrote just
  // before it closed it: the screen is read until the program has ended and nothing is
  // left to read.
  const int held = open(slave.c_str(), O_RDWR | O_NOCTTY);
  if (held < 0) {
    close(master);
    throw std::runtime_error("no pseudo-terminal");
  }
  pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    close(master);
    close(held);
    const int fd = open(slave.c_str(), O_RDWR | O_NOCTTY);
    // Only descriptor 2 is put on the terminal; input and output are files, so the screen holds
    // just the error stream.
    if (fd < 0 || dup2(fd, 2) < 0 || chdir(dir.c_str()) != 0) _exit(127);
    close(fd);
    if (!freopen(".console-in", "r", stdin) || !freopen(".console-out", "w", stdout)) _exit(127);
    execl(exe.c_str(), exe.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  std::string screen;
  char buf[4096];
  int wstatus = 0;
  bool ended = false;
  for (;;) {
    pollfd p{master, POLLIN, 0};
    // The 20 ms timeout lets the loop notice the program's end even when it writes nothing; after
    // that, a timeout of 0 only collects what is left.
    const int ready = poll(&p, 1, ended ? 0 : 20);
    if (ready < 0 && errno == EINTR) continue;
    if (ready > 0 && (p.revents & POLLIN)) {
      const ssize_t n = read(master, buf, sizeof buf);
      if (n > 0) {
        screen.append(buf, static_cast<std::size_t>(n));
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
    }
    if (ended) break;  // the program has ended and its terminal holds nothing more
    // Setting ended does not leave the loop: another poll follows, so text written just before the
    // exit is still read.
    if (waitpid(pid, &wstatus, WNOHANG) == pid) ended = true;
  }
  close(held);
  close(master);
  RunResult r;
  r.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
  r.out = read_file(dir / ".console-out");
  r.err = screen;
  fs::remove(dir / ".console-in");
  fs::remove(dir / ".console-out");
  return r;
}

}  // namespace testing_support

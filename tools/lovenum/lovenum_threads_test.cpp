// lovenum's threads: every mode that solves under a limit on the processes of the user
// (ulimit -u) or on the address space (ulimit -v) with room for fewer threads than it
// asks for ends with one line and status 2, never with a crash; what needs no thread
// still runs; the count that ROTATION_SUITE_THREADS gives is the default, and a bad one
// is refused in one line.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "test_support.hpp"
#include "worker_pool.hpp"

namespace {

namespace ts = testing_support;

enum class Limit { None, Processes, AddressSpace };

struct LimitedRun {
  int status = -1;  // the exit status, 128 + N for signal N
  std::string out, err;
  std::string skipped;  // why the run could not be made
};

// bin/lovenum with args, under the limit: the processes of the user at 1 (as root, which
// the limit does not bind, the run gives up root for nobody first), or 512 MiB of address
// space. Standard output and error go to files opened before the limit is set.
LimitedRun lovenum(const std::vector<std::string>& args, Limit limit) {
  LimitedRun r;
  const bool give_up_root = limit == Limit::Processes && geteuid() == 0;
  const std::optional<ts::UserIds> nobody = give_up_root ? ts::nobody_user() : std::nullopt;
  if (give_up_root && !nobody) {
    r.skipped = "the tests run as root, which no process limit binds, and there is no user nobody";
    return r;
  }
  if (limit == Limit::AddressSpace && ts::address_sanitized()) {
    r.skipped = "AddressSanitizer reserves more address space than the limit leaves";
    return r;
  }
  const ts::TempDir dir;
  const std::string exe = ts::executable_path("lovenum").string();
  std::vector<std::string> line = {exe};
  line.insert(line.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : line) argv.push_back(a.data());
  argv.push_back(nullptr);
  const int out = open((dir / "out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  const int err = open((dir / "err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  const int in = open("/dev/null", O_RDONLY);
  if (out < 0 || err < 0 || in < 0) throw std::runtime_error("cannot open the files of the run");
  // Under AddressSanitizer the leak check at exit starts a thread of its own, which a
  // limit of one process refuses: the check is left out of such a run.
  std::optional<ts::ScopedVariable> no_leak_check;
  if (limit == Limit::Processes && ts::address_sanitized()) {
    const char* options = std::getenv("ASAN_OPTIONS");
    no_leak_check.emplace("ASAN_OPTIONS", std::string(options ? options : "") + ":detect_leaks=0");
  }
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    if (dup2(in, 0) < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0) _exit(120);
    if (give_up_root && !ts::become_user(*nobody)) _exit(121);
    if (limit != Limit::None) {
      const rlim_t value = limit == Limit::Processes ? 1 : rlim_t{512} << 20;
      const rlimit l{value, value};
      if (setrlimit(limit == Limit::Processes ? RLIMIT_NPROC : RLIMIT_AS, &l) != 0) _exit(122);
    }
    execv(exe.c_str(), argv.data());
    _exit(123);
  }
  close(out);
  close(err);
  close(in);
  int wstatus = 0;
  waitpid(pid, &wstatus, 0);
  r.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
  if (r.status >= 120 && r.status <= 123) {
    r.skipped = "the run could not be set up (step " + std::to_string(r.status - 120) + ")";
    return r;
  }
  r.out = ts::read_file(dir / "out");
  r.err = ts::read_file(dir / "err");
  return r;
}

struct Case {
  std::vector<std::string> args;
  Limit limit;
  std::optional<std::string> variable;  // ROTATION_SUITE_THREADS, unset when absent
  int status;
  std::string err_begins;  // the only line of standard error; "" for none
};

TEST(LovenumThreads, UnderLimitsAndTheVariable) {
  const std::string refused = "lovenum: cannot start ";
  const std::string bad_variable = "lovenum: ROTATION_SUITE_THREADS=\"x\" is not a thread count";
  const std::vector<std::string> degrees = {"--degrees", "1-1000", "prem"};
  const std::vector<std::string> green = {"--green", "1,10", "prem-noocean"};
  auto with = [](std::vector<std::string> args, const std::string& threads) {
    args.insert(args.begin(), {"--threads", threads});
    return args;
  };
  const Case cases[] = {
      // More threads than the limits leave: one line, status 2.
      {with(degrees, "256"), Limit::Processes, std::nullopt, 2, refused + "256 threads: the system refused thread 2 ("},
      {with(degrees, "256"), Limit::AddressSpace, std::nullopt, 2, refused + "256 threads: the system refused thread "},
      {with(green, "256"), Limit::Processes, std::nullopt, 2, refused + "256 threads: the system refused thread 2 ("},
      {with(green, "256"), Limit::AddressSpace, std::nullopt, 2, refused + "256 threads: the system refused thread "},
      // The count of the variable, when --threads is left out.
      {degrees, Limit::Processes, "4", 2, refused + "4 threads: the system refused thread 2 ("},
      {green, Limit::Processes, "4", 2, refused + "4 threads: the system refused thread 2 ("},
      // The Chandler period's pole tide solves 65 degrees and runs its transforms on
      // the threads too.
      {{"--chandler", "--threads", "8", "prem"}, Limit::Processes, std::nullopt, 2, refused + "8 threads: the system refused thread 2 ("},
      // What needs no thread runs under the limit: one thread.
      {with({"--degrees", "2-20", "prem"}, "1"), Limit::Processes, std::nullopt, 0, ""},
      {{"--chandler", "--threads", "1", "prem"}, Limit::Processes, std::nullopt, 0, ""},
      // A bad variable is refused in every mode that would take its count, and not
      // read where --threads is given.
      {{"--degrees", "2", "prem"}, Limit::None, "x", 2, bad_variable},
      {{"--green", "10", "prem-noocean"}, Limit::None, "x", 2, bad_variable},
      {{"--chandler", "prem"}, Limit::None, "x", 2, bad_variable},
      {{"--degrees", "2", "--threads", "2", "prem"}, Limit::None, "x", 0, ""},
  };
  for (const Case& c : cases) {
    std::string shown;
    for (const std::string& a : c.args) shown += " " + a;
    shown += c.limit == Limit::Processes ? " (ulimit -u 1)" : c.limit == Limit::AddressSpace ? " (ulimit -v)" : "";
    if (c.variable) shown = " ROTATION_SUITE_THREADS=" + *c.variable + shown;
    SCOPED_TRACE(shown);
    const ts::ScopedVariable variable(suite::THREADS_VARIABLE, c.variable);
    const LimitedRun r = lovenum(c.args, c.limit);
    if (!r.skipped.empty()) {
      std::cout << "[  SKIPPED ]" << shown << ": " << r.skipped << "\n";
      continue;
    }
    EXPECT_EQ(r.status, c.status) << r.err;
    if (c.status == 0) {
      EXPECT_EQ(r.err, "");
      EXPECT_NE(r.out, "");
      continue;
    }
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err.rfind(c.err_begins, 0), 0u) << r.err;
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
  }
}

}  // namespace

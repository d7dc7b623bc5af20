#include "run_guard.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/signalfd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <system_error>

#include "failure.hpp"

extern char** environ;

namespace fs = std::filesystem;

namespace polespec {

namespace {

constexpr int CAUGHT[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

}  // namespace

struct RunGuard::Saved {
  sigset_t caught;               // the signals the guard handles (those not ignored)
  sigset_t mask;                 // the signal mask of the thread before the guard
  struct sigaction size_limit;   // SIGXFSZ before the guard
  bool size_limit_set = false;
};

RunGuard::RunGuard() : saved_(new Saved) {
  sigset_t set;
  sigemptyset(&set);
  for (int sig : CAUGHT) {
    struct sigaction old {};
    if (::sigaction(sig, nullptr, &old) == 0 && old.sa_handler != SIG_IGN) sigaddset(&set, sig);
  }
  saved_->caught = set;
  pthread_sigmask(SIG_BLOCK, &set, &saved_->mask);
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  if (::sigaction(SIGXFSZ, nullptr, &saved_->size_limit) == 0 && saved_->size_limit.sa_handler != SIG_IGN)
    saved_->size_limit_set = ::sigaction(SIGXFSZ, &ignore, nullptr) == 0;
  signals_fd_ = ::signalfd(-1, &set, SFD_CLOEXEC);
  int err = errno;
  const bool piped = signals_fd_ >= 0 && ::pipe2(stop_, O_CLOEXEC) == 0;
  if (signals_fd_ >= 0) err = errno;
  if (signals_fd_ >= 0 && piped) {
    try {
      watcher_ = std::thread(&RunGuard::watch, this);
      return;
    } catch (const std::system_error& e) {
      release();
      throw rec::Failure(std::string("cannot start the thread that cleans up after a signal: ") + e.what());
    }
  }
  release();
  throw rec::Failure(std::string("cannot watch for signals: ") + std::strerror(err));
}

RunGuard::~RunGuard() { release(); }

void RunGuard::release() {
  if (watcher_.joinable()) {
    const char c = 0;
    while (::write(stop_[1], &c, 1) < 0 && errno == EINTR) {
    }
    watcher_.join();
  }
  {
    const auto held = hold();
    clean_up();
  }
  for (int fd : {signals_fd_, stop_[0], stop_[1]})
    if (fd >= 0) ::close(fd);
  signals_fd_ = stop_[0] = stop_[1] = -1;
  if (saved_ != nullptr) {
    if (saved_->size_limit_set) ::sigaction(SIGXFSZ, &saved_->size_limit, nullptr);
    // A signal that came after the watcher ended is delivered here, the clean-up done.
    pthread_sigmask(SIG_SETMASK, &saved_->mask, nullptr);
    delete saved_;
    saved_ = nullptr;
  }
}

fs::path RunGuard::scratch() {
  const auto held = hold();
  if (!scratch_.empty()) return scratch_;
  std::error_code ec;
  fs::path tmp = fs::temp_directory_path(ec);
  if (!ec) tmp = fs::absolute(tmp, ec);
  if (ec) throw rec::Failure("no scratch folder can be made: the temporary folder (TMPDIR) is no folder: " + ec.message());
  std::string pattern = (tmp / "polespec-XXXXXX").string();
  if (!::mkdtemp(pattern.data()))
    throw rec::Failure("no scratch folder can be made in " + tmp.string() + ": " + std::strerror(errno));
  scratch_ = pattern;
  return scratch_;
}

void RunGuard::track_file(const fs::path& file) {
  const auto held = hold();
  files_.push_back(file);
}

void RunGuard::forget_file(const fs::path& file) {
  const auto held = hold();
  for (std::size_t k = 0; k < files_.size(); ++k)
    if (files_[k] == file) {
      files_.erase(files_.begin() + static_cast<std::ptrdiff_t>(k));
      return;
    }
}

void RunGuard::track_folder(const fs::path& folder) {
  const auto held = hold();
  folders_.push_back(folder);
}

void RunGuard::forget_folders() {
  const auto held = hold();
  folders_.clear();
}

int RunGuard::run_child(const std::vector<std::string>& args, int out_fd) {
  std::vector<char*> argv;
  std::vector<std::string> copy = args;
  for (std::string& a : copy) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, out_fd, 1);
  posix_spawn_file_actions_adddup2(&actions, out_fd, 2);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  // The child gets the signal mask and the dispositions that the run had: what the
  // guard blocks or ignores for itself goes back to the default, what the caller
  // ignored stays ignored.
  sigset_t defaults = saved_->caught;
  if (saved_->size_limit_set) sigaddset(&defaults, SIGXFSZ);
  posix_spawnattr_setsigmask(&attr, &saved_->mask);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  pid_t pid = 0;
  int spawned;
  {
    // Under the lock: a signal handled now finds the child (and kills it), or finds none
    // and holds this thread here before it starts one.
    const auto held = hold();
    spawned = ::posix_spawnp(&pid, argv[0], &actions, &attr, argv.data(), environ);
    if (spawned == 0) child_ = pid;
  }
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  if (spawned != 0) {
    errno = spawned;
    return -1;
  }
  // Waited for without reaping first, so that its process number stays its own while
  // the watcher may still kill it.
  siginfo_t info {};
  while (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT) != 0 && errno == EINTR) {
  }
  {
    const auto held = hold();
    child_ = 0;
  }
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return status;
}

void RunGuard::watch() {
  pollfd p[2] = {{signals_fd_, POLLIN, 0}, {stop_[0], POLLIN, 0}};
  for (;;) {
    if (::poll(p, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (p[1].revents != 0) return;
    if (p[0].revents & POLLIN) {
      signalfd_siginfo si {};
      if (::read(signals_fd_, &si, sizeof si) == static_cast<ssize_t>(sizeof si)) end_by(static_cast<int>(si.ssi_signo));
    }
  }
}

void RunGuard::end_by(int sig) {
  mutex_.lock();  // held until the process ends: the run goes no further
  if (child_ > 0) {
    ::kill(child_, SIGKILL);
    siginfo_t info {};
    while (::waitid(P_PID, static_cast<id_t>(child_), &info, WEXITED | WNOWAIT) != 0 && errno == EINTR) {
    }
  }
  clean_up();
  ::signal(sig, SIG_DFL);
  sigset_t one;
  sigemptyset(&one);
  sigaddset(&one, sig);
  pthread_sigmask(SIG_UNBLOCK, &one, nullptr);
  ::raise(sig);
  ::_exit(128 + sig);
}

void RunGuard::clean_up() {
  for (const fs::path& f : files_) ::unlink(f.c_str());
  files_.clear();
  if (!scratch_.empty()) {
    // The run may still be making a file there (the chain's programs): tried again
    // until the folder is gone.
    std::error_code ec;
    for (int k = 0; k < 100 && fs::exists(scratch_, ec); ++k) fs::remove_all(scratch_, ec);
    scratch_.clear();
  }
  for (auto f = folders_.rbegin(); f != folders_.rend(); ++f) ::rmdir(f->c_str());
  folders_.clear();
}

}  // namespace polespec

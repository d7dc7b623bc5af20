// Outputs that replace a file only when they are complete.
#include "replacement.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <utility>

#include "failure.hpp"
#include "file_identity.hpp"
#include "record.hpp"

namespace rec {

namespace {

// The pending temporary files, for a signal handler: only what a handler may do
// (fixed buffers, unlink, raise). Eight at the most: the outputs of one run of a tool.
constexpr int MAX_PATH_TEXT = 4096;
constexpr int MAX_PENDING = 8;
// An entry whose first byte is zero is free. Any other entry holds a zero-terminated path that the
// handler will unlink.
char pending[MAX_PENDING][MAX_PATH_TEXT];
constexpr int CAUGHT[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGXFSZ};

// The signal is blocked while its own handler runs, so the raised one is delivered on return. By
// then the default action is back, and the process ends with that signal as its status.
extern "C" void remove_pending(int sig) {
  for (auto& path : pending)
    if (path[0] != '\0') ::unlink(path);
  ::signal(sig, SIG_DFL);
  ::raise(sig);
}

}  // namespace

struct ReplacementSignals::Saved {
  struct sigaction old[std::size(CAUGHT)] {};
  bool set[std::size(CAUGHT)] {};
};

ReplacementSignals::ReplacementSignals() : saved_(new Saved) {
  for (auto& path : pending) path[0] = '\0';
  for (std::size_t k = 0; k < std::size(CAUGHT); ++k) {
    // Skipping leaves set[k] false, so the destructor does not touch this signal either.
    if (::sigaction(CAUGHT[k], nullptr, &saved_->old[k]) != 0 || saved_->old[k].sa_handler == SIG_IGN) continue;
    struct sigaction sa {};
    sa.sa_handler = remove_pending;
    sigemptyset(&sa.sa_mask);
    // Blocking all five during the handler keeps a second signal from interrupting the removal
    // loop.
    for (int other : CAUGHT) sigaddset(&sa.sa_mask, other);
    saved_->set[k] = ::sigaction(CAUGHT[k], &sa, nullptr) == 0;
  }
}

ReplacementSignals::~ReplacementSignals() {
  for (std::size_t k = 0; k < std::size(CAUGHT); ++k)
    if (saved_->set[k]) ::sigaction(CAUGHT[k], &saved_->old[k], nullptr);
  for (auto& path : pending) path[0] = '\0';
  delete saved_;
}

Replacement::Replacement(std::string name_, std::filesystem::path target_)
    : name(std::move(name_)), target(std::move(target_)) {}

Replacement::~Replacement() {
  if (slot_ >= 0) pending[slot_][0] = '\0';
  // temp is empty for a device or when create() made no file. After a failed rename moved_ is
  // still false, so the temporary file goes here.
  if (!temp.empty() && !moved_) ::unlink(temp.c_str());
}

void Replacement::prepare() {
  namespace fs = std::filesystem;
  std::error_code ec;
  // A symbolic link is written through: the file it points at is replaced.
  if (fs::is_symlink(target, ec) && fs::exists(target, ec)) {
    // Resolving also changes the parent folder, so create() puts the temporary file beside the
    // real file, not beside the link.
    const fs::path resolved = fs::canonical(target, ec);
    if (!ec) target = resolved;
  }
  struct stat st {};
  if (::stat(target.c_str(), &st) != 0) return;  // a new file
  const std::string shown = shown_text(name);
  if (S_ISDIR(st.st_mode)) throw Failure("cannot write " + shown + ": it is a folder, not a file");
  if (S_ISFIFO(st.st_mode)) throw Failure("cannot write " + shown + ": it is a FIFO (named pipe), not a file");
  if (S_ISSOCK(st.st_mode)) throw Failure("cannot write " + shown + ": it is a socket, not a file");
  device = S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode);
  const std::string stream = console_stream(file_identity(target));
  if (!stream.empty())
    throw Failure("cannot write " + shown + ": it is the file of " + stream +
                  ", whose contents would be lost; nothing was written");
}

bool Replacement::commit() {
  if (device) return true;
  if (std::rename(temp.c_str(), target.c_str()) != 0) return false;
  done();
  return true;
}

void Replacement::create(const std::string& what) {
  if (device) return;
  // A target out/eop.txt gives out/.eop.txt.partial-XXXXXX. mkstemp overwrites the six X in place,
  // so pattern then holds the real name.
  std::string pattern = (target.parent_path() / ("." + target.filename().string() + ".partial-XXXXXX")).string();
  const int fd = ::mkstemp(pattern.data());
  if (fd < 0)
    throw Failure("cannot write " + what + " " + shown_text(name) + ": no temporary file can be made in folder " +
                  (target.parent_path().empty() ? std::string(".") : target.parent_path().string()) + ": " +
                  std::strerror(errno));
  temp = pattern;
  // A path of 4095 characters still fits with its terminator. A longer one, or one that finds no
  // free entry, keeps slot_ at -1 and is removed by the destructor alone.
  if (pattern.size() < MAX_PATH_TEXT) {
    for (int k = 0; k < MAX_PENDING; ++k) {
      if (pending[k][0] == '\0') {
        std::memcpy(pending[k], pattern.c_str(), pattern.size() + 1);
        slot_ = k;
        break;
      }
    }
  }
  struct stat st {};
  mode_t mode;
  if (::stat(target.c_str(), &st) == 0) {
    // The mask keeps the permission, set-id and sticky bits and drops the file type.
    mode = st.st_mode & 07777;
  } else {
    // The umask can be read only by setting it, so the second call puts it back. With a mask of
    // 022 a new file gets 0644, where mkstemp gave 0600.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }
  const bool ok = ::fchmod(fd, mode) == 0;
  // Saved first because close() may change errno.
  const int err = errno;
  ::close(fd);
  if (!ok) throw Failure("cannot set the mode of a temporary file for " + shown_text(name) + ": " + std::strerror(err));
}

void Replacement::sync() const {
  if (device) return;
  // fsync works on the file, not the descriptor, so a fresh one serves. Writers must have flushed
  // their own buffers before this call.
  const int fd = ::open(temp.c_str(), O_RDONLY);
  const bool ok = fd >= 0 && ::fsync(fd) == 0;
  const int err = errno;
  if (fd >= 0) ::close(fd);
  if (!ok) throw Failure("cannot flush " + shown_text(name) + " to disk: " + std::strerror(err));
}

void Replacement::done() {
  moved_ = true;
  if (slot_ >= 0) pending[slot_][0] = '\0';
}

}  // namespace rec

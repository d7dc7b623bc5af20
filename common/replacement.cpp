// Outputs that replace a file only when they are complete.
#include "replacement.hpp"

#include <fcntl.h>
#include <pthread.h>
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
// (fixed buffers, unlink, raise). Sixteen at the most: the outputs of one run of a tool.
constexpr int MAX_PATH_TEXT = 4096;
constexpr int MAX_PENDING = 16;
// A slot is free when its first byte is null. The table belongs to the whole process, so it is
// emptied as a unit only where the handlers are set up or taken down.
char pending[MAX_PENDING][MAX_PATH_TEXT];
constexpr int CAUGHT[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGXFSZ};

// Unlinks the file of each used slot, then restores the default action and raises the signal
// again. The signal is blocked while its handler runs, so the raised one takes effect on return
// and the parent process sees a death by that signal.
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

// Empties the table before the first handler is installed, so that the handler cannot act on stale
// paths.
ReplacementSignals::ReplacementSignals() : saved_(new Saved) {
  for (auto& path : pending) path[0] = '\0';
  for (std::size_t k = 0; k < std::size(CAUGHT); ++k) {
    // A signal ignored on entry stays ignored, as SIGHUP is under nohup; set[k] remains false and
    // the destructor leaves that signal alone.
    if (::sigaction(CAUGHT[k], nullptr, &saved_->old[k]) != 0 || saved_->old[k].sa_handler == SIG_IGN) continue;
    struct sigaction sa {};
    sa.sa_handler = remove_pending;
    sigemptyset(&sa.sa_mask);
    // The other caught signals are held back while the handler runs, so a second one cannot end
    // the process halfway through the removals.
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

// A file renamed into place has moved_ set and is left alone; in every other case the temporary
// file goes and the target keeps its old contents.
Replacement::~Replacement() {
  if (slot_ >= 0) pending[slot_][0] = '\0';
  if (!temp.empty() && !moved_) ::unlink(temp.c_str());
}

// Must run before create(): it may change target to the file behind a link, which decides the
// folder of the temporary file, and it sets device, which the later steps test.
void Replacement::prepare() {
  namespace fs = std::filesystem;
  std::error_code ec;
  // A symbolic link is written through: the file it points at is replaced.
  if (fs::is_symlink(target, ec) && fs::exists(target, ec)) {
    const fs::path resolved = fs::canonical(target, ec);
    if (!ec) target = resolved;
  }
  struct stat st {};
  if (::stat(target.c_str(), &st) != 0) return;  // a new file
  const std::string shown = shown_text(name);
  if (S_ISDIR(st.st_mode)) throw Failure("cannot write " + shown + ": it is a folder, not a file");
  if (S_ISFIFO(st.st_mode)) throw Failure("cannot write " + shown + ": it is a FIFO (named pipe), not a file");
  if (S_ISSOCK(st.st_mode)) throw Failure("cannot write " + shown + ": it is a socket, not a file");
  // A device is written directly. Renaming a file over it would put a regular file in place of the
  // device node, so create(), sync() and commit() do nothing for it.
  device = S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode);
  const std::string stream = console_stream(file_identity(target));
  if (!stream.empty())
    throw Failure("cannot write " + shown + ": it is the file of " + stream +
                  ", whose contents would be lost; nothing was written");
}

// On false, errno is still that of rename, and OutputSet::commit reads it for its report.
bool Replacement::commit() {
  if (device) return true;
  if (std::rename(temp.c_str(), target.c_str()) != 0) return false;
  done();
  return true;
}

void Replacement::create(const std::string& what) {
  if (device) return;
  // The temporary file sits beside its target because rename cannot cross file systems. For
  // out/a.txt the pattern is out/.a.txt.partial-XXXXXX, whose last six characters mkstemp
  // overwrites in place.
  std::string pattern = (target.parent_path() / ("." + target.filename().string() + ".partial-XXXXXX")).string();
  // The signals that remove the pending files wait while the file is made and entered
  // among them, so that none comes between the two and leaves the file behind.
  sigset_t caught, before;
  sigemptyset(&caught);
  for (int sig : CAUGHT) sigaddset(&caught, sig);
  ::pthread_sigmask(SIG_BLOCK, &caught, &before);
  const int fd = ::mkstemp(pattern.data());
  // Saved at once, since the calls up to the report may change errno.
  const int made = errno;
  if (fd >= 0 && pattern.size() < MAX_PATH_TEXT) {
    for (int k = 0; k < MAX_PENDING; ++k) {
      if (pending[k][0] == '\0') {
        std::memcpy(pending[k], pattern.c_str(), pattern.size() + 1);
        slot_ = k;
        break;
      }
    }
  }
  ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
  if (fd < 0)
    throw Failure("cannot write " + what + " " + shown_text(name) + ": no temporary file can be made in folder " +
                  shown_text(target.parent_path().empty() ? std::string(".") : target.parent_path().string()) +
                  ": " + std::strerror(made));
  // From here the destructor removes the file, also when a later step of this function throws.
  temp = pattern;
  struct stat st {};
  mode_t mode;
  // mkstemp makes the file private to its owner, so the mode is set explicitly: that of the file
  // being replaced, or for a new file what the umask leaves, such as 0644 under umask 022.
  if (::stat(target.c_str(), &st) == 0) {
    mode = st.st_mode & 07777;
  } else {
    // The umask can be read only by setting it, hence the second call that puts it back.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }
  const bool ok = ::fchmod(fd, mode) == 0;
  const int err = errno;
  ::close(fd);
  if (!ok) throw Failure("cannot set the mode of a temporary file for " + shown_text(name) + ": " + std::strerror(err));
}

// Run before the rename, so that after a system crash the target's name does not lead to data that
// never reached the disk.
void Replacement::sync() const {
  if (device) return;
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

OutputSet::OutputSet(TempFileWatch* watch) : watch_(watch) {
  if (!watch_) signals_.emplace();
}

// The outputs are cleared here rather than by member destruction, so that forgetting and unlinking
// happen under one hold of the watch's lock.
OutputSet::~OutputSet() {
  const auto held = hold();
  for (const auto& r : outputs_)
    if (watch_ && !r->temp.empty()) watch_->forget_file(r->temp);
  outputs_.clear();  // the temporary files not moved into place removed
}

// Without a watch the returned lock owns no mutex and holding it has no effect.
std::unique_lock<std::recursive_mutex> OutputSet::hold() const {
  return watch_ ? watch_->hold() : std::unique_lock<std::recursive_mutex>();
}

namespace {

// "the EOP output b.eops is the C04 file a.txt under another name; nothing was written"
std::string same_as(const NamedFile& out, const NamedFile& other) {
  return out.role + " " + shown_text(out.name) + " is " + other.role + " " + shown_text(other.name) +
         (out.name == other.name ? "" : " under another name") + "; nothing was written";
}

// "a", "a, b": the names shown.
std::string listed(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& n : names) text += (text.empty() ? "" : ", ") + shown_text(n);
  return text;
}

}  // namespace

// Checks against the outputs added so far, as add() checks against the inputs, so a clash is found
// in whichever order the two are called. Identities are compared, which also finds one file under
// two names.
void OutputSet::input(const NamedFile& file) {
  const FileIdentity id = file_identity(file.path);
  for (const NamedFile& out : named_)
    if (same_file(id, file_identity(out.path))) throw Failure(same_as(out, file));
  inputs_.push_back(file);
}

Replacement& OutputSet::add(const NamedFile& file, const std::string& what) {
  const FileIdentity id = file_identity(file.path);
  for (const NamedFile& in : inputs_)
    if (same_file(id, file_identity(in.path))) throw Failure(same_as(file, in));
  for (const NamedFile& out : named_)
    if (same_file(id, file_identity(out.path))) throw Failure(same_as(file, out));
  auto r = std::make_unique<Replacement>(file.name, file.path);
  r->what = what;
  r->prepare();
  // Creating and tracking share one hold, so nobody else holding the lock finds a temporary file
  // that the watch does not know.
  const auto held = hold();
  r->create(what);
  if (watch_ && !r->temp.empty()) watch_->track_file(r->temp);
  named_.push_back(file);
  outputs_.push_back(std::move(r));
  // The reference stays valid as more outputs are added, because the vector holds pointers and not
  // the objects.
  return *outputs_.back();
}

std::string OutputSet::failed_write(const Replacement& output, const std::string& reason) const {
  // With a device among the outputs the report cannot promise that nothing changed, since bytes
  // may have gone to it already.
  bool device = false;
  for (const auto& r : outputs_) device = device || r->device;
  return "cannot write " + output.what + " " + shown_text(output.name) + ": " + reason +
         (device ? "" : "; no file was changed");
}

void OutputSet::write(Replacement& output, const std::string& text) const {
  const int fd = ::open(output.written().c_str(), O_WRONLY | O_CLOEXEC | (output.device ? 0 : O_TRUNC));
  if (fd < 0) throw Failure(failed_write(output, std::strerror(errno)));
  // A write may take only part of the text: if 4096 of 10000 bytes go out, the next call starts at
  // byte 4096. Empty text skips the loop and leaves an empty file.
  for (std::size_t done = 0; done < text.size();) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    // A result of zero counts as an I/O error; otherwise the loop could repeat without progress.
    if (n <= 0) {
      const int err = n < 0 ? errno : EIO;
      ::close(fd);
      throw Failure(failed_write(output, std::strerror(err)));
    }
    done += static_cast<std::size_t>(n);
  }
  // Some file systems report a failed write only at close.
  if (::close(fd) != 0) throw Failure(failed_write(output, std::strerror(errno)));
}

std::vector<std::string> OutputSet::commit() {
  const auto held = hold();
  // Every file is flushed before the first rename, so a flush failure leaves all targets as they
  // were.
  for (const auto& r : outputs_) r->sync();
  std::vector<std::string> names, replaced;
  // Each rename is atomic but the set is not. If the second of a, b and c fails, the report says
  // that a was replaced already and that b, c were not changed.
  for (std::size_t k = 0; k < outputs_.size(); ++k) {
    Replacement& r = *outputs_[k];
    if (!r.commit()) {
      const std::string reason = std::strerror(errno);
      std::vector<std::string> rest;
      for (std::size_t j = k; j < outputs_.size(); ++j)
        if (!outputs_[j]->device) rest.push_back(outputs_[j]->name);
      throw Failure("cannot move " + r.what + " into place as " + shown_text(r.name) + ": " + reason + "; " +
                    (replaced.empty() ? std::string("nothing was changed")
                                      : listed(replaced) + (replaced.size() == 1 ? " was" : " were") +
                                            " replaced already, " + listed(rest) +
                                            (rest.size() == 1 ? " was" : " were") + " not changed"));
    }
    if (!r.device) {
      if (watch_) watch_->forget_file(r.temp);
      replaced.push_back(r.name);
    }
    names.push_back(r.name);
  }
  return names;
}

// The output is checked and its temporary file made before make() runs, so an unusable name is
// reported before the work is done. If make() throws, the temporary file is removed and the target
// is untouched.
void write_whole(const NamedFile& output, const std::string& what, const std::vector<NamedFile>& inputs,
                 const std::function<std::string()>& make) {
  OutputSet outputs;
  for (const NamedFile& in : inputs) outputs.input(in);
  Replacement& r = outputs.add(output, what);
  const std::string text = make();
  outputs.write(r, text);
  outputs.commit();
}

}  // namespace rec

#include "folder_lock.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "failure.hpp"
#include "record.hpp"

namespace rec {

FolderLock::FolderLock(const std::filesystem::path& folder, const std::string& shown) {
  const std::filesystem::path path = folder.empty() ? std::filesystem::path(".") : folder;
  fd_ = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd_ < 0) {
    const int err = errno;
    // A folder that may be written but not listed cannot be opened to lock: the run goes
    // on unlocked, and its writes there say what goes wrong.
    if (err == EACCES) return;
    throw Failure("cannot write in folder " + shown_text(shown) + ": " + std::strerror(err));
  }
  int r;
  do r = ::flock(fd_, LOCK_EX | LOCK_NB);
  while (r != 0 && errno == EINTR);
  if (r != 0 && errno == EWOULDBLOCK) {
    ::close(fd_);
    fd_ = -1;
    throw Failure("cannot write in folder " + shown_text(shown) +
                  ": another run is writing there (the folder is locked); run one at a time in a folder");
  }
  // Any other refusal: the file system keeps no such locks.
}

FolderLock::~FolderLock() {
  if (fd_ >= 0) ::close(fd_);
}

}  // namespace rec

// A lock on a folder for one run of a tool, so that two runs that write into the same
// folder at once cannot leave it holding the outputs of both.
//
// The lock is an exclusive flock on the folder itself (opened read-only), taken without
// waiting: a second run that asks for a folder that another holds is refused at once,
// before it has read or written anything. Nothing is made in the folder, so nothing is
// left behind; the system drops the lock when the process ends, however it ends.
//
// Watch for: flock locks belong to an open folder, so one process locks a folder once
// (a second FolderLock on the same folder in the same process is refused too: the
// caller locks each distinct folder once). A file system without flock (some network
// file systems) gives no lock; the run then goes on unlocked, as it would have done
// without this class. Only runs that take the lock are kept apart.
#pragma once

#include <filesystem>
#include <string>

namespace rec {

class FolderLock {
 public:
  // Given the folder and its name as reports give it, locks the folder for the life of
  // the object. Throws Failure "cannot write in folder NAME: another run is writing
  // there (the folder is locked); run one at a time in a folder" when another holds it,
  // and a Failure naming the reason when the folder cannot be opened (one that may be
  // written but not listed goes unlocked: its writes report what goes wrong there).
  FolderLock(const std::filesystem::path& folder, const std::string& shown);
  ~FolderLock();
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

 private:
  int fd_ = -1;
};

}  // namespace rec

// file_identity, same_file: whether two names reach one file.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>

namespace rec {

// What tells a file apart: its device and inode when it exists, and its weakly
// canonical path (symbolic links of the existing part resolved, "." and ".." removed).
struct FileIdentity {
  bool exists = false;
  dev_t dev = 0;
  ino_t ino = 0;
  std::filesystem::path canon;
};

// file_identity: given a path, returns its identity (following symbolic links).
FileIdentity file_identity(const std::filesystem::path& path);

// same_file: whether two identities are one file. Two existing files are one when
// their device and inode agree, so another spelling of a path, a symbolic link and a
// hard link are all seen; otherwise (a file still to be created) when their canonical
// paths agree.
//
// Watch for: the answer holds at the moment of the call; a file created or renamed
// afterwards is not seen.
bool same_file(const FileIdentity& a, const FileIdentity& b);

// console_stream: the name of the process's standard stream ("standard input",
// "standard output", "standard error") whose file is the existing file id, or an
// empty text. A terminal or another character device (/dev/null) is never named: it
// may be a stream and a tool's file at once, nothing is lost there.
std::string console_stream(const FileIdentity& id);

}  // namespace rec

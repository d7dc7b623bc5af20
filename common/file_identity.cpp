/*
 * Reduces a path to device, inode and cleaned path, so that open_unit can compare a file with the
 * connected ones before creating it.
 */
#include "file_identity.hpp"

#include <sys/stat.h>

namespace fs = std::filesystem;

namespace rec {

FileIdentity file_identity(const fs::path& path) {
  FileIdentity id;
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0) {
    id.exists = true;
    id.dev = st.st_dev;
    id.ino = st.st_ino;
  }
  std::error_code ec;
  id.canon = fs::weakly_canonical(path, ec);
  // When links cannot be resolved, the path is cleaned as text alone, its symbolic links left in
  // place.
  if (ec) id.canon = fs::absolute(path, ec).lexically_normal();
  return id;
}

bool same_file(const FileIdentity& a, const FileIdentity& b) {
  if (a.exists && b.exists) return a.dev == b.dev && a.ino == b.ino;
  return a.canon == b.canon;
}

std::string console_stream(const FileIdentity& id) {
  static const char* const names[3] = {"standard input", "standard output", "standard error"};
  // A missing file has only placeholder zeros in dev and ino.
  if (!id.exists) return "";
  for (int fd = 0; fd < 3; ++fd) {
    struct stat st {};
    if (::fstat(fd, &st) != 0 || S_ISCHR(st.st_mode)) continue;
    if (st.st_dev == id.dev && st.st_ino == id.ino) return names[fd];
  }
  return "";
}

}  // namespace rec

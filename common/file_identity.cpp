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
  if (ec) id.canon = fs::absolute(path, ec).lexically_normal();
  return id;
}

bool same_file(const FileIdentity& a, const FileIdentity& b) {
  if (a.exists && b.exists) return a.dev == b.dev && a.ino == b.ino;
  return a.canon == b.canon;
}

}  // namespace rec

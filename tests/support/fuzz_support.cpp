/*
 * Gives a fuzz target a folder named after its process id and writes each input there as a whole
 * file, aborting if one cannot be opened or written in full.
 */
#include "fuzz_support.hpp"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace fuzz_support {

const std::filesystem::path& work_dir() {
  static const std::filesystem::path dir = [] {
    auto d = std::filesystem::temp_directory_path() / ("suite-fuzz-" + std::to_string(getpid()));
    std::filesystem::create_directories(d);
    return d;
  }();
  return dir;
}

void write_input(const std::uint8_t* data, std::size_t size) { write_named("input", data, size); }

void write_named(const std::string& name, const std::uint8_t* data, std::size_t size) {
  std::FILE* f = std::fopen((work_dir() / name).c_str(), "wb");
  if (!f) std::abort();
  // Size 0 skips fwrite and leaves an empty file.
  if (size && std::fwrite(data, 1, size, f) != size) std::abort();
  std::fclose(f);
}

}  // namespace fuzz_support

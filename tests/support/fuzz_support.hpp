// What the fuzz targets share: a private working folder for the file units.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

namespace fuzz_support {

// A folder of this process's own, made once, in which the targets write their
// one-record input files.
const std::filesystem::path& work_dir();

// Writes the fuzz input as the whole content of the file "input" in work_dir().
void write_input(const std::uint8_t* data, std::size_t size);

// Writes the bytes as the whole content of the named file in work_dir().
void write_named(const std::string& name, const std::uint8_t* data, std::size_t size);

}  // namespace fuzz_support

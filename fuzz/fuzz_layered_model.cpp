// Fuzzes the reader of layered Earth model files of the Love number solver: the input
// is the whole model file, read and checked as lovenum --degrees reads it (a file in
// brindor's layout goes to brindor's reader). Each input either reads or is refused
// with a Failure.
#include <cstdint>
#include <string>

#include "failure.hpp"
#include "fuzz_support.hpp"
#include "love_solver.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz_support::write_named("model.txt", data, size);
  try {
    love::read_model((fuzz_support::work_dir() / "model.txt").string());
  } catch (const rec::Failure&) {
  }
  return 0;
}

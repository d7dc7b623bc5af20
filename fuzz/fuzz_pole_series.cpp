// Fuzzes polespec's reader of a pole series: the input is the whole file, its layout
// (C04, EOP series or dated pole file) told from its first line, then read and checked
// as polespec reads it before it resamples. Each input either reads or is refused with
// a Failure.
#include <cstdint>
#include <string>

#include "failure.hpp"
#include "fuzz_support.hpp"
#include "input.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz_support::write_named("series", data, size);
  try {
    polespec::read_series((fuzz_support::work_dir() / "series").string(), polespec::Layout::Auto);
  } catch (const rec::Failure&) {
  }
  return 0;
}

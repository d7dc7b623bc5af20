// Fuzzes free-form console input: integers and Reals read from arbitrary console
// text, several statements in a row, each either filled or refused with a Failure.
#include <sstream>
#include <string>

#include "fuzz_support.hpp"
#include "record.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  std::ostringstream out;
  rec::Units units(in, out, fuzz_support::work_dir());
  double sl = 0, tmid = 0;
  std::int32_t n1 = 0, n2 = 0, k = 0;
  try {
    units.read_list({sl, tmid});
    units.read_list({n1, n2});
    units.read_list({k});
    units.read_list({sl, n1, tmid, n2});
  } catch (const rec::Failure&) {
  }
  return 0;
}

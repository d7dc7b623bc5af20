// Fuzzes c04eops's reader of a daily C04 file: the input is the text of the file, read
// line by line under the record layer's cap, and, when it reads, the days that the two
// series need chosen from it. Each input either reads or is refused with a Failure.
#include <cstdint>
#include <sstream>
#include <string>

#include "c04.hpp"
#include "c04eops.hpp"
#include "failure.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  try {
    const std::vector<C04Day> days = read_c04_text(in, "input");
    eops_records(days);
    nut_records(days);
  } catch (const rec::Failure&) {
  }
  return 0;
}

// Fuzzes the I, F and A field readers: the input is one file whose records are read
// under formats that hold every kind of input element; each field either reads or
// is refused with a Failure.
#include <sstream>
#include <string>

#include "fuzz_support.hpp"
#include "record.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const rec::Format formats[] = {
      rec::Format("(I5)"), rec::Format("(F10.6)"), rec::Format("(1X,F12.6,2F9.6,I7,A7,2X,A3)"),
      rec::Format("(A20)"), rec::Format("(4I5,D15.7)"), rec::Format("(F7.2,F12.4,2F16.6,A33,A3)")};
  fuzz_support::write_input(data, size);
  std::istringstream in;
  std::ostringstream out;
  rec::Units units(in, out, fuzz_support::work_dir());
  units.open_unit(1, "input", rec::Status::OLD);
  std::int32_t i[4] = {};
  double r[3] = {};
  std::string a7(7, ' '), a3(3, ' '), a20(20, ' '), a8(8, ' ');
  rec::Complex z;
  for (int n = 0; n < 12; ++n) {
    try {
      switch (n % 6) {
        case 0: units.read_formatted(1, formats[0], {i[0]}); break;
        case 1: units.read_formatted(1, formats[1], {r[0]}); break;
        case 2: units.read_formatted(1, formats[2], {r[0], r[1], r[2], i[0], a7, a3}); break;
        case 3: units.read_formatted(1, formats[3], {a20}); break;
        case 4: units.read_formatted(1, formats[4], {std::span<std::int32_t>(i), r[0]}); break;
        case 5: units.read_formatted(1, formats[5], {r[0], z, r[1], a8, a8}); break;
      }
    } catch (const rec::Failure&) {
      // A malformed field or the end of the file: refused with a report, as it must be.
    }
  }
  units.close_all();
  return 0;
}

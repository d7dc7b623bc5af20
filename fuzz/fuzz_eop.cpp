// Fuzzes the reading of EOP records: the input is a file of records read one by one
// under the 31-field EOP format, as the extraction program reads them.
#include <sstream>
#include <string>

#include "fuzz_support.hpp"
#include "pole_series.hpp"
#include "record.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const rec::Format& eop = pole::EOP_FORMAT;
  fuzz_support::write_input(data, size);
  std::istringstream in;
  std::ostringstream out;
  rec::Units units(in, out, fuzz_support::work_dir());
  units.open_unit(1, "input", rec::Status::OLD);
  double f[25] = {};
  std::int32_t i17 = 0;
  std::string a18(7, ' '), a23(3, ' '), a24(3, ' '), a28(3, ' '), a29(3, ' '), a30(33, ' '),
      a31(33, ' ');
  for (int n = 0; n < 4; ++n) {
    try {
      units.read_formatted(1, eop, {f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7], f[8], f[9],
                                    f[10], f[11], f[12], f[13], f[14], f[15], i17, a18, f[16],
                                    f[17], f[18], f[19], a23, a24, f[20], f[21], f[22], a28, a29,
                                    a30, a31});
    } catch (const rec::Failure&) {
      break;
    }
  }
  units.close_all();
  return 0;
}

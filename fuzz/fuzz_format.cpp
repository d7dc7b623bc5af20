// Fuzzes the format text parser and the walk of a format: any text either parses or is
// refused with std::invalid_argument, and a parsed format writes a few items of each
// kind and reads them back from a short file (records shorter and longer than the
// format, a CR LF line end) without fault.
#include <complex>
#include <sstream>
#include <stdexcept>
#include <string>

#include "fuzz_support.hpp"
#include "record.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  try {
    rec::Format format(text);
    std::istringstream in;
    std::ostringstream out;
    rec::Units units(in, out, fuzz_support::work_dir());
    std::int32_t i = -12345;
    double r = 3.25e-7;
    rec::Complex z(-1.5, 2.0e120);
    std::string a(8, 'x');
    try {
      units.write_formatted(6, format, {i, r, z, a});
    } catch (const rec::Failure&) {
    } catch (const std::invalid_argument&) {
    }
    static const bool written = [] {
      const char text[] = " 12 1.5D+02  -3.25 fsolns.dat\r\n\n  7    123456  1.0E-3 x\n";
      fuzz_support::write_named("records", reinterpret_cast<const std::uint8_t*>(text), sizeof text - 1);
      return true;
    }();
    (void)written;
    units.open_unit(1, "records", rec::Status::OLD);
    try {
      units.read_formatted(1, format, {i, r, z, a});
    } catch (const rec::Failure&) {
    } catch (const std::invalid_argument&) {
    }
    units.close_all();
  } catch (const std::invalid_argument&) {
  }
  return 0;
}

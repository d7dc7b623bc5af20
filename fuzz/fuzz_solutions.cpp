// Fuzzes lovenum's readers of a brindor run: the input is read as fsolns.dat (the
// model's title, the degree, period and azimuthal number and the series terms) and as
// a solution file fs1.dat (its records counted under the record layer's cap, its first
// and last record read). Each either reads or is refused with a Failure.
#include <cstdint>
#include <sstream>
#include <string>

#include "fuzz_support.hpp"
#include "record.hpp"
#include "solution_reader.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz_support::write_named("fsolns.dat", data, size);
  std::istringstream in;
  std::ostringstream out;
  rec::Units units(in, out, fuzz_support::work_dir());
  try {
    units.open_unit(2, "fsolns.dat", rec::Status::OLD);
    earth::read_fsolns(units, 2, "fsolns.dat");
  } catch (const rec::Failure&) {
  }
  units.close_all();
  // The same bytes as a solution file, on a unit table of its own.
  rec::Units table_units(in, out, fuzz_support::work_dir());
  try {
    table_units.open_unit(3, "fsolns.dat", rec::Status::OLD);
    earth::read_solution_table(table_units, 3, fuzz_support::work_dir() / "fsolns.dat");
  } catch (const rec::Failure&) {
  }
  table_units.close_all();
  return 0;
}

// Fuzzes the Earth model dialogue of brindor: the input is a model file, read with fixed
// answers at the console, its tables and spline prepared and the power series at the
// centre formed, as brindor does before it integrates. Each model either reads or is
// refused with a Failure.
#include <sstream>
#include <string>

#include "brindor.hpp"
#include "fuzz_support.hpp"
#include "series.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz_support::write_named("model", data, size);
  std::istringstream in("model\n12.0 2 1 1\n2\n");
  std::ostringstream out;
  rec::Units units(in, out, fuzz_support::work_dir());
  try {
    const earth::RunData run = earth::read_run(units);
    earth::Mat63 Y0, Y2, Y4;
    earth::series(run, Y0, Y2, Y4);
  } catch (const rec::Failure&) {
  }
  units.close_all();
  return 0;
}

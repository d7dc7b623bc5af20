#include "zumfel.hpp"

#include <cstdint>

#include "nutation_model.hpp"

namespace {

// The layout of both nut.dat and zumfel.dat: label, time in days, and four data
// columns of which the first and third are corrected.
const rec::Format& nutation_format() {
  static const rec::Format f("(1X,I4,F15.6,4F10.3)");
  return f;
}

constexpr int NREC = 3343;  // records read and written

}  // namespace

void run_zumfel(rec::Units& units) {
  using namespace nutation;
  const Frequencies w = frequencies();

  units.open_unit(1, "nut.dat", rec::Status::OLD);
  units.open_unit(2, "zumfel.dat", rec::Status::UNKNOWN);

  for (int n = 1; n <= NREC; ++n) {
    std::int32_t label = 0;
    double tau = 0.0, u = 0.0, f4 = 0.0, v = 0.0, f6 = 0.0;
    units.read_formatted(1, nutation_format(), {label, tau, u, f4, v, f6});
    const double t = tau + EPOCH;
    u = correct(u, t, w, Column::U);
    v = correct(v, t, w, Column::V);
    const double tout = (t - EPOCH) + TSHIFT;
    units.write_formatted(2, nutation_format(), {label, tout, u, f4, v, f6});
  }

  units.stop_run();
}

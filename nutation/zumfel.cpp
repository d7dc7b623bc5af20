/*
 * Streams records from one unit to the other, correcting u and v in between while label, f4 and f6
 * pass through.
 */
#include "zumfel.hpp"

#include <cstdint>

#include "constants.hpp"
#include "nutation_model.hpp"
#include "nutation_series.hpp"

void run_zumfel(rec::Units& units) {
  using namespace nutation;
  const Frequencies w = frequencies();

  units.open_unit(1, SERIES_FILE, rec::Status::OLD);
  units.open_unit(2, RESIDUAL_FILE, rec::Status::UNKNOWN);

  for (int n = 1; n <= SERIES_RECORDS; ++n) {
    std::int32_t label = 0;
    double tau = 0.0, u = 0.0, f4 = 0.0, v = 0.0, f6 = 0.0;
    units.read_formatted(1, SERIES_FORMAT, {label, tau, u, f4, v, f6});
    const double t = tau + suite::ORIGIN_EPOCH;
    u = correct(u, t, w, Column::U);
    v = correct(v, t, w, Column::V);
    // Adding and removing the epoch can round tau, so tout may differ from tau + TSHIFT in the
    // last bits.
    const double tout = (t - suite::ORIGIN_EPOCH) + TSHIFT;
    units.write_formatted(2, SERIES_FORMAT, {label, tout, u, f4, v, f6});
  }

  units.stop_run();
}

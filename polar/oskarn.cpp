/*
 * Reads and writes in step, one extracted line per EOP record; read_eop parses whole records, so a
 * bad field stops the run even where its value is unused.
 */
#include "oskarn.hpp"

#include "pole_series.hpp"

void read_eop(rec::Units& units, int unit, EopRecord& r) {
  units.read_formatted(unit, pole::EOP_FORMAT,
                       {r.f1_16, r.f17, r.f18, r.f19_22, r.f23_24, r.f25_27, r.f28_31});
}

void run_oskarn(rec::Units& units) {
  units.open_unit(1, pole::EOP_FILE, rec::Status::OLD);
  units.open_unit(2, pole::EXTRACTED_FILE, rec::Status::UNKNOWN);
  EopRecord r;
  std::int32_t n = 1;
  for (int i = 0; i < pole::EOP_RECORDS; ++i) {
    read_eop(units, 1, r);
    // Negative for an epoch before the origin: 44088.49375 gives -1.5.
    const double t = r.epoch() - suite::ORIGIN_EPOCH;
    units.write_formatted(2, pole::EXTRACTED_FORMAT, {n, t, r.x(), r.sx(), r.y(), r.sy()});
    n = n + 1;
  }
  units.stop_run();
}

/*
 * Copies a fixed count of records from the extracted file to the dated one, one at a time, scaling
 * the values and adding a calendar date.
 */
#include "marlune.hpp"

#include <cstdint>
#include <string>

#include "caldat.hpp"
#include "julian_day.hpp"
#include "pole_series.hpp"

void run_marlune(rec::Units& units) {
  units.open_unit(1, pole::EXTRACTED_FILE, rec::Status::OLD);
  units.open_unit(2, pole::DATED_FILE, rec::Status::UNKNOWN);
  for (int i = 1; i <= pole::DATED_RECORDS; ++i) {
    std::int32_t n = 0;
    double t = 0.0, x = 0.0, sx = 0.0, y = 0.0, sy = 0.0;
    units.read_formatted(1, pole::EXTRACTED_FORMAT, {n, t, x, sx, y, sy});
    const double ty = t / suite::YEAR_LENGTH;
    const double xs = x * 100.0, sxs = sx * 100.0, ys = y * (-100.0), sys = sy * 100.0;
    // At t = 0 this is 44089.99375 + 2400000 = 2444089.99375, cut to day 2444089, which is 1979 8
    // 3.
    const double r = (t + suite::ORIGIN_EPOCH) + suite::JULIAN_OFFSET;
    const std::int32_t julian =
        julian_day(r, std::string("record ") + std::to_string(i) + " of " + pole::EXTRACTED_FILE);
    std::int32_t month = 0, day = 0, year = 0;
    caldat(julian, month, day, year);
    units.write_formatted(2, pole::DATED_FORMAT, {n, year, month, day, ty, xs, ys, sxs, sys});
  }
  units.stop_run();
}

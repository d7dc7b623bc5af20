// The nutation series files: nut.dat, the input of zumfel (from outside the suite; the
// converter c04eops makes the bundled one), and zumfel.dat, the residuals that zumfel
// writes. Both have one layout, for writing and reading alike; the columns below count
// the blank first column.
#pragma once

#include "field.hpp"
#include "record.hpp"

namespace nutation {

inline constexpr const char* SERIES_FILE = "nut.dat";
inline constexpr const char* RESIDUAL_FILE = "zumfel.dat";

// 60 columns: label (2-5), time in days (6-20; in nut.dat tau, days from the origin
// epoch), and four data columns (21-30, 31-40, 41-50, 51-60): the first and third are
// the two series that zumfel corrects (in nut.dat dX and dY), the second and fourth
// their uncertainties, which zumfel copies.
inline const rec::Format SERIES_FORMAT("(1X,I4,F15.6,4F10.3)");
inline constexpr formats::Field SERIES_FIELDS[] = {
    formats::int_field("n", "", "label"),
    formats::real_field("t", "d", "time from the origin epoch"),
    formats::real_field("dx", "mas", "first series (dX; residual in zumfel.dat)"),
    formats::real_field("sigma_dx", "mas", "its uncertainty"),
    formats::real_field("dy", "mas", "second series (dY; residual in zumfel.dat)"),
    formats::real_field("sigma_dy", "mas", "its uncertainty"),
};

// The records that zumfel reads and writes, and that nut.dat holds.
inline constexpr int SERIES_RECORDS = 3343;

}  // namespace nutation

// love.dat, the file that lovenum writes in the folder of a brindor run: one record of
// the run's degree, period and azimuthal number and its six Love numbers. The columns
// count from 1.
#pragma once

#include "field.hpp"
#include "record.hpp"

namespace earth {

inline constexpr const char* LOVE_FILE = "love.dat";

// Columns 1-6 degree, 7-20 period (s), 21-25 azimuthal number, then h, k, l (tidal)
// and h', k', l' (load) in 23 columns each (15 digits).
inline const rec::Format LOVE_RECORD("(I6,F14.1,I5,6D23.15)");
inline constexpr formats::Field LOVE_FIELDS[] = {
    formats::int_field("n", "", "degree"),
    formats::real_field("period", "s", "period"),
    formats::int_field("m", "", "azimuthal number"),
    formats::real_field("h", "", "tidal h"),
    formats::real_field("k", "", "tidal k"),
    formats::real_field("l", "", "tidal l"),
    formats::real_field("hp", "", "load h'"),
    formats::real_field("kp", "", "load k'"),
    formats::real_field("lp", "", "load l'"),
};

// The table of Love numbers that scripts/love-table writes (love_table.dat, records of
// LOVE_RECORD) and the rounding bounds it writes beside it (love_rounding.dat): the degree and a bound of each number.
inline constexpr const char* LOVE_TABLE_FILE = "love_table.dat";
inline constexpr const char* LOVE_ROUNDING_FILE = "love_rounding.dat";
inline constexpr const char* LOVE_ROUNDING_FORMAT = "(I6,6F10.0)";
inline constexpr formats::Field LOVE_ROUNDING_FIELDS[] = {
    formats::int_field("n", "", "degree"),
    formats::real_field("h", "", "bound of h"),
    formats::real_field("k", "", "bound of k"),
    formats::real_field("l", "", "bound of l"),
    formats::real_field("hp", "", "bound of h'"),
    formats::real_field("kp", "", "bound of k'"),
    formats::real_field("lp", "", "bound of l'"),
};

}  // namespace earth

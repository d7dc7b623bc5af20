// love.dat, the file that lovenum writes in the folder of a brindor run: one record of
// the run's degree, period and azimuthal number and its six Love numbers. The columns
// count from 1.
#pragma once

#include "record.hpp"

namespace earth {

inline constexpr const char* LOVE_FILE = "love.dat";

// Columns 1-6 degree, 7-20 period (s), 21-25 azimuthal number, then h, k, l (tidal)
// and h', k', l' (load) in 23 columns each (15 digits).
inline const rec::Format LOVE_RECORD("(I6,F14.1,I5,6D23.15)");

}  // namespace earth

// The ocean function: 1 on the cells of the world ocean, 0 on land (and on lakes, the
// islands in them and the ponds on those), on a regular grid (grid.hpp).
//
// ocean_function(step) makes it from the low-resolution coastlines of the GSHHG
// shorelines (Debian's gmt-gshhg-low) with GMT's grdlandmask, through GMT's C library
// (libgmt-dev), in memory: no program is started and no file is written. Each cell is classified by its centre; the
// Antarctic coast is its grounding line, so that the sea under the floating ice shelves
// is ocean (it rises and falls with the pole tide).
//
// Given a step that divides 180 degrees, from 0.05 to 10 degrees; returns the grid (the
// cells' values, to be transformed as Samples::cells). rec::Failure when GMT reports an
// error (its message on standard error before it), or when the suite was built without
// GMT: ocean_function_available is then false and says why in one line.
//
// Watch for: the land fraction of the result, 1 − cell_area_mean, is 0.288 (0.28821 at
// 0.25 degrees); its low-degree harmonics settle to 1e-4 from 0.25 degrees down
// (docs/ocean.md), and coarser than a degree the coasts' cells are taken whole either way.
#pragma once

#include <string>

#include "grid.hpp"

namespace ocean {

bool ocean_function_available(std::string* why_not = nullptr);

Grid ocean_function(double step_degrees);

}  // namespace ocean

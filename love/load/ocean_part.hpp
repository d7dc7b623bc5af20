// The ocean's or the land's part of a gridded load, and a uniform ocean that balances the
// land, on the one ocean function of ocean/ocean_function.hpp.
//
// ocean_fractions: given a load grid, returns per cell (row by row) the fraction of its
// area that is ocean: the ocean function is made on a finer grid (0.25 degrees, or 0.1 or
// 0.05 degrees where the load's step is below 1 or 0.4 degrees), each fine cell is taken
// whole into the load cell that holds its centre, and the fraction is the ocean's share of
// the area of those fine cells (their exact areas). A load cell that holds no fine cell's
// centre (a step below 0.05 degrees) takes the value of the fine cell at its own centre.
// Fine cells outside a regional grid are left out.
//
// apply_ocean_part: given the grid, the fractions and the part, changes every epoch's
// values in place:
//   Ocean: σ·f, the load on the ocean only;  Land: σ·(1 − f), the land only, so that the
//   two add up to the whole;
//   OceanLayer: the land's part σ·(1 − f) kept and the ocean's part replaced by one
//   uniform layer over the ocean, −(∑ area·σ·(1 − f)) / (∑ area·f), per epoch: the water
//   that the land gains comes out of the ocean (and goes back to it), the total mass of
//   the result is zero to rounding.
// rec::Failure (naming the option) when the build has no ocean function (one line: why),
// or for OceanLayer on a grid without ocean.
//
// Watch for: the ocean function classifies its own fine cells by their centres; coasts
// are resolved to the fine step, not to the load's.
#pragma once

#include <string>
#include <vector>

#include "load_grid.hpp"

namespace love {

enum class OceanPart { Whole, Ocean, Land, OceanLayer };

// The option that asks for the part (--ocean-only, --land-only, --ocean-layer), for messages.
const char* ocean_part_option(OceanPart part);

// A line for a table's header saying what was taken (without `# `); "" for Whole.
std::string ocean_part_note(OceanPart part);

std::vector<double> ocean_fractions(const LoadGrid& grid);

void apply_ocean_part(LoadGrid& grid, const std::vector<double>& fractions, OceanPart part);

// The fractions from the ocean function and their use, as the command line and Python do it;
// nothing for Whole. rec::Failure as above.
void take_ocean_part(LoadGrid& grid, OceanPart part);

}  // namespace love

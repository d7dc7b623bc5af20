// lovenum --convolve: the response at stations to a gridded load, a mode of lovenum's
// command line (tool_line.hpp).
//
//   lovenum --convolve GRID --stations FILE [--units kg/m2|m] [--variable NAME]
//           [--ocean-only|--land-only|--ocean-layer] [--remove-mean] [--frame CE|CM|CF] [--max-degree N]
//           [--gravitational-constant G] [--threads K] [--out FILE] MODEL
//
// convolve_command: given the request, reads the grid and the stations (load_grid.hpp),
// takes the ocean's or the land's part of the load or balances the land by a uniform
// ocean (ocean_part.hpp, before the mean is removed), solves the model's load Love numbers (green_command.hpp), tabulates its Green's
// functions, convolves (convolution.hpp) and writes the table: `#` lines (the model,
// the frame, the grid, the stations, the method, the columns and their units), then one
// line per station and epoch: name, latitude, longitude, epoch, up, north, east (m),
// gravity (m/s²), tilt north, tilt east (rad), numbers with 17 significant digits.
// rec::Failure for a refused value, file or model, naming it.
#pragma once

#include <optional>
#include <ostream>
#include <string>

#include "convolution.hpp"
#include "green_command.hpp"
#include "load_grid.hpp"
#include "ocean_part.hpp"
#include "tool_line.hpp"

namespace love {

struct ConvolveRequest {
  std::string grid, stations, variable;
  LoadUnits units = LoadUnits::FromFile;
  OceanPart part = OceanPart::Whole;
  GreenRequest green;  // the model, the frame, the degrees, G and the threads
  ConvolutionSettings settings;
};

void convolve_command(const ConvolveRequest& request, std::ostream& out);

extern const char* const CONVOLVE_USAGE;
rec::ToolMode convolve_mode();

}  // namespace love

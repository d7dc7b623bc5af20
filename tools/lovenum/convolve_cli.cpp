// The table of lovenum --convolve and its command line.
#include "convolve_cli.hpp"

#include <cstdio>
#include <sstream>

#include "failure.hpp"
#include "green_functions.hpp"
#include "love_table.hpp"
#include "uses_cli.hpp"

namespace love {

// Computes the displacement, gravity change and tilt that a gridded load causes at stations, and
// offers this as a mode of the command line. convolve_mode describes the options and hands over
// run_convolve, which turns them into one ConvolveRequest and refuses conflicts. convolve_command
// then reads the inputs, solves the model through green_run, convolves and formats the table.
void convolve_command(const ConvolveRequest& q, std::ostream& out) {
  LoadGrid grid = read_load_grid(q.grid, q.units, q.variable);
  take_ocean_part(grid, q.part);
  const std::vector<Station> stations = read_stations(q.stations);
  const Model model = is_builtin_model(q.green.model) ? builtin_model(q.green.model) : read_model(q.green.model);
  // The single angle only fills run.points, which is not used here; the tables need the Love
  // numbers, their limits and the Earth's scale.
  const GreenRun run = green_run(model, {1.0}, q.green);
  const GreenTables tables = green_tables(run.numbers, run.limits, run.earth);
  ConvolutionSettings settings = q.settings;
  // The command line sets the thread count in the solver's options alone; without this copy the
  // convolution would keep its own default.
  settings.threads = q.green.options.threads;
  const auto response = convolve(tables, grid, stations, settings);

  // The table grows in memory and reaches out in one write at the end, so a failure on the way
  // leaves out untouched.
  std::ostringstream t;
  char buf[400];
  t << "# Response at stations to the load of " << q.grid << " on the model " << model.name << "\n";
  t << "# G = " << green_number(q.green.options.G) << " m^3 kg^-1 s^-2; frame " << run.header.frame << "\n";
  t << "# a = " << green_number(run.earth.radius) << " m, M_e = " << green_number(run.earth.mass)
    << " kg, g = " << green_number(run.earth.gravity) << " m/s^2; Love numbers to degree "
    << q.green.last_degree << "\n";
  // A global 0.5-degree grid gives 360 latitudes from -89.75 by 0.5 and 720 longitudes from 0.25
  // by 0.5. Without time units the empty unit string still fills the second %s, so both cases use
  // up the same arguments.
  std::snprintf(buf, sizeof buf,
                "# grid: %d latitudes from %.10G by %.10G degrees, %d longitudes from %.10G by %.10G degrees, "
                "%d epochs%s%s; %ld values missing (no load)%s\n",
                grid.nlat, grid.lat0, grid.dlat, grid.nlon, grid.lon0, grid.dlon, grid.epochs(),
                grid.time_units.empty() ? " (numbered from 1)" : ", time in ",
                grid.time_units.c_str(), grid.missing,
                settings.remove_mean ? "; each epoch's area-weighted mean over the grid removed" : "");
  t << buf;
  if (q.part != OceanPart::Whole)
    t << "# " << ocean_part_note(q.part) << "\n";
  t << "# " << stations.size()
    << " stations on the surface (their heights are read and not used); each cell holds its value uniformly\n";
  // The ratios are those the convolution ran with. A greater far_ratio narrows the angle under
  // which a block counts as far: 10 means 0.1 rad, 20 means 0.05 rad.
  std::snprintf(buf, sizeof buf,
                "# cells within %.3G cell diagonals of a station integrated exactly (around their edges), blocks "
                "of 2^k x 2^k cells seen under less than 1/%.3G rad by their quadratic moments, other cells by "
                "3 x 3 Gauss points\n",
                settings.near_ratio, settings.far_ratio);
  t << buf;
  t << "# up, north, east: displacement (m); gravity: change of the outward radial component (m/s^2, negative:"
       " stronger; at a station beneath the load); tilt_north, tilt_east: rise of the ground against the level"
       " surface towards north and east (rad)\n";
  t << "# columns: station, latitude (degrees), longitude (degrees), epoch, up, north, east, gravity, tilt_north,"
       " tilt_east\n";
  // One row per pair, a station's epochs together: 3 stations and 2 epochs give 6 rows. The six
  // values follow the order of the columns line.
  for (std::size_t s = 0; s < stations.size(); ++s)
    for (int e = 0; e < grid.epochs(); ++e) {
      // Coordinates are written as read, so a longitude given as 400 stays 400.
      std::snprintf(buf, sizeof buf, "%s %.10G %.10G %.10G", stations[s].name.c_str(), stations[s].lat,
                    stations[s].lon, grid.times[e]);
      t << buf;
      for (double x : response[s][e]) t << green_number(x);
      t << "\n";
    }
  out << t.str();
}

// An option named here must also stand in convolve_mode's list and be read by run_convolve; the
// default degree repeats GreenRequest::last_degree.
const char* const CONVOLVE_USAGE =
    "usage: lovenum --convolve GRID --stations FILE [--units kg/m2|m] [--variable NAME]\n"
    "               [--ocean-only|--land-only|--ocean-layer] [--remove-mean] [--frame CE|CM|CF] [--max-degree N] [--gravitational-constant G] [--threads K]\n"
    "               [--out FILE] MODEL\n"
    "  the up, north and east displacement, the change of gravity and the tilt at the\n"
    "  stations of FILE (lines NAME LAT LON [HEIGHT]) from the load of GRID, a netCDF file\n"
    "  (CF conventions) or a text grid (lines LAT LON V1 [V2 ...], a value per epoch), on\n"
    "  MODEL (prem-noocean or a model file); see docs/loading.md\n"
    "  --units U        kg/m2 (surface mass density) or m (water height); a netCDF file's\n"
    "                   own units attribute by default, kg/m2 for a text grid\n"
    "  --variable NAME  the netCDF variable (default: the only one on (time,) lat, lon)\n"
    "  --ocean-only     the load on the ocean only: each cell's value times its ocean\n"
    "                   fraction (the ocean function on a finer grid, GSHHG coastlines)\n"
    "  --land-only      the load on land only: times one less its ocean fraction\n"
    "  --ocean-layer    the land's load kept and the ocean's replaced by one uniform\n"
    "                   layer that balances it: the total mass is zero\n"
    "  --remove-mean    take each epoch's mean over the grid out first (after the above)\n"
    "  --frame F        the frame of degree 1: CE (default), CM or CF\n"
    "  --max-degree N   last degree of the Green's functions' sums (default 100000)\n";

namespace {

// Options are checked before convolve_command opens the grid or the stations, so a refused value
// costs no solve.
void run_convolve(const rec::ToolCall& call, rec::Units&, const rec::ToolConsole& console) {
  ConvolveRequest q;
  q.grid = rec::text_value("--convolve", *call.value("--convolve"), "a load grid file");
  const auto st = call.value("--stations");
  if (!st) throw rec::Failure("--convolve needs --stations FILE, the stations' list");
  q.stations = rec::text_value("--stations", *st, "a station list file");
  // choice_value gives the position in the list, 0 for kg/m2 and 1 for m; without the option,
  // units stays FromFile.
  if (const auto u = call.value("--units"))
    q.units = rec::choice_value("--units", *u, {"kg/m2", "m"}) == 0 ? LoadUnits::MassDensity : LoadUnits::WaterHeight;
  if (const auto v = call.value("--variable")) q.variable = rec::text_value("--variable", *v, "a variable name");
  q.settings.remove_mean = call.given("--remove-mean");
  // Each option found overwrites part, so only the count shows a conflict: --ocean-only with
  // --land-only leaves Land and parts = 2, which is refused. With none, part stays Whole.
  int parts = 0;
  for (OceanPart p : {OceanPart::Ocean, OceanPart::Land, OceanPart::OceanLayer})
    if (call.given(ocean_part_option(p))) {
      q.part = p;
      ++parts;
    }
  if (parts > 1) throw rec::Failure("--ocean-only, --land-only and --ocean-layer exclude one another: give one");
  q.green.model = call.operands[0];
  if (const auto f = call.value("--frame")) q.green.options.frame = frame_value("--frame", *f);
  // The lower bound is every_to, 2000 by default, the limit green_run also enforces, so 1999 is
  // refused here already. The upper bound fits an int.
  if (const auto n = call.value("--max-degree"))
    q.green.last_degree = static_cast<int>(rec::count_value("--max-degree", *n, q.green.every_to, 10000000));
  // solver_options returns a whole Options, whose assignment replaces the frame taken from
  // --frame, so the frame is set aside and put back.
  const Frame frame = q.green.options.frame;
  q.green.options = solver_options(call);
  q.green.options.frame = frame;
  put_uses_table(call, console, [&](std::ostream& table) { convolve_command(q, table); });
}

}  // namespace

// The line is static because the returned mode points at it after the call ends. An option with an
// empty value name is a switch, read with given rather than value.
rec::ToolMode convolve_mode() {
  static const rec::ToolLine line{"lovenum",
                                  std::string(CONVOLVE_USAGE) + COMMON_USAGE,
                                  with_solver_options({{"--convolve", "GRID"},
                                                       {"--stations", "FILE"},
                                                       {"--units", "kg/m2|m"},
                                                       {"--variable", "NAME"},
                                                       {"--ocean-only", ""},
                                                       {"--land-only", ""},
                                                       {"--ocean-layer", ""},
                                                       {"--remove-mean", ""},
                                                       {"--frame", "CE|CM|CF"},
                                                       {"--max-degree", "N"}}),
                                  {"MODEL"},
                                  1,
                                  "--convolve"};
  return {&line, run_convolve};
}

}  // namespace love

// The Green's function table of a model.
#include "green_command.hpp"

#include <cstdio>
#include <sstream>

#include "angle_list.hpp"
#include "constants.hpp"
#include "failure.hpp"
#include "green_functions.hpp"
#include "load_degrees.hpp"
#include "model_surface.hpp"

namespace love {

// Solves a model's load Love numbers and sums its Green's functions, or its response to a disk of
// water, into a table. green_command prepares the angles and the model, calls green_run and writes
// the result; the convolution calls green_run directly for the numbers alone. frame_statement
// words the frame for the header that green_run fills.
std::string frame_statement(Frame frame, const LoadNumbersAt& degree_one) {
  if (frame == Frame::CE) return "CE (the centre of mass of the solid Earth)";
  char buf[200];
  std::snprintf(buf, sizeof buf, "; degree 1: h'_1 = %.16E, k'_1 = %.16E, l'_1 = %.16E)", degree_one.h,
                degree_one.k, degree_one.l);
  // The bracket opened here is closed by the end of buf.
  return std::string(frame_name(frame)) + " (the " + frame_meaning(frame) + buf;
}

GreenRun green_run(const Model& model, const std::vector<double>& angles, const GreenRequest& settings) {
  if (settings.last_degree < settings.every_to)
    throw rec::Failure("the last degree of the sums, " + std::to_string(settings.last_degree) +
                       ", must be at least " + std::to_string(settings.every_to));
  const Options& options = settings.options;
  const Surface surface = surface_of(model, options.G);
  GreenRun run;
  // The ladder must start with degrees 0 and 1, since the header below takes solved[1] as degree
  // 1.
  const std::vector<int> degrees = load_degrees(settings.every_to, settings.last_degree, settings.per_decade);
  const std::vector<LoveNumbers> solved = love_numbers(model, degrees, options);
  run.solved.reserve(solved.size());
  for (const LoveNumbers& x : solved) run.solved.push_back({x.n, x.hp, x.kp, x.lp});
  // The next terms of the asymptotes, from the last degree solved:
  // h'_N = h'_∞ + h1/N, N k'_N = (n k')_∞ + nk1/(N+1), N l'_N = (n l')_∞ + nl1/(N+1).
  run.limits = surface.limits;
  const LoadNumbersAt& last = run.solved.back();
  const double N = static_cast<double>(last.n);
  // Each line inverts its formula above, so the asymptote meets the solved number at N. With N =
  // 4, k = -0.5 and a limit of -2.2, nk1 = 5 * (-2 + 2.2) = 1, and -2.2 + 1/5 gives back -2.
  run.limits.h1 = N * (last.h - run.limits.h);
  run.limits.nk1 = (N + 1.0) * (N * last.k - run.limits.nk);
  run.limits.nl1 = (N + 1.0) * (N * last.l - run.limits.nl);
  // This needs the corrected limits, so it comes after the three terms.
  run.numbers = fill_load_numbers(run.solved, run.limits);
  run.earth = EarthScale{surface.radius, surface.mass, surface.gravity};
  if (settings.disk) {
    DiskTableHeader disk;
    disk.radius_km = settings.disk->radius_km;
    disk.water_height = settings.disk->water_height;
    disk.water_density = WATER_DENSITY;
    // The angular radius in radians: 637.1 km on a sphere of 6371 km gives 0.1.
    disk.disk.alpha = disk.radius_km * 1000.0 / surface.radius;
    disk.disk.density = WATER_DENSITY * disk.water_height;
    // Written as a negated comparison so that a NaN radius is refused too.
    if (!(disk.disk.alpha <= suite::PI))
      throw rec::Failure("the disk's radius, " + std::to_string(disk.radius_km) +
                         " km, exceeds half the circumference of the model " + model.name + " (" +
                         std::to_string(suite::PI * surface.radius / 1000.0) + " km)");
    run.points = disk_response(run.numbers, run.limits, run.earth, disk.disk, angles);
    run.disk = disk;
  } else {
    run.points = green_functions(run.numbers, run.limits, run.earth, angles);
  }
  GreenTableHeader& header = run.header;
  header.model = model.name;
  header.gravitational_constant = options.G;
  header.frame = frame_statement(options.frame, run.solved[1]);
  header.earth = run.earth;
  header.limits = run.limits;
  header.solved_every_to = settings.every_to;
  header.last_degree = settings.last_degree;
  header.per_decade = settings.per_decade;
  // The copy waits until the header is complete; taken earlier, it would lack the fields set
  // since.
  if (run.disk) run.disk->green = header;
  return run;
}

void green_command(const GreenRequest& request, std::ostream& out) {
  // A disk's response may be asked for at its centre, hence the list that admits zero. A refused
  // list ends the run before the solve.
  const std::vector<double> angles = request.disk ? angle_list_from_zero(request.angles) : angle_list(request.angles);
  const Model model = is_builtin_model(request.model) ? builtin_model(request.model) : read_model(request.model);
  const GreenRun run = green_run(model, angles, request);
  std::ostringstream table;
  if (run.disk)
    write_disk_table(table, *run.disk, run.points);
  else
    write_green_table(table, run.header, run.points);
  out << table.str();
}

}  // namespace love

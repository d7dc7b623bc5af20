// rotation_suite._core.love_numbers: the Love numbers of a layered Earth model by the
// suite's solver, in memory.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <optional>
#include <sstream>
#include <type_traits>
#include <string>
#include <vector>

#include "angle_list.hpp"
#include "bindings.hpp"
#include "chandler_command.hpp"
#include "convolution.hpp"
#include "green_command.hpp"
#include "love_solver.hpp"
#include "love_table.hpp"
#include "ocean_part.hpp"
#include "tool_line.hpp"
#include "worker_pool.hpp"

namespace py = pybind11;

namespace {

// A model as Python gives it: a built-in name or a model file (a str), or its rows as
// arrays, (radius, density, e1, e2, velocities) with e1, e2 vp and vs (velocities true)
// or lambda and mu. Taken while the GIL is held; made by model_of without it.
struct ModelSource {
  std::string name;
  bool arrays = false, velocities = true;
  std::vector<double> radius, density, e1, e2;
};

ModelSource model_source(const py::object& model) {
  ModelSource s;
  if (py::isinstance<py::str>(model)) {
    s.name = model.cast<std::string>();
    return s;
  }
  const py::tuple t = model.cast<py::tuple>();
  if (t.size() != 5) throw py::value_error("a model as arrays is (radius, density, e1, e2, velocities)");
  s.arrays = true;
  s.radius = t[0].cast<std::vector<double>>();
  s.density = t[1].cast<std::vector<double>>();
  s.e1 = t[2].cast<std::vector<double>>();
  s.e2 = t[3].cast<std::vector<double>>();
  s.velocities = t[4].cast<bool>();
  return s;
}

love::Model model_of(const ModelSource& s) {
  if (s.arrays) return love::model_from_arrays(s.radius, s.density, s.e1, s.e2, s.velocities);
  if (love::is_builtin_model(s.name)) return love::builtin_model(s.name);
  return pysuite::reading(s.name, [&] { return love::read_model(s.name); });
}

// f() for a model: the refusals of the model and of the solver as ModelFailure, with
// their reports; a file that does not open, and a machine that does not start the
// threads, as they come.
template <class F>
auto for_model(F&& f) -> decltype(f()) {
  try {
    return f();
  } catch (const pysuite::OpenFailure&) {
    throw;
  } catch (const suite::ThreadStartFailure&) {
    throw;
  } catch (const rec::Failure& e) {
    throw pysuite::ModelFailure(e.what());
  }
}

// The model of love_numbers: its ocean replaced by crust ("crust", as lovenum --degrees
// has it by default) or kept as a fluid layer ("float"), and which of the two was taken
// for the table's header (None where the model has no ocean over a solid Earth).
struct TableModel {
  love::Model model;
  love::TableExtras::Ocean ocean = love::TableExtras::Ocean::None;
};
TableModel table_model(const ModelSource& source, const std::string& ocean) {
  const love::Model read = model_of(source);
  love::Model crust = love::ocean_as_crust(read);
  TableModel t;
  if (crust.layers.size() != read.layers.size())
    t.ocean = ocean == "float" ? love::TableExtras::Ocean::Float : love::TableExtras::Ocean::Crust;
  t.model = ocean == "float" ? read : std::move(crust);
  return t;
}

void check_ocean(const std::string& ocean) {
  if (ocean != "crust" && ocean != "float")
    throw py::value_error("ocean must be \"crust\" or \"float\", not \"" + ocean + "\"");
}

// The options of the solver from the binding's arguments: the frame by name, G (0: the
// suite's) and the threads.
love::Options solver_options(const std::string& frame, double G, int threads) {
  love::Options o;
  if (frame == "CE") o.frame = love::Frame::CE;
  else if (frame == "CM") o.frame = love::Frame::CM;
  else if (frame == "CF") o.frame = love::Frame::CF;
  else throw py::value_error("frame must be \"CE\", \"CM\" or \"CF\", not \"" + frame + "\"");
  if (G > 0) o.G = G;
  o.threads = threads;
  return o;
}

// The numbers L (static, real; or at a period, complex) as the dict of love_numbers: the
// column n and a column per number, "ocean", "radius", "G" and "table".
template <class Numbers>
py::dict columns_of(const std::vector<Numbers>& L, bool ocean, double radius, double G, const std::string& table) {
  using Value = std::decay_t<decltype(L.front().h)>;
  const std::size_t n = L.size();
  py::array_t<int> deg(static_cast<py::ssize_t>(n));
  const char* names[10] = {"h", "k", "l", "hp", "kp", "lp", "h_floor", "l_floor", "hp_floor", "lp_floor"};
  std::vector<py::array_t<Value>> cols;
  for (int c = 0; c < 10; ++c) cols.emplace_back(static_cast<py::ssize_t>(n));
  for (std::size_t i = 0; i < n; ++i) {
    const Numbers& x = L[i];
    deg.mutable_at(i) = x.n;
    const Value v[10] = {x.h, x.k, x.l, x.hp, x.kp, x.lp, x.floor_h, x.floor_l, x.floor_hp, x.floor_lp};
    for (int c = 0; c < 10; ++c) cols[c].mutable_at(i) = v[c];
  }
  py::dict out;
  out["n"] = deg;
  for (int c = 0; c < 10; ++c) out[names[c]] = cols[c];
  out["ocean"] = ocean;
  out["radius"] = radius;
  out["G"] = G;
  out["table"] = table;
  return out;
}

// love_numbers(model, degrees, frame, G, threads, tidal, load, ocean) -> dict of columns
// n, h, k, l, hp, kp, lp, h_floor, l_floor, hp_floor, lp_floor and "ocean" (whether the
// model has one, so that the floor columns mean something), "radius" (m), G, and
// "table": lovenum --degrees's table of the tidal and load numbers asked for.
py::dict love_numbers(const py::object& model_arg, const std::vector<int>& degrees, const std::string& frame, double G,
                      int threads, bool tidal, bool load, const std::string& ocean_choice) {
  check_ocean(ocean_choice);
  const ModelSource model = model_source(model_arg);
  const love::Options o = solver_options(frame, G, threads);
  std::vector<love::LoveNumbers> L;
  bool ocean = false;
  double radius = 0.0;
  std::string table;
  {
    py::gil_scoped_release free;
    for_model([&] {
      const TableModel t = table_model(model, ocean_choice);
      const love::Model& m = t.model;
      ocean = m.has_ocean();
      radius = m.radius();
      L = love::love_numbers(m, degrees, o);
      love::TableExtras extras;
      extras.ocean = t.ocean;
      table = love::love_table_text(model.arrays ? std::string() : model.name, m, o, tidal, load, L, {}, extras);
    });
  }
  return columns_of(L, ocean, radius, o.G, table);
}

// love_numbers_at(model, degrees, frame, G, threads, tidal, load, period, anelastic, alpha,
// reference, ocean) -> the dict of love_numbers with complex columns and its table: the numbers at the period (s), with
// the moduli from the model's Q when anelastic (exponent alpha, reference period in s,
// 0 for the model's), those of the reference period otherwise (imaginary parts 0).
py::dict love_numbers_at(const py::object& model_arg, const std::vector<int>& degrees, const std::string& frame,
                         double G, int threads, bool tidal, bool load, double period, bool anelastic, double alpha,
                         double reference, const std::string& ocean_choice) {
  check_ocean(ocean_choice);
  const ModelSource model = model_source(model_arg);
  const love::Options o = solver_options(frame, G, threads);
  std::optional<love::Anelasticity> an;
  if (anelastic) an = love::Anelasticity{alpha, reference};
  std::vector<love::ComplexLoveNumbers> L;
  bool ocean = false;
  double radius = 0.0;
  std::string table;
  {
    py::gil_scoped_release free;
    for_model([&] {
      const TableModel t = table_model(model, ocean_choice);
      const love::Model& m = t.model;
      ocean = m.has_ocean();
      radius = m.radius();
      L = love::love_numbers_at(m, degrees, o, period, an);
      love::TableExtras extras;
      extras.ocean = t.ocean;
      extras.period = period;
      extras.anelastic = an;
      table = love::love_table_text(model.arrays ? std::string() : model.name, m, o, tidal, load, {}, L, extras);
    });
  }
  return columns_of(L, ocean, radius, o.G, table);
}

// green(model, thetas, G, threads, last_degree, every_to, per_decade) -> dict of columns
// theta, u_norm, v_norm, g_norm, u, v, g, tilt as lovenum --green tabulates them, and
// the scale and limits of its header.
py::dict green(const py::object& model_arg, const std::vector<double>& thetas, double G, int threads, int last_degree,
               int every_to, int per_decade) {
  const ModelSource model = model_source(model_arg);
  love::GreenRequest request;
  request.model = model.name;
  request.last_degree = last_degree;
  request.every_to = every_to;
  request.per_decade = per_decade;
  if (G > 0) request.options.G = G;
  request.options.threads = threads;
  love::GreenRun run;
  std::string table;
  {
    py::gil_scoped_release free;
    run = for_model([&] { return love::green_run(model_of(model), thetas, request); });
    std::ostringstream text;
    love::write_green_table(text, run.header, run.points);
    table = text.str();
  }
  const std::size_t n = run.points.size();
  const char* names[8] = {"theta", "u_norm", "v_norm", "g_norm", "u", "v", "g", "tilt"};
  std::vector<py::array_t<double>> cols;
  for (int c = 0; c < 8; ++c) cols.emplace_back(static_cast<py::ssize_t>(n));
  for (std::size_t i = 0; i < n; ++i) {
    const love::GreenPoint& p = run.points[i];
    const love::NormalisedGreen z = love::normalised(p, run.earth.radius);
    const double v[8] = {p.theta, z.u, z.v, z.g, p.u, p.v, p.g, p.tilt};
    for (int c = 0; c < 8; ++c) cols[c].mutable_at(i) = v[c];
  }
  py::dict out;
  for (int c = 0; c < 8; ++c) out[names[c]] = cols[c];
  out["G"] = request.options.G;
  out["radius"] = run.earth.radius;
  out["mass"] = run.earth.mass;
  out["gravity"] = run.earth.gravity;
  out["model"] = run.header.model;
  out["table"] = table;
  return out;
}

// chandler(model, H, G, threads) -> dict: the quantities of lovenum --chandler's table
// by their keys; a period that does not exist is None, with its reason under "why_not".
py::dict chandler(const py::object& model_arg, double H, double G, int threads) {
  const ModelSource model = model_source(model_arg);
  love::Options o;
  if (G > 0) o.G = G;
  o.threads = threads;
  love::ChandlerReport r;
  std::string table;
  {
    py::gil_scoped_release free;
    r = for_model([&] { return love::chandler_report(model_of(model), H, o); });
    std::ostringstream text;
    love::write_chandler_table(text, r);
    table = text.str();
  }
  const love::Moments& m = r.moments;
  const love::ChandlerSteps& s = r.steps;
  py::dict out, why;
  out["model"] = r.model;
  out["solid_model"] = r.solid_model;
  out["ocean_model"] = r.ocean_model;
  out["G"] = r.G;
  out["mass"] = m.mass;
  out["radius"] = m.radius;
  out["C/(Ma^2)"] = m.inertia / (m.mass * m.radius * m.radius);
  out["core_radius"] = m.core_radius;
  out["inner_core_radius"] = m.inner_core_radius;
  out["core_share"] = r.core_share;
  out["A_m/A"] = 1.0 - r.core_share;
  out["H"] = r.constants.flattening;
  out["m"] = s.m;
  out["k_s"] = s.k_s;
  out["k2"] = r.k2;
  out["k2_a"] = r.k2_a;
  if (r.ocean_moments) {
    const love::Moments& mo = *r.ocean_moments;
    out["ocean_mass"] = mo.mass;
    out["ocean_radius"] = mo.radius;
    out["ocean_C/(Ma^2)"] = mo.inertia / (mo.mass * mo.radius * mo.radius);
    out["ocean_core_radius"] = mo.core_radius;
    out["ocean_inner_core_radius"] = mo.inner_core_radius;
    out["ocean_core_share"] = r.ocean_core_share;
    out["k2_ocean"] = *r.k2_ocean;
    out["k2_ocean_a"] = *r.k2_ocean_a;
  }
  out["euler_sidereal"] = s.euler_sidereal_days;
  auto period = [&](const char* key, const love::WobblePeriod& p) {
    if (p.exists) {
      out[key] = p.days;
    } else {
      out[key] = py::none();
      why[key] = p.why_not;
    }
  };
  period("period_rigid", s.rigid);
  period("period_elastic", s.elastic);
  period("period_fluid_core", s.fluid_core);
  if (s.anelastic.exists) {
    out["alpha"] = r.anelastic.alpha;
    out["reference_period"] = r.reference_period;
    out["k2_anelastic_re"] = r.k2_anelastic.real();
    out["k2_anelastic_im"] = r.k2_anelastic.imag();
    out["k2_anelastic_a_re"] = r.k2_anelastic_a.real();
    out["k2_anelastic_a_im"] = r.k2_anelastic_a.imag();
    out["anelastic_last_change"] = r.anelastic_last_change;
  }
  period("period_anelastic", s.anelastic);
  period("Q_anelastic", r.q_anelastic);
  if (r.pole_tide) {
    const love::PoleTide& t = *r.pole_tide;
    out["ocean_function_step"] = r.ocean_step;
    out["land_fraction"] = r.land_fraction;
    out["water_density"] = r.water_density;
    out["pole_tide_degree"] = static_cast<double>(t.lmax);
    out["dk_ocean_11"] = r.referral * t.k11;
    out["dk_ocean_22"] = r.referral * t.k22;
    out["dk_ocean_12"] = r.referral * 0.5 * (t.k12 + t.k21);
    out["dk_ocean"] = r.referral * t.isotropic;
  }
  period("period_real_ocean", r.real_ocean);
  period("Q", r.q);
  period("period_predicted", r.predicted);
  if (s.ocean) period("period_global_ocean", *s.ocean);
  // What each step changes, as the table has it.
  auto change = [&](const char* key, const love::WobblePeriod& to, const love::WobblePeriod& from) {
    period(key, love::period_change(to, from));
  };
  change("change_elastic", s.elastic, s.rigid);
  change("change_fluid_core", s.fluid_core, s.elastic);
  change("change_anelastic", s.anelastic, s.fluid_core);
  change("change_real_ocean", r.real_ocean, s.anelastic.exists ? s.anelastic : s.fluid_core);
  if (s.ocean) change("change_global_ocean", *s.ocean, s.fluid_core);
  out["why_not"] = why;
  out["table"] = table;
  return out;
}

// model_table(model, step) -> dict of radius, density, e1, e2 and "velocities": the
// properties of a layered model at its layer boundaries (each given twice where it is a
// discontinuity) and at most step metres apart within each piece, from the model's own
// polynomials; the rows of a model file that gives the model back (exactly where its
// pieces are cubics of one layer).
py::dict model_table(const std::string& model, double step) {
  ModelSource source;
  source.name = model;
  const love::Model m = for_model([&] { return model_of(source); });
  if (m.brindor) throw py::value_error(model + " is in brindor's layout: read it with read()");
  std::vector<double> r, rho, e1, e2;
  bool velocities = true;
  for (const love::Layer& l : m.layers) {
    velocities = l.velocities;
    for (std::size_t k = 0; k < l.pieces.size(); ++k) {
      const love::Piece& p = l.pieces[k];
      const int parts = std::max(1, static_cast<int>(std::ceil((p.r1 - p.r0) / step)));
      // A piece's first radius is the previous piece's last within a layer: once.
      for (int j = k == 0 ? 0 : 1; j <= parts; ++j) {
        const double x = j == parts ? p.r1 : p.r0 + (p.r1 - p.r0) * j / parts;
        r.push_back(x);
        rho.push_back(p.rho(x));
        e1.push_back(p.e1(x));
        e2.push_back(l.fluid ? 0.0 : p.e2(x));
      }
    }
  }
  py::dict out;
  out["radius"] = py::array_t<double>(static_cast<py::ssize_t>(r.size()), r.data());
  out["density"] = py::array_t<double>(static_cast<py::ssize_t>(r.size()), rho.data());
  out["e1"] = py::array_t<double>(static_cast<py::ssize_t>(r.size()), e1.data());
  out["e2"] = py::array_t<double>(static_cast<py::ssize_t>(r.size()), e2.data());
  out["velocities"] = velocities;
  return out;
}

// load_response(values, lats, lons, station_lats, station_lons, model, frame, G, threads,
// last_degree, remove_mean, part) -> dict of (stations, epochs) arrays up, north, east,
// gravity, tilt_north, tilt_east: lovenum --convolve on a grid in memory (values in
// kg/m², epochs × lats × lons, the axes regular and increasing); part: "" (the whole
// load), "ocean", "land" or "ocean-layer" (ocean_part.hpp).
py::dict load_response(const py::array_t<double, py::array::c_style | py::array::forcecast>& values,
                       const std::vector<double>& lats, const std::vector<double>& lons,
                       const std::vector<double>& station_lats, const std::vector<double>& station_lons,
                       const py::object& model, const std::string& frame, double G, int threads, int last_degree,
                       bool remove_mean, const std::string& part) {
  if (values.ndim() != 3 || values.shape(1) != static_cast<py::ssize_t>(lats.size()) ||
      values.shape(2) != static_cast<py::ssize_t>(lons.size()))
    throw std::invalid_argument("the load must be (epochs, len(lats), len(lons))");
  love::LoadGrid grid;
  grid.nlat = static_cast<int>(lats.size());
  grid.nlon = static_cast<int>(lons.size());
  grid.lat0 = lats[0];
  grid.dlat = (lats.back() - lats[0]) / (grid.nlat - 1);
  grid.lon0 = lons[0];
  grid.dlon = (lons.back() - lons[0]) / (grid.nlon - 1);
  for (py::ssize_t e = 0; e < values.shape(0); ++e) grid.times.push_back(static_cast<double>(e + 1));
  grid.values.assign(values.data(), values.data() + values.size());
  std::vector<love::Station> stations;
  for (std::size_t k = 0; k < station_lats.size(); ++k) stations.push_back({"", station_lats[k], station_lons[k], 0.0});
  love::GreenRequest request;
  const ModelSource source = model_source(model);
  request.model = source.name;
  request.last_degree = last_degree;
  if (G > 0) request.options.G = G;
  request.options.threads = threads;
  request.options.frame = love::frame_value("frame", frame);
  love::ConvolutionSettings settings;
  settings.threads = threads;
  settings.remove_mean = remove_mean;
  const love::OceanPart ocean_part = part == "ocean"         ? love::OceanPart::Ocean
                                     : part == "land"        ? love::OceanPart::Land
                                     : part == "ocean-layer" ? love::OceanPart::OceanLayer
                                                             : love::OceanPart::Whole;
  std::vector<std::vector<love::StationResponse>> r;
  std::string frame_text;
  {
    py::gil_scoped_release free;
    love::take_ocean_part(grid, ocean_part);
    const love::GreenRun run = for_model([&] { return love::green_run(model_of(source), {1.0}, request); });
    frame_text = run.header.frame;
    const love::GreenTables tables = love::green_tables(run.numbers, run.limits, run.earth);
    r = love::convolve(tables, grid, stations, settings);
  }
  const char* names[6] = {"up", "north", "east", "gravity", "tilt_north", "tilt_east"};
  py::dict out;
  const py::ssize_t ns = static_cast<py::ssize_t>(stations.size()), ne = grid.epochs();
  for (int c = 0; c < 6; ++c) {
    py::array_t<double> a({ns, ne});
    auto v = a.mutable_unchecked<2>();
    for (py::ssize_t s = 0; s < ns; ++s)
      for (py::ssize_t e = 0; e < ne; ++e) v(s, e) = r[s][e][c];
    out[names[c]] = a;
  }
  out["frame"] = frame_text;
  return out;
}

}  // namespace

void bind_love(py::module_& m) {
  m.def("load_response", &load_response, py::arg("values"), py::arg("lats"), py::arg("lons"),
        py::arg("station_lats"), py::arg("station_lons"), py::arg("model"), py::arg("frame"), py::arg("G"),
        py::arg("threads"), py::arg("last_degree"), py::arg("remove_mean"), py::arg("part"));
  m.def("model_table", &model_table, py::arg("model"), py::arg("step"));
  m.def("green", &green, py::arg("model"), py::arg("thetas"), py::arg("G"), py::arg("threads"),
        py::arg("last_degree"), py::arg("every_to"), py::arg("per_decade"));
  m.def("chandler", &chandler, py::arg("model"), py::arg("H"), py::arg("G"), py::arg("threads"));
  m.def("love_numbers", &love_numbers, py::arg("model"), py::arg("degrees"), py::arg("frame"), py::arg("G"),
        py::arg("threads"), py::arg("tidal"), py::arg("load"), py::arg("ocean") = "crust");
  m.def("love_numbers_at", &love_numbers_at, py::arg("model"), py::arg("degrees"), py::arg("frame"), py::arg("G"),
        py::arg("threads"), py::arg("tidal"), py::arg("load"), py::arg("period"), py::arg("anelastic"),
        py::arg("alpha"), py::arg("reference"), py::arg("ocean") = "crust");
  // A length of time as lovenum's --period reads it ("433d", "12.42h", "1s"), in s.
  m.def("duration_seconds", [](const std::string& option, const std::string& text) {
    return rec::duration_value(option, text);
  }, py::arg("option"), py::arg("text"));
  m.def("is_builtin_model", &love::is_builtin_model, py::arg("name"));
  // A wrong list is a wrong argument: ValueError with lovenum's report.
  m.def("angle_list", [](const std::string& text) {
    try {
      return love::angle_list(text);
    } catch (const rec::Failure& e) {
      throw py::value_error(e.what());
    }
  }, py::arg("text"));
  // lovenum's limits on the degrees: the largest, and how many in one call.
  m.attr("MAX_DEGREE") = love::MAX_DEGREE;
  m.attr("MAX_DEGREES") = love::MAX_DEGREES;
}

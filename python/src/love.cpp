// rotation_suite._core.love_numbers: the Love numbers of a layered Earth model by the
// suite's solver, in memory.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <optional>
#include <string>
#include <vector>

#include "angle_list.hpp"
#include "bindings.hpp"
#include "chandler_command.hpp"
#include "green_command.hpp"
#include "love_solver.hpp"
#include "love_table.hpp"
#include "tool_line.hpp"

namespace py = pybind11;

namespace {

love::Model model_of(const std::string& model) {
  return love::is_builtin_model(model) ? love::builtin_model(model) : love::read_model(model);
}

// The model of love_numbers: its ocean replaced by crust ("crust", as lovenum --degrees
// has it by default) or kept as a fluid layer ("float").
love::Model table_model(const std::string& model, const std::string& ocean) {
  if (ocean != "crust" && ocean != "float")
    throw py::value_error("ocean must be \"crust\" or \"float\", not \"" + ocean + "\"");
  const love::Model m = model_of(model);
  return ocean == "float" ? m : love::ocean_as_crust(m);
}

// love_numbers(model, degrees, frame, G, threads) -> dict of columns n, h, k, l, hp, kp,
// lp, h_floor, l_floor, hp_floor, lp_floor and "ocean" (whether the model has one, so
// that the floor columns mean something), "radius" (m).
py::dict love_numbers(const std::string& model, const std::vector<int>& degrees, const std::string& frame, double G,
                      int threads, const std::string& ocean_choice) {
  love::Options o;
  if (frame == "CE") o.frame = love::Frame::CE;
  else if (frame == "CM") o.frame = love::Frame::CM;
  else if (frame == "CF") o.frame = love::Frame::CF;
  else throw py::value_error("frame must be \"CE\", \"CM\" or \"CF\", not \"" + frame + "\"");
  if (G > 0) o.G = G;
  o.threads = threads;
  std::vector<love::LoveNumbers> L;
  bool ocean = false;
  double radius = 0.0;
  {
    py::gil_scoped_release free;
    const love::Model m = table_model(model, ocean_choice);
    ocean = m.has_ocean();
    radius = m.radius();
    L = love::love_numbers(m, degrees, o);
  }
  const std::size_t n = L.size();
  py::array_t<int> deg(static_cast<py::ssize_t>(n));
  const char* names[10] = {"h", "k", "l", "hp", "kp", "lp", "h_floor", "l_floor", "hp_floor", "lp_floor"};
  std::vector<py::array_t<double>> cols;
  for (int c = 0; c < 10; ++c) cols.emplace_back(static_cast<py::ssize_t>(n));
  for (std::size_t i = 0; i < n; ++i) {
    const love::LoveNumbers& x = L[i];
    deg.mutable_at(i) = x.n;
    const double v[10] = {x.h, x.k, x.l, x.hp, x.kp, x.lp, x.floor_h, x.floor_l, x.floor_hp, x.floor_lp};
    for (int c = 0; c < 10; ++c) cols[c].mutable_at(i) = v[c];
  }
  py::dict out;
  out["n"] = deg;
  for (int c = 0; c < 10; ++c) out[names[c]] = cols[c];
  out["ocean"] = ocean;
  out["radius"] = radius;
  out["G"] = o.G;
  return out;
}

// love_numbers_at(model, degrees, frame, G, threads, period, anelastic, alpha, reference)
// -> the dict of love_numbers with complex columns: the numbers at the period (s), with
// the moduli from the model's Q when anelastic (exponent alpha, reference period in s,
// 0 for the model's), those of the reference period otherwise (imaginary parts 0).
py::dict love_numbers_at(const std::string& model, const std::vector<int>& degrees, const std::string& frame,
                         double G, int threads, double period, bool anelastic, double alpha, double reference,
                         const std::string& ocean_choice) {
  love::Options o;
  if (frame == "CE") o.frame = love::Frame::CE;
  else if (frame == "CM") o.frame = love::Frame::CM;
  else if (frame == "CF") o.frame = love::Frame::CF;
  else throw py::value_error("frame must be \"CE\", \"CM\" or \"CF\", not \"" + frame + "\"");
  if (G > 0) o.G = G;
  o.threads = threads;
  std::optional<love::Anelasticity> an;
  if (anelastic) an = love::Anelasticity{alpha, reference};
  std::vector<love::ComplexLoveNumbers> L;
  bool ocean = false;
  double radius = 0.0;
  {
    py::gil_scoped_release free;
    const love::Model m = table_model(model, ocean_choice);
    ocean = m.has_ocean();
    radius = m.radius();
    L = love::love_numbers_at(m, degrees, o, period, an);
  }
  const std::size_t n = L.size();
  py::array_t<int> deg(static_cast<py::ssize_t>(n));
  const char* names[10] = {"h", "k", "l", "hp", "kp", "lp", "h_floor", "l_floor", "hp_floor", "lp_floor"};
  std::vector<py::array_t<std::complex<double>>> cols;
  for (int c = 0; c < 10; ++c) cols.emplace_back(static_cast<py::ssize_t>(n));
  for (std::size_t i = 0; i < n; ++i) {
    const love::ComplexLoveNumbers& x = L[i];
    deg.mutable_at(i) = x.n;
    const std::complex<double> v[10] = {x.h, x.k, x.l, x.hp, x.kp, x.lp, x.floor_h, x.floor_l, x.floor_hp, x.floor_lp};
    for (int c = 0; c < 10; ++c) cols[c].mutable_at(i) = v[c];
  }
  py::dict out;
  out["n"] = deg;
  for (int c = 0; c < 10; ++c) out[names[c]] = cols[c];
  out["ocean"] = ocean;
  out["radius"] = radius;
  out["G"] = o.G;
  return out;
}

// green(model, thetas, G, threads, last_degree, every_to, per_decade) -> dict of columns
// theta, u_norm, v_norm, g_norm, u, v, g, tilt as lovenum --green tabulates them, and
// the scale and limits of its header.
py::dict green(const std::string& model, const std::vector<double>& thetas, double G, int threads, int last_degree,
               int every_to, int per_decade) {
  love::GreenRequest request;
  request.model = model;
  request.last_degree = last_degree;
  request.every_to = every_to;
  request.per_decade = per_decade;
  if (G > 0) request.options.G = G;
  request.options.threads = threads;
  love::GreenRun run;
  {
    py::gil_scoped_release free;
    run = love::green_run(model_of(model), thetas, request);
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
  return out;
}

// chandler(model, H, G, threads) -> dict: the quantities of lovenum --chandler's table
// by their keys; a period that does not exist is None, with its reason under "why_not".
py::dict chandler(const std::string& model, double H, double G, int threads) {
  love::Options o;
  if (G > 0) o.G = G;
  o.threads = threads;
  love::ChandlerReport r;
  {
    py::gil_scoped_release free;
    r = love::chandler_report(model_of(model), H, o);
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
  out["core_share"] = r.core_share;
  out["A_m/A"] = 1.0 - r.core_share;
  out["H"] = r.constants.flattening;
  out["m"] = s.m;
  out["k_s"] = s.k_s;
  out["k2"] = r.k2;
  if (r.k2_ocean) out["k2_ocean"] = *r.k2_ocean;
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
  if (s.ocean) period("period_global_ocean", *s.ocean);
  out["why_not"] = why;
  return out;
}

// model_table(model, step) -> dict of radius, density, e1, e2 and "velocities": the
// properties of a layered model at its layer boundaries (each given twice where it is a
// discontinuity) and at most step metres apart within each piece, from the model's own
// polynomials; the rows of a model file that gives the model back (exactly where its
// pieces are cubics of one layer).
py::dict model_table(const std::string& model, double step) {
  const love::Model m = model_of(model);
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

}  // namespace

void bind_love(py::module_& m) {
  m.def("model_table", &model_table, py::arg("model"), py::arg("step"));
  m.def("green", &green, py::arg("model"), py::arg("thetas"), py::arg("G"), py::arg("threads"),
        py::arg("last_degree"), py::arg("every_to"), py::arg("per_decade"));
  m.def("chandler", &chandler, py::arg("model"), py::arg("H"), py::arg("G"), py::arg("threads"));
  m.def("love_numbers", &love_numbers, py::arg("model"), py::arg("degrees"), py::arg("frame"), py::arg("G"),
        py::arg("threads"), py::arg("ocean") = "crust");
  m.def("love_numbers_at", &love_numbers_at, py::arg("model"), py::arg("degrees"), py::arg("frame"), py::arg("G"),
        py::arg("threads"), py::arg("period"), py::arg("anelastic"), py::arg("alpha"), py::arg("reference"),
        py::arg("ocean") = "crust");
  // A length of time as lovenum's --period reads it ("433d", "12.42h", "1s"), in s.
  m.def("duration_seconds", [](const std::string& option, const std::string& text) {
    return rec::duration_value(option, text);
  }, py::arg("option"), py::arg("text"));
  m.def("is_builtin_model", &love::is_builtin_model, py::arg("name"));
  m.def("angle_list", &love::angle_list, py::arg("text"));
  // lovenum's limits on the degrees: the largest, and how many in one call.
  m.attr("MAX_DEGREE") = love::MAX_DEGREE;
  m.attr("MAX_DEGREES") = love::MAX_DEGREES;
}

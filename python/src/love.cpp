// rotation_suite._core.love_numbers: the Love numbers of a layered Earth model by the
// suite's solver, in memory.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <string>
#include <vector>

#include "bindings.hpp"
#include "love_solver.hpp"

namespace py = pybind11;

namespace {

love::Model model_of(const std::string& model) {
  return love::is_builtin_model(model) ? love::builtin_model(model) : love::read_model(model);
}

// love_numbers(model, degrees, frame, G, threads) -> dict of columns n, h, k, l, hp, kp,
// lp, h_floor, l_floor, hp_floor, lp_floor and "ocean" (whether the model has one, so
// that the floor columns mean something), "radius" (m).
py::dict love_numbers(const std::string& model, const std::vector<int>& degrees, const std::string& frame, double G,
                      int threads) {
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
    const love::Model m = model_of(model);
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

}  // namespace

void bind_love(py::module_& m) {
  m.def("love_numbers", &love_numbers, py::arg("model"), py::arg("degrees"), py::arg("frame"), py::arg("G"),
        py::arg("threads"));
  m.def("is_builtin_model", &love::is_builtin_model, py::arg("name"));
}

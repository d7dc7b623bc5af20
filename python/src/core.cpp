// rotation_suite._core: the suite's C++ routines called in process from Python. The
// Python side (rotation_suite/__init__.py) builds the structured arrays and checks the
// arguments; every routine here releases the GIL while the C++ works.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <atomic>
#include <cmath>
#include <complex>
#include <cstring>
#include <string>
#include <vector>

#include "bindings.hpp"
#include "failure.hpp"
#include "layouts.hpp"
#include "svd_fast.hpp"
#include "worker_pool.hpp"

namespace py = pybind11;

namespace {

// read_table(path, layout) -> dict: "fields" [(name, kind, width, unit, meaning)],
// "columns" [array per field], "records", and for the model and fsolns layouts
// "title", and for fsolns "degree", "period", "m".
py::dict read_table(const std::string& path, const std::string& layout) {
  pysuite::Table t;
  {
    py::gil_scoped_release free;
    t = pysuite::read_table(path, layout);
  }
  py::list fields, columns;
  const auto& f = t.layout->fields;
  for (std::size_t k = 0; k < f.size(); ++k) {
    fields.append(py::make_tuple(f[k].name, std::string(1, f[k].kind), f[k].width, f[k].unit, f[k].meaning));
    if (f[k].kind == 'i') {
      columns.append(py::array_t<std::int32_t>(static_cast<py::ssize_t>(t.ints[k].size()), t.ints[k].data()));
    } else if (f[k].kind == 'f') {
      columns.append(py::array_t<double>(static_cast<py::ssize_t>(t.reals[k].size()), t.reals[k].data()));
    } else {
      py::list texts;
      for (const std::string& s : t.texts[k]) texts.append(py::str(s));
      columns.append(texts);
    }
  }
  py::dict out;
  out["fields"] = fields;
  out["columns"] = columns;
  out["records"] = t.records;
  if (layout == "model" || layout == "fsolns") out["title"] = t.title;
  if (layout == "fsolns") {
    out["degree"] = t.degree;
    out["period"] = t.period;
    out["m"] = t.mazim;
  }
  return out;
}

py::list layout_list() {
  py::list out;
  for (const pysuite::Layout& l : pysuite::layouts()) {
    py::list fields;
    for (const pysuite::Field& f : l.fields)
      fields.append(py::make_tuple(f.name, std::string(1, f.kind), f.width, f.unit, f.meaning));
    out.append(py::make_tuple(l.name, l.description, l.format, fields));
  }
  return out;
}

// svd(A, threads) -> (S, U, VH, pauses): svd_fast on threads threads on a copy of the
// square complex matrix A (any memory order; copied column by column as the routine
// takes it). pauses counts the
// times the iteration did not settle within 50 sweeps (the programs pause there; here
// the iteration goes on and Python warns).
py::tuple svd_binding(py::array_t<std::complex<double>, py::array::f_style | py::array::forcecast> A, int threads) {
  if (threads < 1) throw py::value_error("threads must be 1 or more");
  if (A.ndim() != 2 || A.shape(0) != A.shape(1))
    throw py::value_error("svd needs a square matrix, not one of shape " + std::string(py::str(py::tuple(
                              py::cast(std::vector<py::ssize_t>(A.shape(), A.shape() + A.ndim()))))));
  const py::ssize_t n = A.shape(0);
  if (n == 0) throw py::value_error("svd needs a matrix of order 1 or more");
  const std::size_t nn = static_cast<std::size_t>(n) * static_cast<std::size_t>(n);
  std::vector<Complex> a(A.data(), A.data() + nn);
  for (const Complex& z : a)
    if (!std::isfinite(z.real()) || !std::isfinite(z.imag()))
      throw py::value_error("svd needs a matrix of finite elements");
  py::array_t<double> S(n);
  py::array_t<std::complex<double>, py::array::f_style> U({n, n}), VH({n, n});
  std::atomic<int> pauses{0};
  {
    py::gil_scoped_release free;
    const int N = static_cast<int>(n);
    svd_fast(std::span<Complex>(a), std::span<Complex>(U.mutable_data(), nn), std::span<Real>(S.mutable_data(), n),
             std::span<Complex>(VH.mutable_data(), nn), N, N, [&](std::string_view) { ++pauses; }, nullptr,
             threads);
  }
  return py::make_tuple(S, U, VH, pauses.load());
}

}  // namespace

PYBIND11_MODULE(_core, m) {
  m.doc() = "The C++ routines of the rotation suite (use the rotation_suite package).";
  static py::exception<rec::Failure> record_error(m, "RecordError", PyExc_ValueError);
  py::register_exception_translator([](std::exception_ptr p) {
    try {
      if (p) std::rethrow_exception(p);
    } catch (const suite::ThreadStartFailure& e) {
      // The machine's refusal, not the input's: RuntimeError, as for other system limits.
      PyErr_SetString(PyExc_RuntimeError, e.what());
    } catch (const rec::Failure& e) {
      record_error(e.what());
    } catch (const std::invalid_argument& e) {
      PyErr_SetString(PyExc_ValueError, e.what());
    }
  });
  m.def("read_table", &read_table, py::arg("path"), py::arg("layout"));
  m.def("layout_for_name", &pysuite::layout_for_name, py::arg("name"));
  m.def("layouts", &layout_list);
  m.def("svd", &svd_binding, py::arg("A"), py::arg("threads"));
  // The thread count of threads=None: the one that the programs and tools take.
  m.def("default_threads", [] {
    try {
      return suite::default_threads();
    } catch (const rec::Failure& e) {
      throw py::value_error(e.what());
    }
  });
  bind_polar(m);
  bind_love(m);
}

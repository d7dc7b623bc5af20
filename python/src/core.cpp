// rotation_suite._core: the suite's C++ routines called in process from Python. The
// Python side (rotation_suite/__init__.py) builds the structured arrays and checks the
// arguments; every routine here releases the GIL while the C++ works.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cmath>
#include <complex>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bindings.hpp"
#include "failure.hpp"
#include "layouts.hpp"
#include "record.hpp"
#include "svd_fast.hpp"
#include "text_lines.hpp"
#include "tool_line.hpp"
#include "worker_pool.hpp"

namespace py = pybind11;

int pysuite::open_error(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return EISDIR;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno != 0 ? errno : EIO;
  ::close(fd);
  return 0;
}

namespace {

// The OSError that Python raises for errno error (FileNotFoundError for ENOENT, ...),
// with the reader's report as its text and its errno set (not strerror and filename,
// with which OSError would show its own text in place of the report).
void set_open_error(const pysuite::OpenFailure& e) {
  py::object probe = py::reinterpret_steal<py::object>(PyObject_CallFunction(PyExc_OSError, "is", e.error, ""));
  if (!probe) return;  // the error of the call stands
  py::object kind = py::reinterpret_borrow<py::object>(reinterpret_cast<PyObject*>(Py_TYPE(probe.ptr())));
  py::object error = kind(e.what());
  error.attr("errno") = e.error;
  PyErr_SetObject(kind.ptr(), error.ptr());
}

// read_table(path, layout) -> dict: "fields" [(name, kind, width, unit, meaning)],
// "columns" [array per field], "records", and for the model and fsolns layouts
// "title", and for fsolns "degree", "period", "m".
py::dict read_table(const std::string& path, const std::string& layout) {
  pysuite::Table t;
  {
    py::gil_scoped_release free;
    t = pysuite::reading(path, [&] { return pysuite::read_table(path, layout); });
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

// text_lines(path, name) -> [bytes]: the lines of a text file without their line ends,
// as the record layer's line reader gives them: a line ends at a line feed only (a
// carriage return before it is part of the line end), so that line k is the k-th line
// of the file as the programs number it; a line longer than rec::MAX_RECORD characters
// raises RecordError ("line N of <name> is too long: ...") having read no more of it.
// name is how reports call the file; a missing file is "file <name> not found".
py::list text_lines(const std::string& path, const std::string& name) {
  std::vector<std::string> lines;
  {
    py::gil_scoped_release free;
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec))
      throw pysuite::OpenFailure("cannot read " + name + ": " + std::strerror(EISDIR), EISDIR, path);
    errno = 0;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
      const int err = errno != 0 ? errno : EIO;
      if (err == ENOENT) throw pysuite::OpenFailure("file " + name + " not found", err, path);
      throw pysuite::OpenFailure("cannot read " + name + ": " + std::strerror(err), err, path);
    }
    rec::LineReader reader(in, name);
    std::string line;
    while (reader.next(line)) lines.push_back(line);
  }
  py::list out;
  for (const std::string& l : lines) out.append(py::bytes(l));
  return out;
}

py::tuple field_tuple(const pysuite::Field& f) {
  return py::make_tuple(f.name, std::string(1, f.kind), f.width, f.unit, f.meaning);
}

// table_layouts() -> [(name, description, files, fields, rest)]; love_columns() ->
// [(column as the table names it, field)].
py::list table_layout_list() {
  py::list out;
  for (const pysuite::TableLayout& l : pysuite::table_layouts()) {
    py::list fields;
    for (const pysuite::Field& f : l.fields) fields.append(field_tuple(f));
    out.append(py::make_tuple(l.name, l.description, l.files, fields, l.rest));
  }
  return out;
}

py::list love_column_list() {
  py::list out;
  for (const auto& c : pysuite::love_columns()) out.append(py::make_tuple(c.first, field_tuple(c.second)));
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

// The power of two by which svd scales a matrix whose largest component (real or imaginary
// part) is largest, of order n, before its decomposition, and the results back after it:
// 0 (no scaling) where the decomposition's sums stay in range, else the power that brings
// largest between 1/2 and 1. The iteration squares the rotation inputs, which are products of
// two singular values, so it needs the fourth power of the largest singular value (at most
// sqrt(2) n largest, at least largest) to stay finite and normal, with room to spare: that
// holds where n largest <= 2^250 and largest >= 2^-200 (a matrix of order 1000 between about
// 1e-60 and 1e72). Beyond that the sums overflow (a NaN on which the iteration never
// settles, or singular values of 0) or underflow (rotations of 0 and 0: no iteration ever
// ends). A power of two changes no bit of an element, except that one below 2^-1074 of
// largest leaves the range of doubles: it counts for nothing beside the largest. A matrix of
// zeros is not scaled.
int svd_scale_exponent(Real largest, std::size_t n) {
  if (largest == 0.0) return 0;
  if (largest >= std::ldexp(1.0, -200) && largest * static_cast<Real>(n) <= std::ldexp(1.0, 250)) return 0;
  int e = 0;
  std::frexp(largest, &e);  // largest = f 2^e with 1/2 <= f < 1
  return -e;
}

// svd(A, threads) -> (S, U, VH, pauses): svd_fast on threads threads on a copy of the
// square complex matrix A (any memory order; copied column by column as the routine
// takes it), scaled where its size needs it (svd_scale_exponent: S is scaled back, U and
// VH are those of the scaled matrix). pauses counts the times the iteration did not settle
// within 50 sweeps (the programs pause there; here the iteration goes on and Python warns).
// A largest singular value beyond the largest double is refused.
py::tuple svd_binding(py::array_t<std::complex<double>, py::array::f_style | py::array::forcecast> A, int threads) {
  if (threads < 1) throw py::value_error("threads must be 1 or more");
  if (A.ndim() != 2 || A.shape(0) != A.shape(1))
    throw py::value_error("svd needs a square matrix, not one of shape " + std::string(py::str(py::tuple(
                              py::cast(std::vector<py::ssize_t>(A.shape(), A.shape() + A.ndim()))))));
  const py::ssize_t n = A.shape(0);
  if (n == 0) throw py::value_error("svd needs a matrix of order 1 or more");
  const std::size_t nn = static_cast<std::size_t>(n) * static_cast<std::size_t>(n);
  std::vector<Complex> a(A.data(), A.data() + nn);
  Real largest = 0.0;
  for (const Complex& z : a) {
    if (!std::isfinite(z.real()) || !std::isfinite(z.imag()))
      throw py::value_error("svd needs a matrix of finite elements");
    largest = std::max({largest, std::fabs(z.real()), std::fabs(z.imag())});
  }
  const int scale = svd_scale_exponent(largest, static_cast<std::size_t>(n));
  py::array_t<double> S(n);
  py::array_t<std::complex<double>, py::array::f_style> U({n, n}), VH({n, n});
  std::atomic<int> pauses{0};
  bool beyond = false;
  {
    py::gil_scoped_release free;
    if (scale != 0)
      for (Complex& z : a) z = Complex(std::ldexp(z.real(), scale), std::ldexp(z.imag(), scale));
    const int N = static_cast<int>(n);
    Real* s = S.mutable_data();
    svd_fast(std::span<Complex>(a), std::span<Complex>(U.mutable_data(), nn), std::span<Real>(s, n),
             std::span<Complex>(VH.mutable_data(), nn), N, N, [&](std::string_view) { ++pauses; }, nullptr,
             threads);
    if (scale != 0)
      for (py::ssize_t k = 0; k < n; ++k) s[k] = std::ldexp(s[k], -scale);
    for (py::ssize_t k = 0; k < n; ++k) beyond = beyond || !std::isfinite(s[k]);
  }
  if (beyond) throw py::value_error("svd: the largest singular value of this matrix is beyond the largest double");
  return py::make_tuple(S, U, VH, pauses.load());
}

}  // namespace

PYBIND11_MODULE(_core, m) {
  m.doc() = "The C++ routines of the rotation suite (use the rotation_suite package).";
  // The version of the suite: CMake's project() version, the one of the tools' --version.
  m.attr("__version__") = rec::suite_version();
  static py::exception<rec::Failure> record_error(m, "RecordError", PyExc_ValueError);
  static py::exception<pysuite::ModelFailure> model_error(m, "ModelError", PyExc_ValueError);
  py::register_exception_translator([](std::exception_ptr p) {
    try {
      if (p) std::rethrow_exception(p);
    } catch (const pysuite::OpenFailure& e) {
      set_open_error(e);
    } catch (const pysuite::ModelFailure& e) {
      model_error(e.what());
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
  m.def("text_lines", &text_lines, py::arg("path"), py::arg("name"));
  // The longest record or line, in characters, that the readers take.
  m.attr("MAX_RECORD") = rec::MAX_RECORD;
  m.def("layouts", &layout_list);
  m.def("table_layouts", &table_layout_list);
  m.def("love_columns", &love_column_list);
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
  bind_excitation(m);
  bind_love(m);
}

// The parts of rotation_suite._core, each binding one library of the suite, and the
// failures by kind that the module raises as Python exceptions of their own.
#pragma once

#include <pybind11/pybind11.h>

#include <string>

#include "analysis.hpp"
#include "failure.hpp"

void bind_polar(pybind11::module_& m);
void bind_love(pybind11::module_& m);
void bind_excitation(pybind11::module_& m);

// A spectrum of polespec as a dict of arrays (frequency, period, power, sense) and its
// sizes, as polar_spectrum returns it.
pybind11::dict spectrum_dict(const polespec::Spectrum& s);

namespace pysuite {

// A file that cannot be opened: the reader's own report (as the programs give it), the
// errno of the open and the path. Raised as the OSError of that errno
// (FileNotFoundError, PermissionError, IsADirectoryError, ...), its text the report.
struct OpenFailure : rec::Failure {
  OpenFailure(const std::string& report, int error_number, std::string file)
      : rec::Failure(report), error(error_number), path(std::move(file)) {}
  int error;
  std::string path;
};

// A model that cannot be read or that the solver refuses: raised as ModelError, its
// text the report of lovenum.
struct ModelFailure : rec::Failure {
  using rec::Failure::Failure;
};

// The errno of opening path for reading (EISDIR for a folder), or 0 when it opens.
int open_error(const std::string& path);

// f() for a reader of path: its failure, where path does not open, as an OpenFailure
// with the reader's report; other failures as they come.
template <class F>
auto reading(const std::string& path, F&& f) -> decltype(f()) {
  try {
    return f();
  } catch (const OpenFailure&) {
    throw;
  } catch (const rec::Failure& e) {
    const int error = open_error(path);
    if (error != 0) throw OpenFailure(e.what(), error, path);
    throw;
  }
}

}  // namespace pysuite

// The parts of rotation_suite._core, each binding one library of the suite.
#pragma once

#include <pybind11/pybind11.h>

void bind_polar(pybind11::module_& m);
void bind_love(pybind11::module_& m);

// The parts of rotation_suite._core, each binding one library of the suite.
#pragma once

#include <pybind11/pybind11.h>

#include "analysis.hpp"

// A spectrum of polespec as a dict of arrays (frequency, period, power, sense) and its
// sizes, as polar_spectrum returns it.
pybind11::dict spectrum_dict(const polespec::Spectrum& s);

void bind_polar(pybind11::module_& m);
void bind_love(pybind11::module_& m);
void bind_excitation(pybind11::module_& m);

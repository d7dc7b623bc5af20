// The text of polespec's Chandler outputs: chandler.txt (the fit with its intervals),
// excitation.txt and excitation_spectrum.txt, and their lines of the run's account.
#pragma once

#include <string>

#include "chandler_fit.hpp"
#include "excitation.hpp"
#include "output.hpp"

namespace polespec {

// chandler.txt: "quantity value low high edge" rows (chandler_rows), after the header;
// when the fit could not be made (`refused` not empty), the header and that reason.
std::string chandler_text(const Analysis& a, const ChandlerFit& fit, const std::string& refused, const Provenance& p);

// excitation.txt: date t_days chi1_mas chi2_mas, one row per grid date but the two ends.
std::string excitation_text(const Analysis& a, const Excitation& e, const Provenance& p);

// excitation_spectrum.txt: the layout of spectrum.txt, for chi1 + i chi2.
std::string excitation_spectrum_text(const Analysis& a, const Excitation& e, const Provenance& p);

// The lines of the account on standard output.
std::string chandler_summary(const ChandlerFit& fit);
std::string excitation_summary(const Excitation& e);

}  // namespace polespec

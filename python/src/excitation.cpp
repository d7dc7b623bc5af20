// rotation_suite._core.excitation: the Chandler fit and Wilson's excitation filter of
// polespec on a resampled pole (the grid that polar_spectrum returns).
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <complex>
#include <string>
#include <vector>

#include "analysis.hpp"
#include "bindings.hpp"
#include "chandler_fit.hpp"
#include "constants.hpp"
#include "excitation.hpp"
#include "failure.hpp"

namespace py = pybind11;

namespace {

// Estimates reach Python as a plain tuple in this order, so code that unpacks one depends on the
// order of these four.
py::tuple estimate(const polespec::Estimate& e) { return py::make_tuple(e.value, e.low, e.high, e.edge); }

// The series is used twice: fit_chandler looks for the Chandler period and Q, then excitation_of
// filters with them or with the caller's own. A period or q of 0 or less asks for the fitted
// value.
py::dict excitation(double t0, double step, const std::vector<double>& gx, const std::vector<double>& gy,
                    const std::string& detrend, const std::string& window, int pad, double period, double q) {
  if (gx.size() != gy.size()) throw py::value_error("gx and gy must be of one length");
  // The negated test also refuses a NaN step, which step <= 0.0 would let through.
  if (!(step > 0.0)) throw py::value_error("step must be more than 0 days");
  polespec::Options o;
  o.pad = pad;
  o.detrend = detrend == "linear" ? polespec::Detrend::Linear : polespec::Detrend::Mean;
  o.taper = window == "none" ? polespec::Taper::None : polespec::Taper::Parzen;
  polespec::Analysis a;
  a.t0 = t0;
  a.step = step;
  a.gx = gx;
  a.gy = gy;
  polespec::ChandlerFit fit;
  std::string refused;
  polespec::Excitation e;
  {
    // The block below touches C++ objects only, so other Python threads may run meanwhile. The
    // lock is back when the block ends, also by a throw, before any Python object is built.
    py::gil_scoped_release free;
    std::vector<std::complex<double>> z(gx.size());
    for (std::size_t j = 0; j < z.size(); ++j) z[j] = std::complex<double>(gx[j], -gy[j]);
    try {
      fit = polespec::fit_chandler(z.data(), static_cast<int>(z.size()), step / suite::YEAR_LENGTH);
      refused = fit.no_oscillator;
    } catch (const rec::Failure& f) {
      // A failed fit is only noted here, since a caller who gives both period and q does not need
      // it.
      refused = f.what();
    }
    // One missing value is enough to stop: with period 430 and q 0, a refused fit leaves no Q to
    // filter with.
    if (!refused.empty() && (period <= 0.0 || q <= 0.0))
      throw rec::Failure("the excitation needs the Chandler period and Q, and the span does not measure them (" + refused +
                         "); give chandler_period and chandler_q");
    // The two are chosen separately: period 430 with q 0 takes 430 and the fitted Q, and measured
    // is then false.
    e = polespec::excitation_of(a, o, period > 0.0 ? period : fit.period.value, q > 0.0 ? q : fit.q.value);
    e.measured = period <= 0.0 && q <= 0.0;
  }
  std::vector<double> chi1(e.chi.size()), chi2(e.chi.size());
  for (std::size_t j = 0; j < e.chi.size(); ++j) {
    chi1[j] = e.chi[j].real();
    chi2[j] = e.chi[j].imag();
  }
  py::dict out;
  // Without a base object array_t copies the data, so the local vectors may go when the function
  // returns.
  out["t"] = py::array_t<double>(static_cast<py::ssize_t>(e.t.size()), e.t.data());
  out["chi1"] = py::array_t<double>(static_cast<py::ssize_t>(chi1.size()), chi1.data());
  out["chi2"] = py::array_t<double>(static_cast<py::ssize_t>(chi2.size()), chi2.data());
  out["spectrum"] = spectrum_dict(e.spectrum);
  out["period"] = e.period;
  out["q"] = e.q;
  out["measured"] = e.measured;
  py::dict f;
  // If fit_chandler threw, fit was never assigned and has no terms, so the reason is all there is
  // to return.
  if (fit.terms.empty()) {
    f["refused"] = refused;
  } else {
    // A fit can have terms and yet no oscillator. The circle period, terms and drift are then
    // still given, with the reason under "refused", but the keys of period and Q are absent.
    if (fit.no_oscillator.empty()) {
      f["chandler_period"] = estimate(fit.period);
      f["chandler_q"] = estimate(fit.q);
    }
    f["chandler_circle_period"] = estimate(fit.circle_period);
    for (const polespec::Term& t : fit.terms) {
      f[py::str(t.name + " amplitude")] = estimate(t.amplitude);
      f[py::str(t.name + " phase")] = estimate(t.phase);
    }
    f["drift_x"] = estimate(fit.drift_x);
    f["drift_y"] = estimate(fit.drift_y);
    if (!fit.no_oscillator.empty()) f["refused"] = fit.no_oscillator;
  }
  out["fit"] = f;
  return out;
}

}  // namespace

void bind_excitation(py::module_& m) {
  m.def("excitation", &excitation, py::arg("t0"), py::arg("step"), py::arg("gx"), py::arg("gy"), py::arg("detrend"),
        py::arg("window"), py::arg("pad"), py::arg("period"), py::arg("q"));
}

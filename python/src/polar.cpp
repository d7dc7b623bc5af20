// rotation_suite._core.polar_spectrum: polespec's analysis of a pole series, given as a
// file or as arrays, with the tool's settings.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <cmath>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "analysis.hpp"
#include "bindings.hpp"
#include "constants.hpp"
#include "dates.hpp"
#include "failure.hpp"
#include "input.hpp"
#include "output.hpp"

namespace py = pybind11;

namespace {

// With no base object given, pybind11 copies the elements into the new array, so the result stays
// valid after v is gone. It creates a Python object, so the GIL must be held.
template <class T>
py::array_t<T> array_of(const std::vector<T>& v) {
  return py::array_t<T>(static_cast<py::ssize_t>(v.size()), v.data());
}

// The period in days of a frequency in cycles per year, as polespec's tables give it.
double period_of(double f) { return f == 0.0 ? INFINITY : suite::YEAR_LENGTH / std::abs(f); }

}  // namespace

// The same form serves the spectrum of the whole series and that of each sliding window.
// Frequencies are signed and the period loses the sign, so "sense" keeps it: -0.5 cycles per year
// gives a period of two years and sense -1, while frequency 0 gives an infinite period and sense
// 0.
py::dict spectrum_dict(const polespec::Spectrum& s) {
  std::vector<double> period(s.freq.size());
  std::vector<int> sense(s.freq.size());
  for (std::size_t i = 0; i < s.freq.size(); ++i) {
    period[i] = period_of(s.freq[i]);
    sense[i] = s.freq[i] > 0 ? 1 : s.freq[i] < 0 ? -1 : 0;
  }
  py::dict d;
  d["frequency"] = array_of(s.freq);
  d["period"] = array_of(period);
  d["power"] = array_of(s.power);
  d["sense"] = array_of(sense);
  d["samples"] = s.samples;
  d["length"] = s.length;
  d["dt"] = s.dt;
  d["tl"] = s.tl;
  return d;
}

namespace {

py::dict wobbles_dict(const polespec::Wobbles& w) {
  py::dict d;
  d["chandler_period"] = w.chandler_period;
  d["chandler_half_bin"] = w.chandler_half_bin;
  d["chandler_amplitude"] = w.chandler_amplitude;
  d["annual_prograde"] = w.annual_prograde;
  d["annual_retrograde"] = w.annual_retrograde;
  d["chandler_at_edge"] = w.chandler_at_edge;
  return d;
}

// A date YYYY-MM-DD as the time of its 0h UTC (the start of a span), or of the end of
// that day (its end), as polespec takes --from and --to.
double span_time(const std::string& text, bool end, const char* what) {
  // day_start fills t and reports by its return value whether the text was a date; what ("start"
  // or "end") only names the argument in the error.
  double t = 0.0;
  if (!polespec::day_start(text, t)) throw py::value_error(std::string(what) + " " + text + " is not a date YYYY-MM-DD");
  // The end stops a millionth of a day, about 0.09 s, short of the next 0h, so a sample at the
  // next midnight lies beyond it: a day starting at 100.0 ends at 100.999999.
  return end ? t + 1.0 - 1e-6 : t;
}

// Works in three stages: settings and arrays become C++ values while the GIL is held, reading and
// analysis run without it, and the dict is built once it is held again. An empty path selects t, x
// and y; otherwise these are ignored and the file is read in the given layout.
py::dict polar_spectrum(const std::string& path, const std::string& layout, py::object t, py::object x, py::object y,
                        py::object start, py::object end, double step, const std::string& detrend,
                        const std::string& window, int pad, bool bridge_gaps, int peaks, double sliding_length,
                        double sliding_shift) {
  polespec::Options o;
  o.step = step;
  o.bridge_gaps = bridge_gaps;
  o.pad = pad;
  if (detrend == "mean") o.detrend = polespec::Detrend::Mean;
  else if (detrend == "linear") o.detrend = polespec::Detrend::Linear;
  else throw py::value_error("detrend must be \"mean\" or \"linear\", not \"" + detrend + "\"");
  if (window == "parzen") o.taper = polespec::Taper::Parzen;
  else if (window == "none") o.taper = polespec::Taper::None;
  else throw py::value_error("window must be \"parzen\" or \"none\", not \"" + window + "\"");
  if (pad < 1) throw py::value_error("pad must be 1 or more");
  if (peaks < 0) throw py::value_error("peaks must be 0 or more");
  // None leaves the default of the options in place. A string stands for a whole day through
  // span_time, but a number is taken as it is, so a numeric end is not stretched to the end of its
  // day.
  if (!start.is_none())
    o.from = py::isinstance<py::str>(start) ? span_time(start.cast<std::string>(), false, "start") : start.cast<double>();
  if (!end.is_none())
    o.to = py::isinstance<py::str>(end) ? span_time(end.cast<std::string>(), true, "end") : end.cast<double>();

  polespec::Series series;
  std::string layout_used = "arrays";
  // The casts copy the Python data into vectors here because no Python object may be touched once
  // the GIL is released below.
  if (path.empty()) {
    series.t = t.cast<std::vector<double>>();
    series.x = x.cast<std::vector<double>>();
    series.y = y.cast<std::vector<double>>();
    if (series.x.size() != series.t.size() || series.y.size() != series.t.size())
      throw py::value_error("t, x and y must be of one length");
    series.line.resize(series.t.size());
    for (std::size_t i = 0; i < series.line.size(); ++i) series.line[i] = static_cast<int>(i + 1);
  }
  polespec::Analysis a;
  std::vector<polespec::Peak> listed;
  std::vector<polespec::Window> windows;
  std::map<std::string, std::string> tables;
  {
    // Code in this block must stay clear of Python objects. An exception leaving it passes the
    // destructor of free, which takes the GIL back before pybind11 translates the error.
    py::gil_scoped_release free;
    if (!path.empty()) {
      polespec::Layout l = polespec::Layout::Auto;
      // An unknown name is refused as std::invalid_argument, which pybind11 turns into ValueError.
      // With arrays this test is not reached, so layout is not checked then.
      if (layout == "c04") l = polespec::Layout::C04;
      else if (layout == "eops") l = polespec::Layout::Eops;
      else if (layout == "dated") l = polespec::Layout::Dated;
      else if (layout != "auto") throw std::invalid_argument("layout must be auto, c04, eops or dated, not \"" + layout + "\"");
      // Read once, whole: a pipe or a FIFO serves as well as a file.
      series = pysuite::reading(path, [&] {
        const std::string text = polespec::read_input(path);
        if (l == polespec::Layout::Auto) l = polespec::layout_of(text, path);
        return polespec::series_of(text, path, l);
      });
      // The lambda captured l by reference and replaced Auto with the layout found in the text, so
      // the name reported is the one really used.
      layout_used = polespec::layout_name(l);
    }
    // Only a failure of this call gets the input's name put before it; one from the reading above
    // or the sliding windows below passes unchanged.
    try {
      a = polespec::polar_spectrum(series, o);
    } catch (const rec::Failure& f) {
      // Named as polespec names its input.
      throw rec::Failure((path.empty() ? std::string("the arrays") : path) + ": " + f.what());
    }
    listed = polespec::find_peaks(a.spectrum, o.taper, peaks);
    // A length of 0 or less switches the sliding analysis off: the shift is then ignored,
    // "windows" is an empty list and the two sliding tables are absent from "tables".
    if (sliding_length > 0) windows = polespec::polar_sliding(a, o, sliding_length, sliding_shift);
    // The tables of polespec, as it writes them for this input and these settings.
    polespec::Analysis with_peaks = a;
    // The peaks go into a copy, so the text tables print the same list that is returned under
    // "peaks" while a stays as the analysis left it.
    with_peaks.peaks = listed;
    const polespec::Provenance prov{path.empty() ? std::string("the arrays") : path, layout_used, o};
    tables["spectrum"] = polespec::spectrum_text(with_peaks, prov);
    tables["peaks"] = polespec::peaks_text(with_peaks, prov);
    tables["wobbles"] = polespec::wobbles_text(with_peaks, prov);
    if (sliding_length > 0) {
      tables["sliding_spectrum"] = polespec::sliding_spectrum_text(windows, prov, sliding_length, sliding_shift);
      tables["sliding_wobbles"] = polespec::sliding_wobbles_text(windows, prov, sliding_length, sliding_shift);
    }
  }

  py::dict out;
  out["layout"] = layout_used;
  out["first"] = a.first;
  out["last"] = a.last;
  out["step"] = a.step;
  out["t0"] = a.t0;
  out["gx"] = array_of(a.gx);
  out["gy"] = array_of(a.gy);
  py::list gaps;
  // These tuples, like those of the peaks below, carry no field names, so their order is part of
  // the interface with the Python caller.
  for (const polespec::Gap& g : a.gaps) gaps.append(py::make_tuple(g.after, g.before, g.line_after, g.line_before));
  out["gaps"] = gaps;
  out["spectrum"] = spectrum_dict(a.spectrum);
  py::list pk;
  for (const polespec::Peak& p : listed)
    pk.append(py::make_tuple(p.rank, p.freq, p.period, p.half_bin, p.sense, p.power, p.amplitude, p.name));
  out["peaks"] = pk;
  out["wobbles"] = wobbles_dict(a.wobbles);
  py::list win;
  // A window has a spectrum and wobbles in the same form as the whole series, but no list of
  // peaks.
  for (const polespec::Window& w : windows) {
    py::dict d;
    d["start"] = w.start;
    d["end"] = w.end;
    d["spectrum"] = spectrum_dict(w.spectrum);
    d["wobbles"] = wobbles_dict(w.wobbles);
    win.append(d);
  }
  out["windows"] = win;
  out["tables"] = tables;
  return out;
}

}  // namespace

// The names are matched to the parameters of polar_spectrum by position, so both lists must change
// together. None has a default: the Python caller passes all of them.
void bind_polar(py::module_& m) {
  m.def("polar_spectrum", &polar_spectrum, py::arg("path"), py::arg("layout"), py::arg("t"), py::arg("x"),
        py::arg("y"), py::arg("start"), py::arg("end"), py::arg("step"), py::arg("detrend"), py::arg("window"),
        py::arg("pad"), py::arg("bridge_gaps"), py::arg("peaks"), py::arg("sliding_length"),
        py::arg("sliding_shift"));
}

// The text of polespec's output files and its plots.
//
// Every table is plain text: comment lines beginning with '#', the last of them naming
// the columns with their units, then one row per line, numbers in C's %e or %f forms
// (exponents as e+05), which numpy.loadtxt, gnuplot and spreadsheets read.
#pragma once

#include <string>
#include <vector>

#include "analysis.hpp"

namespace polespec {

// What the headers say about the run: the input, its layout and the settings.
struct Provenance {
  std::string input, layout;
  Options options;
};

// The header lines of every table of a run: the input, the span, the grid and settings.
std::string settings_text(const Analysis& a, const Provenance& p);

// spectrum.txt: frequency_cpy period_days power_mas2_per_cpy sense (+1 prograde,
// -1 retrograde, 0 at frequency 0, whose period is written inf).
std::string spectrum_text(const Analysis& a, const Provenance& p);

// peaks.txt: rank frequency_cpy period_days half_bin_days sense power_mas2_per_cpy
// amplitude_mas name, in descending power; name is Chandler, annual-prograde,
// annual-retrograde, semi-annual-prograde, semi-annual-retrograde, drift or "-".
std::string peaks_text(const Analysis& a, const Provenance& p);

// wobbles.txt: one "quantity value" line each for the fitted Chandler period, its half
// bin, its amplitude, the prograde and retrograde annual amplitudes, and whether the
// Chandler period is an end of its band (1) or not (0).
std::string wobbles_text(const Analysis& a, const Provenance& p);

// sliding_wobbles.txt: per window its first, last and centre dates, the centre as a
// decimal year, and the fitted wobbles; a comment line names the windows whose Chandler
// period is an end of its band. sliding_spectrum.txt: per window a block of
// rows (centre date, decimal year, frequency, period, power) for |f| <= 3 cycles per
// year, blocks parted by a blank line, as gnuplot reads a surface.
std::string sliding_wobbles_text(const std::vector<Window>& w, const Provenance& p, double length, double shift);
std::string sliding_spectrum_text(const std::vector<Window>& w, const Provenance& p, double length, double shift);

// The span's records in the layout of the dated pole file (ppy2009a.dat), numbered
// from 1, for quaskel.
std::string dated_text(const Series& s, const Analysis& a);

// The one-paragraph account that polespec prints on standard output.
std::string summary_text(const Analysis& a, const Provenance& p);
std::string sliding_summary_text(const std::vector<Window>& w);

// The gnuplot scripts: run as gnuplot -c SCRIPT DATA... PNG TITLE, file names passed
// as arguments, never as text of the script.
extern const char* const SPECTRUM_PLOT;     // ARG1 spectrum, ARG2 peaks, ARG3 png, ARG4 title
extern const char* const SPECTROGRAM_PLOT;  // ARG1 sliding spectrum, ARG2 png, ARG3 title
extern const char* const AMPLITUDE_PLOT;    // ARG1 sliding wobbles, ARG2 png, ARG3 title

// Whether gnuplot can be run (found on PATH).
bool have_gnuplot();

// run_gnuplot(script, args): writes the script to a temporary file and runs gnuplot -c
// on it with the arguments; false (with gnuplot's messages in `messages`) when gnuplot
// fails.
bool run_gnuplot(const char* script, const std::vector<std::string>& args, std::string& messages);

}  // namespace polespec

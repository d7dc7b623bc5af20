// The text of polespec's output files and its plots.
//
// Every table is plain text: comment lines beginning with '#', the last of them naming
// the columns with their units, then one row per line, numbers in C's %e or %f forms
// (exponents as e+05), which numpy.loadtxt, gnuplot and spreadsheets read.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "analysis.hpp"
#include "run_guard.hpp"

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

// png_fault(bytes): empty when the bytes are a whole PNG picture (the signature, then
// chunks whose lengths hold, the last one IEND ending the file); otherwise what is wrong
// ("it ends after N bytes, in the middle of the picture").
std::string png_fault(const std::string& bytes);

// draw_plot(guard, script, args, png, shown): writes the script to the run's scratch
// folder and runs gnuplot -c on it with the arguments (no shell: each reaches gnuplot as
// a string, and file names are to be given absolute, so that none begins with '<' or
// '|' or names a special file), gnuplot a child of the guard, ended with the run.
// The picture that gnuplot wrote to png is then checked whole.
// Watch for: rec::Failure "cannot draw SHOWN: ...; no file was changed" when gnuplot
// cannot be started, fails (with the first line of its messages), or leaves a picture
// that is not whole (a full disk).
void draw_plot(RunGuard& guard, const char* script, const std::vector<std::string>& args,
               const std::filesystem::path& png, const std::string& shown);

}  // namespace polespec

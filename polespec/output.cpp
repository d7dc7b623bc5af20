/*
 * Formats the results of an analysis as plain-text tables and summaries, and has gnuplot draw
 * pictures from such tables. The text functions return strings and write no file; the tables of a
 * single run share settings_text, those of the sliding windows sliding_header. The plot scripts
 * pick columns by number, so a column moved in a table must be moved in its script as well.
 * draw_plot judges a picture first by how gnuplot ended, then by passing the bytes read back to
 * png_fault.
 */
#include "output.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "caldat.hpp"
#include "constants.hpp"
#include "dates.hpp"
#include "failure.hpp"
#include "record.hpp"
#include "number_text.hpp"
#include "record_fields.hpp"

namespace fs = std::filesystem;

namespace polespec {

namespace {

std::string fmt(const char* format, double v) { return rec::printed(format, v); }

// Infinities are spelled out here, so the period at frequency 0 reads inf whatever the format
// would give.
std::string exp10(double v) { return std::isinf(v) ? std::string(v > 0 ? "inf" : "-inf") : fmt("%.10e", v); }

}  // namespace

std::string settings_text(const Analysis& a, const Provenance& p) {
  const Options& o = p.options;
  std::ostringstream s;
  // first and last are indices from 0, printed as record numbers from 1. The span ends at the last
  // grid point: 11 points one day apart end at t0 + 10, hence size - 1.
  s << "# input " << rec::fields::escaped_whole(p.input) << " (layout " << p.layout << "), records " << a.first + 1 << " to " << a.last + 1
    << ", span " << date_text(a.t0) << " to " << date_text(a.t0 + (a.gx.size() - 1) * a.step) << "\n"
    << "# grid " << a.gx.size() << " points every " << fmt("%.6g", a.step) << " days (not-a-knot cubic spline); "
    << (o.detrend == Detrend::Mean ? "mean removed" : "least-squares line removed") << "; "
    << (o.taper == Taper::Parzen ? "Parzen window over the span" : "no window") << "; pad " << o.pad
    << "; transform of " << a.spectrum.length << " points; resolution " << fmt("%.6g", a.spectrum.resolution())
    << " cycles per year\n";
  for (const Gap& g : a.gaps)
    s << "# gap bridged by the spline: no data between " << date_text(g.after) << " and " << date_text(g.before)
      << "\n";
  s << "# the complex pole x - i y in milliarcseconds: prograde (counter-clockwise) motion at positive frequencies;"
       " a year is "
    << fmt("%.5f", suite::YEAR_LENGTH) << " days\n";
  return s.str();
}

std::string spectrum_text(const Analysis& a, const Provenance& p) {
  std::string s = "# polespec power spectral density\n" + settings_text(a, p) +
                  "# frequency_cpy period_days power_mas2_per_cpy sense\n";
  const Spectrum& sp = a.spectrum;
  // Room for a usual row: numbers of up to 17, 16 and 16 characters, two blanks and at most 4 for
  // the sense and line end make 55. A longer row only makes the string grow.
  s.reserve(s.size() + sp.freq.size() * 56);
  for (std::size_t i = 0; i < sp.freq.size(); ++i) {
    const double f = sp.freq[i];
    // Frequency 0 is set apart to avoid a division by zero. Otherwise the period is positive on
    // both sides: f = 2 and f = -2 both give half a year, and the last column tells them apart.
    const double period = f == 0.0 ? INFINITY : suite::YEAR_LENGTH / std::abs(f);
    s += exp10(f) + " " + exp10(period) + " " + exp10(sp.power[i]) + (f > 0 ? " 1\n" : f < 0 ? " -1\n" : " 0\n");
  }
  return s;
}

std::string peaks_text(const Analysis& a, const Provenance& p) {
  std::string s = "# polespec peaks: the largest local maxima of the power and every named wobble, by power;\n"
                  "# period +- half_bin: half the resolution 1/TL turned into days; amplitude: the radius of the\n"
                  "# circle that gives this power at a bin\n" +
                  settings_text(a, p) +
                  "# rank frequency_cpy period_days half_bin_days sense power_mas2_per_cpy amplitude_mas name\n";
  for (const Peak& k : a.peaks) {
    // SPECTRUM_PLOT reads fields 2, 6 and 8 of this row (frequency, power, name), so their places
    // are fixed by that script too.
    const std::string line = rec::formatted("%d %.6f %.2f %.2f %d %.6e %.3f %s\n", k.rank, k.freq, k.period, k.half_bin,
                                            k.sense, k.power, k.amplitude, k.name.c_str());
    s += line;
  }
  return s;
}

std::string wobbles_text(const Analysis& a, const Provenance& p) {
  // The 400 and 470 days in the header are plain text, not taken from the fit, so a change of the
  // band has to be made here and in sliding_edges as well.
  const Wobbles& w = a.wobbles;
  std::string s = "# polespec wobbles: an unweighted least-squares fit to the resampled pole of its mean (and line),\n"
                  "# the annual wobble at the tropical year of " +
                  fmt("%.6f", suite::TROPICAL_YEAR) +
                  " days, prograde and retrograde, and a prograde Chandler circle\n"
                  "# at the period between 400 and 470 days that the fit explains best; half_bin: half the resolution;\n"
                  "# chandler_period_at_band_edge 1: the best period is an end of that band, no measurement\n"
                  "# (chandler.txt holds the fit with confidence intervals)\n" + settings_text(a, p) + "# quantity value\n";
  s += "chandler_period_days " + fmt("%.2f", w.chandler_period) + "\n";
  s += "chandler_half_bin_days " + fmt("%.2f", w.chandler_half_bin) + "\n";
  s += "chandler_amplitude_mas " + fmt("%.3f", w.chandler_amplitude) + "\n";
  s += "annual_prograde_amplitude_mas " + fmt("%.3f", w.annual_prograde) + "\n";
  s += "annual_retrograde_amplitude_mas " + fmt("%.3f", w.annual_retrograde) + "\n";
  s += std::string("chandler_period_at_band_edge ") + (w.chandler_at_edge ? "1" : "0") + "\n";
  return s;
}

namespace {

// Takes the settings from the options alone, with no grid or span. length and shift go through the
// stream's default format, at most six significant digits.
std::string sliding_header(const std::vector<Window>& w, const Provenance& p, double length, double shift) {
  std::ostringstream s;
  s << "# input " << rec::fields::escaped_whole(p.input) << " (layout " << p.layout << "); windows of " << length << " years every " << shift
    << " years, " << w.size() << " in all; "
    << (p.options.detrend == Detrend::Mean ? "mean removed" : "least-squares line removed") << " and "
    << (p.options.taper == Taper::Parzen ? "Parzen window" : "no window") << " per window; pad " << p.options.pad
    << "\n";
  return s.str();
}

// The windows whose Chandler period came out on an end of its band, in a comment line.
std::string sliding_edges(const std::vector<Window>& w) {
  // The heading is written at the first window found and a comma before each later one, giving
  // "... in the windows A to B, C to D". When no window qualifies the string stays empty, and the
  // table gets no such line.
  std::string s;
  for (const Window& x : w)
    if (x.wobbles.chandler_at_edge)
      s += (s.empty() ? "# the Chandler period lies on an end of its band of 400 to 470 days (no measurement) in the windows"
                      : ",") +
           std::string(" ") + date_text(x.start) + " to " + date_text(x.end);
  return s.empty() ? s : s + "\n";
}

}  // namespace

std::string sliding_wobbles_text(const std::vector<Window>& w, const Provenance& p, double length, double shift) {
  std::string s = "# polespec wobbles through time: per window the fitted Chandler and annual wobbles\n" +
                  sliding_header(w, p, length, shift) + sliding_edges(w) +
                  "# first_date last_date centre_date centre_year chandler_period_days half_bin_days "
                  "chandler_amplitude_mas annual_prograde_mas annual_retrograde_mas\n";
  for (const Window& x : w) {
    // The middle of the window in days; the centre's date and its decimal year both come from this
    // one number. AMPLITUDE_PLOT reads the date from column 3 and the amplitudes from columns 7 to
    // 9.
    const double c = 0.5 * (x.start + x.end);
    const std::string line =
        rec::formatted("%s %s %s %.3f %.2f %.2f %.3f %.3f %.3f\n", date_text(x.start).c_str(), date_text(x.end).c_str(),
                       date_text(c).c_str(), decimal_year(c), x.wobbles.chandler_period, x.wobbles.chandler_half_bin,
                       x.wobbles.chandler_amplitude, x.wobbles.annual_prograde, x.wobbles.annual_retrograde);
    s += line;
  }
  return s;
}

std::string sliding_spectrum_text(const std::vector<Window>& w, const Provenance& p, double length, double shift) {
  std::string s = "# polespec spectrogram: per window (a block) the power for |frequency| <= 3 cycles per year\n" +
                  sliding_header(w, p, length, shift) +
                  "# centre_date centre_year frequency_cpy period_days power_mas2_per_cpy\n";
  for (std::size_t k = 0; k < w.size(); ++k) {
    const double c = 0.5 * (w[k].start + w[k].end);
    const std::string date = date_text(c), year = fmt("%.4f", decimal_year(c));
    // Written before each block but the first, so blocks are parted and the file does not end in a
    // blank line. gnuplot takes the blank line as the end of one scan of the surface; without it
    // the windows would run together.
    if (k > 0) s += "\n";
    const Spectrum& sp = w[k].spectrum;
    for (std::size_t i = 0; i < sp.freq.size(); ++i) {
      const double f = sp.freq[i];
      // Narrows the table to what its title line promises; exactly 3 and -3 are kept. The plot
      // shows a narrower range still, -1.6 to 1.6.
      if (std::abs(f) > 3.0) continue;
      const double period = f == 0.0 ? INFINITY : suite::YEAR_LENGTH / std::abs(f);
      s += date + " " + year + " " + exp10(f) + " " + exp10(period) + " " + exp10(sp.power[i]) + "\n";
    }
  }
  return s;
}

// The inverse of the dated branch of series_of: time back to years from the origin epoch, mas
// divided by 10, the sign of y turned again. An x of 125 mas is written as 12.5, a y of 125 mas as
// -12.5.
std::string dated_text(const Series& s, const Analysis& a) {
  std::string out;
  for (int i = a.first; i <= a.last; ++i) {
    const double t = s.t[i];
    std::int32_t month = 0, day = 0, year = 0;
    // The cast drops the fraction of the day, since caldat is given a whole day number.
    caldat(static_cast<std::int32_t>(t + suite::JULIAN_OFFSET), month, day, year);
    const double ty = (t - suite::ORIGIN_EPOCH) / suite::YEAR_LENGTH;
    // A series without uncertainties is written with zeros, so the record keeps its full set of
    // fields.
    const double sx = s.sx.empty() ? 0.0 : s.sx[i], sy = s.sy.empty() ? 0.0 : s.sy[i];
    // The leading blank keeps column 1 free, and the integers after it put no decimal point in
    // columns 2 to 13; layout_of needs both to recognise a dated file.
    std::string r = " ";
    rec::fields::put_int(r, 5, i - a.first + 1);
    rec::fields::put_int(r, 5, year);
    rec::fields::put_int(r, 5, month);
    rec::fields::put_int(r, 5, day);
    rec::fields::put_fixed(r, 10, 6, ty);
    rec::fields::put_fixed(r, 11, 6, s.x[i] / 10.0);
    rec::fields::put_fixed(r, 11, 6, -(s.y[i] / 10.0));
    rec::fields::put_fixed(r, 11, 6, sx / 10.0);
    rec::fields::put_fixed(r, 11, 6, sy / 10.0);
    out += r + "\n";
  }
  return out;
}

std::string summary_text(const Analysis& a, const Provenance& p) {
  std::ostringstream s;
  const Options& o = p.options;
  s << "span: " << date_text(a.t0) << " to " << date_text(a.t0 + (a.gx.size() - 1) * a.step) << ", records "
    << a.first + 1 << " to " << a.last + 1 << " of " << rec::fields::escaped_whole(p.input) << " ("
    << p.layout << ")\n";
  for (const Gap& g : a.gaps)
    s << "gap bridged by the spline: no data between " << date_text(g.after) << " and " << date_text(g.before) << "\n";
  s << "grid: " << a.gx.size() << " points every " << fmt("%.6g", a.step) << " days; "
    << (o.detrend == Detrend::Mean ? "mean removed" : "line removed") << "; "
    << (o.taper == Taper::Parzen ? "Parzen window" : "no window") << "; transform of " << a.spectrum.length
    << " points; resolution " << fmt("%.5f", a.spectrum.resolution()) << " cycles per year\n";
  s << "peaks (period in days, sense, amplitude in mas):\n";
  int shown = 0;
  for (const Peak& k : a.peaks) {
    // After eight lines only named peaks still get through, so this is a continue and not a break:
    // with the Chandler peak at rank 10 and no other name below rank 8, ranks 1 to 8 and 10 are
    // printed. Named peaks count towards the eight too.
    if (shown >= 8 && k.name == "-") continue;
    const std::string line = rec::formatted("  %2d  %9.2f +- %8.2f  %-10s %9.3f  %s\n", k.rank, k.period, k.half_bin,
                                            k.sense > 0 ? "prograde" : k.sense < 0 ? "retrograde" : "zero", k.amplitude,
                                            k.name == "-" ? "" : k.name.c_str());
    s << line;
    ++shown;
  }
  const Wobbles& w = a.wobbles;
  const std::string line = rec::formatted(
      "wobbles (fit): Chandler %.2f +- %.2f days, %.1f mas; annual prograde %.1f mas, retrograde %.1f mas\n",
      w.chandler_period, w.chandler_half_bin, w.chandler_amplitude, w.annual_prograde, w.annual_retrograde);
  s << line;
  return s.str();
}

// Needs at least one window, since the first and last are read directly.
std::string sliding_summary_text(const std::vector<Window>& w) {
  std::ostringstream s;
  s << "through time: " << w.size() << " windows, centres " << date_text(0.5 * (w.front().start + w.front().end))
    << " to " << date_text(0.5 * (w.back().start + w.back().end)) << "\n";
  // The Chandler amplitude at its largest and its smallest, and at the last window.
  std::size_t hi = 0, lo = 0;
  // Window 0 starts as both largest and smallest, so the search begins at 1. The comparisons are
  // strict, so the earliest of equal windows wins: amplitudes 120, 180, 180 give hi = 1 and lo =
  // 0.
  for (std::size_t k = 1; k < w.size(); ++k) {
    if (w[k].wobbles.chandler_amplitude > w[hi].wobbles.chandler_amplitude) hi = k;
    if (w[k].wobbles.chandler_amplitude < w[lo].wobbles.chandler_amplitude) lo = k;
  }
  auto at = [&](const char* what, std::size_t k) {
    const std::string line =
        rec::formatted("  Chandler amplitude %-8s %7.1f mas (window %s to %s)\n", what, w[k].wobbles.chandler_amplitude,
                       date_text(w[k].start).c_str(), date_text(w[k].end).c_str());
    s << line;
  };
  at("largest", hi);
  at("smallest", lo);
  at("last", w.size() - 1);
  return s.str();
}

// Draws columns 1 and 3 of the spectrum table, with names from the peaks table set at twice the
// peak's power, just above it on the log axis; a name of "-" becomes an empty label. The top axis
// is the same frequency axis with periods written by hand: 433 days stands at 365.25636/433, about
// 0.844. noenhanced keeps underscores and carets in the title as they are. Being a raw string, it
// passes the backslash that continues the plot command on to gnuplot.
const char* const SPECTRUM_PLOT = R"GP(
# The spectrum: power against frequency near the wobbles, periods in days on the top axis.
if (strstrt(GPVAL_TERMINALS, "pngcairo") > 0) { set terminal pngcairo size 1000,600 font 'Sans,10' } else { set terminal png size 1000,600 }
set output ARG3
set title ARG4 noenhanced
set logscale y
set format y "10^{%L}"
set xrange [-3:3]
set xlabel "frequency (cycles per year of 365.25636 days; prograde > 0, retrograde < 0)"
set ylabel "power (mas^2 per cycle per year)"
set x2label "period (days)"
set xtics nomirror
set x2range [-3:3]
set x2tics ("-121.8" -3, "-182.6" -2.0002, "-243" -1.5, "-365" -1, "-730" -0.5, "730" 0.5, "433" 365.25636/433, "243" 1.5, "182.6" 2.0002, "121.8" 3)
set grid x2tics ytics lc rgb "#dddddd"
set key top left
set datafile commentschars "#"
plot ARG1 using 1:3 with lines lc rgb "#1f4e9a" title "power", \
     ARG2 using 2:($6*2):(strcol(8) eq "-" ? "" : strcol(8)) with labels font ",9" textcolor rgb "#c0392b" notitle
)GP";

// Reads columns 2, 3 and 5 of the sliding spectrum: calendar year, frequency and power. A power
// that is not positive is drawn as 1e-30, or -30 on the log scale, because log10 has no value
// there. The period labels are placed at year/period just outside the right edge, in the space
// that rmargin keeps free; a negative period gives a retrograde label.
const char* const SPECTROGRAM_PLOT = R"GP(
# The spectrogram: log10 power by window centre (calendar year) and frequency.
if (strstrt(GPVAL_TERMINALS, "pngcairo") > 0) { set terminal pngcairo size 1000,600 font 'Sans,10' } else { set terminal png size 1000,600 }
set output ARG2
set title ARG3 noenhanced
set view map
set autoscale xfix
set yrange [-1.6:1.6]
set xlabel "centre of the window (calendar year)"
set ylabel "frequency (cycles per year; prograde > 0)"
set ytics nomirror
set rmargin 14
do for [p in "-730 -433 -365 -243 243 365 433 730"] {
  set label sprintf("%s d", p) at graph 1.01, first 365.25636/real(p) left front font ",9"
}
set label "period" at graph 1.01, graph 1.03 left front font ",9"
set colorbox user origin screen 0.90, screen 0.15 size screen 0.02, screen 0.7
set cblabel "log10 power (mas^2 per cycle per year)"
set palette rgbformulae 30,31,32
set datafile commentschars "#"
splot ARG1 using 2:3:(log10($5 > 0 ? $5 : 1e-30)) with pm3d notitle
)GP";

// Column 3 is read as a date by timefmt, so the dates in the sliding wobbles table must stay in
// the form year-month-day. The amplitude axis starts at 0.
const char* const AMPLITUDE_PLOT = R"GP(
# The Chandler and annual amplitudes against calendar years.
if (strstrt(GPVAL_TERMINALS, "pngcairo") > 0) { set terminal pngcairo size 1000,500 font 'Sans,10' } else { set terminal png size 1000,500 }
set output ARG2
set title ARG3 noenhanced
set xdata time
set timefmt "%Y-%m-%d"
set format x "%Y"
set xlabel "centre of the window (calendar date)"
set ylabel "amplitude (mas)"
set yrange [0:*]
set key top right
set grid lc rgb "#dddddd"
set datafile commentschars "#"
plot ARG1 using 3:7 with linespoints pt 7 ps 0.5 lc rgb "#1f4e9a" title "Chandler (prograde)", \
     ARG1 using 3:8 with linespoints pt 5 ps 0.5 lc rgb "#c0392b" title "annual prograde", \
     ARG1 using 3:9 with linespoints pt 9 ps 0.5 lc rgb "#2e8b57" title "annual retrograde"
)GP";

// Looks for an executable file named gnuplot in each folder of PATH and starts nothing, so
// draw_plot may still find that it cannot run. Without a PATH the answer is false.
bool have_gnuplot() {
  const char* path = std::getenv("PATH");
  if (!path) return false;
  std::stringstream dirs(path);
  std::string d;
  while (std::getline(dirs, d, ':')) {
    // An empty entry in PATH stands for the current folder.
    const std::string f = (d.empty() ? std::string(".") : d) + "/gnuplot";
    if (::access(f.c_str(), X_OK) == 0) return true;
  }
  return false;
}

// Steps from chunk to chunk by their lengths; the check sums and the image data are not examined,
// so this finds a picture cut short or with bytes added, not one with altered pixels.
std::string png_fault(const std::string& bytes) {
  static const char signature[] = "\x89PNG\r\n\x1a\n";
  if (bytes.size() < 8 || bytes.compare(0, 8, signature, 8) != 0) return "it is no PNG picture";
  // The chunks: a length (4 bytes, most significant first), the type (4), the data and
  // a check sum (4); the last one, IEND, ends the file.
  std::size_t at = 8;
  while (at + 12 <= bytes.size()) {
    std::uint64_t length = 0;
    // The cast keeps bytes from 0x80 up from turning negative where char is signed. Bytes 0, 0, 1,
    // 2 give 258.
    for (int k = 0; k < 4; ++k) length = length << 8 | static_cast<unsigned char>(bytes[at + k]);
    const std::string type = bytes.substr(at + 4, 4);
    // The loop's condition makes at + 12 at most the size, so the subtraction cannot wrap. A
    // length reaching past the end leaves the loop for the message about a cut picture.
    if (length > bytes.size() - at - 12) break;
    // The 12 are the length, type and check sum around the data; an empty IEND chunk is just these
    // 12 bytes.
    at += 12 + length;
    if (type == "IEND")
      return at == bytes.size() ? "" : "it holds " + std::to_string(bytes.size() - at) + " bytes after its end";
  }
  return "it ends after " + std::to_string(bytes.size()) + " bytes, in the middle of the picture";
}

void draw_plot(RunGuard& guard, const char* script, const std::vector<std::string>& args, const fs::path& png,
               const std::string& shown) {
  const fs::path scratch = guard.scratch();
  const fs::path script_file = scratch / "plot.gp", log_file = scratch / "plot.log";
  {
    std::ofstream f(script_file, std::ios::binary | std::ios::trunc);
    f << script;
    // Closed before the test, so that a failure to flush the last bytes, as on a full disk, shows
    // in the stream's state.
    f.close();
    if (!f) throw rec::Failure("cannot write the plot script for " + shown + " in " + scratch.string() + ": " + std::strerror(errno));
  }
  // The log has the same name for each plot of a run; O_TRUNC empties it, so that a message left
  // by an earlier plot is not reported for this one.
  const int log = ::open(log_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (log < 0) throw rec::Failure("cannot make gnuplot's log in " + scratch.string() + ": " + std::strerror(errno));
  // The arguments after the script's name become ARG1, ARG2 and so on, so args must follow the
  // order that the script expects.
  std::vector<std::string> argv = {"gnuplot", "-c", script_file.string()};
  argv.insert(argv.end(), args.begin(), args.end());
  const int status = guard.run_child(argv, log);
  // Kept before close can change errno; it is used only when status is negative.
  const int spawn_error = errno;
  ::close(log);
  // Gives ": " and the first line that is not blank, or an empty string, so the result can be
  // appended to a fault without a test.
  auto first_line = [](const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::string line;
    while (std::getline(in, line))
      if (line.find_first_not_of(" \t\r") != std::string::npos) return ": " + rec::shown_text(line);
    return std::string();
  };
  std::string fault;
  // A negative status is no wait status, so it is tested before the macros that take one apart.
  if (status < 0) fault = std::string("gnuplot cannot be started: ") + std::strerror(spawn_error);
  else if (WIFSIGNALED(status)) fault = "gnuplot was ended by signal " + std::to_string(WTERMSIG(status));
  else if (WEXITSTATUS(status) != 0)
    fault = "gnuplot ended with status " + std::to_string(WEXITSTATUS(status)) + first_line(log_file);
  // The picture is looked at only after gnuplot ended with status 0. Comparing the file's size
  // with the bytes read catches a read that stopped early; a picture that was never written fails
  // at stat and gets the same message.
  if (fault.empty()) {
    std::ifstream in(png, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    const std::string picture = bytes.str();
    struct stat st {};
    if (::stat(png.c_str(), &st) != 0 || static_cast<std::size_t>(st.st_size) != picture.size())
      fault = "the picture cannot be read back whole";
    else if (const std::string f = png_fault(picture); !f.empty())
      fault = "the picture is not whole (" + f + ")" + first_line(log_file);
  }
  if (!fault.empty()) throw rec::Failure("cannot draw " + shown + ": " + fault + "; no file was changed");
}

}  // namespace polespec

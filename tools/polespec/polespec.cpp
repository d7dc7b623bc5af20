#include "polespec.hpp"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <list>
#include <memory>
#include <sstream>

#include "chain.hpp"
#include "chandler_output.hpp"
#include "constants.hpp"
#include "dates.hpp"
#include "failure.hpp"
#include "file_identity.hpp"
#include "folder_lock.hpp"
#include "output.hpp"
#include "pole_series.hpp"
#include "record.hpp"
#include "record_fields.hpp"
#include "replacement.hpp"
#include "run_guard.hpp"
#include "tool_line.hpp"

namespace fs = std::filesystem;

namespace polespec {

namespace {

const char kUsage[] =
    "usage: polespec [OPTIONS] [--] INPUT\n"
    "       polespec --chain [--out FOLDER] EOPS-FILE\n"
    "       polespec -h | --help | --version\n"
    "The spectrum of the polar motion x - i y (prograde at positive frequencies) of any span of\n"
    "INPUT: a daily C04 file, an EOP series in the layout of 2009a.eops, or a dated pole file\n"
    "(the layout of ppy2009a.dat), of any length.\n"
    "  --layout c04|eops|dated  the layout of INPUT (default: told from its first line)\n"
    "  --from DATE, --to DATE   the span, YYYY-MM-DD, both days included (default: all)\n"
    "  --bridge-gaps            resample across gaps (default: a gap is refused)\n"
    "  --step DAYS              grid step (default: the median step of the span)\n"
    "  --detrend mean|linear    remove the mean (default) or a least-squares line\n"
    "  --window parzen|none     the suite's data window over the span (default) or none\n"
    "  --pad K                  transform K times the samples (zeros): K times finer\n"
    "  --peaks N                list the N largest peaks and every named wobble (default 12)\n"
    "  --sliding LENGTH,SHIFT   also windows of LENGTH years every SHIFT years\n"
    "  --dated FILE             also write the span as a dated pole file (for quaskel)\n"
    "  --excitation             also the excitation chi1 + i chi2 of the span by Wilson's filter\n"
    "  --chandler-period DAYS   the filter's Chandler period (default: the one measured)\n"
    "  --chandler-q Q           the filter's Q (default: the one measured)\n"
    "  --out FOLDER             where the outputs go (default: the working folder)\n"
    "  --no-plot                draw no plots\n"
    "  --chain                  the chain's span, grid, mean removal and window on an EOP\n"
    "                           series: writes FOLDER/gannix.dat, bit for bit what oskarn,\n"
    "                           marlune, veltrop and gannix write\n"
    "  -h, --help               this text\n"
    "  --version                the version of the suite\n"
    "Outputs in FOLDER: spectrum.txt, peaks.txt, wobbles.txt, chandler.txt, spectrum.png; with\n"
    "--sliding sliding_spectrum.txt, sliding_wobbles.txt, spectrogram.png, wobbles_through_time.png;\n"
    "with --excitation excitation.txt, excitation_spectrum.txt.\n"
    "They are replaced only when all are complete; on any failure every file stays as it was.\n"
    "Manual: man polespec (installed) or docs/polespec.md of the suite.\n";

}  // namespace

std::string usage() { return kUsage; }

const rec::ToolLine& polespec_line() {
  static const rec::ToolLine line{"polespec",
                                  kUsage,
                                  {{"--layout", "c04|eops|dated"},
                                   {"--from", "DATE"},
                                   {"--to", "DATE"},
                                   {"--bridge-gaps", ""},
                                   {"--step", "DAYS"},
                                   {"--detrend", "mean|linear"},
                                   {"--window", "parzen|none"},
                                   {"--pad", "K"},
                                   {"--peaks", "N"},
                                   {"--sliding", "LENGTH,SHIFT"},
                                   {"--dated", "FILE"},
                                   {"--excitation", ""},
                                   {"--chandler-period", "DAYS"},
                                   {"--chandler-q", "Q"},
                                   {"--out", "FOLDER"},
                                   {"--no-plot", ""},
                                   {"--chain", ""}},
                                  {"INPUT"},
                                  1,
                                  ""};
  return line;
}

Call call_of(const rec::ToolCall& t) {
  Call c;
  c.input = t.operands.at(0);
  if (const auto v = t.value("--layout")) {
    const Layout layouts[] = {Layout::C04, Layout::Eops, Layout::Dated};
    c.layout = layouts[rec::choice_value("--layout", *v, {"c04", "eops", "dated"})];
  }
  // The dates are checked here; the run places them in the series.
  for (const auto& [option, date] : {std::pair<const char*, std::string*>{"--from", &c.from}, {"--to", &c.to}})
    if (const auto v = t.value(option)) {
      rec::date_value(option, *v);
      *date = *v;
    }
  c.options.bridge_gaps = t.given("--bridge-gaps");
  if (const auto v = t.value("--step")) c.options.step = rec::period_value("--step", *v, "days");
  if (const auto v = t.value("--detrend")) {
    const Detrend kinds[] = {Detrend::Mean, Detrend::Linear};
    c.options.detrend = kinds[rec::choice_value("--detrend", *v, {"mean", "linear"})];
  }
  if (const auto v = t.value("--window")) {
    const Taper kinds[] = {Taper::Parzen, Taper::None};
    c.options.taper = kinds[rec::choice_value("--window", *v, {"parzen", "none"})];
  }
  if (const auto v = t.value("--pad")) c.options.pad = static_cast<int>(rec::count_value("--pad", *v, 1, 1000));
  if (const auto v = t.value("--peaks")) c.peaks = static_cast<int>(rec::count_value("--peaks", *v, 1, 1000));
  if (const auto v = t.value("--sliding")) {
    const std::vector<std::string> f = rec::list_value("--sliding", *v, 2, "LENGTH,SHIFT in years");
    c.sliding_length = rec::period_value("--sliding LENGTH", f[0], "years");
    c.sliding_shift = rec::period_value("--sliding SHIFT", f[1], "years");
  }
  if (const auto v = t.value("--dated")) c.dated = rec::text_value("--dated", *v, "a file name");
  if (const auto v = t.value("--out")) c.out = rec::text_value("--out", *v, "a folder name");
  c.plots = !t.given("--no-plot");
  c.chain = t.given("--chain");
  c.excitation = t.given("--excitation");
  if (const auto v = t.value("--chandler-period")) c.chandler_period = rec::period_value("--chandler-period", *v, "days");
  if (const auto v = t.value("--chandler-q")) c.chandler_q = rec::positive_value("--chandler-q", *v);
  if (!c.excitation && (c.chandler_period > 0 || c.chandler_q > 0))
    throw rec::Failure("--chandler-period and --chandler-q set the filter of --excitation, which is not given");
  if (c.chain && (!c.from.empty() || !c.to.empty() || c.options.step > 0 || c.options.pad != 1 ||
                  c.options.detrend != Detrend::Mean || c.options.taper != Taper::Parzen || c.sliding_length > 0 ||
                  !c.dated.empty() || c.excitation || c.layout == Layout::C04 || c.layout == Layout::Dated || c.options.bridge_gaps))
    throw rec::Failure("--chain takes the chain's own settings: only --out and an EOP series may go with it");
  return c;
}

int polespec_main(int argc, const char* const* argv, std::istream& in, std::ostream& out, std::ostream& err) {
  return rec::tool_main(polespec_line(), argc, argv, in, out, err,
                        [](const rec::ToolCall& call, rec::Units&, const rec::ToolConsole& console) {
                          polespec::run(call_of(call), "", console.out, console.err);
                        });
}

namespace {

// One output of a run: its entry in the run's rec::OutputSet, and the file that its whole
// content is made in: the set's temporary file beside the target, or for a device
// (written through, never replaced) a file of the scratch folder, written to the device
// when all are whole. Absolute, so that no name reaches gnuplot as a pipe or a special
// file; gnuplot reads and writes these files and never the device.
struct Output {
  rec::Replacement* file;
  fs::path made;
};

// The outputs of one run, on the rec::OutputSet that every tool writes through (its
// temporary files tracked by the run's guard): named and checked before anything is
// read, made one by one, and put in place together.
class Outputs {
 public:
  Outputs(RunGuard& guard, const rec::NamedFile& input) : guard_(guard), set_(&guard) { set_.input(input); }

  // Names an output (OutputSet::add): refused when it is the input (a link or a hard
  // link to it too), an output named before, a folder, a FIFO, a socket, or the file of
  // standard output or error.
  Output& add(const std::string& shown, const fs::path& target, const std::string& what) {
    rec::Replacement& file = set_.add({"the output", shown, target}, what);
    std::error_code ec;
    fs::path made = file.device ? guard_.scratch() / ("device-" + std::to_string(list_.size()))
                                : fs::absolute(file.temp, ec);
    if (ec) made = file.temp;
    list_.push_back({&file, made});
    return list_.back();
  }

  void write_text(Output& o, const std::string& text) {
    if (!o.file->device) return set_.write(*o.file, text);
    std::ofstream f(o.made, std::ios::binary | std::ios::trunc);
    f << text;
    f.close();
    if (!f) throw rec::Failure(set_.failed_write(*o.file, std::strerror(errno)));
  }

  // Puts every output in place: the devices written, then the temporary files flushed
  // to disk and moved over their targets (OutputSet::commit). Returns the names, in
  // order.
  std::vector<std::string> commit() {
    const auto held = guard_.hold();
    for (const Output& o : list_)
      if (o.file->device) {
        std::ifstream in(o.made, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        set_.write(*o.file, text.str());
      }
    return set_.commit();
  }

  // Locks the folder of every file that the run replaces (a device is written through
  // and needs none), each once: a second run into one of them is refused.
  void lock() {
    std::vector<rec::FileIdentity> done;
    for (const Output& o : list_) {
      if (o.file->device) continue;
      fs::path folder = o.file->target.parent_path();
      if (folder.empty()) folder = ".";
      const rec::FileIdentity id = rec::file_identity(folder);
      bool seen = false;
      for (const rec::FileIdentity& d : done) seen = seen || rec::same_file(d, id);
      if (seen) continue;
      locks_.push_back(std::make_unique<rec::FolderLock>(folder, folder.string()));
      done.push_back(id);
    }
  }

 private:
  RunGuard& guard_;
  std::vector<std::unique_ptr<rec::FolderLock>> locks_;  // let go after the set's scratch is gone
  rec::OutputSet set_;
  std::list<Output> list_;  // a list: the references handed out stay valid
};

}  // namespace

namespace {

// The Chandler fit of the span and, when asked, its excitation; the warnings of a fit on
// the edge of its band (the whole span's and the sliding windows') on err.
struct Measured {
  ChandlerFit fit;
  std::string refused;  // why there is no fit (a span too short), else empty
  Excitation excitation;
};

Measured measure(const Analysis& a, const Options& options, const Call& call, const std::vector<Window>& windows,
                 std::ostream& err) {
  Measured m;
  std::vector<std::complex<double>> z(a.gx.size());
  for (std::size_t j = 0; j < z.size(); ++j) z[j] = std::complex<double>(a.gx[j], -a.gy[j]);
  try {
    m.fit = fit_chandler(z.data(), static_cast<int>(z.size()), a.step / suite::YEAR_LENGTH);
  } catch (const rec::Failure& f) {
    m.refused = f.what();
    err << "polespec: no Chandler fit: " << m.refused << "\n";
  }
  const std::string span = date_text(a.t0) + " to " + date_text(a.t0 + (a.gx.size() - 1) * a.step);
  if (m.refused.empty())
    for (const std::string& w : edge_warnings(m.fit, "warning: " + span)) err << "polespec: " << w << "\n";
  if (a.wobbles.chandler_at_edge)
    err << "polespec: warning: " << span << ": the Chandler period of wobbles.txt lies on an end of its band of 400 to 470 days\n";
  for (const Window& w : windows)
    if (w.wobbles.chandler_at_edge) {
      char period[32];
      std::snprintf(period, sizeof period, "%.2f", w.wobbles.chandler_period);
      err << "polespec: warning: window " << date_text(w.start) << " to " << date_text(w.end) << ": the Chandler period "
          << period << " days lies on an end of its band of 400 to 470 days\n";
    }
  if (call.excitation) {
    const std::string none = !m.refused.empty() ? m.refused : m.fit.no_oscillator;
    if (!none.empty() && (call.chandler_period <= 0 || call.chandler_q <= 0))
      throw rec::Failure(call.input + ": the excitation needs the Chandler period and Q, and the span does not measure them (" +
                         none + "); give --chandler-period and --chandler-q");
    const double period = call.chandler_period > 0 ? call.chandler_period : m.fit.period.value;
    const double q = call.chandler_q > 0 ? call.chandler_q : m.fit.q.value;
    m.excitation = excitation_of(a, options, period, q);
    m.excitation.measured = call.chandler_period <= 0 && call.chandler_q <= 0;
  }
  return m;
}

}  // namespace

void run(const Call& call, const fs::path& dir, std::ostream& out, std::ostream& err) {
  const fs::path input = dir / call.input;
  const fs::path folder = dir / call.out;
  const std::string input_shown = rec::shown_text(call.input), folder_shown = rec::shown_text(call.out);
  {
    std::error_code ec;
    if (!fs::exists(input, ec)) throw rec::Failure("the input " + input_shown + " does not exist");
    if (fs::exists(folder, ec) && !fs::is_directory(folder, ec))
      throw rec::Failure("the output folder " + folder_shown + " is not a folder");
  }
  // From here on every end of the run, a signal too, takes away what the run made.
  RunGuard guard;
  {
    std::error_code ec;
    const auto held = guard.hold();
    if (!fs::exists(folder, ec)) {
      if (!fs::create_directory(folder, ec))
        throw rec::Failure("cannot make the output folder " + folder_shown + ": " + ec.message());
      guard.track_folder(folder);  // removed again, empty, when the run fails
    }
  }
  Outputs outputs(guard, {"the input", call.input, input});
  auto shown = [&](const std::string& name) { return (fs::path(call.out) / name).string(); };

  if (call.chain) {
    Output& g = outputs.add(shown(pole::SPECTRUM_FILE), folder / pole::SPECTRUM_FILE, "the spectrum");
    outputs.lock();
    const std::string text = read_input(input.string());
    if (layout_of(text, call.input) != Layout::Eops)
      throw rec::Failure(input_shown + " is not an EOP series in the layout of 2009a.eops, which --chain takes");
    std::string spectrum;
    try {
      spectrum = chain_spectrum(text, guard.scratch());
    } catch (const rec::Failure& f) {
      throw rec::Failure(std::string("the chain refuses ") + input_shown + ": " + f.what());
    }
    outputs.write_text(g, spectrum);
    outputs.commit();
    guard.forget_folders();
    out << rec::fields::escaped_whole(g.file->name) << ": " << pole::NGRID << " records, the chain's spectrum of "
        << rec::fields::escaped_whole(call.input) << "\n";
    return;
  }

  // The outputs are named, and checked against the input and each other, before
  // anything is read.
  Output& spectrum = outputs.add(shown("spectrum.txt"), folder / "spectrum.txt", "the spectrum");
  Output& peaks = outputs.add(shown("peaks.txt"), folder / "peaks.txt", "the peaks");
  Output& wobbles = outputs.add(shown("wobbles.txt"), folder / "wobbles.txt", "the wobbles");
  Output& chandler = outputs.add(shown("chandler.txt"), folder / "chandler.txt", "the Chandler fit");
  Output* chi = nullptr;
  Output* chi_spectrum = nullptr;
  if (call.excitation) {
    chi = &outputs.add(shown("excitation.txt"), folder / "excitation.txt", "the excitation");
    chi_spectrum = &outputs.add(shown("excitation_spectrum.txt"), folder / "excitation_spectrum.txt", "its spectrum");
  }
  Output* dated = call.dated.empty() ? nullptr : &outputs.add(call.dated, dir / call.dated, "the dated pole file");
  Output* swob = nullptr;
  Output* sspec = nullptr;
  if (call.sliding_length > 0) {
    sspec = &outputs.add(shown("sliding_spectrum.txt"), folder / "sliding_spectrum.txt", "the spectrogram");
    swob = &outputs.add(shown("sliding_wobbles.txt"), folder / "sliding_wobbles.txt", "the wobbles through time");
  }
  const bool plots = call.plots && have_gnuplot();
  if (call.plots && !plots) err << "polespec: gnuplot is not installed, so the plots are left out\n";
  Output* spng = plots ? &outputs.add(shown("spectrum.png"), folder / "spectrum.png", "the spectrum plot") : nullptr;
  Output *gpng = nullptr, *apng = nullptr;
  if (plots && call.sliding_length > 0) {
    gpng = &outputs.add(shown("spectrogram.png"), folder / "spectrogram.png", "the spectrogram plot");
    apng = &outputs.add(shown("wobbles_through_time.png"), folder / "wobbles_through_time.png", "the amplitude plot");
  }

  outputs.lock();

  // The input is read once, whole: a pipe or a FIFO serves as well as a file.
  const std::string text = read_input(input.string());
  const Layout layout = call.layout == Layout::Auto ? layout_of(text, call.input) : call.layout;
  const Series series = series_of(text, call.input, layout);
  Options options = call.options;
  // The span in dates: both days included, within the series.
  const std::string first = date_text(series.t.front()), last = date_text(series.t.back());
  if (!call.from.empty()) {
    if (!day_start(call.from, options.from)) throw rec::Failure("--from " + call.from + " is not a date YYYY-MM-DD");
    if (call.from < first || call.from > last)
      throw rec::Failure("--from " + call.from + " lies outside " + call.input + ", which runs from " + first + " to " + last);
  }
  if (!call.to.empty()) {
    if (!day_start(call.to, options.to)) throw rec::Failure("--to " + call.to + " is not a date YYYY-MM-DD");
    if (call.to < first || call.to > last)
      throw rec::Failure("--to " + call.to + " lies outside " + call.input + ", which runs from " + first + " to " + last);
    options.to = options.to + 1.0 - 1e-6;  // through the end of that day
  }
  if (!call.from.empty() && !call.to.empty() && call.to < call.from)
    throw rec::Failure("--to " + call.to + " comes before --from " + call.from);

  const Analysis a = [&] {
    try {
      return polar_spectrum(series, options);
    } catch (const rec::Failure& f) {
      throw rec::Failure(call.input + ": " + f.what());
    }
  }();
  for (const Gap& g : a.gaps)
    err << "polespec: bridging the gap between " << date_text(g.after) << " and " << date_text(g.before)
        << " with the spline, as asked\n";
  Analysis listed = a;
  listed.peaks = find_peaks(a.spectrum, options.taper, call.peaks);
  const Provenance prov{call.input, layout_name(layout), options};

  std::vector<Window> windows;
  if (call.sliding_length > 0) windows = polar_sliding(a, options, call.sliding_length, call.sliding_shift);
  const Measured measured = measure(a, options, call, windows, err);

  outputs.write_text(spectrum, spectrum_text(listed, prov));
  outputs.write_text(peaks, peaks_text(listed, prov));
  outputs.write_text(wobbles, wobbles_text(listed, prov));
  outputs.write_text(chandler, chandler_text(a, measured.fit, measured.refused, prov));
  if (chi) {
    outputs.write_text(*chi, excitation_text(a, measured.excitation, prov));
    outputs.write_text(*chi_spectrum, excitation_spectrum_text(a, measured.excitation, prov));
  }
  if (dated) outputs.write_text(*dated, dated_text(series, a));
  if (sspec) {
    outputs.write_text(*sspec, sliding_spectrum_text(windows, prov, call.sliding_length, call.sliding_shift));
    outputs.write_text(*swob, sliding_wobbles_text(windows, prov, call.sliding_length, call.sliding_shift));
  }
  // The names in the report, the headers and the plot titles escaped, never cut: a control
  // character or a line feed in a name breaks no line.
  const std::string title = rec::fields::escaped_whole(fs::path(call.input).filename().string()) + ", " + date_text(a.t0) + " to " + date_text(a.t0 + (a.gx.size() - 1) * a.step);
  // Each plot is drawn into its own file and kept only when gnuplot ended well and the
  // picture is whole.
  auto draw = [&](Output* png, const char* script, std::vector<std::string> args) {
    if (!png) return;
    args.insert(args.end() - 1, png->made.string());
    draw_plot(guard, script, args, png->made, rec::shown_text(png->file->name));
  };
  draw(spng, SPECTRUM_PLOT, {spectrum.made.string(), peaks.made.string(), "polar motion spectrum, " + title});
  if (sspec) {
    char w[80];
    std::snprintf(w, sizeof w, " windows of %g years every %g", call.sliding_length, call.sliding_shift);
    draw(gpng, SPECTROGRAM_PLOT, {sspec->made.string(), "spectrogram," + std::string(w) + ", " + title});
    draw(apng, AMPLITUDE_PLOT, {swob->made.string(), "wobbles through time," + std::string(w) + ", " + title});
  }

  const std::vector<std::string> replaced = outputs.commit();
  guard.forget_folders();
  out << summary_text(listed, prov);
  if (measured.refused.empty()) out << chandler_summary(measured.fit);
  if (chi) out << excitation_summary(measured.excitation);
  if (!windows.empty()) out << sliding_summary_text(windows);
  out << "wrote:";
  for (const std::string& r : replaced) out << " " << rec::fields::escaped_whole(r);
  out << "\n";
}

}  // namespace polespec

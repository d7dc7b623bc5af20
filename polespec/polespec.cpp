/*
 * Parses polespec's command line into a Call, then carries it out by reading a pole series,
 * analysing it and replacing a set of output files as a group. parse_call throws
 * std::runtime_error for a wrong call, while run and chain_spectrum report refusals as
 * rec::Failure. In run, each output is registered in one list of pending replacements, filled
 * through a temporary file, synced and at last renamed over its target. With --chain, run takes a
 * shorter path: chain_spectrum passes the input through the suite's programs in a temporary folder
 * and returns the text of one file. Nothing is kept between calls, and all state is local to them.
 */
#include "polespec.hpp"

#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>

#include "dates.hpp"
#include "failure.hpp"
#include "file_identity.hpp"
#include "marlune.hpp"
#include "oskarn.hpp"
#include "output.hpp"
#include "pole_series.hpp"
#include "record.hpp"
#include "replacement.hpp"
#include "veltrop.hpp"

namespace fs = std::filesystem;

namespace polespec {

// The defaults and limits quoted here are plain text, so a change to Call, Options or the checks
// in parse_call has to be repeated by hand: "default 12" mirrors Call::peaks.
std::string usage() {
  return "usage: polespec [OPTIONS] [--] INPUT\n"
         "       polespec --chain [--out FOLDER] EOPS-FILE\n"
         "       polespec -h | --help\n"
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
         "  --out FOLDER             where the outputs go (default: the working folder)\n"
         "  --no-plot                draw no plots\n"
         "  --chain                  the chain's span, grid, mean removal and window on an EOP\n"
         "                           series: writes FOLDER/gannix.dat, bit for bit what oskarn,\n"
         "                           marlune, veltrop and gannix write\n"
         "Outputs in FOLDER: spectrum.txt, peaks.txt, wobbles.txt, spectrum.png; with --sliding\n"
         "sliding_spectrum.txt, sliding_wobbles.txt, spectrogram.png, wobbles_through_time.png.\n"
         "They are replaced only when all are complete; on any failure every file stays as it was.\n"
         "Manual: man polespec (installed) or docs/polespec.md of the suite.\n";
}

namespace {

// The type matters: main catches std::runtime_error around parse_call and answers with the
// message, the usage and status 2.
[[noreturn]] void wrong(const std::string& what) { throw std::runtime_error(what); }

// Reads the whole text as one number greater than zero. The option's name is passed in for the
// message, which lets --sliding report its LENGTH and SHIFT separately.
double positive_number(const std::string& option, const std::string& text) {
  char* end = nullptr;
  const double v = std::strtod(text.c_str(), &end);
  // strtod stops at the first character it can't use, so "5x" leaves end at the x. Empty text
  // needs its own test, because there end already points at the terminating zero. isfinite turns
  // away "inf" and "nan", which strtod accepts.
  if (text.empty() || *end != '\0' || !std::isfinite(v) || !(v > 0.0))
    wrong(option + " takes a positive number, not \"" + text + "\"");
  return v;
}

}  // namespace

// Goes through the arguments once, left to right, so a repeated option overwrites its earlier
// value. Dates are stored as typed, since checking them needs the series, which run reads.
Call parse_call(const std::vector<std::string>& args) {
  Call c;
  bool have_input = false;
  for (std::size_t k = 0; k < args.size(); ++k) {
    const std::string& a = args[k];
    // Advances the shared index k, so the outer loop goes on after the value. The next argument is
    // taken whatever it looks like: "--from --to" makes "--to" the date. The reference a still
    // names the option itself.
    auto value = [&]() -> std::string {
      if (k + 1 >= args.size()) wrong(a + " needs a value");
      return args[++k];
    };
    if (a == "--") {  // what follows is the input, whatever it looks like
      // Uses the outer loop's k, so everything left is consumed here and the break then ends the
      // parsing.
      for (++k; k < args.size(); ++k) {
        if (have_input) wrong("one input file is needed, more were given (" + c.input + ", " + args[k] + ")");
        c.input = args[k];
        have_input = true;
      }
      break;
    }
    if (a == "-h" || a == "--help") {
      // Returns at once, so help needs no input file and later arguments go unread; a wrong
      // argument before it still throws.
      c.help = true;
      return c;
    } else if (a == "--layout") {
      const std::string v = value();
      if (v == "c04") c.layout = Layout::C04;
      else if (v == "eops") c.layout = Layout::Eops;
      else if (v == "dated") c.layout = Layout::Dated;
      else wrong("--layout takes c04, eops or dated, not \"" + v + "\"");
    } else if (a == "--from") {
      c.from = value();
    } else if (a == "--to") {
      c.to = value();
    } else if (a == "--bridge-gaps") {
      c.options.bridge_gaps = true;
    } else if (a == "--step") {
      c.options.step = positive_number(a, value());
    } else if (a == "--detrend") {
      const std::string v = value();
      if (v == "mean") c.options.detrend = Detrend::Mean;
      else if (v == "linear") c.options.detrend = Detrend::Linear;
      else wrong("--detrend takes mean or linear, not \"" + v + "\"");
    } else if (a == "--window") {
      const std::string v = value();
      if (v == "parzen") c.options.taper = Taper::Parzen;
      else if (v == "none") c.options.taper = Taper::None;
      else wrong("--window takes parzen or none, not \"" + v + "\"");
    } else if (a == "--pad" || a == "--peaks") {
      const std::string v = value();
      char* end = nullptr;
      const long n = std::strtol(v.c_str(), &end, 10);
      // "12.5" fails because strtol stops at the point. A number too large for long comes back as
      // the largest or smallest long and falls to the range test, so the cast to int below loses
      // nothing.
      if (v.empty() || *end != '\0' || n < 1 || n > 1000) wrong(a + " takes a whole number from 1 to 1000, not \"" + v + "\"");
      (a == "--pad" ? c.options.pad : c.peaks) = static_cast<int>(n);
    } else if (a == "--sliding") {
      const std::string v = value();
      const std::size_t comma = v.find(',');
      // "6,0.5" splits into 6 and 0.5. The split is at the first comma, so "6,1,2" leaves "1,2" as
      // the shift, which positive_number refuses.
      if (comma == std::string::npos) wrong("--sliding takes LENGTH,SHIFT in years, not \"" + v + "\"");
      c.sliding_length = positive_number(a + " LENGTH", v.substr(0, comma));
      c.sliding_shift = positive_number(a + " SHIFT", v.substr(comma + 1));
    } else if (a == "--dated") {
      c.dated = value();
      // An empty Call::dated means that no dated file was asked for, so an empty name must be
      // refused here or the option would be silently dropped.
      if (c.dated.empty()) wrong("--dated needs a file name");
    } else if (a == "--out") {
      c.out = value();
      if (c.out.empty()) wrong("--out needs a folder name");
    } else if (a == "--no-plot") {
      c.plots = false;
    } else if (a == "--chain") {
      c.chain = true;
    } else if (a.size() > 1 && a[0] == '-') {
      // A lone "-" has size 1, so it is taken as an input name and not as an option.
      wrong("unknown option " + a);
    } else {
      if (have_input) wrong("one input file is needed, more were given (" + c.input + ", " + a + ")");
      c.input = a;
      have_input = true;
    }
  }
  if (!have_input) wrong("an input file is needed");
  // Tested after the loop so that the order of the options doesn't matter. Values are compared,
  // not the options typed: "--chain --pad 1" passes because 1 is the default.
  if (c.chain && (!c.from.empty() || !c.to.empty() || c.options.step > 0 || c.options.pad != 1 ||
                  c.options.detrend != Detrend::Mean || c.options.taper != Taper::Parzen || c.sliding_length > 0 ||
                  !c.dated.empty() || c.layout == Layout::C04 || c.layout == Layout::Dated || c.options.bridge_gaps))
    wrong("--chain takes the chain's own settings: only --out and an EOP series may go with it");
  return c;
}

namespace {

// A temporary folder, removed with everything in it.
struct TempFolder {
  fs::path path;
  TempFolder() {
    std::string pattern = (fs::temp_directory_path() / "polespec-chain-XXXXXX").string();
    // mkdtemp overwrites the X's in place, so pattern must be a writable string, and it holds the
    // real name afterwards.
    if (!::mkdtemp(pattern.data())) throw rec::Failure(std::string("cannot make a temporary folder: ") + std::strerror(errno));
    path = pattern;
  }
  ~TempFolder() {
    // The error_code overload keeps remove_all from reporting a failure by an exception, which
    // would end the program if thrown from a destructor.
    std::error_code ec;
    fs::remove_all(path, ec);
  }
};

// Runs one chain program on dir with empty standard input, and drops what it prints.
void run_in(const fs::path& dir, void (*program)(rec::Units&)) {
  std::istringstream in;
  std::ostringstream out;
  rec::Units units(in, out, dir);
  program(units);
}

// One output: its text or its picture, written whole to a temporary file first.
struct Pending {
  // Held by pointer so that a Replacement stays at its address when the vector grows; run keeps
  // references to earlier ones while it adds more.
  std::unique_ptr<rec::Replacement> file;
  std::string what;
};

}  // namespace

// The stages hand their results on through files in the temporary folder. Samples are read back
// from formatted text and the spectrum is written through SPECTRUM_FORMAT, so the rounding to
// decimal text is part of the result.
std::string chain_spectrum(const fs::path& eops) {
  TempFolder tmp;
  std::error_code ec;
  // The copy gets the fixed name EOP_FILE, so the user's file may have any name, and the programs
  // work on the copy.
  fs::copy_file(eops, tmp.path / pole::EOP_FILE, ec);
  if (ec) throw rec::Failure("cannot copy " + eops.string() + " for the chain: " + ec.message());
  try {
    run_in(tmp.path, run_oskarn);
    run_in(tmp.path, run_marlune);
    run_in(tmp.path, run_veltrop);
  } catch (const rec::Failure& f) {
    throw rec::Failure(std::string("the chain refuses ") + eops.string() + ": " + f.what());
  }
  // gannix's samples and constants.
  constexpr int N = pole::NGRID;
  const double TL = 26.25, TC = 17.125;
  const double DT = TL / N;
  std::vector<double> T(N);
  std::vector<std::complex<double>> GT(N);
  {
    std::istringstream in;
    std::ostringstream out;
    rec::Units units(in, out, tmp.path);
    units.open_unit(1, pole::INTERPOLATED_FILE, rec::Status::OLD);
    for (int j = 0; j < N; ++j) {
      // The record number and date are read to get past their fields; just T and GT are used
      // afterwards.
      std::int32_t number = 0, year = 0, month = 0, day = 0;
      units.read_formatted(1, pole::INTERPOLATED_FORMAT, {number, year, month, day, T[j], GT[j]});
    }
    units.stop_run();
  }
  Options chain;  // mean removed, Parzen window, no padding
  const Spectrum s = spectrum_of(T.data(), GT.data(), N, TC, TL, DT, chain);
  {
    std::istringstream in;
    std::ostringstream out;
    rec::Units units(in, out, tmp.path);
    units.open_unit(2, "polespec-gannix.dat", rec::Status::UNKNOWN);
    for (std::size_t j = 0; j < s.freq.size(); ++j)
      units.write_formatted(2, pole::SPECTRUM_FORMAT, {s.freq[j], s.power[j]});
    // The run on these units has to end before the file is opened again below, so that its records
    // are complete.
    units.stop_run();
  }
  std::ifstream in(tmp.path / "polespec-gannix.dat", std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void run(const Call& call, const fs::path& dir, std::ostream& out, std::ostream& err) {
  const fs::path input = dir / call.input;
  const fs::path folder = dir / call.out;
  // A folder made for the outputs is removed again when the run fails (it is then empty:
  // the temporary files in it are removed first).
  struct MadeFolder {
    // Relies on being declared before pending: locals are destroyed in reverse order, so the
    // temporary files go first and the folder is empty when this runs. fs::remove doesn't delete a
    // folder with files in it, so outputs already moved into place survive.
    fs::path path;
    // True leaves the folder alone, as is right for one that existed before. It turns false once
    // this run has created the folder, and true again on success.
    bool keep = true;
    ~MadeFolder() {
      std::error_code ec;
      if (!keep) fs::remove(path, ec);
    }
  } made{folder};
  {
    std::error_code ec;
    if (!fs::exists(input, ec)) throw rec::Failure("the input " + call.input + " does not exist");
    if (fs::exists(folder, ec) && !fs::is_directory(folder, ec))
      throw rec::Failure("the output folder " + call.out + " is not a folder");
    if (!fs::exists(folder, ec)) {
      // Makes one level: for "a/b" the folder a must exist already.
      if (!fs::create_directory(folder, ec))
        throw rec::Failure("cannot make the output folder " + call.out + ": " + ec.message());
      made.keep = false;
    }
  }

  const rec::ReplacementSignals signals;
  std::vector<Pending> pending;
  // Files are compared by identity and not by spelling, so "./in.c04" is recognised as the input
  // in.c04.
  const rec::FileIdentity in_id = rec::file_identity(input);
  // Registers an output without writing it. Each new target is compared with those registered
  // before it, so each pair is checked once; "--dated peaks.txt" with the default folder, for one,
  // names the target of the peaks table.
  auto output = [&](const std::string& shown, const fs::path& target, const std::string& what) -> rec::Replacement& {
    if (rec::same_file(in_id, rec::file_identity(target)))
      throw rec::Failure("the output " + shown + " is the input " + call.input + "; nothing was written");
    std::error_code ec;
    if (fs::is_directory(target, ec)) throw rec::Failure("cannot write " + shown + ": it is a folder, not a file");
    for (const Pending& p : pending)
      if (rec::same_file(rec::file_identity(p.file->target), rec::file_identity(target)))
        throw rec::Failure("the output " + shown + " is named twice; nothing was written");
    pending.push_back({std::make_unique<rec::Replacement>(shown, target), what});
    return *pending.back().file;
  };
  auto write_text = [&](rec::Replacement& r, const std::string& text) {
    r.create(pending.back().what);
    std::ofstream f(r.temp, std::ios::binary | std::ios::trunc);
    f << text;
    // Closed before the test, because buffered text may reach the disk only now and a full disk
    // would show up here.
    f.close();
    if (!f) throw rec::Failure("cannot write " + r.name + ": " + std::strerror(errno) + "; no file was changed");
  };
  // The name as the user would write it, for messages: with the default folder, "./spectrum.txt".
  // The path actually opened also has dir in front.
  auto shown = [&](const std::string& name) { return (fs::path(call.out) / name).string(); };

  if (call.chain) {
    rec::Replacement& g = output(shown(pole::SPECTRUM_FILE), folder / pole::SPECTRUM_FILE, "the spectrum");
    if (detect_layout(input.string()) != Layout::Eops)
      throw rec::Failure(call.input + " is not an EOP series in the layout of 2009a.eops, which --chain takes");
    write_text(g, chain_spectrum(input));
    // Synced before the rename, so the target's name doesn't pass to contents still waiting to be
    // written.
    g.sync();
    if (std::rename(g.temp.c_str(), g.target.c_str()) != 0)
      throw rec::Failure("cannot move " + g.name + " into place: " + std::strerror(errno));
    g.done();
    made.keep = true;
    out << g.name << ": " << pole::NGRID << " records, the chain's spectrum of " << call.input << "\n";
    return;
  }

  // The outputs are named, and checked against the input and each other, before
  // anything is read.
  rec::Replacement& spectrum = output(shown("spectrum.txt"), folder / "spectrum.txt", "the spectrum");
  rec::Replacement& peaks = output(shown("peaks.txt"), folder / "peaks.txt", "the peaks");
  rec::Replacement& wobbles = output(shown("wobbles.txt"), folder / "wobbles.txt", "the wobbles");
  // The dated file is placed relative to dir, not to the --out folder. Null means not asked for.
  rec::Replacement* dated = call.dated.empty() ? nullptr : &output(call.dated, dir / call.dated, "the dated pole file");
  rec::Replacement* swob = nullptr;
  rec::Replacement* sspec = nullptr;
  // sspec and swob are set together, so the later tests of sspec cover both.
  if (call.sliding_length > 0) {
    sspec = &output(shown("sliding_spectrum.txt"), folder / "sliding_spectrum.txt", "the spectrogram");
    swob = &output(shown("sliding_wobbles.txt"), folder / "sliding_wobbles.txt", "the wobbles through time");
  }
  // gnuplot is looked for only when plots are wanted. Its absence gives a note and leaves the png
  // pointers null, and the tables are still written.
  const bool plots = call.plots && have_gnuplot();
  if (call.plots && !plots) err << "polespec: gnuplot is not installed, so the plots are left out\n";
  rec::Replacement* spng = plots ? &output(shown("spectrum.png"), folder / "spectrum.png", "the spectrum plot") : nullptr;
  rec::Replacement *gpng = nullptr, *apng = nullptr;
  if (plots && call.sliding_length > 0) {
    gpng = &output(shown("spectrogram.png"), folder / "spectrogram.png", "the spectrogram plot");
    apng = &output(shown("wobbles_through_time.png"), folder / "wobbles_through_time.png", "the amplitude plot");
  }

  const Layout layout = call.layout == Layout::Auto ? detect_layout(input.string()) : call.layout;
  const Series series = read_series(input.string(), layout);
  Options options = call.options;
  // The span in dates: both days included, within the series.
  const std::string first = date_text(series.t.front()), last = date_text(series.t.back());
  if (!call.from.empty()) {
    // Comes before the comparison with first and last, which is made on text: the order of strings
    // is the order of dates only in the form YYYY-MM-DD.
    if (!day_start(call.from, options.from)) throw rec::Failure("--from " + call.from + " is not a date YYYY-MM-DD");
    if (call.from < first || call.from > last)
      throw rec::Failure("--from " + call.from + " lies outside " + call.input + ", which runs from " + first + " to " + last);
  }
  if (!call.to.empty()) {
    if (!day_start(call.to, options.to)) throw rec::Failure("--to " + call.to + " is not a date YYYY-MM-DD");
    if (call.to < first || call.to > last)
      throw rec::Failure("--to " + call.to + " lies outside " + call.input + ", which runs from " + first + " to " + last);
    // 1e-6 of a day is about 0.09 seconds, so a record at noon of the last day is inside the span
    // and one at 0h of the next day is outside.
    options.to = options.to + 1.0 - 1e-6;  // through the end of that day
  }
  if (!call.from.empty() && !call.to.empty() && call.to < call.from)
    throw rec::Failure("--to " + call.to + " comes before --from " + call.from);

  // A lambda called on the spot, so that a can be const although it is set inside a try; the catch
  // puts the input's name before the message.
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
  // A copy whose peaks are found anew with the count from --peaks. The tables and the summary use
  // it, while the sliding analysis and the dated file use a.
  Analysis listed = a;
  listed.peaks = find_peaks(a.spectrum, options.taper, call.peaks);
  const Provenance prov{call.input, layout_name(layout), options};

  std::vector<Window> windows;
  if (call.sliding_length > 0) windows = polar_sliding(a, options, call.sliding_length, call.sliding_shift);

  write_text(spectrum, spectrum_text(listed, prov));
  write_text(peaks, peaks_text(listed, prov));
  write_text(wobbles, wobbles_text(listed, prov));
  if (dated) write_text(*dated, dated_text(series, a));
  if (sspec) {
    write_text(*sspec, sliding_spectrum_text(windows, prov, call.sliding_length, call.sliding_shift));
    write_text(*swob, sliding_wobbles_text(windows, prov, call.sliding_length, call.sliding_shift));
  }
  // The last grid point lies size - 1 steps after the first: 2922 daily points from 1982-01-01 end
  // on 1989-12-31.
  const std::string title = fs::path(call.input).filename().string() + ", " + date_text(a.t0) + " to " + date_text(a.t0 + (a.gx.size() - 1) * a.step);
  // Must follow the write_text calls, since gnuplot reads the tables from their temporary files;
  // the picture goes to a temporary file too.
  auto draw = [&](rec::Replacement* png, const char* script, std::vector<std::string> args) {
    if (!png) return;
    png->create("the plot");
    std::string messages;
    // Puts the png before the last argument, the title, as the scripts expect: {spectrum, peaks,
    // title} becomes spectrum, peaks, png, title. args therefore needs at least the title.
    args.insert(args.end() - 1, png->temp.string());
    if (!run_gnuplot(script, args, messages))
      throw rec::Failure("gnuplot could not draw " + png->name + "; no file was changed:\n" + messages);
  };
  draw(spng, SPECTRUM_PLOT, {spectrum.temp.string(), peaks.temp.string(), "polar motion spectrum, " + title});
  if (sspec) {
    char w[80];
    std::snprintf(w, sizeof w, " windows of %g years every %g", call.sliding_length, call.sliding_shift);
    draw(gpng, SPECTROGRAM_PLOT, {sspec->temp.string(), "spectrogram," + std::string(w) + ", " + title});
    draw(apng, AMPLITUDE_PLOT, {swob->temp.string(), "wobbles through time," + std::string(w) + ", " + title});
  }

  // Every file is synced before the first rename, so a failure up to this point leaves all the
  // targets as they were.
  for (Pending& p : pending) p.file->sync();
  std::vector<std::string> replaced;
  for (Pending& p : pending) {
    // Each rename replaces one file in a single step, but the group is not one step: if the third
    // fails, the first two are already new. The report therefore lists those replaced.
    if (std::rename(p.file->temp.c_str(), p.file->target.c_str()) != 0) {
      std::string report = "cannot move " + p.file->name + " into place: " + std::strerror(errno);
      report += replaced.empty() ? "; nothing was changed" : "; replaced already:";
      for (const std::string& r : replaced) report += " " + r;
      throw rec::Failure(report);
    }
    p.file->done();
    replaced.push_back(p.file->name);
  }

  made.keep = true;
  // Printed after the last rename, so a failed run gives no account on out.
  out << summary_text(listed, prov);
  if (!windows.empty()) out << sliding_summary_text(windows);
  out << "wrote:";
  for (const std::string& r : replaced) out << " " << r;
  out << "\n";
}

}  // namespace polespec

// The chain's spectrum: the programs' run functions in a scratch folder, then polespec's
// spectrum with the chain's span, grid, mean removal and window.
#include "chain.hpp"

#include <cerrno>
#include <complex>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

#include "analysis.hpp"
#include "failure.hpp"
#include "marlune.hpp"
#include "oskarn.hpp"
#include "pole_series.hpp"
#include "record.hpp"
#include "veltrop.hpp"

namespace fs = std::filesystem;

namespace polespec {

namespace {

// Gives the program units of its own on dir, with empty input and with its printed output dropped,
// so the programs pass data to one another only through the files in dir.
void run_in(const fs::path& dir, void (*program)(rec::Units&)) {
  std::istringstream in;
  std::ostringstream out;
  rec::Units units(in, out, dir);
  program(units);
}

}  // namespace

std::string chain_spectrum(const std::string& eops_text, const fs::path& scratch) {
  {
    std::ofstream copy(scratch / pole::EOP_FILE, std::ios::binary | std::ios::trunc);
    copy << eops_text;
    // Closed before the test because a buffered write may fail only when it is flushed.
    copy.close();
    if (!copy) throw rec::Failure("cannot copy the EOP series into the scratch folder " + scratch.string() + ": " + std::strerror(errno));
  }
  // The order is the chain's, and all three run before the interpolated file is opened as OLD
  // below.
  run_in(scratch, run_oskarn);
  run_in(scratch, run_marlune);
  run_in(scratch, run_veltrop);
  // gannix's samples and constants.
  constexpr int N = pole::NGRID;
  // In years: the window runs from 17.125 - 13.125 = 4.0 to 17.125 + 13.125 = 30.25 on the scale
  // of T.
  const double TL = 26.25, TC = 17.125;
  const double DT = TL / N;
  std::vector<double> T(N);
  std::vector<std::complex<double>> GT(N);
  {
    std::istringstream in;
    std::ostringstream out;
    rec::Units units(in, out, scratch);
    units.open_unit(1, pole::INTERPOLATED_FILE, rec::Status::OLD);
    for (int j = 0; j < N; ++j) {
      std::int32_t number = 0, year = 0, month = 0, day = 0;
      // The number and date are read only to reach the time and the complex sample behind them.
      units.read_formatted(1, pole::INTERPOLATED_FORMAT, {number, year, month, day, T[j], GT[j]});
    }
    units.stop_run();
  }
  // Relies on the defaults of Options, so changing one there changes this result.
  Options chain;  // mean removed, Parzen window, no padding
  // Overwrites GT with the prepared samples.
  const Spectrum s = spectrum_of(T.data(), GT.data(), N, TC, TL, DT, chain);
  {
    std::istringstream in;
    std::ostringstream out;
    rec::Units units(in, out, scratch);
    units.open_unit(2, "polespec-gannix.dat", rec::Status::UNKNOWN);
    // Ascending frequency, negative first: a length of 8 would give k = -3 to 4.
    for (std::size_t j = 0; j < s.freq.size(); ++j)
      units.write_formatted(2, pole::SPECTRUM_FORMAT, {s.freq[j], s.power[j]});
    units.stop_run();
  }
  std::ifstream in(scratch / "polespec-gannix.dat", std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace polespec

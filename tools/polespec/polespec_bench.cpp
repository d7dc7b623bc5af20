// polespec_bench [C04-FILE]: times polespec's two big runs on a daily C04 file (by
// default the one that Debian's python3-astropy ships): the whole series read,
// resampled, transformed and its three tables and the spectrum formed as text; and the
// sliding analysis with 6-year windows every half year. Prints the fastest of five
// rounds of each, in seconds.
#include <chrono>
#include <cstdio>
#include <iostream>
#include <string>

#include "analysis.hpp"
#include "input.hpp"
#include "output.hpp"

int main(int argc, char** argv) {
  const std::string name =
      argc > 1 ? argv[1] : "/usr/lib/python3/dist-packages/astropy/utils/iers/data/eopc04_IAU2000.62-now";
  using clock = std::chrono::steady_clock;
  double whole = 1e9, sliding = 1e9;
  std::size_t bytes = 0, windows = 0, samples = 0;
  for (int round = 0; round < 5; ++round) {
    const auto t0 = clock::now();
    const polespec::Series s = polespec::read_series(name, polespec::Layout::Auto);
    polespec::Options o;
    const polespec::Analysis a = polespec::polar_spectrum(s, o);
    const polespec::Provenance p{name, "c04", o};
    bytes = polespec::spectrum_text(a, p).size() + polespec::peaks_text(a, p).size() + polespec::wobbles_text(a, p).size();
    const auto t1 = clock::now();
    const auto w = polespec::polar_sliding(a, o, 6.0, 0.5);
    bytes += polespec::sliding_spectrum_text(w, p, 6.0, 0.5).size() + polespec::sliding_wobbles_text(w, p, 6.0, 0.5).size();
    const auto t2 = clock::now();
    whole = std::min(whole, std::chrono::duration<double>(t1 - t0).count());
    sliding = std::min(sliding, std::chrono::duration<double>(t2 - t1).count());
    windows = w.size();
    samples = a.gx.size();
  }
  std::printf("whole series: %zu grid points, read + resampled + transformed + tables: %.3f s\n", samples, whole);
  std::printf("sliding 6-year windows every half year: %zu windows: %.3f s\n", windows, sliding);
  std::printf("(%zu bytes of text formed in the last round)\n", bytes);
  return 0;
}

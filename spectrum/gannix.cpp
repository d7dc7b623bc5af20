#include "gannix.hpp"

#include <cmath>
#include <complex>
#include <cstdint>
#include <vector>

#include "centred_power.hpp"
#include "constants.hpp"
#include "fft.hpp"
#include "pole_series.hpp"
#include "window.hpp"

namespace {

using Complex = std::complex<double>;

constexpr int N = pole::NGRID;   // samples read, spectrum records written
constexpr int NMAX = 4000;       // the most samples the program is built for
constexpr double TL = pole::GRID_SPAN;  // series length, window width, 1 / frequency step
constexpr double TC = (pole::GRID_FIRST_YEAR + pole::GRID_LAST_YEAR) / 2.0;  // window centre
static_assert(TL == 26.25 && TC == 17.125);
constexpr int NH = (N - 1) / 2;  // index of the centre sample; largest frequency index
static_assert(N <= NMAX);

}  // namespace

void run_gannix(rec::Units& units) {
  const double DT = TL / N;

  units.open_unit(1, pole::INTERPOLATED_FILE, rec::Status::OLD);
  units.open_unit(2, pole::SPECTRUM_FILE, rec::Status::UNKNOWN);

  std::vector<double> T(N);
  std::vector<Complex> GT(N);
  std::vector<double> power(N), freq(N);
  std::vector<Complex> WK1(fftn_size(N)), WK2(fftn_size(N));

  // The samples and their sum.
  double sr = 0.0, si = 0.0;
  for (int j = 0; j < N; ++j) {
    std::int32_t number = 0, year = 0, month = 0, day = 0;
    units.read_formatted(1, pole::INTERPOLATED_FORMAT, {number, year, month, day, T[j], GT[j]});
    sr = sr + GT[j].real();
    si = si + GT[j].imag();
  }
  const double mr = sr / N, mi = si / N;

  // Remove the mean and taper.
  for (int j = 0; j < N; ++j) {
    double w = 0.0;
    window(T[j], TC, TL, w);
    const double zr = GT[j].real() - mr, zi = GT[j].imag() - mi;
    GT[j] = Complex(zr * w, zi * w);
  }

  int M = 0;
  fftn(N, GT, -1, M, WK1, WK2);

  // One record per frequency index k = -NH .. NH: the coefficient turned to the centre
  // sample as time origin, scaled by DT; its power normalised by the window's mean
  // square and the series length.
  for (int j = 1; j <= N; ++j) {
    const int k = j - NH - 1;
    const double f = k / TL;
    const Complex z = k >= 0 ? GT[k] : GT[k + N];
    const double P = window_normalised_power(centred_power(z, k, N, NH, DT), TL);
    freq[j - 1] = f;
    power[j - 1] = P;
    units.write_formatted(2, pole::SPECTRUM_FORMAT, {freq[j - 1], power[j - 1]});
  }

  units.stop_run();
}

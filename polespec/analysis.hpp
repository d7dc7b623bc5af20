// The polar motion spectrum of any span of a pole series: the analysis alone, on arrays,
// without files (input.hpp reads the series, output.hpp writes the results).
//
// Times are days on the scale of the EOP series (Julian date minus
// suite::JULIAN_OFFSET); the pole coordinates x, y are in milliarcseconds. The sample
// analysed is the complex pole z = x - i y, so that a prograde (counter-clockwise)
// motion of the pole shows at a positive frequency. Frequencies are in cycles per year
// of suite::YEAR_LENGTH days, the year of the chain; periods in days.
#pragma once

#include <complex>
#include <limits>
#include <string>
#include <vector>

namespace polespec {

// A pole series: times in ascending order, the pole coordinates, and for reports where
// each record came from (line or record number of its file; 0 when unknown).
struct Series {
  std::vector<double> t;  // days, JD - 2400000
  std::vector<double> x, y;  // milliarcseconds
  std::vector<int> line;
  std::vector<double> sx, sy;  // uncertainties of x and y, mas (empty when unknown)
};

enum class Detrend { Mean, Linear };
enum class Taper { Parzen, None };

struct Options {
  // The span: the records whose times lie in [from, to]; NaN stands for the series' end.
  double from = std::numeric_limits<double>::quiet_NaN();
  double to = std::numeric_limits<double>::quiet_NaN();
  double step = 0.0;         // grid step in days; 0: the series' own (the median step)
  bool bridge_gaps = false;  // resample across gaps instead of refusing them
  Detrend detrend = Detrend::Mean;
  Taper taper = Taper::Parzen;
  int pad = 1;  // the transform has pad times the samples, the rest zeros
};

// A stretch without data: two consecutive records further apart than 1.5 times the
// median step of the span.
struct Gap {
  double after, before;  // the times of the records on either side
  int line_after, line_before;
};

// The spectrum of one stretch of the grid, for frequency indices k = kmin .. kmax of the
// transform of length `length` (pad times the samples): f = k / (pad TL).
struct Spectrum {
  int samples = 0, length = 0, pad = 1;
  double dt = 0.0;  // sample spacing, years
  double tl = 0.0;  // samples times dt, years: the span, the window width, 1 / resolution
  std::vector<double> freq;   // cycles per year
  std::vector<double> power;  // mas^2 per cycle per year
  double resolution() const { return 1.0 / tl; }
};

// A local maximum of the power.
struct Peak {
  int rank = 0;          // 1 for the largest power
  double freq = 0.0;     // cycles per year
  double period = 0.0;   // days; infinite at frequency 0
  double half_bin = 0.0; // days: half the resolution 1 / TL, turned into period
  int sense = 0;         // +1 prograde, -1 retrograde, 0 at frequency 0
  double power = 0.0;
  double amplitude = 0.0;  // mas, of the circle that would give this peak at a bin
  std::string name;        // Chandler, annual-prograde, ... or "-"
};

// The wobbles of one stretch by an unweighted least-squares fit to the resampled pole of
// its mean (and line, with the line removed), the annual wobble at the tropical year,
// prograde and retrograde, and a prograde Chandler circle, whose frequency between 400
// and 470 days is the one at which the fit explains the most.
struct Wobbles {
  double chandler_period = 0.0, chandler_half_bin = 0.0;  // days
  double chandler_amplitude = 0.0;                        // mas
  double annual_prograde = 0.0, annual_retrograde = 0.0;  // mas
  bool chandler_at_edge = false;  // the best period is an end of the band: no measurement
};

struct Analysis {
  int first = 0, last = 0;  // the span: records first .. last of the series
  std::vector<Gap> gaps;    // in the span (bridged: only with bridge_gaps)
  double step = 0.0;        // days
  double t0 = 0.0;          // time of grid point 0, days
  std::vector<double> gx, gy;  // the pole on the grid, mas
  Spectrum spectrum;
  std::vector<Peak> peaks;
  Wobbles wobbles;
};

// polar_spectrum(series, options): the span chosen, checked for gaps, resampled onto the
// grid t0 + j step (j = 0 .. N-1, within the span's records) with the not-a-knot cubic
// spline through its records, its mean or line removed, tapered, transformed and turned
// into a spectrum, its peaks and its wobbles.
// Watch for: rec::Failure for fewer than 4 records or 8 grid points in the span, a
// transform of more than 4,194,304 points (grid points times pad), non-finite values,
// times not increasing, gaps unless bridged, and pole values so large (beyond about
// 1e150 mas) that a sum of the transform or the fit is not finite: that report names
// the record with the largest coordinate. A span that reaches beyond the series is cut
// to it (the command line refuses such dates).
Analysis polar_spectrum(const Series& series, const Options& options);

// The sliding analysis: windows of `length` years shifted by `shift` years along the
// grid of the span, each analysed as the whole span is (its own mean or line, taper and
// pad).
struct Window {
  double start = 0.0, end = 0.0;  // times of the first and last grid point, days
  Spectrum spectrum;
  Wobbles wobbles;
};
// Watch for: rec::Failure, naming the length, the shift and the span, for a window or
// a shift longer than the span, a window of fewer than 8 grid points, a shift below one
// grid step, and a window whose sums are not finite.
std::vector<Window> polar_sliding(const Analysis& whole, const Options& options, double length, double shift);

// The steps, for the tests and for the chain's reproduction.

// spectrum_of(t, z, n, tc, tl, dt, options): the spectrum of n samples z at times t
// (years; only the taper reads them), with the window centred at tc over tl: the mean
// (sum / n) or the least-squares line removed, the Parzen taper applied, pad - 1 times
// n zeros appended, fft_any(length, sign -1), and for k = -((L-1)/2) .. L/2 the
// coefficient turned to the centre sample (n-1)/2 as time origin,
// G = dt ((cos phi + i sin phi) Z(k)), phi = ((2 pi / L) k) ((n - 1) / 2), and
// P = |G|^2 (the sum of the squares), then (P 560) / (tl 151) with the taper (the
// window's mean square 151/560) and P / tl without. With the chain's samples, times and
// constants these are gannix's steps, in its order.
// z is replaced by the prepared samples (before the padding).
Spectrum spectrum_of(const double* t, std::complex<double>* z, int n, double tc, double tl, double dt,
                     const Options& options);

// find_peaks(spectrum, taper, count): the count largest local maxima, ranked, named.
std::vector<Peak> find_peaks(const Spectrum& s, Taper taper, int count);

// fit_wobbles(z, n, dt, options): the wobbles of n samples spaced dt years; options
// tells whether a line is fitted (the taper and the padding do not enter).
Wobbles fit_wobbles(const std::complex<double>* z, int n, double dt, const Options& options);

namespace detail {
// least_squares(a, z, n, residual): the coefficients of the columns a (n samples each)
// that fit z best, by the normal equations with partial pivoting; the residual replaces
// *residual when asked. Watch for: rec::Failure when the columns are dependent.
std::vector<std::complex<double>> least_squares(const std::vector<std::vector<std::complex<double>>>& a,
                                                const std::complex<double>* z, int n,
                                                std::vector<std::complex<double>>* residual);
// circle(n, dt, f): exp(2 pi i f (j - (n-1)/2) dt), j = 0 .. n-1: a circle of f cycles
// per year about the centre sample.
std::vector<std::complex<double>> circle(int n, double dt, double f);
}  // namespace detail

// The named wobbles and their bands of period (days) and sense.
struct Band {
  const char* name;
  int sense;
  double shortest, longest;
};
const std::vector<Band>& wobble_bands();

}  // namespace polespec

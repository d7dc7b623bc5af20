#include "analysis.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "centred_power.hpp"
#include "constants.hpp"
#include "dates.hpp"
#include "failure.hpp"
#include "number_text.hpp"
#include "spline.hpp"
#include "transform.hpp"
#include "window.hpp"

namespace polespec {

using Complex = std::complex<double>;

namespace {

constexpr double PARZEN_MEAN = 3.0 / 8.0;          // mean of the Parzen weight over its interval
constexpr double PARZEN_MEAN_SQUARE = 151.0 / 560.0;  // and of its square
constexpr double GAP_FACTOR = 1.5;                 // a step this many times the median is a gap
// The least number of grid points, for the whole span and for a sliding window alike.
constexpr int MIN_GRID = 8;
// The longest transform: its convolution then takes two arrays of 2^23 Complex values
// (256 MB) at the most.
constexpr long long MAX_TRANSFORM = 4194304;

// A sum of the analysis that is not finite: pole values too large for the squares and
// products of the transform and the fit. A rec::Failure to every caller; polar_spectrum
// traces it to the record that drives it.
struct Overflow : rec::Failure {
  using rec::Failure::Failure;
};

std::string where(const Series& s, int i) {
  std::string w = date_text(s.t[i]);
  // The line is given only when the series carries one for each record and it is known, since 0
  // stands for unknown.
  if (s.line.size() == s.t.size() && s.line[i] > 0) w += " (line " + std::to_string(s.line[i]) + ")";
  return w;
}

std::string number(double v) { return rec::shown_number(v); }

// A count held in a double (a whole number, at least 0) as a report gives it: every
// digit below 2^53, six significant digits beyond.
std::string count_text(double v) {
  return v < 9007199254740992.0 ? std::to_string(static_cast<long long>(v)) : number(v);
}

// Takes a copy, so the caller's order survives the sort. The input must not be empty;
// polar_spectrum calls it with at least three steps, as it demands four records first. An even
// count gives the mean of the middle two: 1, 1, 2, 9 gives 1.5.
double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const std::size_t h = v.size() / 2;
  return v.size() % 2 ? v[h] : 0.5 * (v[h - 1] + v[h]);
}

// Least squares: the coefficients c of the columns a (n rows each) that fit z best, by
// the normal equations solved with partial pivoting; the residual replaces z when asked.
// The normal equations G x = b of the columns a (each of n samples) against z:
// G(r, c) = sum_j conj(a_r(j)) a_c(j), b(r) = sum_j conj(a_r(j)) z(j), G by rows.
void normal_equations(const std::vector<std::vector<Complex>>& a, const Complex* z, int n,
                      std::vector<Complex>& g, std::vector<Complex>& b) {
  const int p = static_cast<int>(a.size());
  g.assign(p * p, Complex(0.0, 0.0));
  b.assign(p, Complex(0.0, 0.0));
  for (int r = 0; r < p; ++r) {
    for (int c = 0; c < p; ++c) {
      Complex s(0.0, 0.0);
      for (int j = 0; j < n; ++j) s += std::conj(a[r][j]) * a[c][j];
      g[r * p + c] = s;
    }
    Complex s(0.0, 0.0);
    for (int j = 0; j < n; ++j) s += std::conj(a[r][j]) * z[j];
    b[r] = s;
  }
}

// Solves G x = b (order p, G by rows) by elimination with partial pivoting, in place of
// G and b; returns false, leaving x empty, when a pivot is zero.
bool solve_pivoted(std::vector<Complex>& g, std::vector<Complex>& b, int p, std::vector<Complex>& x) {
  x.clear();
  for (int k = 0; k < p; ++k) {
    int best = k;
    for (int r = k + 1; r < p; ++r)
      if (std::abs(g[r * p + k]) > std::abs(g[best * p + k])) best = r;
    if (best != k) {
      // Whole rows are swapped together with their right-hand sides, so the unknowns keep their
      // order and x needs no reordering.
      for (int c = 0; c < p; ++c) std::swap(g[k * p + c], g[best * p + c]);
      std::swap(b[k], b[best]);
    }
    if (std::abs(g[k * p + k]) == 0.0) return false;
    for (int r = k + 1; r < p; ++r) {
      const Complex f = g[r * p + k] / g[k * p + k];
      // Starting at column k is enough: the entries to its left are already zero from earlier
      // rounds.
      for (int c = k; c < p; ++c) g[r * p + c] -= f * g[k * p + c];
      b[r] -= f * b[k];
    }
  }
  x.assign(p, Complex(0.0, 0.0));
  // Back substitution from the last unknown up; each x[k] uses only the x[c] with c > k, which are
  // already final.
  for (int k = p - 1; k >= 0; --k) {
    Complex s = b[k];
    for (int c = k + 1; c < p; ++c) s -= g[k * p + c] * x[c];
    x[k] = s / g[k * p + k];
  }
  return true;
}

}  // namespace

namespace detail {

std::vector<Complex> least_squares(const std::vector<std::vector<Complex>>& a, const Complex* z, int n,
                                   std::vector<Complex>* residual) {
  const int p = static_cast<int>(a.size());
  std::vector<Complex> g, b, x;
  normal_equations(a, z, n, g, b);
  // A zero pivot means that the columns are not independent over these samples, so no single set
  // of coefficients exists.
  if (!solve_pivoted(g, b, p, x)) throw rec::Failure("the wobbles cannot be fitted: the stretch is too short");
  if (residual) {
    residual->assign(z, z + n);
    for (int c = 0; c < p; ++c)
      for (int j = 0; j < n; ++j) (*residual)[j] -= x[c] * a[c][j];
  }
  return x;
}

// A unit circle of frequency f (cycles per year, dt in years) whose phase is zero at the middle of
// the stretch: for n = 5, h is 2 and the samples sit at -2 dt to 2 dt. A negative f turns the
// other way. The modulus of a fitted coefficient is therefore directly the amplitude of that
// motion.
std::vector<Complex> circle(int n, double dt, double f) {
  std::vector<Complex> c(n);
  const double h = 0.5 * (n - 1);
  for (int j = 0; j < n; ++j) {
    const double phi = 2.0 * suite::PI * f * ((j - h) * dt);
    c[j] = Complex(std::cos(phi), std::sin(phi));
  }
  return c;
}

}  // namespace detail

using detail::circle;
using detail::least_squares;

// The Chandler band must stay first, as fit_wobbles takes its search range from element 0. Bands
// of the same sense do not overlap, so a peak fits at most one of them and the order of the rest
// does not affect the naming.
const std::vector<Band>& wobble_bands() {
  static const std::vector<Band> bands = {
      {"Chandler", +1, 400.0, 470.0},
      {"annual-prograde", +1, 350.0, 380.0},
      {"annual-retrograde", -1, 350.0, 380.0},
      {"semi-annual-prograde", +1, 175.0, 190.0},
      {"semi-annual-retrograde", -1, 175.0, 190.0},
  };
  return bands;
}

Spectrum spectrum_of(const double* t, Complex* z, int n, double tc, double tl, double dt, const Options& options) {
  const int pad = options.pad;
  const int L = n * pad;

  if (options.detrend == Detrend::Mean) {
    double sr = 0.0, si = 0.0;
    for (int j = 0; j < n; ++j) {
      sr = sr + z[j].real();
      si = si + z[j].imag();
    }
    const double mr = sr / n, mi = si / n;
    for (int j = 0; j < n; ++j) z[j] = Complex(z[j].real() - mr, z[j].imag() - mi);
  } else {
    // The least-squares line in the sample index, about the centre.
    const double h = 0.5 * (n - 1);
    Complex s0(0.0, 0.0), s1(0.0, 0.0);
    double ss = 0.0;
    for (int j = 0; j < n; ++j) {
      s0 += z[j];
      s1 += (j - h) * z[j];
      ss += (j - h) * (j - h);
    }
    const Complex a = s0 / static_cast<double>(n), b = ss > 0.0 ? s1 / ss : Complex(0.0, 0.0);
    for (int j = 0; j < n; ++j) z[j] -= a + (j - h) * b;
  }
  if (options.taper == Taper::Parzen) {
    for (int j = 0; j < n; ++j) {
      double w = 0.0;
      window(t[j], tc, tl, w);
      z[j] = Complex(z[j].real() * w, z[j].imag() * w);
    }
  }

  std::vector<Complex> X(L, Complex(0.0, 0.0));
  std::copy(z, z + n, X.begin());
  fft_any(L, X, -1);

  Spectrum s;
  s.samples = n;
  s.length = L;
  s.pad = pad;
  s.dt = dt;
  s.tl = tl;
  const int NH = (n - 1) / 2;
  const int kmin = -((L - 1) / 2), kmax = L / 2;
  const double ptl = static_cast<double>(pad) * tl;
  s.freq.reserve(kmax - kmin + 1);
  s.power.reserve(kmax - kmin + 1);
  for (int k = kmin; k <= kmax; ++k) {
    const double f = k / ptl;
    const Complex c = k >= 0 ? X[k] : X[k + L];
    double P = centred_power(c, k, L, NH, dt);
    P = options.taper == Taper::Parzen ? window_normalised_power(P, tl) : P / tl;
    s.freq.push_back(f);
    s.power.push_back(P);
  }
  return s;
}

// The result can hold more than count peaks: those beyond it are kept if they have a name. The
// taper must be the one the spectrum was made with, or the amplitudes come out wrong.
std::vector<Peak> find_peaks(const Spectrum& s, Taper taper, int count) {
  const double mw = taper == Taper::Parzen ? PARZEN_MEAN : 1.0;
  const double ms = taper == Taper::Parzen ? PARZEN_MEAN_SQUARE : 1.0;
  std::vector<Peak> peaks;
  const int size = static_cast<int>(s.power.size());
  for (int i = 1; i + 1 < size; ++i) {
    // Strict on the left and not on the right, so two equal neighbouring maxima give one peak, the
    // first. The two end bins have only one neighbour and cannot be peaks.
    if (!(s.power[i] > s.power[i - 1] && s.power[i] >= s.power[i + 1])) continue;
    Peak p;
    p.freq = s.freq[i];
    p.power = s.power[i];
    p.sense = p.freq > 0 ? 1 : (p.freq < 0 ? -1 : 0);
    const double af = std::abs(p.freq);
    p.period = af > 0 ? suite::YEAR_LENGTH / af : INFINITY;
    // The period is Y / f, so a small change df moves it by Y df / f^2, here with df as half the
    // resolution. At f = 1 and tl = 10 years this is 0.05 of YEAR_LENGTH.
    p.half_bin = af > 0 ? suite::YEAR_LENGTH * (0.5 / s.tl) / (af * af) : INFINITY;
    // A circle of amplitude A on a bin sums to A tl mw, and its normalised power is A^2 tl mw^2 /
    // ms; this solves for A. With P = 40 and tl = 10 the result is 2 without taper and about 2.77
    // with Parzen.
    p.amplitude = std::sqrt(p.power * ms / (s.tl * mw * mw));
    p.name = "-";
    peaks.push_back(p);
  }
  std::stable_sort(peaks.begin(), peaks.end(), [](const Peak& a, const Peak& b) { return a.power > b.power; });
  // Each name goes to the largest peak in its band.
  auto name = [&](const std::string& label, auto inside) {
    // The peaks are already sorted by falling power, so the first match is the largest. A peak
    // that has a name keeps it, and a label with no match goes unused.
    for (Peak& p : peaks)
      if (p.name == "-" && inside(p)) {
        p.name = label;
        return;
      }
  };
  for (const Band& b : wobble_bands())
    name(b.name, [&](const Peak& p) { return p.sense == b.sense && p.period >= b.shortest && p.period <= b.longest; });
  // Must come after the bands: on a short span 1.5 / tl can reach them (tl = 1 year gives 1.5
  // cycles per year, beyond the annual wobble), and the wobble names then take precedence.
  name("drift", [&](const Peak& p) { return std::abs(p.freq) <= 1.5 / s.tl; });
  std::vector<Peak> kept;
  for (std::size_t i = 0; i < peaks.size(); ++i)
    if (static_cast<int>(i) < count || peaks[i].name != "-") kept.push_back(peaks[i]);
  for (std::size_t i = 0; i < kept.size(); ++i) kept[i].rank = 0;
  // The rank is the place among all peaks, not among those kept, so a named peak may show rank 20
  // in a list of 12 or so. Comparing frequencies exactly works because they are copies and each
  // bin has its own.
  for (std::size_t i = 0; i < peaks.size(); ++i) {
    for (Peak& k : kept)
      if (k.freq == peaks[i].freq) k.rank = static_cast<int>(i) + 1;
  }
  return kept;
}

Wobbles fit_wobbles(const Complex* z, int n, double dt, const Options& options) {
  const double fa = suite::YEAR_LENGTH / suite::TROPICAL_YEAR;
  // The fixed columns: the mean (and the line), the annual circles.
  std::vector<std::vector<Complex>> cols;
  cols.push_back(std::vector<Complex>(n, Complex(1.0, 0.0)));
  if (options.detrend == Detrend::Linear) {
    std::vector<Complex> line(n);
    for (int j = 0; j < n; ++j) line[j] = Complex((j - 0.5 * (n - 1)) * dt, 0.0);
    cols.push_back(line);
  }
  cols.push_back(circle(n, dt, fa));
  cols.push_back(circle(n, dt, -fa));
  const int p0 = static_cast<int>(cols.size());
  std::vector<Complex> gram, fz;
  normal_equations(cols, z, n, gram, fz);
  // The power that the fit with a circle of frequency f added explains: b^H x for the
  // normal equations G x = b of all columns, formed from the fixed parts and the sums of
  // the new column.
  const double h = 0.5 * (n - 1);
  auto explained = [&](double f) {
    const int p = p0 + 1;
    std::vector<Complex> g(p * p), b(p);
    std::vector<Complex> c(n);
    for (int j = 0; j < n; ++j) {
      const double phi = 2.0 * suite::PI * f * ((j - h) * dt);
      c[j] = Complex(std::cos(phi), std::sin(phi));
    }
    for (int r = 0; r < p0; ++r) {
      for (int k = 0; k < p0; ++k) g[r * p + k] = gram[r * p0 + k];
      Complex s(0.0, 0.0);
      for (int j = 0; j < n; ++j) s += std::conj(cols[r][j]) * c[j];
      g[r * p + p0] = s;
      g[p0 * p + r] = std::conj(s);
      b[r] = fz[r];
    }
    g[p0 * p + p0] = Complex(n, 0.0);
    Complex s(0.0, 0.0);
    for (int j = 0; j < n; ++j) s += std::conj(c[j]) * z[j];
    b[p0] = s;
    std::vector<Complex> G = g, B = b, x;
    if (!solve_pivoted(G, B, p, x)) return 0.0;
    double e = 0.0;
    for (int r = 0; r < p; ++r) e += (std::conj(b[r]) * x[r]).real();
    return e;
  };

  // The Chandler frequency: the largest explained power over the band, sampled sixteen
  // times finer than the resolution, then refined by a parabola through the best three.
  const double tl = n * dt;
  const Band& ch = wobble_bands()[0];
  const double f0 = suite::YEAR_LENGTH / ch.longest, f1 = suite::YEAR_LENGTH / ch.shortest;
  const double df = 1.0 / (16.0 * tl);
  const double trials = std::floor((f1 - f0) / df) + 1.0;  // in double: a span of 1e9 years is more than an int
  if (!(trials <= static_cast<double>(MAX_TRANSFORM)))
    throw rec::Failure("the stretch of " + number(tl) + " years is too long for the fit of the Chandler wobble: its band " +
                       "would be tried at " + count_text(trials) + " frequencies, more than " +
                       std::to_string(MAX_TRANSFORM) + " (are the times in days?)");
  const int steps = static_cast<int>(trials);
  std::vector<double> e(steps);
  int best = 0;
  for (int k = 0; k < steps; ++k) {
    e[k] = explained(f0 + k * df);
    if (!std::isfinite(e[k]))
      throw Overflow("the power that the Chandler circle explains is not finite at " +
                     number(suite::YEAR_LENGTH / (f0 + k * df)) + " days");
    if (e[k] > e[best]) best = k;
  }
  double fc = f0 + best * df;
  if (best > 0 && best + 1 < steps) {
    const double den = e[best - 1] - 2.0 * e[best] + e[best + 1];
    if (den < 0.0) fc += df * 0.5 * (e[best - 1] - e[best + 1]) / den;
  }
  cols.push_back(circle(n, dt, fc));
  const std::vector<Complex> c = least_squares(cols, z, n, nullptr);
  Wobbles wb;
  wb.chandler_period = suite::YEAR_LENGTH / fc;
  wb.chandler_half_bin = suite::YEAR_LENGTH * (0.5 / tl) / (fc * fc);
  wb.chandler_amplitude = std::abs(c[p0]);
  wb.chandler_at_edge = best == 0 || best + 1 == steps;
  wb.annual_prograde = std::abs(c[p0 - 2]);
  wb.annual_retrograde = std::abs(c[p0 - 1]);
  return wb;
}

namespace {

// The stretch of the grid from sample s on, n samples: spectrum and wobbles.
void analyse(const std::vector<double>& gx, const std::vector<double>& gy, int s, int n, double dt,
             const Options& options, Spectrum& spectrum, Wobbles& wobbles) {
  std::vector<Complex> z(n);
  std::vector<double> u(n);
  for (int j = 0; j < n; ++j) {
    z[j] = Complex(gx[s + j], -gy[s + j]);
    u[j] = (j + 0.5) * dt;
  }
  wobbles = fit_wobbles(z.data(), n, dt, options);
  const double tl = n * dt;
  spectrum = spectrum_of(u.data(), z.data(), n, 0.5 * tl, tl, dt, options);
  for (int j = 0; j < n; ++j)
    if (!std::isfinite(gx[s + j]) || !std::isfinite(gy[s + j]))
      throw Overflow("the spline through the records is not finite on the grid");
  for (std::size_t k = 0; k < spectrum.power.size(); ++k)
    if (!std::isfinite(spectrum.power[k]))
      throw Overflow("the power is not finite at " + number(spectrum.freq[k]) + " cycles per year");
  const Wobbles& w = wobbles;
  for (const double v : {w.chandler_period, w.chandler_amplitude, w.annual_prograde, w.annual_retrograde})
    if (!std::isfinite(v)) throw Overflow("the fit of the wobbles is not finite");
}

// The record of the span (first .. last) with the largest pole coordinate, as a report
// names it: "x = 1e+300 mas at 1979-08-05 (line 3)".
std::string largest_record(const Series& series, int first, int last) {
  int at = first;
  bool x = true;
  double most = -1.0;
  for (int i = first; i <= last; ++i) {
    if (std::fabs(series.x[i]) > most) most = std::fabs(series.x[i]), at = i, x = true;
    if (std::fabs(series.y[i]) > most) most = std::fabs(series.y[i]), at = i, x = false;
  }
  return std::string(x ? "x = " : "y = ") + number(x ? series.x[at] : series.y[at]) + " mas at " + where(series, at);
}

}  // namespace

Analysis polar_spectrum(const Series& series, const Options& options) {
  const int size = static_cast<int>(series.t.size());
  if (series.x.size() != series.t.size() || series.y.size() != series.t.size())
    throw std::invalid_argument("polar_spectrum: times and pole coordinates differ in length");
  if (options.pad < 1) throw rec::Failure("the padding must be a whole number of at least 1");
  if (!(options.step >= 0.0) || !std::isfinite(options.step)) throw rec::Failure("the step must be a positive number of days");
  for (int i = 0; i < size; ++i) {
    if (!std::isfinite(series.t[i]) || !std::isfinite(series.x[i]) || !std::isfinite(series.y[i]))
      throw rec::Failure("record " + std::to_string(i + 1) +
                         (series.line.size() == series.t.size() ? " (line " + std::to_string(series.line[i]) + ")" : "") +
                         " holds a value that is not a finite number");
    if (i > 0 && !(series.t[i - 1] < series.t[i]))
      throw rec::Failure("the times must increase: " + where(series, i) + " does not come after " + where(series, i - 1));
  }
  Analysis a;
  a.first = 0;
  while (a.first < size && !std::isnan(options.from) && series.t[a.first] < options.from) ++a.first;
  a.last = size - 1;
  while (a.last >= 0 && !std::isnan(options.to) && series.t[a.last] > options.to) --a.last;
  const int records = a.last - a.first + 1;
  if (records < 4)
    throw rec::Failure("the span holds " + std::to_string(std::max(records, 0)) +
                       " records; the spline needs at least 4");

  std::vector<double> steps;
  for (int i = a.first + 1; i <= a.last; ++i) steps.push_back(series.t[i] - series.t[i - 1]);
  const double own = median(steps);
  for (int i = a.first + 1; i <= a.last; ++i)
    if (series.t[i] - series.t[i - 1] > GAP_FACTOR * own) {
      Gap g;
      g.after = series.t[i - 1];
      g.before = series.t[i];
      g.line_after = series.line.size() == series.t.size() ? series.line[i - 1] : 0;
      g.line_before = series.line.size() == series.t.size() ? series.line[i] : 0;
      a.gaps.push_back(g);
    }
  if (!a.gaps.empty() && !options.bridge_gaps) {
    const Gap& g = a.gaps.front();
    std::string report = "the span has a gap: " + number(g.before - g.after) + " days from " + date_text(g.after) +
                         (g.line_after ? " (line " + std::to_string(g.line_after) + ")" : "") + " to " +
                         date_text(g.before) + (g.line_before ? " (line " + std::to_string(g.line_before) + ")" : "") +
                         ", where the median step is " + number(own) + " days";
    if (a.gaps.size() > 1) report += " (" + std::to_string(a.gaps.size()) + " gaps in all)";
    report += "; choose a span without it with --from and --to, or bridge it with --bridge-gaps";
    throw rec::Failure(report);
  }

  a.step = options.step > 0.0 ? options.step : own;
  a.t0 = series.t[a.first];
  const double length = series.t[a.last] - a.t0;
  // The counts in double: a tiny step gives more grid points than an int holds.
  const double points = std::floor(length / a.step + 1e-9) + 1.0;
  if (points < MIN_GRID)
    throw rec::Failure("the span of " + number(length) + " days gives " + count_text(points) +
                       " grid points at a step of " + number(a.step) + " days; at least " + std::to_string(MIN_GRID) +
                       " are needed");
  if (points * options.pad > static_cast<double>(MAX_TRANSFORM))
    throw rec::Failure("the transform would have " + count_text(points * options.pad) + " points (" +
                       count_text(points) + " grid points at a step of " + number(a.step) + " days, times the pad " +
                       std::to_string(options.pad) + "), more than " + std::to_string(MAX_TRANSFORM) +
                       "; choose a larger step or a smaller padding");
  const int n = static_cast<int>(points);

  // The spline through the span's records, on times from the first record.
  std::vector<double> tk(records), px(records), py(records), M(records), grid(n);
  for (int i = 0; i < records; ++i) {
    tk[i] = series.t[a.first + i] - a.t0;
    px[i] = series.x[a.first + i];
    py[i] = series.y[a.first + i];
  }
  for (int j = 0; j < n; ++j) grid[j] = j * a.step;
  a.gx.resize(n);
  a.gy.resize(n);
  spline_moments_band(records, tk.data(), px.data(), M.data());
  spline_eval_sorted(n, grid.data(), a.gx.data(), records, tk.data(), px.data(), M.data());
  spline_moments_band(records, tk.data(), py.data(), M.data());
  spline_eval_sorted(n, grid.data(), a.gy.data(), records, tk.data(), py.data(), M.data());

  const double dt = a.step / suite::YEAR_LENGTH;
  try {
    analyse(a.gx, a.gy, 0, n, dt, options, a.spectrum, a.wobbles);
  } catch (const Overflow& o) {
    throw rec::Failure("the pole values are too large for the sums of the analysis (" + std::string(o.what()) +
                       "); the largest is " + largest_record(series, a.first, a.last));
  }
  a.peaks = find_peaks(a.spectrum, options.taper, 12);
  return a;
}

std::vector<Window> polar_sliding(const Analysis& whole, const Options& options, double length, double shift) {
  const int n = static_cast<int>(whole.gx.size());
  // The window and the shift in grid steps, rounded, in double until they are known to
  // fit the span (a length of 1e12 years is more steps than an int holds).
  const double steps_per_year = suite::YEAR_LENGTH / whole.step;
  const double window_steps = std::round(length * steps_per_year), shift_steps = std::round(shift * steps_per_year);
  const std::string asked = "sliding windows of " + number(length) + " years every " + number(shift) + " years: ";
  const std::string span = "the span analysed, " + number(n / steps_per_year) + " years from " + date_text(whole.t0) +
                           " to " + date_text(whole.t0 + (n - 1) * whole.step) + " (" + std::to_string(n) +
                           " grid points of " + number(whole.step) + " days)";
  if (!(length > 0.0) || !(shift > 0.0)) throw rec::Failure(asked + "the length and the shift must be positive");
  if (window_steps > n) throw rec::Failure(asked + "the window is longer than " + span);
  if (shift_steps > n) throw rec::Failure(asked + "the shift is longer than " + span);
  if (window_steps < MIN_GRID)
    throw rec::Failure(asked + "a window holds " + count_text(window_steps) + " grid points of " + number(whole.step) +
                       " days; at least " + std::to_string(MIN_GRID) + " are needed");
  if (shift_steps < 1)
    throw rec::Failure(asked + "the shift is shorter than one grid step of " + number(whole.step) + " days");
  const int nw = static_cast<int>(window_steps);
  const int ns = static_cast<int>(shift_steps);
  const double dt = whole.step / suite::YEAR_LENGTH;
  std::vector<Window> windows;
  for (int s = 0; s + nw <= n; s += ns) {
    Window w;
    w.start = whole.t0 + s * whole.step;
    w.end = whole.t0 + (s + nw - 1) * whole.step;
    try {
      analyse(whole.gx, whole.gy, s, nw, dt, options, w.spectrum, w.wobbles);
    } catch (const Overflow& o) {
      throw rec::Failure("the sliding window from " + date_text(w.start) + " to " + date_text(w.end) +
                         ": the pole values are too large for the sums of the analysis (" + o.what() + ")");
    }
    windows.push_back(std::move(w));
  }
  return windows;
}

}  // namespace polespec

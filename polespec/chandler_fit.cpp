#include "chandler_fit.hpp"

#include <cmath>
#include <cstdio>
#include <span>

#include "analysis.hpp"
#include "constants.hpp"
#include "failure.hpp"
#include "transform.hpp"

namespace polespec {

using Complex = std::complex<double>;

namespace {

constexpr double Z95 = 1.959963984540054;  // the two-sided 95 % point of the normal distribution
constexpr int PARAMETERS = 4;              // f_c, log Q, log a, log b

// The periodogram dt / n |sum_j r_j exp(-2 pi i j k / n)|^2 at k = 0 .. n-1, in mas^2 per
// cycle per year: the power density of the untapered stretch.
std::vector<double> periodogram(const std::vector<Complex>& r, double dt) {
  const int n = static_cast<int>(r.size());
  std::vector<Complex> x = r;
  fft_any(n, x, -1);
  std::vector<double> p(n);
  for (int k = 0; k < n; ++k) p[k] = dt / n * std::norm(x[k]);
  return p;
}

// The frequency of Fourier ordinate k of n samples over tl years, in (-n/2, n/2] / tl.
double ordinate_frequency(int k, int n, double tl) { return (2 * k <= n ? k : k - n) / tl; }

// Solves the real system m x = v of order PARAMETERS (m by rows) by elimination with
// partial pivoting; false when it is singular.
bool solve_small(std::vector<double> m, std::vector<double> v, std::vector<double>& x) {
  const int p = PARAMETERS;
  for (int k = 0; k < p; ++k) {
    int best = k;
    for (int r = k + 1; r < p; ++r)
      if (std::abs(m[r * p + k]) > std::abs(m[best * p + k])) best = r;
    if (m[best * p + k] == 0.0) return false;
    for (int c = 0; c < p; ++c) std::swap(m[k * p + c], m[best * p + c]);
    std::swap(v[k], v[best]);
    for (int r = k + 1; r < p; ++r) {
      const double f = m[r * p + k] / m[k * p + k];
      for (int c = k; c < p; ++c) m[r * p + c] -= f * m[k * p + c];
      v[r] -= f * v[k];
    }
  }
  x.assign(p, 0.0);
  for (int k = p - 1; k >= 0; --k) {
    double s = v[k];
    for (int c = k + 1; c < p; ++c) s -= m[k * p + c] * x[c];
    x[k] = s / m[k * p + k];
  }
  return true;
}

// The Whittle likelihood of the oscillator on the chosen ordinates.
struct Oscillator {
  int n;
  double dt;
  const std::vector<double>& power;  // the periodogram
  const std::vector<int>& used;      // its ordinates in the band
  // log S at the used ordinates for the parameters p = (f_c, log Q, log a, log b).
  std::vector<double> log_model(const double* p) const {
    std::vector<double> l =
        detail::expected_periodogram(n, dt, p[0], std::exp(p[1]), std::exp(p[2]), std::exp(p[3]), used);
    for (double& v : l) v = std::log(v);
    return l;
  }
  // The negative log likelihood sum (log S + I / S).
  double minus_log_likelihood(const std::vector<double>& l) const {
    double s = 0.0;
    for (std::size_t i = 0; i < used.size(); ++i) s += l[i] + power[used[i]] / std::exp(l[i]);
    return s;
  }
};

void set_interval(Estimate& e, double value, double sigma) {
  e.value = value;
  e.low = value - Z95 * sigma;
  e.high = value + Z95 * sigma;
}

}  // namespace

namespace detail {

std::vector<double> expected_periodogram(int n, double dt, double fc, double q, double a, double b,
                                         const std::vector<int>& ordinates) {
  // The sum over the lags in closed form: with z = exp((i (omega_c - omega_k) - gamma) dt),
  // sum_{m=1}^{n-1} (1 - m/n) z^m = z ((n - 1) - n z + z^n) / (n (1 - z)^2), and the
  // negative lags the conjugates of the positive ones.
  const double wc = 2.0 * suite::PI * fc, gamma = wc / (2.0 * q);
  const double c0 = a * (wc * wc + gamma * gamma) / (2.0 * gamma);
  const double tl = n * dt;
  std::vector<double> e(ordinates.size());
  for (std::size_t i = 0; i < ordinates.size(); ++i) {
    const int k = ordinates[i];
    const double wk = 2.0 * suite::PI * (2 * k <= n ? k : k - n) / tl;
    const Complex z = std::exp(Complex(-gamma * dt, (wc - wk) * dt));
    const Complex u = 1.0 - z;
    const Complex sum = z * (static_cast<double>(n - 1) - static_cast<double>(n) * z + std::pow(z, n)) /
                        (static_cast<double>(n) * u * u);
    e[i] = dt * (c0 + b / dt + 2.0 * c0 * sum.real());
  }
  return e;
}

}  // namespace detail

ChandlerFit fit_chandler(const Complex* z, int n, double dt) {
  const double tl = n * dt;
  if (tl < 2.0) throw rec::Failure("the Chandler fit needs a stretch of at least 2 years");
  const double fa = suite::YEAR_LENGTH / suite::TROPICAL_YEAR;
  const double fixed[] = {fa, -fa, 2.0 * fa, -2.0 * fa};
  std::vector<std::vector<Complex>> cols;
  cols.push_back(std::vector<Complex>(n, Complex(1.0, 0.0)));
  std::vector<Complex> line(n);
  for (int j = 0; j < n; ++j) line[j] = Complex((j - 0.5 * (n - 1)) * dt, 0.0);
  cols.push_back(line);
  for (double f : fixed) cols.push_back(detail::circle(n, dt, f));
  std::vector<Complex> r0;
  detail::least_squares(cols, z, n, &r0);

  // The Chandler frequency: the largest power that a circle added to the fixed columns
  // explains, |<P c, r0>|^2 / |P c|^2 with P c the part of the circle c that the fixed
  // columns leave, over the band sixteen times finer than the resolution, refined by a
  // parabola through the best three.
  const Band& band = wobble_bands()[0];
  const double f0 = suite::YEAR_LENGTH / band.longest, f1 = suite::YEAR_LENGTH / band.shortest;
  const double df = 1.0 / (16.0 * tl);
  const int steps = static_cast<int>(std::floor((f1 - f0) / df)) + 1;
  std::vector<double> e(steps);
  int best = 0;
  for (int k = 0; k < steps; ++k) {
    const std::vector<Complex> c = detail::circle(n, dt, f0 + k * df);
    std::vector<Complex> pc;
    detail::least_squares(cols, c.data(), n, &pc);
    Complex dot(0.0, 0.0);
    double norm = 0.0;
    for (int j = 0; j < n; ++j) {
      dot += std::conj(pc[j]) * r0[j];
      norm += std::norm(pc[j]);
    }
    e[k] = norm > 0.0 ? std::norm(dot) / norm : 0.0;
    if (e[k] > e[best]) best = k;
  }
  double fc = f0 + best * df;
  const bool circle_edge = best == 0 || best + 1 == steps;
  if (!circle_edge) {
    const double den = e[best - 1] - 2.0 * e[best] + e[best + 1];
    if (den < 0.0) fc += df * 0.5 * (e[best - 1] - e[best + 1]) / den;
  }
  cols.push_back(detail::circle(n, dt, fc));
  std::vector<Complex> r;
  const std::vector<Complex> coef = detail::least_squares(cols, z, n, &r);

  // The residual's power density about a frequency: the mean of its periodogram within
  // max(0.1, 6 / TL) cycles per year, leaving out the ordinates within 1.5 / TL of a
  // fitted frequency (which the fit has emptied).
  ChandlerFit fit;
  const std::vector<double> pr = periodogram(r, dt);
  const double lines[] = {fc, fa, -fa, 2.0 * fa, -2.0 * fa, 0.0};
  auto noise = [&](double f) {
    const double width = std::max(0.1, 6.0 / tl);
    double sum = 0.0, all = 0.0;
    int count = 0, every = 0;
    for (int k = 0; k < n; ++k) {
      const double fk = ordinate_frequency(k, n, tl);
      if (std::abs(fk - f) > width) continue;
      all += pr[k];
      ++every;
      bool near = false;
      for (double l : lines) near = near || std::abs(fk - l) < 1.5 / tl;
      if (near) continue;
      sum += pr[k];
      ++count;
    }
    return count > 0 ? sum / count : (every > 0 ? all / every : 0.0);
  };
  const char* names[] = {"Chandler", "annual-prograde", "annual-retrograde", "semi-annual-prograde",
                         "semi-annual-retrograde"};
  const double freqs[] = {fc, fa, -fa, 2.0 * fa, -2.0 * fa};
  const int index[] = {6, 2, 3, 4, 5};
  for (int i = 0; i < 5; ++i) {
    Term t;
    t.name = names[i];
    t.frequency = freqs[i];
    t.noise = noise(freqs[i]);
    const Complex c = coef[index[i]];
    const double amplitude = std::abs(c), sigma = std::sqrt(t.noise / (2.0 * tl));
    set_interval(t.amplitude, amplitude, sigma);
    t.amplitude.low = std::max(0.0, t.amplitude.low);
    set_interval(t.phase, std::arg(c) * 180.0 / suite::PI, amplitude > 0.0 ? sigma / amplitude * 180.0 / suite::PI : 180.0);
    fit.terms.push_back(t);
  }
  {
    const double a = fit.terms[0].amplitude.value;
    const double sf = a > 0.0 ? std::sqrt(3.0 * fit.terms[0].noise / (2.0 * suite::PI * suite::PI * a * a * tl * tl * tl))
                              : INFINITY;
    fit.circle_period.value = suite::YEAR_LENGTH / fc;
    fit.circle_period.low = suite::YEAR_LENGTH / (fc + Z95 * sf);
    fit.circle_period.high = fc - Z95 * sf > 0.0 ? suite::YEAR_LENGTH / (fc - Z95 * sf) : INFINITY;
    fit.circle_period.edge = circle_edge;
    const double sd = std::sqrt(6.0 * noise(0.0) / (tl * tl * tl));
    set_interval(fit.drift_x, coef[1].real(), sd);
    set_interval(fit.drift_y, -coef[1].imag(), sd);
    double ss = 0.0;
    for (int j = 0; j < n; ++j) ss += std::norm(r[j]);
    fit.rms = std::sqrt(ss / n);
  }

  // The oscillator: the Whittle likelihood of the periodogram of the pole without the
  // Chandler circle, on the prograde ordinates of the band away from the annual line,
  // with the expected periodogram of the model (the spectrum seen through the span),
  // maximised by Fisher scoring; the period's interval from the inverse of the Fisher
  // matrix, Q's from the profile likelihood.
  const std::vector<double> p0 = periodogram(r0, dt);
  std::vector<int> used;
  for (int k = 0; k < n; ++k) {
    const double fk = ordinate_frequency(k, n, tl);
    if (fk >= OSCILLATOR_MIN_F && fk <= OSCILLATOR_MAX_F && std::abs(fk - fa) >= 1.5 / tl) used.push_back(k);
  }
  if (used.size() < 2 * PARAMETERS) {
    fit.no_oscillator = "the band of 0.55 to 1.25 cycles per year holds " + std::to_string(used.size()) +
                        " ordinates of the periodogram apart from the annual line; the oscillator needs at least " +
                        std::to_string(2 * PARAMETERS) + " (a span of about 12 years or more)";
    return fit;
  }
  const Oscillator model{n, dt, p0, used};
  double far = 0.0;
  int nfar = 0;
  for (int k : used)
    if (std::abs(ordinate_frequency(k, n, tl) - fc) > 0.2) {
      far += p0[k];
      ++nfar;
    }
  far = nfar > 0 ? far / nfar : p0[used.front()];
  const double q0 = 100.0;
  const double a0 = std::max(fit.terms[0].amplitude.value * fit.terms[0].amplitude.value, 1e-12) /
                    (2.0 * suite::PI * fc * q0);
  // The background is held above a millionth of the band's mean power: below that it
  // changes no ordinate, and the likelihood cannot tell it from zero.
  double mean = 0.0;
  for (int k : used) mean += p0[k] / used.size();
  const double lo[] = {f0, std::log(Q_LOWEST), -INFINITY, std::log(1e-6 * mean)};
  const double hi[] = {f1, std::log(Q_HIGHEST), INFINITY, INFINITY};
  std::vector<double> p = {fc, std::log(q0), std::log(a0), std::log(std::max(0.5 * far, 1e-12))};
  const double h[] = {1e-5 * fc, 1e-4, 1e-4, 1e-4};
  std::vector<double> fisher(PARAMETERS * PARAMETERS);
  // The gradient of the negative log likelihood and the Fisher matrix at p, by central
  // differences of log S; a parameter held fixed has a unit row and column.
  auto scores = [&](const std::vector<double>& x, const std::vector<double>& l, bool q_free, std::vector<double>& g) {
    std::vector<std::vector<double>> d(PARAMETERS);
    for (int i = 0; i < PARAMETERS; ++i) {
      std::vector<double> up = x, down = x;
      up[i] += h[i];
      down[i] -= h[i];
      const std::vector<double> lu = model.log_model(up.data()), ld = model.log_model(down.data());
      d[i].resize(used.size());
      for (std::size_t k = 0; k < used.size(); ++k) d[i][k] = (lu[k] - ld[k]) / (2.0 * h[i]);
    }
    g.assign(PARAMETERS, 0.0);
    for (int i = 0; i < PARAMETERS; ++i) {
      for (std::size_t k = 0; k < used.size(); ++k) g[i] += (1.0 - p0[used[k]] / std::exp(l[k])) * d[i][k];
      for (int j = 0; j < PARAMETERS; ++j) {
        double s = 0.0;
        for (std::size_t k = 0; k < used.size(); ++k) s += d[i][k] * d[j][k];
        fisher[i * PARAMETERS + j] = s;
      }
    }
    if (!q_free) {
      g[1] = 0.0;
      for (int i = 0; i < PARAMETERS; ++i) fisher[1 * PARAMETERS + i] = fisher[i * PARAMETERS + 1] = i == 1 ? 1.0 : 0.0;
    }
  };
  // Fisher scoring from p, each step halved until the likelihood does not fall, within
  // the bounds; returns the negative log likelihood reached.
  int iterations = 0;
  auto maximise = [&](std::vector<double>& x, bool q_free) {
    std::vector<double> l = model.log_model(x.data());
    double value = model.minus_log_likelihood(l);
    std::vector<double> g, step;
    for (int it = 0; it < 100; ++it, ++iterations) {
      scores(x, l, q_free, g);
      std::vector<double> minus(PARAMETERS);
      for (int i = 0; i < PARAMETERS; ++i) minus[i] = -g[i];
      if (!solve_small(fisher, minus, step)) break;
      double t = 1.0;
      bool moved = false;
      for (int halving = 0; halving < 40; ++halving, t *= 0.5) {
        std::vector<double> trial(PARAMETERS);
        for (int i = 0; i < PARAMETERS; ++i) trial[i] = std::min(hi[i], std::max(lo[i], x[i] + t * step[i]));
        const std::vector<double> lt = model.log_model(trial.data());
        const double vt = model.minus_log_likelihood(lt);
        if (std::isfinite(vt) && vt <= value) {
          moved = value - vt > 1e-10 * std::max(1.0, std::abs(value));
          x = trial;
          l = lt;
          value = vt;
          break;
        }
      }
      if (!moved) break;
    }
    return value;
  };
  const double best_value = maximise(p, true);
  auto at_bound = [&](int i) {
    return std::abs(p[i] - lo[i]) <= 1e-9 * std::abs(lo[i]) + 1e-12 ||
           std::abs(p[i] - hi[i]) <= 1e-9 * std::abs(hi[i]) + 1e-12;
  };
  {
    std::vector<double> g;
    scores(p, model.log_model(p.data()), true, g);
  }
  // A background on its floor is zero: its row and column leave the Fisher matrix.
  if (at_bound(3))
    for (int i = 0; i < PARAMETERS; ++i) fisher[3 * PARAMETERS + i] = fisher[i * PARAMETERS + 3] = i == 3 ? 1.0 : 0.0;
  std::vector<double> cov(PARAMETERS * PARAMETERS);
  for (int c = 0; c < PARAMETERS; ++c) {
    std::vector<double> unit(PARAMETERS, 0.0), col;
    unit[c] = 1.0;
    if (!solve_small(fisher, unit, col)) col.assign(PARAMETERS, INFINITY);
    for (int r = 0; r < PARAMETERS; ++r) cov[r * PARAMETERS + c] = col[r];
  }
  const double sf = std::sqrt(std::max(cov[0], 0.0));
  fit.period.value = suite::YEAR_LENGTH / p[0];
  fit.period.low = suite::YEAR_LENGTH / (p[0] + Z95 * sf);
  fit.period.high = p[0] - Z95 * sf > 0.0 ? suite::YEAR_LENGTH / (p[0] - Z95 * sf) : INFINITY;
  fit.period.edge = at_bound(0);
  fit.q.value = std::exp(p[1]);
  fit.q.edge = at_bound(1);
  // The interval of Q from the profile likelihood: log Q stepped away from its best
  // value by 0.05, the other parameters fitted again at each, until twice the fall of
  // the log likelihood passes the 95 % point of chi-squared with one degree of freedom
  // (3.841), the crossing placed by linear interpolation; a bound reached first is the
  // end of the interval (Q_LOWEST below, infinity above).
  constexpr double CHI2_95 = 3.841458820694124, STEP = 0.05;
  for (int side : {-1, +1}) {
    std::vector<double> q = p;
    double previous = 0.0, v = p[1], end = side < 0 ? 0.0 : INFINITY;
    bool found = false;
    while (side < 0 ? v > lo[1] : v < hi[1]) {
      const double next = side < 0 ? std::max(lo[1], v - STEP) : std::min(hi[1], v + STEP);
      q[1] = next;
      const double d = 2.0 * (maximise(q, false) - best_value);
      if (d >= CHI2_95) {
        end = std::exp(v + (next - v) * (CHI2_95 - previous) / (d - previous));
        found = true;
        break;
      }
      previous = std::max(d, 0.0);
      v = next;
    }
    if (!found) end = side < 0 ? Q_LOWEST : INFINITY;
    (side < 0 ? fit.q.low : fit.q.high) = end;
  }
  fit.excitation_level = std::exp(p[2]);
  fit.background = std::exp(p[3]);
  fit.bins = static_cast<int>(used.size());
  fit.iterations = iterations;
  return fit;
}

std::vector<std::string> edge_warnings(const ChandlerFit& fit, const std::string& where) {
  std::vector<std::string> w;
  char line[300];
  if (fit.circle_period.edge) {
    std::snprintf(line, sizeof line,
                  "%s: the Chandler circle's period %.2f days lies on the edge of its search band of 400 to 470 days; "
                  "it is no measurement of the period",
                  where.c_str(), fit.circle_period.value);
    w.push_back(line);
  }
  if (fit.no_oscillator.empty() && fit.period.edge) {
    std::snprintf(line, sizeof line,
                  "%s: the oscillator's period %.2f days lies on the edge of its search band of 400 to 470 days; "
                  "its interval does not hold",
                  where.c_str(), fit.period.value);
    w.push_back(line);
  }
  if (fit.no_oscillator.empty() && fit.q.edge) {
    std::snprintf(line, sizeof line,
                  "%s: the oscillator's Q of %.4g lies on a bound of its search (%g to %g); the span does not "
                  "measure it",
                  where.c_str(), fit.q.value, Q_LOWEST, Q_HIGHEST);
    w.push_back(line);
  }
  return w;
}

std::string chandler_rows(const ChandlerFit& fit) {
  std::string s;
  auto row = [&](const std::string& name, const Estimate& e, const char* format) {
    char line[200];
    const std::string f = std::string("%s ") + format + " " + format + " " + format + " %s\n";
    std::snprintf(line, sizeof line, f.c_str(), name.c_str(), e.value, e.low, e.high, e.edge ? "edge" : "-");
    s += line;
  };
  if (fit.no_oscillator.empty()) {
    row("chandler_period_days", fit.period, "%.2f");
    row("chandler_q", fit.q, "%.1f");
  }
  row("chandler_circle_period_days", fit.circle_period, "%.2f");
  for (const Term& t : fit.terms) {
    std::string stem = t.name == "Chandler" ? "chandler" : t.name;
    for (char& c : stem)
      if (c == '-') c = '_';
    row(stem + "_amplitude_mas", t.amplitude, "%.3f");
    row(stem + "_phase_deg", t.phase, "%.2f");
  }
  row("drift_x_mas_per_year", fit.drift_x, "%.4f");
  row("drift_y_mas_per_year", fit.drift_y, "%.4f");
  char line[200];
  std::snprintf(line, sizeof line, "excitation_level_mas2_per_cpy %.6e - - -\n", fit.excitation_level);
  s += line;
  std::snprintf(line, sizeof line, "background_mas2_per_cpy %.6e - - -\n", fit.background);
  s += line;
  std::snprintf(line, sizeof line, "residual_rms_mas %.3f - - -\n", fit.rms);
  s += line;
  return s;
}

}  // namespace polespec

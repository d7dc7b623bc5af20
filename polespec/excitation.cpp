/*
 * Recovers the excitation from an evenly spaced pole and takes its spectrum. excitation_of builds
 * the complex pole, passes it through wilson_excitation, then dates the results and hands them to
 * spectrum_of.
 */
#include "excitation.hpp"

#include "constants.hpp"
#include "failure.hpp"

namespace polespec {

std::vector<std::complex<double>> wilson_excitation(const std::complex<double>* p, int n, double dt, double period,
                                                    double q) {
  using Complex = std::complex<double>;
  std::vector<Complex> chi;
  if (n < 3) return chi;
  const double wc = 2.0 * suite::PI * suite::YEAR_LENGTH / period;  // radians per year
  const Complex sigma(wc, wc / (2.0 * q));
  // The filter spans two steps, from p[j - 1] to p[j + 1], so its value belongs to sample j and
  // both end samples are lost.
  const Complex sd = sigma * (2.0 * dt);
  const Complex i(0.0, 1.0);
  const Complex front = i * std::exp(-i * sd * 0.5) / sd, turn = std::exp(i * sd);
  chi.resize(n - 2);
  for (int j = 1; j + 1 < n; ++j) chi[j - 1] = front * (p[j + 1] - turn * p[j - 1]);
  return chi;
}

Excitation excitation_of(const Analysis& a, const Options& options, double period, double q) {
  const int n = static_cast<int>(a.gx.size());
  if (n < 10) throw rec::Failure("the excitation needs a grid of at least 10 points");
  std::vector<std::complex<double>> p(n);
  for (int j = 0; j < n; ++j) p[j] = std::complex<double>(a.gx[j], -a.gy[j]);
  const double dt = a.step / suite::YEAR_LENGTH;
  Excitation e;
  e.period = period;
  e.q = q;
  e.chi = wilson_excitation(p.data(), n, dt, period, q);
  const int m = static_cast<int>(e.chi.size());
  e.t.resize(m);
  std::vector<double> u(m);
  for (int j = 0; j < m; ++j) {
    // chi[0] belongs to grid point 1, hence j + 1.
    e.t[j] = a.t0 + (j + 1) * a.step;
    // Cell midpoints lie evenly about the centre passed below: m = 8 gives 0.5 dt to 7.5 dt about
    // 4 dt.
    u[j] = (j + 0.5) * dt;
  }
  // A copy, so that e.chi stays as filtered.
  std::vector<std::complex<double>> z = e.chi;
  e.spectrum = spectrum_of(u.data(), z.data(), m, 0.5 * m * dt, m * dt, dt, options);
  return e;
}

}  // namespace polespec

#include "excitation.hpp"

#include "constants.hpp"

namespace polespec {

std::vector<std::complex<double>> wilson_excitation(const std::complex<double>* p, int n, double dt, double period,
                                                    double q) {
  using Complex = std::complex<double>;
  std::vector<Complex> chi;
  if (n < 3) return chi;
  const double wc = 2.0 * suite::PI * suite::YEAR_LENGTH / period;  // radians per year
  const Complex sigma(wc, wc / (2.0 * q));
  const Complex sd = sigma * (2.0 * dt);
  const Complex i(0.0, 1.0);
  const Complex front = i * std::exp(-i * sd * 0.5) / sd, turn = std::exp(i * sd);
  chi.resize(n - 2);
  for (int j = 1; j + 1 < n; ++j) chi[j - 1] = front * (p[j + 1] - turn * p[j - 1]);
  return chi;
}

}  // namespace polespec

#include "hholder.hpp"

#include <cmath>

void hholder(std::span<Complex> X, std::span<Complex> W, int P, int Q, int NP) {
  (void)NP;  // the image is formed in place, so no work vector of NP elements is needed
  if (P == Q) return;
  auto x = [&](int I) -> Complex& { return X[I - 1]; };
  auto w = [&](int I) -> Complex& { return W[I - 1]; };

  Real sum = 0.0;
  for (int I = P; I <= Q; ++I) sum = sum + abs2(x(I));
  const Real sigma = std::sqrt(sum);

  if (sigma == 0.0) {
    for (int I = 1; I <= Q; ++I) w(I) = Complex(0.0, 0.0);
    return;
  }

  const Real a = std::abs(x(P));
  const Real xr = x(P).real(), xi = x(P).imag();
  const Real beta = std::sqrt((sigma + sigma) * (sigma + a));

  // The phase of X(P); a zero leading element takes the phase 1.
  const Complex phase = (a == 0.0) ? Complex(1.0, 0.0) : Complex(xr / a, xi / a);

  for (int I = 1; I <= Q; ++I) w(I) = Complex(0.0, 0.0);
  w(P) = cadd(rmul(sigma, phase), x(P));
  for (int I = P + 1; I <= Q; ++I) w(I) = x(I);
  for (int I = 1; I <= Q; ++I) w(I) = rdiv(w(I), beta);

  // The image: -sigma * phase at P (formed as X(P) - beta * W(P)), zeros after it.
  x(P) = csub(x(P), rmul(beta, w(P)));
  for (int I = P + 1; I <= Q; ++I) x(I) = Complex(0.0, 0.0);
}

/*
 * Decomposes a square complex matrix in place: after the argument check, bidiag reduces A, and the
 * real diagonal and superdiagonal go to qr::iterate, which hands each rotation back to a local
 * Apply object. Through the iteration U and VH hold the conjugate transposes of the results, which
 * is why left rotations act on rows of U. They are turned round only afterwards, and the sort
 * comes last because it exchanges columns of U and rows of VH.
 */
#include "svd.hpp"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "bidiag.hpp"
#include "qr_sweep.hpp"

namespace {

// (x, y) := (c x - s y, s x + c y) for Complex x and y.
inline void rotate(Complex& x, Complex& y, Real c, Real s) {
  // Both results are formed before either is stored, since the second still needs the old x.
  const Complex nx = csub(rmul(c, x), rmul(s, y));
  const Complex ny = cadd(rmul(s, x), rmul(c, y));
  x = nx;
  y = ny;
}

}  // namespace

void check_svd_arguments(const char* who, std::span<const Complex> A, std::span<const Complex> U,
                         std::span<const Real> S, std::span<const Complex> VH, int N, int NP) {
  const std::string name = who;
  if (N < 1) throw std::invalid_argument(name + ": the order " + std::to_string(N) + " is below 1");
  if (NP < N)
    throw std::invalid_argument(name + ": the leading dimension " + std::to_string(NP) +
                                " is below the order " + std::to_string(N));
  // The last column needs only its first N elements: N = 3 and NP = 5 give 5 * 2 + 3 = 13, not 15.
  // The tests above keep N - 1 from being negative here.
  const std::size_t need = static_cast<std::size_t>(NP) * (N - 1) + N;
  for (const auto& [what, size] : {std::pair{"A", A.size()}, std::pair{"U", U.size()},
                                   std::pair{"VH", VH.size()}}) {
    if (size < need)
      throw std::invalid_argument(name + ": " + what + " holds " + std::to_string(size) +
                                  " elements, fewer than the " + std::to_string(need) +
                                  " of an order " + std::to_string(N) + " block");
  }
  if (S.size() < static_cast<std::size_t>(N))
    throw std::invalid_argument(name + ": S holds " + std::to_string(S.size()) +
                                " values, fewer than the order " + std::to_string(N));
}

void svd(std::span<Complex> A, std::span<Complex> U, std::span<Real> S, std::span<Complex> VH,
         int N, int NP, const PauseFn& pause) {
  check_svd_arguments("svd", A, U, S, VH, N, NP);
  auto u = [&](int I, int J) -> Complex& { return el(U, NP, I, J); };
  auto vh = [&](int I, int J) -> Complex& { return el(VH, NP, I, J); };
  auto s_ = [&](int I) -> Real& { return S[I - 1]; };

  bidiag(U, A, VH, N, NP);

  std::vector<Real> Ework(NP);
  auto e = [&](int I) -> Real& { return Ework[I - 1]; };
  // Only real parts are carried on, so bidiag must leave these elements real.
  for (int I = 1; I <= N; ++I) s_(I) = el(A, NP, I, I).real();
  for (int I = 1; I <= N - 1; ++I) e(I) = el(A, NP, I, I + 1).real();

  // Every rotation is applied at once to whole rows of U and whole columns of VH.
  struct Apply {
    std::span<Complex> U, VH;
    int N, NP;
    void sweep(int, int) {}
    void right(int I, const qr::Rotation& g) {
      for (int J = 1; J <= N; ++J) rotate(el(VH, NP, J, I), el(VH, NP, J, I + 1), g.c, g.s);
    }
    void left(int I, const qr::Rotation& g) {
      for (int J = 1; J <= N; ++J) rotate(el(U, NP, I, J), el(U, NP, I + 1, J), g.c, g.s);
    }
  } apply{U, VH, N, NP};
  qr::iterate(S.data(), Ework.data(), N, pause, apply);

  // U := U^H and VH := VH^H in place.
  for (int I = 1; I <= N; ++I) {
    for (int J = 1; J <= I; ++J) {
      const Complex uij = u(I, J), uji = u(J, I);
      u(I, J) = cconj(uji);
      u(J, I) = cconj(uij);
      const Complex vij = vh(I, J), vji = vh(J, I);
      vh(I, J) = cconj(vji);
      vh(J, I) = cconj(vij);
    }
  }

  // Selection sort, descending; among equal largest values the last one is taken.
  for (int Kk = 1; Kk <= N; ++Kk) {
    int IMAX = Kk;
    for (int I = Kk; I <= N; ++I) {
      if (s_(I) >= s_(IMAX)) IMAX = I;
    }
    std::swap(s_(Kk), s_(IMAX));
    // Moving both vectors along with their value keeps the product U * diag(S) * VH unchanged.
    for (int I = 1; I <= N; ++I) std::swap(u(I, Kk), u(I, IMAX));
    for (int J = 1; J <= N; ++J) std::swap(vh(Kk, J), vh(IMAX, J));
  }
}

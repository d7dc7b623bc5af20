// normal_equations: the normal matrix and right-hand side of the weighted least-squares
// fit of M complex exponentials to a segment, as the DFT program sets them up.
#pragma once

#include <span>

#include "complex_ops.hpp"

// normal_equations(T, VAR, G, NPTS, M, SL, A, B)
//
// Given the NPTS sample times T, variances VAR and de-meaned, windowed samples G, the
// odd order M and the segment length SL, returns in A (M x M, leading dimension M) and
// B (M entries):
//   A(K,1) = sum over n of exp(i theta(n) (K - 1)) / VAR(n),
//   B(K)   = SL * sum over n of exp(i theta(n) (K - MH - 1)) G(n) / VAR(n),
// with theta(n) = ((pi * (-2)) * T(n)) / SL, MH = (M - 1) / 2, each sum in increasing n
// from zero and each division of a Complex by VAR(n) dividing both parts; then the
// rest of A from its Hermitian Toeplitz structure, A(I,K) = A(I - K + 1, 1) for I >= K
// and conj(A(K - I + 1, 1)) for I < K. No other element of A is summed.
void normal_equations(std::span<const Real> T, std::span<const Real> VAR, std::span<const Complex> G,
                      int NPTS, int M, Real SL, std::span<Complex> A, std::span<Complex> B);

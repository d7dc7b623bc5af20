// hholder: one complex Householder reflector.
#pragma once

#include <span>

#include "complex_ops.hpp"

// hholder(X, W, P, Q, NP): builds the unit vector W of the reflection H = I - 2 W W^H
// that maps the range X(P..Q) onto its first position, and replaces X by its image.
// Indices run from 1 (X[0] is X(1)); 1 <= P <= Q <= NP.
//
// Given the vector X and the range P..Q; returns W(1..P-1) = 0, W(P..Q) the unit
// vector, and X(P) = -sigma * X(P)/|X(P)|, X(P+1..Q) = 0, with sigma the norm of the
// range; X(1..P-1) and everything beyond Q are left as they are.
//
// Watch for: P = Q returns at once with X and W untouched. X(P) = 0 takes the phase 1.
// A range that is all zero (sigma = 0) makes no reflection: W(1..Q) = 0, X unchanged.
void hholder(std::span<Complex> X, std::span<Complex> W, int P, int Q, int NP);

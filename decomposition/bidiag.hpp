// bidiag: complex Householder reduction of a square matrix to real bidiagonal form.
#pragma once

#include <span>

#include "complex_ops.hpp"

// bidiag(U, A, V, N, NP): reduces the leading N x N block of A (stored column by
// column with leading dimension NP, as are U and V) to B = U * A0 * V, real upper
// bidiagonal with non-negative diagonal and superdiagonal, by left reflections of
// columns and right reflections of rows, followed by unit phases on the rows of U and
// the columns of V.
//
// Given A0 in A; returns B in A (every element off the two diagonals exactly zero,
// imaginary parts exactly zero), and the unitary U and V, so A0 = U^H * B * V^H.
// Note the argument order: U comes before A.
//
// Watch for: every reflection updates all N columns (or rows), also those already
// reduced. A zero diagonal or superdiagonal element takes the unit phase 1.
void bidiag(std::span<Complex> U, std::span<Complex> A, std::span<Complex> V, int N, int NP);

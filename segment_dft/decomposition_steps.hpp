// Plain transcriptions of hholder, bidiag and svd, written step by step from their
// description with the real and imaginary parts as separate Reals: every product is
// (ac - bd, ad + bc) with the operands in the order of the text, every sum runs in
// increasing index from zero. They share no code with the routines of the program, and
// the tests hold every decomposition (plain and fast, every version of the kernels) to
// their bits, so that any change in the order of an operation shows.
//
// Same arguments and results as the routines they transcribe, on vectors and matrices
// held in std::vector (column by column, leading dimension NP). Slow: for tests only.
#pragma once

#include <vector>

#include "svd.hpp"

namespace steps {

using Matrix = std::vector<Complex>;

void hholder(Matrix& X, Matrix& W, int P, int Q, int NP);
void bidiag(Matrix& U, Matrix& A, Matrix& V, int N, int NP);
void svd(Matrix& A, Matrix& U, std::vector<double>& S, Matrix& VH, int N, int NP,
         const PauseFn& pause);

}  // namespace steps

// svd: singular value decomposition of a square complex matrix.
#pragma once

#include <functional>
#include <span>
#include <string_view>

#include "complex_ops.hpp"

// How svd announces that its iteration does not settle: the callback gets the
// message and returns when the user gives the go-ahead (in a program, the record
// layer's pause_run).
using PauseFn = std::function<void(std::string_view)>;

// svd(A, U, S, VH, N, NP, pause): A0 = U * diag(S) * VH for the leading N x N block
// A0 of A (matrices stored column by column with leading dimension NP).
//
// Given A0 in A (destroyed: it holds the bidiagonal form on return); returns the
// unitary U (columns: left singular vectors) and VH (rows: conjugated right singular
// vectors) and S(1) >= S(2) >= ... >= S(N).
//
// Method: bidiag, then implicitly shifted QR sweeps of real plane rotations on the
// active block L..K, with every rotation applied to whole rows of U and whole columns
// of VH; then U and VH are conjugate-transposed and sorted by selection.
//
// Watch for: S is compared as signed values and not made non-negative; among equal
// largest values the sort takes the last. An element E(I) is negligible when
// |E(I)| + min(|S(I)|, |S(I+1)|) equals that minimum. After 50 sweeps on the same
// block, pause("Maximum iterations reached.") is called; the iteration then goes on,
// and on that block an E(I) no larger than the unit roundoff of the minimum is
// negligible too (else a block of two equal values and a superdiagonal of half a unit
// in their last place would never split). The pause comes again after every further
// 50 sweeps on the same block. N = 1 returns S(1) = |A0(1,1)| without iteration. A rotation whose two inputs
// are both zero is the identity (c = 1, s = 0).
//
// N must be at least 1, NP at least N, A, U and VH must hold N x N blocks of leading
// dimension NP and S N values; else std::invalid_argument (check_svd_arguments).
void svd(std::span<Complex> A, std::span<Complex> U, std::span<Real> S, std::span<Complex> VH,
         int N, int NP, const PauseFn& pause);

// The check of the arguments of svd and svd_fast: throws std::invalid_argument naming
// the routine (who) and what does not fit.
void check_svd_arguments(const char* who, std::span<const Complex> A, std::span<const Complex> U,
                         std::span<const Real> S, std::span<const Complex> VH, int N, int NP);

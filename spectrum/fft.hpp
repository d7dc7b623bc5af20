// Discrete Fourier transforms of a Complex sequence, in place.
//
// Both routines compute, for k = 0 .. n-1 and sign s = -1 (forward) or +1 (inverse),
//   X'(k) = scale * sum_{j=0}^{n-1} X(j) exp(i * s * 2 pi * j * k / n),
// with scale = 1/n for the inverse and 1 for the forward transform, so that a forward
// transform followed by an inverse one gives back the data. Entry j (from 0) holds the
// sample or coefficient of index j; indices above n/2 stand for the negative
// frequencies j - n.
//
// They use pi = 3.14159265358979 and call cos and sin directly for every angle (no
// tables, no recurrences). Complex products are formed as (ac - bd, ad + bc).
#pragma once

#include <complex>
#include <span>

// fft2n(m, x, sign): radix-2 decimation-in-time transform of the m entries of x.
// m must be a power of two (1, 2, 4, ...) and x hold at least m entries; else
// std::invalid_argument.
void fft2n(int m, std::span<std::complex<double>> x, int sign);

// fftn(n, x, sign, m, w1, w2): transform of the n entries of x, any n >= 1, by the
// chirp-z method (also when n is a power of two): a convolution with a chirp,
// evaluated with three fft2n transforms of length m, the smallest power of two not
// less than 3n - 2, which is returned in m. w1 and w2 are work arrays of at least m
// entries each, supplied by the caller (fftn_size tells how many); their contents on
// return are of no use. n may go up to FFTN_MAX, so that (n - 1)^2 fits an int.
constexpr int FFTN_MAX = 46341;
void fftn(int n, std::span<std::complex<double>> x, int sign, int& m,
          std::span<std::complex<double>> w1, std::span<std::complex<double>> w2);

// The length m that fftn uses for n samples: the smallest power of two that is not
// less than 3n - 2 (1 for n = 1). Callers size the work arrays of fftn with it.
int fftn_size(int n);

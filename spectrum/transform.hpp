// fft_any: the discrete Fourier transform of a Complex sequence of any length, in
// O(n log n) for every n, by the suite's transforms (fft.hpp) and, beyond the lengths
// that fftn takes, fftn_long.
#pragma once

#include <complex>
#include <span>

// fft_any(n, x, sign): X'(k) = scale * sum_j X(j) exp(i sign 2 pi j k / n) for the n
// entries of x, in place, with scale 1/n for the inverse (sign +1) and 1 for the
// forward transform (sign -1), as fft2n and fftn define it. The route:
// - n a power of two: fft2n itself;
// - any other n up to 46341: fftn (the chirp-z transform of the suite, whose squares of
//   indices fit an int), so that a series of the chain's length is transformed exactly
//   as gannix transforms it;
// - longer n: fftn_long, the same chirp-z method with the squares reduced modulo 2n in
//   64-bit integers, over a convolution of the smallest power of two not less than
//   2n - 1.
// Watch for: the routes give the same transform to rounding, not bit for bit.
void fft_any(int n, std::span<std::complex<double>> x, int sign);

// fftn_long(n, x, sign): the third route above, for any n >= 1 (exposed for the tests).
void fftn_long(int n, std::span<std::complex<double>> x, int sign);


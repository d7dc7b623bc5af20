// Complex arithmetic of the decomposition, written out part by part.
//
// Every product, conjugate product and squared modulus is formed here as plain Real
// operations in one fixed order, (ac - bd, ad + bc) for (a, b) * (c, d), so that the
// results do not depend on how the library implements complex multiplication (which
// may take a special path for infinities) and so that faster versions of these
// routines can repeat the same operations exactly. The modulus |z| is the square root
// of re*re + im*im except where the library's complex absolute value is asked for.
#pragma once

#include <cmath>
#include <complex>
#include <span>

using Real = double;
using Complex = std::complex<double>;

// a * b
inline Complex cmul(const Complex& a, const Complex& b) {
  const Real ar = a.real(), ai = a.imag(), br = b.real(), bi = b.imag();
  return Complex(ar * br - ai * bi, ar * bi + ai * br);
}

// conj(a), the imaginary part negated
inline Complex cconj(const Complex& a) { return Complex(a.real(), -a.imag()); }

// conj(a) * b
inline Complex cjmul(const Complex& a, const Complex& b) { return cmul(cconj(a), b); }

// a * conj(b)
inline Complex cmulj(const Complex& a, const Complex& b) { return cmul(a, cconj(b)); }

// a + b and a - b, part by part
inline Complex cadd(const Complex& a, const Complex& b) {
  return Complex(a.real() + b.real(), a.imag() + b.imag());
}
inline Complex csub(const Complex& a, const Complex& b) {
  return Complex(a.real() - b.real(), a.imag() - b.imag());
}

// r * a and a / r for a Real r: both parts scaled by r
inline Complex rmul(Real r, const Complex& a) { return Complex(r * a.real(), r * a.imag()); }
inline Complex rdiv(const Complex& a, Real r) { return Complex(a.real() / r, a.imag() / r); }

// |a|^2 = Re(conj(a) * a) = re*re + im*im
inline Real abs2(const Complex& a) { return a.real() * a.real() + a.imag() * a.imag(); }

// Element (I, J), indexed from 1, of a matrix stored column by column with leading
// dimension NP.
inline Complex& el(std::span<Complex> M, int NP, int I, int J) {
  return M[static_cast<std::size_t>(I - 1) + static_cast<std::size_t>(J - 1) * NP];
}

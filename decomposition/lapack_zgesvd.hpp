// LAPACK's complex singular value decomposition, the independent reference that the
// tests and the benchmark compare the decomposition with (linked with `lapack`; the
// programs never use it).
#pragma once

#include <complex>
#include <cstddef>

extern "C" void zgesvd_(const char* jobu, const char* jobvt, const int* m, const int* n,
                        std::complex<double>* a, const int* lda, double* s,
                        std::complex<double>* u, const int* ldu, std::complex<double>* vt,
                        const int* ldvt, std::complex<double>* work, const int* lwork,
                        double* rwork, int* info, std::size_t jobu_len, std::size_t jobvt_len);

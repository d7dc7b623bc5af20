// suite_dump: the decomposition of the C++ side written out exactly, for the tests of
// the Python package to compare with.
//
//   suite_dump svd ORDER FILE
//
// Writes to FILE, as raw little-endian doubles, the normal matrix of order ORDER that the
// decomposition's benchmark decomposes (ORDER unevenly spaced samples over 26.25 years
// from 4.0, seed ORDER), column by column, then S, U and VH of svd_fast on it (U and VH
// column by column, complex numbers as real and imaginary part).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "normal_matrix.hpp"
#include "svd_fast.hpp"

int main(int argc, char** argv) {
  if (argc != 4 || std::strcmp(argv[1], "svd") != 0) {
    std::fprintf(stderr, "usage: suite_dump svd ORDER FILE\n");
    return 2;
  }
  const int M = std::atoi(argv[2]);
  if (M < 1) {
    std::fprintf(stderr, "suite_dump: the order must be 1 or more\n");
    return 2;
  }
  std::vector<Complex> A = testing_support::normal_matrix(testing_support::uneven_samples(M, M, 26.25, 4.0), 26.25, M);
  const std::vector<Complex> A0 = A;
  const std::size_t mm = static_cast<std::size_t>(M) * M;
  std::vector<Complex> U(mm), VH(mm);
  std::vector<Real> S(M);
  svd_fast(A, U, S, VH, M, M, [](std::string_view) {});
  std::FILE* f = std::fopen(argv[3], "wb");
  if (f == nullptr) {
    std::perror(argv[3]);
    return 1;
  }
  bool ok = std::fwrite(A0.data(), sizeof(Complex), mm, f) == mm && std::fwrite(S.data(), sizeof(Real), M, f) == std::size_t(M) &&
            std::fwrite(U.data(), sizeof(Complex), mm, f) == mm && std::fwrite(VH.data(), sizeof(Complex), mm, f) == mm;
  ok = std::fclose(f) == 0 && ok;
  if (!ok) {
    std::fprintf(stderr, "suite_dump: cannot write %s\n", argv[3]);
    return 1;
  }
  return 0;
}

// c04eops C04-FILE EOPS-FILE NUT-FILE: the tool's command line. -h or --help prints
// the usage on standard output and exits 0; a wrong call says what is wrong and
// prints the usage on standard error, exit status 2. Otherwise it runs through the
// suite's program wrapper: a refused input or a failed write is reported with status
// 2, a program fault with status 3.
#include <iostream>
#include <string>

#include "c04eops.hpp"

int main(int argc, char** argv) {
  std::string wrong;
  for (int k = 1; k < argc; ++k) {
    const std::string a = argv[k];
    if (a == "-h" || a == "--help") {
      std::cout << c04eops_usage();
      return 0;
    }
    if (a.size() > 1 && a[0] == '-' && wrong.empty()) wrong = "unknown option " + a;
  }
  if (wrong.empty() && argc != 4)
    wrong = "three file names are needed, " + std::to_string(argc - 1) + (argc == 2 ? " was" : " were") + " given";
  if (!wrong.empty()) {
    std::cerr << "c04eops: " << wrong << "\n" << c04eops_usage();
    return 2;
  }
  return rec::program_main("c04eops", [argv](rec::Units& units) {
    c04eops(units, "", argv[1], argv[2], argv[3], std::cout);
  });
}

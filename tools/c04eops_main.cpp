// c04eops C04-FILE EOPS-FILE NUT-FILE: the tool's command line. Prints a usage line
// and exits 1 without three arguments; otherwise runs through the suite's program
// wrapper: a refused input is reported with status 2, a program fault with status 3.
#include <iostream>

#include "c04eops.hpp"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << "usage: c04eops C04-FILE EOPS-FILE NUT-FILE\n"
                 "  makes the 4443-record EOP series EOPS-FILE (e.g. 2009a.eops) and the\n"
                 "  3343-record nutation series NUT-FILE (e.g. nut.dat) from a daily IERS C04 file\n";
    return 1;
  }
  return rec::program_main("c04eops",
                           [argv](rec::Units& units) { c04eops(argv[1], argv[2], argv[3], units); });
}

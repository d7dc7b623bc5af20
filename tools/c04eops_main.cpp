// c04eops C04-FILE EOPS-FILE NUT-FILE: the tool's command line. Prints a usage line
// and exits 1 without three arguments; after a refused input prints the report and
// exits 2.
#include <iostream>

#include "c04eops.hpp"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << "usage: c04eops C04-FILE EOPS-FILE NUT-FILE\n"
                 "  makes the 4443-record EOP series EOPS-FILE (e.g. 2009a.eops) and the\n"
                 "  3343-record nutation series NUT-FILE (e.g. nut.dat) from a daily IERS C04 file\n";
    return 1;
  }
  rec::Units units(std::cin, std::cout, ".");
  try {
    c04eops(argv[1], argv[2], argv[3], units);
  } catch (const rec::Failure& f) {
    units.close_all();
    std::cerr << "c04eops: " << f.what() << "\n";
    return 2;
  }
  return 0;
}

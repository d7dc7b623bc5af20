// polespec [OPTIONS] INPUT: the tool's command line (tool_line.hpp); the run goes
// through the suite's program wrapper (a refused input or a failed write: status 2, a
// program fault: status 3).
#include <iostream>

#include "polespec.hpp"

int main(int argc, char** argv) { return polespec::polespec_main(argc, argv, std::cin, std::cout, std::cerr); }

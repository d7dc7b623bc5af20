// polespec [OPTIONS] INPUT: the tool's command line. -h or --help prints the usage on
// standard output and exits 0; a wrong call says what is wrong and prints the usage on
// standard error, exit status 2; otherwise the run goes through the suite's program
// wrapper (a refused input or a failed write: status 2, a program fault: status 3).
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "polespec.hpp"
#include "record.hpp"

int main(int argc, char** argv) {
  polespec::Call call;
  try {
    call = polespec::parse_call(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const std::runtime_error& e) {
    std::cerr << "polespec: " << e.what() << "\n" << polespec::usage();
    return 2;
  }
  if (call.help) {
    std::cout << polespec::usage();
    return 0;
  }
  return rec::program_main("polespec", [&call](rec::Units&) { polespec::run(call, "", std::cout, std::cerr); });
}

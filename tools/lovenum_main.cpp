#include <iostream>
#include <string>
#include <vector>

#include "love_table.hpp"
#include "lovenum.hpp"
#include "uses_cli.hpp"

// With --degrees, the Love numbers of a model solved in memory; with --green or
// --chandler, the load Green's functions or the Chandler period of a model; otherwise
// the Love numbers of a brindor run from its files.
int main(int argc, char** argv) {
  if (love::is_uses_call(argc, argv)) return love::uses_cli(argc, argv, std::cout, std::cerr);
  if (love::wants_solver(argc, argv)) return love::lovenum_solve(argc, argv, std::cin, std::cout, std::cerr);
  return lovenum(argc, argv, std::cin, std::cout, std::cerr);
}

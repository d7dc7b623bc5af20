#include <iostream>
#include <string>
#include <vector>

#include "love_table.hpp"
#include "lovenum.hpp"

// With --degrees, the Love numbers of a model solved in memory; otherwise those of a
// brindor run from its files.
int main(int argc, char** argv) {
  if (love::wants_solver(argc, argv)) {
    std::vector<std::string> args(argv + 1, argv + argc);
    return love::lovenum_solve(args, std::cout, std::cerr);
  }
  return lovenum(argc, argv, std::cout, std::cerr);
}

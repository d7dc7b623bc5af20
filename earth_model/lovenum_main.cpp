#include <iostream>

#include "lovenum.hpp"

int main(int argc, char** argv) { return lovenum(argc, argv, std::cout, std::cerr); }

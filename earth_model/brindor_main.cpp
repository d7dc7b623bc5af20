#include "brindor.hpp"

int main() { return rec::program_main("brindor", run_brindor); }

#include "quaskel.hpp"

int main() { return rec::program_main("quaskel", run_quaskel); }

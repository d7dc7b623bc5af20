#include "gannix.hpp"

int main() { return rec::program_main("gannix", run_gannix); }

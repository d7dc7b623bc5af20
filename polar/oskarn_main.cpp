#include "oskarn.hpp"

int main() { return rec::program_main("oskarn", run_oskarn); }

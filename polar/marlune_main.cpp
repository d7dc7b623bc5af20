#include "marlune.hpp"

int main() { return rec::program_main("marlune", run_marlune); }

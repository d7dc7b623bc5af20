#include "veltrop.hpp"

int main() { return rec::program_main("veltrop", run_veltrop); }

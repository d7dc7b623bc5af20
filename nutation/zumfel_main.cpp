#include "zumfel.hpp"

int main() { return rec::program_main("zumfel", run_zumfel); }

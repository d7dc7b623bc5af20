/*
 * Connects the command line to run_veltrop: rec::program_main receives the arguments, the name
 * used for the program and the help text, and its result ends the process.
 */
#include "veltrop.hpp"

static const char HELP[] =
    "usage: veltrop   (no arguments; run it in the folder of its files)\n"
    "Resamples the pole series onto a uniform grid: reads ppy2009a.dat, passes a cubic\n"
    "spline through its records 48 to 3560, asks nothing, and writes veltrop.dat (the\n"
    "spline at the midpoints of 3513 equal cells from 4.0 to 30.25 years, with dates).\n"
    "Next in the chain: gannix.\n"
    "Manual: man veltrop (installed) or docs/veltrop.md of the suite.\n";

int main(int argc, char** argv) { return rec::program_main(argc, argv, "veltrop", HELP, run_veltrop); }

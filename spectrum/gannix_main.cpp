/*
 * Hands the command line, the help text and run_gannix to rec::program_main, whose result becomes
 * the exit status; tests can therefore call run_gannix without starting a process.
 */
#include "gannix.hpp"

static const char HELP[] =
    "usage: gannix   (no arguments; run it in the folder of its files)\n"
    "The power spectrum of the pole series: reads the 3513 records of veltrop.dat,\n"
    "removes the mean, tapers with a data window, transforms, asks nothing, and writes\n"
    "gannix.dat (3513 frequencies in cycles per year with their power).\n"
    "Manual: man gannix (installed) or docs/gannix.md of the suite.\n";

int main(int argc, char** argv) { return rec::program_main(argc, argv, "gannix", HELP, run_gannix); }

/*
 * Hands run_marlune, the program name and the help text to rec::program_main and returns its
 * result as the exit status; the dating itself is done in run_marlune.
 */
#include "marlune.hpp"

static const char HELP[] =
    "usage: marlune   (no arguments; run it in the folder of its files)\n"
    "Dates the pole series: reads the first 3560 records of oskarn.dat, asks nothing, and\n"
    "writes ppy2009a.dat (calendar date, time in years of 365.25636 days from the origin\n"
    "epoch, 100 x, -100 y and 100 times their uncertainties).\n"
    "Next in the chain: veltrop (and quaskel).\n"
    "Manual: man marlune (installed) or docs/marlune.md of the suite.\n";

int main(int argc, char** argv) { return rec::program_main(argc, argv, "marlune", HELP, run_marlune); }

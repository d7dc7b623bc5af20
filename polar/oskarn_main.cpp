/*
 * Wraps run_oskarn as a command: rec::program_main gets the arguments, the program name and the
 * help text, and what it returns becomes the exit status.
 */
#include "oskarn.hpp"

static const char HELP[] =
    "usage: oskarn   (no arguments; run it in the folder of its files)\n"
    "Extracts the pole coordinates and their uncertainties from an EOP series: reads the\n"
    "first 4443 records of 2009a.eops, asks nothing, and writes oskarn.dat (record number,\n"
    "days from the origin epoch, x, its uncertainty, y, its uncertainty).\n"
    "Next in the chain: marlune.\n"
    "Manual: man oskarn (installed) or docs/oskarn.md of the suite.\n";

int main(int argc, char** argv) { return rec::program_main(argc, argv, "oskarn", HELP, run_oskarn); }

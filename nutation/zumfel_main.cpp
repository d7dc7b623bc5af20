/*
 * Hands the help text and run_zumfel to the shared program_main, which receives the command line
 * and whose result becomes the exit status.
 */
#include "zumfel.hpp"

static const char HELP[] =
    "usage: zumfel   (no arguments; run it in the folder of its files)\n"
    "Nutation residuals: reads the first 3343 records of nut.dat, removes a fixed model\n"
    "of periodic terms, a trend and an offset from two of its columns, asks nothing, and\n"
    "writes zumfel.dat.\n"
    "Manual: man zumfel (installed) or docs/zumfel.md of the suite.\n";

int main(int argc, char** argv) { return rec::program_main(argc, argv, "zumfel", HELP, run_zumfel); }

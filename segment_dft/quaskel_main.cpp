/*
 * Passes the command line, the help text and run_quaskel to the shared program wrapper, whose
 * result becomes the exit status.
 */
#include "quaskel.hpp"

static const char HELP[] =
    "usage: quaskel   (no arguments; it asks its questions at the console)\n"
    "The DFT of a segment of a dated pole file by weighted least squares and a truncated\n"
    "complex singular value decomposition. Asks for the input file (e.g. ppy2009a.dat)\n"
    "and the output DFT file names, the segment length and midpoint, the first and last\n"
    "point numbers, and pass by pass the number of singular values to eliminate. Writes\n"
    "sv.dat, rec.dat, err.dat and the DFT file in the current folder.\n"
    "Manual: man quaskel (installed) or docs/quaskel.md of the suite.\n";

// The tests and the benchmark call run_quaskel without this main, so setup the run needs belongs
// there.
int main(int argc, char** argv) { return rec::program_main(argc, argv, "quaskel", HELP, run_quaskel); }

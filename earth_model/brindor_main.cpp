/*
 * Passes the solver's dialogue, name and help text to the shared program runner and returns its
 * result as the exit status.
 */
#include "brindor.hpp"

static const char HELP[] =
    "usage: brindor   (no arguments; it asks its questions at the console)\n"
    "The three fundamental solutions of a rotating, self-gravitating elastic Earth model.\n"
    "Asks for the Earth model file name, the period in hours, the azimuthal number, the\n"
    "inertial and Coriolis switches and the degree; reads the model and writes fsolns.dat,\n"
    "fs1.dat, fs2.dat and fs3.dat in the current folder.\n"
    "Manual: man brindor (installed) or docs/brindor.md of the suite.\n";

// A refused run exits with status 2 and its report begins "brindor: ".
int main(int argc, char** argv) { return rec::program_main(argc, argv, "brindor", HELP, run_brindor); }

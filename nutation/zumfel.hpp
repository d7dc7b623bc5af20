// zumfel: removes the fixed nutation model from two columns of a nutation series.
#pragma once

#include "record.hpp"

// run_zumfel: opens nut.dat (unit 1, OLD) and then zumfel.dat (unit 2, UNKNOWN), and
// for each of exactly 3343 records reads label, tau, u, field 4, v, field 6, forms the
// model time t = tau + 44089.99375, and writes label, (t - 44089.99375) + 0.8618055,
// u - U(t), field 4, v - V(t), field 6, all under "(1X,I4,F15.6,4F10.3)".
//
// Watch for: a missing nut.dat ends the run before zumfel.dat is touched; a short or
// malformed nut.dat ends it at the failing record, with the residual records written
// before it kept. Records after the 3343rd are never read.
void run_zumfel(rec::Units& units);

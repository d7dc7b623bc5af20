// The suite's exceptions, for every routine that refuses its input.
//
// rec::Failure: a condition of the input or of the machine (a missing file, an end of
// file, a malformed field, a failed write, a singular system, an integration that does
// not converge). what() is the whole report without the program name; the program's
// wrapper prints "<program>: <report>" and ends with exit status 2.
//
// Faults of the program itself, not of its input (a malformed format text, a unit
// misused, a routine called with counts or capacities that do not fit each other)
// throw std::invalid_argument; the wrapper reports them as
// "<program>: program fault: ..." with exit status 3.
//
// Numerical routines include this header alone; they need nothing of the record layer
// to throw.
#pragma once

#include <stdexcept>

namespace rec {

class Failure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace rec

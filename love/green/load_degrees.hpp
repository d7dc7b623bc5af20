// The degrees at which the Love numbers are solved for the Green's functions, and the
// load Love numbers of every degree between them.
//
// The load Love numbers are smooth functions of degree: up to `every_to` every degree
// is solved, above it a geometric ladder of `per_decade` degrees per decade up to
// `last` (both ends included), and the degrees in between are interpolated.
//
// load_degrees: given every_to ≥ 3, last ≥ every_to and per_decade ≥ 1, returns the
// increasing list of degrees to solve, 0 … every_to then the ladder.
//
// fill_load_numbers: given the solved numbers (degree n, h'_n, k'_n, l'_n) at exactly
// those degrees and the limits h'_∞, (n k')_∞, (n l')_∞, returns h', k', l' for every
// degree 0 … last (indexed by degree). Between ladder degrees it interpolates the
// remainders n(h'_n − h'_∞), n(n k'_n − (n k')_∞) and n(n l'_n − (n l')_∞), which tend
// to constants, by the cubic through the four nearest solved degrees in ln n.
//
// Watch for: the interpolation is only as good as the ladder is fine for the model;
// the tests of the command compare it with solved degrees between the rungs.
#pragma once

#include <vector>

#include "green_sums.hpp"

namespace love {

struct LoadNumbersAt {
  int n = 0;
  double h = 0.0;
  double k = 0.0;
  double l = 0.0;
};

std::vector<int> load_degrees(int every_to, int last, int per_decade);

struct LoadNumbersByDegree {
  std::vector<double> h;
  std::vector<double> k;
  std::vector<double> l;
};

LoadNumbersByDegree fill_load_numbers(const std::vector<LoadNumbersAt>& solved,
                                      const LoadAsymptotes& limits);

}  // namespace love

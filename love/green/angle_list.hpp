// The list of angular distances of a Green's function table, from its command-line text.
//
// Given a comma-separated list of items, each
//   X          one angle,
//   A-B        A to B logarithmically, ten angles per decade (A·10^(j/10), then B),
//   A-B/K      the same with K angles per decade,
//   A-B:S      A to B in linear steps of S (then B),
// in degrees of arc (0 < angle ≤ 180, or 0 ≤ angle ≤ 180 from_zero, except at the start
// of a range per decade; A < B; exponents as in 1e-4 are allowed), returns
// the angles in the order given. A bad list throws rec::Failure with a report that
// quotes the item.
//
// Watch for: the minus of a range is told from the minus of an exponent by the letter
// before it; at most 100000 angles.
#pragma once

#include <string>
#include <vector>

namespace love {

std::vector<double> angle_list(const std::string& text);
// The same with 0 allowed (the centre of a disk load).
std::vector<double> angle_list_from_zero(const std::string& text);

}  // namespace love

#pragma once
// The one pair of minimum and maximum of the simulation, used instead of
// std::fmin and std::fmax: C leaves the sign of their result on a tie of +0
// and -0 open, and compilers and optimisation levels take it differently,
// while the world checksum hashes the sign of a zero. Here the rule is fixed:
// a NaN operand is ignored (of two NaNs the second comes back), and on a
// tie, -0 and +0 included, the first operand is kept.

#include <compare>
#include <limits>

namespace sim {

inline constexpr double inf = std::numeric_limits<double>::infinity();

}  // namespace sim

namespace sim::geom {

constexpr double min_num(double a, double b) { return (b < a || a != a) ? b : a; }
constexpr double max_num(double a, double b) { return (b > a || a != a) ? b : a; }
// v held within [0, 1]; a NaN becomes 0.
constexpr double clamp_unit(double v) { return min_num(max_num(v, 0.0), 1.0); }
// a before b in IEEE's total order (-0 before +0, NaNs at the ends), so that
// sorts by figures that may be NaN or signed zeros have one order everywhere.
inline bool less_total(double a, double b) { return std::strong_order(a, b) < 0; }

}  // namespace sim::geom

#pragma once
// Numbers many tests write with: one definition, so that test files compiled
// together in one batch do not define them twice. (`sim::inf` comes with the
// library's min and max.)

#include <limits>
#include <numbers>

#include "sim/core/minmax.hpp"

namespace sim {

inline constexpr double nan = std::numeric_limits<double>::quiet_NaN();
inline constexpr double pi = std::numbers::pi;
inline constexpr double deg = std::numbers::pi / 180.0;

}  // namespace sim

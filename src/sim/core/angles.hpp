#pragma once
// The angles the code base names, from std::numbers: a turn, a right angle,
// a degree, and the two sweeps that stand for a whole circle. One place for
// them, so that no copied decimal drifts by a digit.

#include <numbers>

namespace sim {

inline constexpr double two_pi = 2.0 * std::numbers::pi;             // a whole turn, rad
inline constexpr double half_pi = std::numbers::pi / 2.0;            // a right angle, rad
inline constexpr double degree = std::numbers::pi / 180.0;           // one degree, rad
inline constexpr double degrees_per_radian = 180.0 / std::numbers::pi;
// A sweep or a spread from this up is a whole circle. It is a turn less
// 1e-9, so that a whole turn typed in degrees, or read back from a file a few
// units of the last place short, still closes.
inline constexpr double whole_circle_from = two_pi - 1e-9;
// The widest arc a loader arm may swing: a whole turn, and 1e-9 for the
// rounding of one typed in degrees.
inline constexpr double widest_arc = two_pi + 1e-9;

}  // namespace sim

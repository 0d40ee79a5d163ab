#pragma once
// A mount's range of motion: how far the player wants its turret to turn
// from its rest angle either way. It is editor state only, never stored in
// the design (in battle a turret turns as far as nothing stops it). The
// clear path for a range is clear_plan.hpp's; the range's operations are
// EditorState's (motion_range, drag_motion_end, clear_path_plan,
// clear_motion_path; motion.cpp).

namespace client {

// Radians each way from the rest angle, each in 0..2π: `cw` towards
// decreasing angles, `ccw` towards increasing ones. A whole turn is (π, π).
struct MotionRange {
  double cw = 0.0;
  double ccw = 0.0;

  bool operator==(const MotionRange&) const = default;
};

}  // namespace client

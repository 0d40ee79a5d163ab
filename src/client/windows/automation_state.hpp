#pragma once
// What the Automation window and its canvas tools keep between frames: the
// handle drag under way, the guns whose supply chains are unfolded, the
// rail being drawn or the arm about to be placed (at most one of the two:
// only one placement waits on the canvas at a time), the automation layout
// last copied from the compiled vehicle, and the frame's window flags.

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "sim/geom/geom.hpp"

namespace sim {
struct AutomationLayout;
}

namespace client::windows {

struct AutomationPanel {
  std::optional<sim::Vec2> handle_drag;  // where the pointer went down for an arm or rail handle drag (hull frame)
  bool handle_moved = false;             // the pointer went more than 3 points from there during the drag
  std::vector<std::size_t> shown_chains;  // guns whose supply chains are unfolded
  // The rail being drawn: empty once drawing started and no point is set;
  // none while not drawing.
  std::optional<std::vector<sim::Vec2>> rail_points;
  std::shared_ptr<const sim::AutomationLayout> layout;  // copied from the compiled vehicle
  std::uint64_t layout_revision = 0;                     // the editor revision `layout` was copied at
  bool window_shown = false;  // set by the frame: the Automation window is showing
  bool open_window = false;   // the frame opens the Automation window at its next pass
  bool placing_arm = false;   // the next canvas click places a loader arm's pivot

  // Ends any placement that waits on the canvas: idle again.
  void cancel();
  // The arm placement button: on when idle or drawing a rail (the rail is
  // dropped), off when it was on.
  void toggle_arm();
  // "Draw rail": starts a rail with no point (ending an arm placement), or
  // stops drawing one.
  void toggle_rail();
  bool idle() const { return !placing_arm && !rail_points; }
};

}  // namespace client::windows

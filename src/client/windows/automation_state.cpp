/*
 * Keeps the two placements exclusive: each toggle notes its own state, cancels both, then starts
 * its own if it was off.
 */
#include "client/windows/automation_state.hpp"

namespace client::windows {

void AutomationPanel::cancel() {
  placing_arm = false;
  rail_points.reset();
}

void AutomationPanel::toggle_arm() {
  const bool was = placing_arm;
  cancel();
  placing_arm = !was;
}

void AutomationPanel::toggle_rail() {
  const bool was = rail_points.has_value();
  cancel();
  if (!was) rail_points.emplace();
}

}  // namespace client::windows

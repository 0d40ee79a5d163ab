#pragma once
// A mount's range of motion: the last section of the picked mount in the
// "Mounts and guns" window (how far the turret should turn either way,
// and the preview that clears its path), the handles the Traverse tool
// drags, and the canvas overlay of the selected mount's range: ghosts of
// the turret across it, the arc, its handles and their angles, and the
// clearance plan while the preview is on.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "client/editor/motion.hpp"

namespace client {
struct ClearPlan;
class EditorState;
}
namespace client::painter {
class Painter;
}
namespace client::workplace {
struct Pointer;
struct Tools;
}  // namespace client::workplace

namespace client::windows {
struct Context;
}

namespace client::windows::motion {

// The range the section shows: the wanted range while it names the mount,
// else the compiled arc's; none without either.
std::optional<MotionRange> shown_range(const EditorState& editor, std::size_t mount);
// The fields' range: the full circle from a total of 360° or the flag,
// else each side in 0..2π. The flag just cleared (`was_full`) leaves 179°
// each way: the 180° the fields show beside a full circle add up to one
// again, and the box could not be unticked.
MotionRange range_of(double left_degrees, double right_degrees, bool full, bool was_full = false);
// Sets the wanted range of an existing mount.
void set_range(EditorState& editor, std::size_t mount, MotionRange range);
// "Limit the traverse to what is free": the status line, none without a compiled mount.
std::optional<std::string> limit_to_free(EditorState& editor, workplace::Tools& tools, std::size_t mount);

// What the preview shows of the plan.
struct PlanView {
  std::string cut_line;    // "Cuts away ..." or the sentence that nothing is in the way
  bool cuts = false;       // the cut area is above 0 (Apply is offered)
  std::vector<std::string> blocking;  // "  {}" per part in the way
  std::optional<std::string> short_line;
};
PlanView plan_view(const ClearPlan& plan);
// "Apply" on the plan worked out for the mount's range: the status line
// when it cut (with the traverse the cut copy has), none otherwise; the
// preview ends either way.
std::optional<std::string> apply_plan(EditorState& editor, workplace::Tools& tools, std::size_t mount);
// "Select" beside a part in the way: selects it and ends the preview.
void select_blocking(EditorState& editor, workplace::Tools& tools, std::size_t mount, std::size_t index);

// Draws the section for the picked mount.
void motion_fields(Context& c, std::size_t mount);
// The Traverse tool on a handle of the selected mount's range: true while
// it takes the pointer (from the press on a handle until the release).
bool handle_input(Context& c, const workplace::Pointer& pointer);
// The overlay, drawn over the design's parts.
void draw_overlay(Context& c, painter::Painter& painter);

}  // namespace client::windows::motion

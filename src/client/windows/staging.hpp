#pragma once
// What the designer windows' prepared scenes are handed: the windows'
// context and the hooks a scene sets in place of the player (a pointer
// standing still, a drag held open, the box the view fits), so the scenes
// stage the windows as they would be after the player's own steps.

#include <optional>
#include <utility>

#include "client/editor/samples.hpp"
#include "client/editor/tool.hpp"
#include "client/windows/context.hpp"
#include "sim/design/design.hpp"
#include "sim/geom/geom.hpp"

namespace client::windows {

struct Staging {
  Context& c;
  std::optional<sim::Vec2>& scene_pointer;  // a world point standing in for the real pointer
  bool& scene_holds_drag;                   // a drag held open as if the button were down
  std::optional<std::pair<sim::Vec2, sim::Vec2>>& scene_fit_box;  // the box the view fits instead of the design's
  bool& fit_view_requested;                 // the canvas fits the view at its next frame
  Tool& last_tool;                          // the tool the canvas saw last frame
};

// Another design in place of the current one as one undo step, the view
// fitted at the next frame.
void replace_design(Staging& s, sim::Blueprint next);
// A sample in place of the design: "Loaded sample: {}" on the status line.
void load_sample(Staging& s, Sample sample);

}  // namespace client::windows

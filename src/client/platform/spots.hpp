#pragma once
// Where a screen put its controls in the frames just drawn, by their
// labels: what an event script aims a click at, as a player aims the pointer
// at a button they read; and the last tooltip shown. Off unless a test
// switches it on; then each control that notes itself is kept with its
// rectangle on the screen. The notes belong to the UI thread that draws.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <imgui.h>

namespace client::spots {

struct Spot {
  std::string label;
  ImVec2 min, max;     // screen points
  std::string window;  // the name of the window (its root) it stands in

  ImVec2 centre() const { return ImVec2((min.x + max.x) * 0.5f, (min.y + max.y) * 0.5f); }
};

// Starts (or stops) keeping notes; either way the notes kept so far go.
void record(bool on);
// Notes ImGui's last item under the label, while recording. A later note of
// the same label replaces the earlier one.
void note(std::string_view label);
// The note of that label, if any.
std::optional<Spot> find(std::string_view label);
// Every note kept, in the order first noted.
const std::vector<Spot>& kept();

// Notes the text of a tooltip as it is shown, while recording: what the
// player reads with the pointer resting on a control. The last one shown
// stands until another is shown or the notes go.
void tip(std::string_view text);
std::optional<std::string> last_tip();

}  // namespace client::spots

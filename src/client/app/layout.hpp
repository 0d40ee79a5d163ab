#pragma once
// The fixed panels of the window (the top bar, the status bar, the hint
// line, the tool strip and the canvas between them) and the toast that the
// keyboard layout switch shows over them.

#include <cstddef>

#include <imgui.h>

namespace client {
class Multiplayer;
class Shell;
}  // namespace client

namespace client::app {

struct PanelRect {
  ImVec2 pos, size;
};
struct Panels {
  PanelRect top, status, hint, strip;
  PanelRect canvas;  // beside the tool strip, above the hint line
};

// The strip's fixed width, in points.
inline constexpr float strip_width = 44.0f;

// From the main viewport's work area: bars one row of widgets high, at
// least 20, the top bar `top_rows` rows.
Panels layout_panels(std::size_t top_rows = 1);
// A window without decoration fixed at the rectangle, kept behind the
// floating windows; the caller ends it whatever this gives.
bool begin_panel(const char* id, const PanelRect& rect, ImGuiWindowFlags extra = 0);

// The notice at the top centre, for 9 seconds, with "Options" and "OK".
void toast(Shell& shell, Multiplayer& mp);

}  // namespace client::app

/*
 * Reads the toolkit's internal window list and returns the boxes of shown, free-standing windows
 * that overlap an area.
 */
#include "client/ui/rect.hpp"

#include <imgui.h>
#include <imgui_internal.h>

namespace client::ui {

std::vector<labels::Box> windows_over(const Rect& area) {
  std::vector<labels::Box> out;
  const ImGuiContext* g = ImGui::GetCurrentContext();
  if (!g) return out;
  for (const ImGuiWindow* w : g->Windows) {
    // Last frame's place of those not yet drawn this frame.
    if (!(w->Active || w->WasActive) || w->Hidden || w->IsFallbackWindow) continue;
    if (w->Flags & (ImGuiWindowFlags_ChildWindow | ImGuiWindowFlags_NoBringToFrontOnFocus)) continue;
    const labels::Box b{w->Pos.x, w->Pos.y, w->Pos.x + w->Size.x, w->Pos.y + w->Size.y};
    // Strict comparisons: windows that merely touch the edge do not count, and the empty `Rect`
    // matches none.
    if (b.x0 < area.x1 && area.x0 < b.x1 && b.y0 < area.y1 && area.y0 < b.y1) out.push_back(b);
  }
  return out;
}

}  // namespace client::ui

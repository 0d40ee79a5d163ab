#pragma once
// How much of what lies behind a window shows through it, read from the
// frame drawn last: a window's first shape is its background.
#include <imgui.h>
#include <imgui_internal.h>

namespace backdrop {

// The opacity (0 to 255) of the background of the window of that name as
// the last frame drew it; 0 when the window was not drawn.
inline unsigned alpha(const char* name) {
  const ImGuiWindow* w = ImGui::FindWindowByName(name);
  if (!w || !w->WasActive || w->Hidden || w->DrawList->VtxBuffer.Size == 0) return 0;
  return (w->DrawList->VtxBuffer[0].col >> IM_COL32_A_SHIFT) & 0xFFu;
}

}  // namespace backdrop

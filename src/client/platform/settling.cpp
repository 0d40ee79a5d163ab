// Whether the toolkit's layout still settles (shell.hpp).
#include <imgui.h>
#include <imgui_internal.h>

#include "client/platform/shell.hpp"

namespace client {

bool layout_settling(ImGuiContext& g) {
  for (const ImGuiWindow* w : g.Windows) {
    if (!w->Active) continue;
    // Hidden this frame while it measured its content, shown on the next;
    // or still fitting its size to its content.
    if (w->Hidden || w->HiddenFramesCannotSkipItems > 0 || w->HiddenFramesCanSkipItems > 0 || w->AutoFitFramesX > 0 ||
        w->AutoFitFramesY > 0)
      return true;
  }
  for (int n = 0; n < g.Tables.GetMapSize(); ++n) {
    const ImGuiTable* t = g.Tables.TryGetMapData(n);
    if (!t || t->LastFrameActive != g.FrameCount) continue;
    // A column fits its width to the content the frames after it appears.
    for (int c = 0; c < t->ColumnsCount; ++c)
      if (t->Columns[c].AutoFitQueue != 0 || t->Columns[c].CannotSkipItemsQueue != 0) return true;
  }
  return false;
}

bool input_acted(const ImGuiContext& g) {
  const ImGuiIO& io = g.IO;
  for (int b = 0; b < IM_ARRAYSIZE(io.MouseDown); ++b)
    if (io.MouseClicked[b] || io.MouseReleased[b]) return true;
  for (int k = 0; k < IM_ARRAYSIZE(io.KeysDown); ++k)
    if (io.KeysDownDuration[k] == 0.0f || (io.KeysDownDurationPrev[k] >= 0.0f && !io.KeysDown[k])) return true;
  return false;
}

}  // namespace client

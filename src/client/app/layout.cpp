#include "client/app/layout.hpp"

#include <algorithm>
#include <chrono>

#include <imgui_internal.h>

#include "client/multiplayer/multiplayer.hpp"
#include "client/platform/painter.hpp"
#include "client/platform/shell.hpp"

namespace client::app {

Panels layout_panels(std::size_t top_rows) {
  const ImGuiViewport& vp = *ImGui::GetMainViewport();
  const ImGuiStyle& style = ImGui::GetStyle();
  const float bar = std::max(20.0f, ImGui::GetFrameHeight() + 2.0f * style.WindowPadding.y);
  const float more = static_cast<float>(std::max<std::size_t>(top_rows, 1) - 1);
  const float top = bar + more * (ImGui::GetFrameHeight() + style.ItemSpacing.y);
  const ImVec2 at = vp.WorkPos, size = vp.WorkSize;
  const float middle = std::max(0.0f, size.y - 2.0f * bar - top);
  Panels p;
  p.top = {at, {size.x, top}};
  p.status = {{at.x, at.y + size.y - bar}, {size.x, bar}};
  p.hint = {{at.x, at.y + size.y - 2.0f * bar}, {size.x, bar}};
  p.strip = {{at.x, at.y + top}, {strip_width, middle}};
  p.canvas = {{at.x + strip_width, at.y + top}, {std::max(0.0f, size.x - strip_width), middle}};
  return p;
}

bool begin_panel(const char* id, const PanelRect& rect, ImGuiWindowFlags extra) {
  ImGui::SetNextWindowPos(rect.pos);
  ImGui::SetNextWindowSize(rect.size);
  constexpr ImGuiWindowFlags flags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                                     ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBringToFrontOnFocus |
                                     ImGuiWindowFlags_NoFocusOnAppearing;
  return ImGui::Begin(id, nullptr, flags | extra);
}

void toast(Shell& shell, Multiplayer& mp) {
  if (!mp.layout_note) return;
  const double now = ImGui::GetTime();
  if (now - mp.layout_note->at > 9.0) {
    mp.layout_note.reset();
    return;
  }
  const ImGuiViewport& vp = *ImGui::GetMainViewport();
  // In a workplace the notice stands over the right end of the status bar,
  // which holds no control: at the top it lay on the top bar's second row,
  // the ammunition window's buttons and the drive's plates. The screens
  // without a status bar show it at the top.
  const ImGuiWindow* bar = ImGui::FindWindowByName("##status_bar");
  const bool over_bar = bar && bar->Active;
  if (over_bar)
    // Low in the bar: the ammunition window reaches a little way into it.
    ImGui::SetNextWindowPos(ImVec2(vp.WorkPos.x + vp.WorkSize.x - 8.0f, bar->Pos.y + bar->Size.y - 2.0f),
                            ImGuiCond_Always, ImVec2(1.0f, 1.0f));
  else
    ImGui::SetNextWindowPos(ImVec2(vp.WorkPos.x + vp.WorkSize.x * 0.5f, vp.WorkPos.y + 44.0f), ImGuiCond_Always,
                            ImVec2(0.5f, 0.0f));
  // Within the bar's height there.
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, over_bar ? ImVec2(8, 1) : ImVec2(8, 8));
  constexpr ImGuiWindowFlags flags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_AlwaysAutoResize |
                                     ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoFocusOnAppearing |
                                     ImGuiWindowFlags_NoMove;
  if (ImGui::Begin("##toast", nullptr, flags)) {
    ImGui::AlignTextToFramePadding();
    ImGui::PushStyleColor(ImGuiCol_Text, painter::Rgba::opaque(255, 225, 140).to_imgui());
    ImGui::TextUnformatted(mp.layout_note->text.c_str());
    ImGui::PopStyleColor();
    ImGui::SameLine();
    if (ImGui::Button("Options")) {
      mp.options_open = true;
      mp.layout_note.reset();
    }
    ImGui::SameLine();
    if (ImGui::Button("OK")) mp.layout_note.reset();
  }
  ImGui::End();
  ImGui::PopStyleVar();
  // Gone on time without other input.
  shell.request_repaint_after(std::chrono::duration<double>(0.5));
}

}  // namespace client::app

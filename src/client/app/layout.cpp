#include "client/app/layout.hpp"

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <utility>

#include <imgui_internal.h>

#include "client/hud/hud_frame.hpp"
#include "client/multiplayer/multiplayer.hpp"
#include "client/platform/painter.hpp"
#include "client/platform/shell.hpp"
#include "client/ui/perf.hpp"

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
  // What this frame's display kept for the notice is this frame's only.
  hud::NoticeRoom& room = hud::NOTICE;
  const std::optional<hud::Rect> kept = std::exchange(room.at, std::nullopt);
  const float widest = std::exchange(room.widest, 0.0f);
  const std::optional<hud_layout::Size> asked = room.size;
  if (mp.layout_note && ImGui::GetTime() - mp.layout_note->at > 9.0) mp.layout_note.reset();
  if (!mp.layout_note) {
    room.size.reset();
    return;
  }
  const std::string& text = mp.layout_note->text;
  const ImGuiViewport& vp = *ImGui::GetMainViewport();
  const ImGuiStyle& style = ImGui::GetStyle();
  // In a workplace the notice stands over the right end of the status bar
  // (left of the frame-time read-out), which holds no control: at the top
  // it lay on the top bar's second row, the ammunition window's buttons and
  // the drive's plates. Over a match or a replay it stands in the room the
  // display keeps for it under the score line, as narrow as that room (on
  // more lines); the other screens show it at the top.
  const ImGuiWindow* bar = ImGui::FindWindowByName("##status_bar");
  const bool over_bar = bar && bar->Active;
  const ImVec2 padding = over_bar ? ImVec2(8, 1) : ImVec2(8, 8);
  const float buttons = ImGui::CalcTextSize("Options").x + ImGui::CalcTextSize("OK").x + 4.0f * style.FramePadding.x +
                        2.0f * style.ItemSpacing.x;
  const float natural = ImGui::CalcTextSize(text.c_str()).x;
  float wrap = natural;
  if (!over_bar && widest > 0.0f) wrap = std::clamp(widest - 2.0f - buttons - 2.0f * padding.x, 120.0f, natural);
  const ImVec2 lines = ImGui::CalcTextSize(text.c_str(), nullptr, false, wrap);
  const ImVec2 size{lines.x + buttons + 2.0f * padding.x,
                    std::max(lines.y + 2.0f * style.FramePadding.y, ImGui::GetFrameHeight()) + 2.0f * padding.y};
  if (over_bar) {
    room.size.reset();
    // Low in the bar: the ammunition window reaches a little way into it.
    // Left of the frame-time read-out, which stands over the bar's end.
    ImGui::SetNextWindowPos(
        ImVec2(vp.WorkPos.x + vp.WorkSize.x - 8.0f - perf::corner_width(), bar->Pos.y + bar->Size.y - 2.0f),
        ImGuiCond_Always, ImVec2(1.0f, 1.0f));
  } else {
    room.size = hud_layout::Size{size.x, size.y};
    // A display laid out before this room was asked for (the notice is new,
    // or the window changed its width): the notice waits a frame rather
    // than stand on its plates.
    if (widest > 0.0f && !kept && asked != room.size) {
      shell.request_repaint();
      return;
    }
    if (kept)
      ImGui::SetNextWindowPos(ImVec2(kept->left, kept->top), ImGuiCond_Always);
    else
      ImGui::SetNextWindowPos(ImVec2(vp.WorkPos.x + vp.WorkSize.x * 0.5f, vp.WorkPos.y + 44.0f), ImGuiCond_Always,
                              ImVec2(0.5f, 0.0f));
  }
  ImGui::SetNextWindowSize(size, ImGuiCond_Always);
  // Within the bar's height there.
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, padding);
  constexpr ImGuiWindowFlags flags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings |
                                     ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoMove;
  if (ImGui::Begin("##toast", nullptr, flags)) {
    ImGui::AlignTextToFramePadding();
    ImGui::PushStyleColor(ImGuiCol_Text, painter::Rgba::opaque(255, 225, 140).to_imgui());
    ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + wrap);
    ImGui::TextUnformatted(text.c_str());
    ImGui::PopTextWrapPos();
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

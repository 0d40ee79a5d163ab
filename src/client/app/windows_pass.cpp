// The designer windows' pass of the Design workplace and the Windows menu.
#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <utility>

#include <fmt/format.h>
#include <imgui.h>
#include <imgui_internal.h>

#include "client/app/app.hpp"
#include "client/multiplayer/multiplayer.hpp"
#include "client/windows/problems_window.hpp"
#include "sim/automation/build.hpp"

namespace client::app {

namespace {

bool listed(const std::vector<std::string>& ids, std::string_view id) {
  return std::ranges::find(ids, id) != ids.end();
}

}  // namespace

bool TavroselApp::windows_pass(bool button_held) {
  DesignerWindows& windows = designer.windows;
  // The windows' one-shot requests to show another window.
  if (std::exchange(designer.open_crew_window, false)) windows.show("crew");
  if (std::exchange(designer.automation_panel.open_window, false)) windows.show("automation");
  if (std::exchange(designer.fitting_tools.door_placed, false)) windows.show("doors");
  // The Automation window's copy of the layout, taken again after a change
  // once no drag is under way (finding a layout is slow; a drag never waits).
  if (!designer.automation_panel.layout || designer.automation_panel.layout_revision != editor.revision) {
    const client::windows::FittingTools& f = designer.fitting_tools;
    // Built by the designer's layouts thread, never here.
    const bool held = editor.drag_start || editor.dragging() || f.machine_hold || f.door_hold ||
                      !editor.compiled.vehicle.automation_cache->ready();
    if (!held) {
      designer.automation_panel.layout =
          std::make_shared<const sim::AutomationLayout>(*editor.compiled.vehicle.automation_cache->ready());
      designer.automation_panel.layout_revision = editor.revision;
    }
  }
  if (std::optional<std::string> fixed = designer.fix_search.poll(editor)) status = std::move(*fixed);
  designer.plan_search.poll(editor);
  // What every window of the pass is handed. A body's requests are carried
  // out as soon as it returns, so the windows drawn after it see them.
  client::windows::Asked asked;
  client::windows::Context handed = designer_context(asked);
  client::windows::refresh_server_check(handed);

  // A canvas of another size or place (the display, the top bar's rows)
  // takes the windows standing where the pass put them along.
  const bool canvas_moved = windows.canvas.proper() && windows.canvas != windows.previous_canvas;
  // A layout chosen while the window is being resized waits until the
  // canvas keeps its size for a frame.
  if (windows.canvas.proper()) {
    if (windows.canvas == windows.previous_canvas && windows.preset_pending) {
      windows.apply_preset(*windows.preset_pending);
      windows.preset_pending.reset();
      fit_view_requested = true;
    }
    windows.previous_canvas = windows.canvas;
  }

  // The window that fits the edit opens by itself, and closes again when
  // the edit moves on unless the player took it over meanwhile.
  const std::optional<std::string_view> context = context_window();
  if (context != windows.context) {
    if (windows.context && listed(windows.auto_opened, *windows.context)) {
      windows.layout.set_open(*windows.context, false);
      std::erase(windows.auto_opened, *windows.context);
    }
    if (context) {
      if (!windows.is_open(*context)) {
        windows.layout.set_open(*context, true);
        windows.auto_opened.emplace_back(*context);
      }
      windows.raise.emplace_back(*context);
    }
    windows.context = context ? std::optional<std::string>(*context) : std::nullopt;
  }

  // Where each open window stands. One drawn at the last pass stays where
  // it stood (at the place the pass gave it, that place on a changed
  // canvas). One that opens now, first or again, opens at its remembered
  // place, else its default one, and steps down and in while an open window
  // stands there (several windows share one place in the table, and a
  // window closed and opened again may find another at its place), so that
  // the window under it still shows its title.
  const float step = ImGui::GetFrameHeight() + 4.0f;
  std::erase_if(windows.standing, [&](const auto& s) { return !windows.is_open(s.first); });
  std::map<std::string_view, std::array<float, 4>> placed;
  std::vector<std::string_view> given;  // placed anew this frame: the toolkit is told outright
  std::vector<std::array<float, 4>> taken;
  for (const windows::Row& row : windows::table()) {
    if (!row.body || !windows.is_open(row.id)) continue;
    const auto was = windows.standing.find(row.id);
    if (was == windows.standing.end()) continue;
    DesignerWindows::Standing& s = was->second;
    if (canvas_moved && s.steps) {
      s.place = windows::stepped_place(windows.canvas, row, *s.steps, step);
      given.push_back(row.id);
    }
    placed.emplace(row.id, s.place);
    taken.push_back(s.place);
  }
  for (const windows::Row& row : windows::table()) {
    if (!row.body || !windows.is_open(row.id) || placed.contains(row.id)) continue;
    const auto memory = windows.layout.windows.find(row.id);
    const std::optional<std::array<float, 4>> remembered =
        memory == windows.layout.windows.end() ? std::nullopt : memory->second.rect;
    const windows::Opening o = windows::opening_place(windows.canvas, row, remembered, taken, step);
    windows.standing[std::string(row.id)] = {o.place, remembered ? std::nullopt : std::optional<int>(o.steps)};
    placed.emplace(row.id, o.place);
    taken.push_back(o.place);
    given.push_back(row.id);
  }
  const auto place_of = [&](const windows::Row& row) {
    const auto at = placed.find(row.id);
    if (at != placed.end()) return at->second;
    return windows::default_geometry(windows.canvas, row.top, row.bottom, row.right);
  };
  // The open windows that stand where they open first (within 2 points):
  // in the table's columns, one under another. A window the player put
  // elsewhere stands where they want it, over whatever lies there.
  const auto at_first_place = [&](const windows::Row& row, const std::array<float, 4>& place) {
    const auto first = windows::default_geometry(windows.canvas, row.top, row.bottom, row.right);
    return std::abs(place[0] - first[0]) <= 2.0f && std::abs(place[1] - first[1]) <= 2.0f;
  };
  std::vector<std::pair<std::string_view, std::array<float, 4>>> standing;
  for (const windows::Row& row : windows::table())
    if (row.body && windows.is_open(row.id) && at_first_place(row, place_of(row)))
      standing.emplace_back(row.id, place_of(row));

  bool settling = false;
  std::vector<std::array<float, 4>> others;
  for (const windows::Row& row : windows::table()) {
    if (!row.body || !windows.is_open(row.id)) continue;
    const auto memory = windows.layout.windows.find(row.id);
    const window_layout::WinMemory* m = memory == windows.layout.windows.end() ? nullptr : &memory->second;
    const std::array<float, 4> place = place_of(row);
    // A preset's window keeps the height the preset gave it, and one the
    // pass places at its own place opens at that place's height. Then a
    // window reaches down to the canvas's foot (what stands under it in its
    // column stops it below), at least 160 points tall; one opened low in a
    // cascade keeps the shorter height it opened with, or the keeper would
    // lift it over the title of the window above it.
    const bool given_now = std::ranges::find(given, row.id) != given.end();
    float body = std::max(windows.canvas.y1 - place[1] - 6.0f, std::min(160.0f, place[3]));
    if (m && m->cap) body = *m->cap;
    else if (given_now && !(m && m->rect)) body = place[3];
    others.clear();
    if (at_first_place(row, place))
      for (const auto& [id, rect] : standing)
        if (id != row.id) others.push_back(rect);
    // The window is as tall as its body's scroll area (the player sets its
    // width); standing where it opens first, it stops short of the window
    // under it in its column.
    const float frame = ImGui::GetFrameHeight() + 2.0f * ImGui::GetStyle().WindowPadding.y;
    const std::optional<float> room = windows::room_below(place, others);
    // Never taller than the canvas it floats over (a smaller display than
    // the one a layout was chosen on).
    const float tallest = std::max(windows.canvas.height() - frame, 80.0f);
    const auto area_for = [&](std::optional<float> content) {
      const float area = std::min(windows::scroll_area_height(body, content), tallest);
      return room ? std::min(area, std::max(*room - frame, 80.0f)) : area;
    };
    const auto seen = windows.body_content.find(row.id);
    const float area =
        area_for(seen == windows.body_content.end() ? std::nullopt : std::optional<float>(seen->second));
    const float height = area + frame;

    // A new generation places every window anew.
    const std::string ident = fmt::format("{}##designer_window_{}_{}", row.title, row.id, windows.generation);
    if (listed(windows.raise, row.id)) ImGui::SetNextWindowFocus();
    // Where the pass placed it anew; elsewhere the toolkit keeps where the player moved it.
    const ImGuiCond placing = given_now ? ImGuiCond_Always : ImGuiCond_Once;
    ImGui::SetNextWindowPos(ImVec2(place[0], place[1]), placing);
    ImGui::SetNextWindowSize(ImVec2(std::max(place[2], 220.0f), height), placing);
    ImGui::SetNextWindowSizeConstraints(ImVec2(220.0f, height), ImVec2(FLT_MAX, height));
    ImGui::SetNextWindowCollapsed(m && m->collapsed, ImGuiCond_Once);
    // Opaque: a window standing over another must not let its text show through.
    ImVec4 background = ImGui::GetStyleColorVec4(ImGuiCol_WindowBg);
    background.w = 1.0f;
    ImGui::PushStyleColor(ImGuiCol_WindowBg, background);
    bool open = true;
    bool clicked_into = false;
    std::array<float, 4> rect{};
    bool collapsed = false;
    // Half the window's side padding is the body's own: the body's edge then
    // leaves room for ink that reaches past a text's start or end ("J").
    const ImVec2 padding = ImGui::GetStyle().WindowPadding;
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(padding.x / 2.0f, padding.y));
    const bool shown = ImGui::Begin(ident.c_str(), &open, ImGuiWindowFlags_NoSavedSettings);
    ImGui::PopStyleVar();
    ImGui::PopStyleColor();
    if (shown) {
      ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(padding.x / 2.0f, 0.0f));
      ImGui::BeginChild("##body", ImVec2(0.0f, area), false, ImGuiWindowFlags_AlwaysUseWindowPadding);
      ImGui::PopStyleVar();
      if (windows.scroll && windows.scroll->id == row.id) {
        ImGui::SetScrollY(windows.scroll->y);
        if (--windows.scroll->frames <= 0) windows.scroll.reset();
      }
      row.body(handed);
      carry_out(handed);
      const ImGuiWindow* inner = ImGui::GetCurrentWindow();
      const float held = inner->DC.CursorMaxPos.y - inner->DC.CursorStartPos.y;
      windows.body_content[std::string(row.id)] = held;
      if (area_for(held) != area) settling = true;
      ImGui::EndChild();
    }
    clicked_into = ImGui::IsWindowHovered(ImGuiHoveredFlags_RootAndChildWindows) &&
                   (ImGui::IsMouseClicked(0) || ImGui::IsMouseClicked(1) || ImGui::IsMouseClicked(2));
    collapsed = ImGui::IsWindowCollapsed();
    on_display.within(*ImGui::GetCurrentWindow(), {windows.canvas.x0, windows.canvas.y0},
                      {windows.canvas.x1, windows.canvas.y1});
    on_display.height_given(*ImGui::GetCurrentWindow());
    // Remembered where the player put it, not where a small display holds it.
    rect = on_display.own(*ImGui::GetCurrentWindow());
    ImGui::End();
    if (!open) {
      windows.layout.set_open(row.id, false);
      std::erase(windows.auto_opened, row.id);
      continue;  // where it stood goes at the next pass's start, with every closed window's
    }
    windows.layout.set_open(row.id, true);
    if (clicked_into) std::erase(windows.auto_opened, row.id);
    DesignerWindows::Standing& stands = windows.standing[std::string(row.id)];
    if (!button_held) client::windows::remember_standing(windows.layout, row.id, stands, rect, collapsed);
  }
  windows.raise.clear();
  // Read by the canvas and the panels of the next frame.
  designer.crew_window_shown = windows.showing("crew");
  designer.automation_panel.window_shown = windows.showing("automation");
  save_layout(windows, mp, button_held);
  return settling || designer.fix_search.busy() || designer.plan_search.busy();
}

void TavroselApp::windows_menu() {
  DesignerWindows& windows = designer.windows;
  for (const windows::Row& row : windows::table()) {
    bool open = windows.is_open(row.id);
    const std::string label(row.title);
    if (ImGui::Checkbox(label.c_str(), &open)) {
      if (open) windows.show(row.id);
      else windows.close(row.id);
    }
  }
  ImGui::Separator();
  for (std::size_t i = 0; i < windows::presets().size(); ++i) {
    const windows::Preset& preset = windows::presets()[i];
    if (ImGui::Button(fmt::format("Layout: {}", preset.name).c_str())) {
      windows.apply_preset(i);
      fit_view_requested = true;
      ImGui::CloseCurrentPopup();
    }
    if (ImGui::IsItemHovered())
      ImGui::SetTooltip("%.*s", static_cast<int>(preset.description.size()), preset.description.data());
  }
  if (ImGui::Button("Reset layout")) {
    windows.reset_layout();
    fit_view_requested = true;
    ImGui::CloseCurrentPopup();
  }
  if (ImGui::IsItemHovered()) ImGui::SetTooltip("Every window back where it opens first; only the standard ones open");
}

void save_layout(DesignerWindows& windows, Multiplayer& mp, bool button_held) {
  if (!windows.remember || button_held || windows.layout == windows.saved) return;
  windows.saved = windows.layout;
  if (mp.remembered.designer_windows == windows.layout) return;
  mp.remembered.designer_windows = windows.layout;
  mp.save_remembered();
}

}  // namespace client::app

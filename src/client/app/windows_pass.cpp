// The designer windows' pass of the Design workplace and the Windows menu.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <memory>
#include <utility>

#include <fmt/format.h>
#include <imgui.h>
#include <imgui_internal.h>

#include "client/app/app.hpp"
#include "client/multiplayer/multiplayer.hpp"
#include "client/windows/context.hpp"
#include "client/windows/problems_window.hpp"
#include "sim/automation/build.hpp"

namespace client::app {

namespace {

bool listed(const std::vector<std::string>& ids, std::string_view id) {
  return std::ranges::find(ids, id) != ids.end();
}

// The word after the title of the window begun last, in its title bar, in
// the weak colour, where it fits before the close button (the title itself
// is the window's name, which stays as it is).
void updating_in_title(std::string_view title, std::string_view word) {
  ImGuiWindow* w = ImGui::GetCurrentWindow();
  const ImGuiStyle& style = ImGui::GetStyle();
  const ImRect bar = w->TitleBarRect();
  const float font = ImGui::GetFontSize();
  const float x = bar.Min.x + style.FramePadding.x + font + style.ItemInnerSpacing.x +
                  ImGui::CalcTextSize(title.data(), title.data() + title.size()).x + 2.0f * style.ItemInnerSpacing.x;
  const float right = bar.Max.x - style.FramePadding.x - font - style.ItemInnerSpacing.x;
  if (x + ImGui::CalcTextSize(word.data(), word.data() + word.size()).x > right) return;
  ImDrawList* draw = w->DrawList;
  draw->PushClipRect(bar.Min, bar.Max, false);
  draw->AddText(ImVec2(x, bar.Min.y + style.FramePadding.y), ImGui::GetColorU32(ImGuiCol_TextDisabled), word.data(),
                word.data() + word.size());
  draw->PopClipRect();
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
  // A placement started from a window (Add mount) comes before what is
  // picked, yet the picked part's window still shows what is picked: it
  // stays open until the pick moves on too.
  const std::optional<std::string_view> context = context_window();
  const std::optional<std::string_view> picked = client::windows::picked_window(editor, tool);
  std::erase_if(windows.auto_opened, [&](const std::string& id) {
    if (id == context || id == picked) return false;
    windows.layout.set_open(id, false);
    return true;
  });
  if (context != windows.context) {
    if (context) {
      if (!windows.is_open(*context)) {
        windows.layout.set_open(*context, true);
        windows.auto_opened.emplace_back(*context);
      }
      windows.raise.emplace_back(*context);
      // The tool or the placement wants it read: it opens with its body, as
      // the window used last.
      windows.opened_for(*context);
    }
    windows.context = context ? std::optional<std::string>(*context) : std::nullopt;
  }

  // Where each open window stands (`DesignerWindows::open_window`, one rule
  // for a window opening first or again, for the edit or from the menu, and
  // for a layout's). One drawn at the last pass stays where it stood; on a
  // canvas of another size or place (the display, the top bar's rows) the
  // game's windows are laid out again, once no pointer button is held nor
  // let go this frame: a window the player presses never moves under the
  // pointer before the release is taken.
  const windows::Bars bars{ImGui::GetFrameHeight() + 4.0f,
                           ImGui::GetFrameHeight() + 2.0f * ImGui::GetStyle().WindowPadding.y};
  const float frame = bars.frame;
  std::erase_if(windows.standing, [&](const auto& s) { return !windows.is_open(s.first); });
  std::erase_if(windows.anchors, [&](const auto& a) { return !windows.is_open(a.first); });
  std::vector<std::string> given;  // placed anew this frame: the toolkit is told outright
  if (windows.canvas.proper() && windows.canvas != windows.laid && !ui::pressing(ImGui::GetIO()))
    given = windows.lay_out_again(bars);
  bool settling = false;
  // What every window shows is the last compile's while the design's is
  // still to come: their titles say so.
  const std::optional<std::string_view> updating = client::windows::updating(editor);
  for (const windows::Row& row : windows::table()) {
    if (!row.body || !windows.is_open(row.id) || windows.standing.contains(row.id)) continue;
    if (windows.waits(row)) {
      settling = true;
      continue;
    }
    windows.open_window(row, bars);
    given.emplace_back(row.id);
  }
  if (!windows.laid.proper()) windows.laid = windows.canvas;
  // The window the player asked for shows its body; those it reaches fold
  // and stand under it, and a sliver of a body folds (one rule for every
  // way a window opens or stands anew: the menu, the top bar's counts, a
  // window's request, a first or remembered place, a display of another
  // size). Never under a press: a window does not move from under it.
  const DesignerWindows::Room room_made =
      ui::pressing(ImGui::GetIO()) ? DesignerWindows::Room{} : windows.make_room(bars);
  for (const std::string& id : room_made.moved)
    if (std::ranges::find(given, id) == given.end()) given.push_back(id);

  std::vector<std::array<float, 4>> others, players;
  // The windows placed anew, by their tops: the lower drawn in front.
  std::vector<std::pair<float, ImGuiWindow*>> placed_anew;
  for (const windows::Row& row : windows::table()) {
    if (!row.body || !windows.is_open(row.id) || !windows.standing.contains(row.id)) continue;
    const auto memory = windows.layout.windows.find(row.id);
    const window_layout::WinMemory* m = memory == windows.layout.windows.end() ? nullptr : &memory->second;
    const DesignerWindows::Standing& stands = windows.standing.find(row.id)->second;
    const std::array<float, 4> place = stands.place;
    // A layout's window keeps the height the layout gave it. Then a window reaches down
    // to the canvas's foot (what stands under it stops a window the game
    // placed), at least 160 points tall, or as tall as the place it was
    // given where that is shorter.
    const bool given_now = std::ranges::find(given, row.id) != given.end();
    float body = std::max(windows.canvas.y1 - place[1] - 6.0f, std::min(160.0f, place[3]));
    if (m && m->cap) body = *m->cap;
    // One the game laid out is as tall as what it holds, stopped where its
    // column's room ends (`DesignerWindows::make_room`).
    else if (stands.slot) body = FLT_MAX;
    others.clear();
    players.clear();
    if (stands.slot)
      for (const auto& [id, s] : windows.standing)
        if (id != row.id) (s.slot ? others : players).push_back(s.place);
    // The window is as tall as its body's scroll area (the player sets its
    // width); standing where the game put it, it stops short of a window
    // the game put under it, however little of its body that leaves
    // (`windows::stopped_area`), and short of one the player put over its
    // body with 80 points of its body left at least.
    // Laid out by the game, it stops at the canvas's foot too: never over the status bar.
    const std::optional<float> below = windows::room_below(place, others);
    const std::optional<float> room =
        stands.slot ? std::optional<float>(std::min(below.value_or(FLT_MAX), windows.canvas.y1 - 6.0f - place[1]))
                    : below;
    const std::optional<float> player_room = windows::room_below(place, players);
    // Never taller than the canvas it floats over (a smaller display than
    // the one a layout was chosen on).
    const float tallest = std::max(windows.canvas.height() - frame, windows::least_body);
    // And never past the canvas's foot, over the hint and status lines under
    // it, whatever height a layout gave it (the title and margins show).
    const float above_foot = std::max(windows.canvas.y1 - place[1] - 6.0f - frame, 1.0f);
    const auto area_for = [&](std::optional<float> content) {
      const float area =
          windows::stopped_area(std::min(windows::scroll_area_height(body, content), tallest), room, frame);
      return std::min(player_room ? std::min(area, std::max(*player_room - frame, windows::least_body)) : area,
                      above_foot);
    };
    const auto seen = windows.body_content.find(row.id);
    const std::optional<float> content =
        seen == windows.body_content.end() ? std::nullopt : std::optional<float>(seen->second);
    const float area = area_for(content);
    // A body that had room for all it held shows no scroll bar: grown this
    // frame (a row added), it grows the window at the next, and a scroll
    // bar shown in between would narrow the body, wrap its text anew and
    // move every row under it, twice.
    const bool had_room = content && area >= std::ceil(*content);
    const float height = area + frame;

    // A new generation places every window anew.
    const std::string ident = fmt::format("{}##designer_window_{}_{}", row.title, row.id, windows.generation);
    if (listed(windows.raise, row.id)) ImGui::SetNextWindowFocus();
    // Where the pass placed it anew; elsewhere the toolkit keeps where the player moved it.
    const ImGuiCond placing = given_now ? ImGuiCond_Always : ImGuiCond_Once;
    ImGui::SetNextWindowPos(ImVec2(place[0], place[1]), placing);
    ImGui::SetNextWindowSize(ImVec2(std::max(place[2], 220.0f), height), placing);
    ImGui::SetNextWindowSizeConstraints(ImVec2(220.0f, height), ImVec2(FLT_MAX, height));
    const bool folded = m && m->collapsed;
    if (listed(room_made.fold, row.id) || listed(room_made.unfold, row.id))
      ImGui::SetNextWindowCollapsed(folded, ImGuiCond_Always);
    else
      ImGui::SetNextWindowCollapsed(folded, ImGuiCond_Once);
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
    if (updating) updating_in_title(row.title, *updating);
    // Folded, it holds no row: unfolded, it starts afresh.
    if (!shown || ImGui::IsWindowCollapsed()) windows.anchors.erase(std::string(row.id));
    if (shown) {
      ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(padding.x / 2.0f, 0.0f));
      ImGui::BeginChild("##body", ImVec2(0.0f, area), false,
                        ImGuiWindowFlags_AlwaysUseWindowPadding | (had_room ? ImGuiWindowFlags_NoScrollbar : 0));
      ImGui::PopStyleVar();
      const bool scroll_asked = windows.scroll && windows.scroll->id == row.id;
      if (scroll_asked) {
        ImGui::SetScrollY(windows.scroll->y);
        if (--windows.scroll->frames <= 0) windows.scroll.reset();
      }
      row.body(handed);
      carry_out(handed);
      ImGuiWindow* inner = ImGui::GetCurrentWindow();
      const float held = inner->DC.CursorMaxPos.y - inner->DC.CursorStartPos.y;
      windows.body_content[std::string(row.id)] = held;
      if (area_for(held) != area) settling = true;
      // The row under the pointer (or at the top of a scrolled body) stays
      // where it stood when what the body holds changes above it: a
      // section opening or closing elsewhere in the window, a line added.
      ui::ScrollAnchor& anchor = windows.anchors[std::string(row.id)];
      const bool over = ImGui::IsWindowHovered(ImGuiHoveredFlags_ChildWindows);
      const std::optional<float> rescroll =
          ui::hold_row(anchor, *inner, held, over ? std::optional<float>(ImGui::GetIO().MousePos.y) : std::nullopt);
      if (scroll_asked) anchor.held = false;
      else if (rescroll) {
        ImGui::SetScrollY(*rescroll);
        settling = true;
      }
      // A scrolled body keeps its scroll when what it holds shrinks under
      // the view (the toolkit would take the scroll back, and every row
      // would move down): the room left at its foot stays until the player
      // scrolls back up.
      const float kept_scroll = rescroll.value_or(inner->Scroll.y);
      if (kept_scroll > 0.5f)
        inner->DC.CursorMaxPos.y = std::max(inner->DC.CursorMaxPos.y,
                                            inner->DC.CursorStartPos.y + kept_scroll + inner->InnerRect.GetHeight());
      ImGui::EndChild();
    }
    const ImGuiIO& io = ImGui::GetIO();
    const bool hovered = ImGui::IsWindowHovered(ImGuiHoveredFlags_RootAndChildWindows);
    clicked_into = (hovered && (ImGui::IsMouseClicked(0) || ImGui::IsMouseClicked(1) || ImGui::IsMouseClicked(2) ||
                                io.MouseWheel != 0.0f)) ||
                   (ImGui::IsWindowFocused(ImGuiFocusedFlags_RootAndChildWindows) && !io.InputQueueCharacters.empty());
    collapsed = ImGui::IsWindowCollapsed();
    if (given_now) placed_anew.emplace_back(place[1], ImGui::GetCurrentWindow());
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
    // Clicked, scrolled or typed in, or unfolded by the player's own click
    // on its fold: the player uses it, and it is the last the game folds.
    if (clicked_into || (folded && !collapsed && !listed(room_made.unfold, row.id))) windows.use(row.id);
    if (!button_held) windows.remember_standing(row.id, rect, collapsed);
  }
  // A window stopped above the one under it may still reach a little
  // over that one's title (its title bar and margins always show): the
  // lower of two windows placed anew stands in front, so its title shows.
  std::ranges::stable_sort(placed_anew, {}, &std::pair<float, ImGuiWindow*>::first);
  for (const auto& [top, window] : placed_anew) ImGui::BringWindowToDisplayFront(window);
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
    // A ticked window standing folded is opened and brought to the front
    // (its close box closes it): the player who picks it wants to read it.
    if (ImGui::Checkbox(label.c_str(), &open)) {
      if (open || windows.layout.collapsed(row.id)) windows.show(row.id);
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

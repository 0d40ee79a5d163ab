/*
 * Turns the round's nested batches into a toolbar and a scrolling list of clickable rows. The
 * toolbar and the rows both push onto one action list, which the window runs once both are drawn,
 * so the round and its paths stay unchanged while rows are being laid out. Each row passes through
 * `tree_row_look`, which only computes positions and texts, and is then painted by `tree_rows` at
 * those offsets. A `Path` is the list of batch indices from the round down to a shell; the empty
 * path is the round itself. The selection in `ui.path` is shared with the rest of the window.
 */
#include "client/ammo/tree.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <variant>

#include <fmt/format.h>
#include <imgui.h>

#include "client/ammo/ammo_ui.hpp"
#include "client/rounds/icon.hpp"
#include "client/ammo/window.hpp"
#include "client/ui/widgets.hpp"

namespace client::ammo {

namespace {

using painter::Rgba;

constexpr Rgba tree_red = Rgba::opaque(255, 110, 110);
// Indexed by the body variant's index, as `tree_fuses` is by the fuse variant's, so the order here
// must follow the order of the alternatives. `tree_row_look` clamps both indices to the last
// entry.
constexpr std::array<const char*, 4> tree_kinds{"solid shot", "explosive", "shaped charge", "carrier"};
constexpr std::array<const char*, 5> tree_fuses{"no fuse", "impact fuse", "delayed fuse", "timed fuse",
                                                "proximity fuse"};

// The carrier holding the batch at the end of a path, and the batch count.
std::size_t tree_siblings(const sim::ShellDesign& round, const Path& path) {
  // The round itself has no siblings. Returning here also keeps `path.size() - 1` from wrapping
  // round.
  if (path.empty()) return 0;
  // Dropping the last index gives the parent: for the path {2, 0} it is the shell at {2}, whose
  // batches are counted.
  const sim::ShellDesign* up = shell_at(round, std::span(path).first(path.size() - 1));
  const auto* carrier = up ? std::get_if<sim::Body::Carrier>(&up->body.value) : nullptr;
  return carrier ? carrier->batches.size() : 0;
}

}  // namespace

TreeRowLook tree_row_look(const sim::ShellDesign& round, const Row& row, bool selected,
                          const std::optional<std::string>& problem, float width, const TextWidth& measure) {
  TreeRowLook look;
  look.x = 6.0f + static_cast<float>(row.depth) * 20.0f;
  look.connectors = row.depth > 0;
  // Left empty for a shell that is not a carrier, so that `tree_rows` draws no triangle for it.
  if (row.carrier) look.folded = row.folded;
  const sim::ShellDesign* s = shell_at(round, row.path);
  if (s) {
    const sim::Batch* b = batch(round, row.path);
    look.name = row.path.empty() || !b ? with_calibre(*s) : batch_text(*b);
    look.second = fmt::format("{}, {}", tree_kinds[std::min<std::size_t>(s->body.value.index(), 3)],
                              tree_fuses[std::min<std::size_t>(s->fuse.value.index(), 4)]);
    look.hover = problem ? fmt::format("{}\n\n{}", summary(*s), *problem) : summary(*s);
  }
  look.badge = problem.has_value();
  // The second text is set flush right, 6 points from the edge, with 20 more kept free for the
  // problem mark. In a row 300 wide with a text of 100, it starts at 194, or at 174 with a mark.
  const float w = measure(11.0f, look.second);
  const float badge = problem ? 20.0f : 0.0f;
  look.second_at = width - (w + 6 + badge);
  // The 40 is the offset at which `tree_rows` draws the name, past the triangle and icon. At x =
  // 6, a name 80 wide and a second text of 100 need 6 + 40 + 80 + 16 + 100 + 10 = 252 points, so a
  // row of 300 shows both.
  look.second_shown = !look.second.empty() && measure(13.5f, look.name) + look.x + 40 + 16 + w + 10 + badge < width;
  look.name_end = width - badge - (look.second_shown ? w + 10 : 4);
  // A problem's red wins over the white of the selection.
  if (problem) look.name_colour = tree_red;
  else if (selected) look.name_colour = Rgba::opaque(255, 255, 255);
  return look;
}

std::vector<TreeButton> tree_buttons(const sim::ShellDesign& round, const Path& selected) {
  const sim::ShellDesign* s = shell_at(round, selected);
  const bool carrier = s && std::holds_alternative<sim::Body::Carrier>(s->body.value);
  const bool batch = !selected.empty();
  const std::size_t count = tree_siblings(round, selected);
  // `back()` on an empty path would be undefined, so the round itself takes 0; the `batch` flag
  // keeps that 0 from enabling Up or Down.
  const std::size_t i = batch ? selected.back() : 0;
  // The last value of a Move is its step in the carrier's list. For batch 0 of 2, Up is off and
  // Down is on (0 + 1 < 2). `tree_rows` repeats these conditions in its context menu, so change
  // both together.
  return {
      {"Add batch", "Add a batch of sub-munitions to the selected carrier", carrier,
       {Action::Kind::AddBatch, selected, 0}},
      {"Duplicate", "Add a copy of the selected batch to its carrier", batch, {Action::Kind::Duplicate, selected, 0}},
      {"Remove", "A carrier keeps at least one batch", batch && count > 1, {Action::Kind::Remove, selected, 0}},
      {"Up", "Move the selected batch up its carrier's list (it is packed nearer the base)", batch && i > 0,
       {Action::Kind::Move, selected, -1}},
      {"Down", "Move the selected batch down its carrier's list (it is packed nearer the nose)",
       batch && i + 1 < count, {Action::Kind::Move, selected, +1}},
  };
}

float tree_pane_height(std::size_t rows, float pitch, float spacing, float most, float available) {
  const float need = static_cast<float>(rows) * pitch;
  // The last row needs no spacing after it. With a pitch of 28, spacing of 4 and a limit of 150,
  // five rows need 140 and get 144; six need 164 without the last gap, so they scroll.
  if (need - spacing <= most + 0.5f) return std::min(need + 4.0f, most);
  return std::max(std::min(most, available), std::min(most, 100.0f));
}

float tree_scroll_to(std::size_t row, std::size_t rows, std::size_t shown, float pitch) {
  // Also keeps the unsigned subtractions below from wrapping: `shown - 1` needs at least one row,
  // and `rows - shown` needs more rows than fit.
  if (shown == 0 || rows <= shown) return 0.0f;
  const std::size_t half = (shown - 1) / 2;
  // Row 10 of 20 with 5 shown puts row 8 at the top; row 19 would put row 17 there, but is held at
  // 15 so the pane ends on the last row.
  const std::size_t top = std::min(row > half ? row - half : 0, rows - shown);
  return static_cast<float>(top) * pitch;
}

void tree_toolbar(AmmoUi& ui, const sim::ShellDesign& round, const fonts::Faces& faces, std::vector<Action>& actions) {
  if (faces.strong) ImGui::PushFont(faces.strong);
  ImGui::TextUnformatted("Shell tree");
  if (faces.strong) ImGui::PopFont();
  for (const TreeButton& b : tree_buttons(round, ui.path)) {
    ImGui::SameLine();
    ImGui::BeginDisabled(!b.enabled);
    const bool clicked = ImGui::SmallButton(b.label);
    ImGui::EndDisabled();
    // Records the rectangle of the last ImGui item, so it must come straight after the button.
    note_item(ui, b.label);
    ui::widgets::long_tooltip(b.hover);
    if (clicked && b.enabled) actions.push_back(b.action);
  }
}

void tree_rows(AmmoUi& ui, const sim::ShellDesign& round, std::span<const std::pair<Path, std::string>> problems,
               std::vector<Action>& actions) {
  ImFont* font = ImGui::GetFont();
  const TextWidth measure = [font](float size, std::string_view text) {
    return font->CalcTextSizeA(size, 1e9f, 0, text.data(), text.data() + text.size()).x;
  };
  ImDrawList* draw = ImGui::GetWindowDrawList();
  const ImVec2 pane = ImGui::GetCursorScreenPos();
  const std::vector<Row> all = rows(round, ui.folded);
  for (std::size_t r = 0; r < all.size(); ++r) {
    const Row& row = all[r];
    std::optional<std::string> problem;
    for (const auto& [p, text] : problems)
      if (p == row.path) {
        problem = text;
        break;
      }
    const bool selected = ui.path == row.path;
    const float width = std::max(ImGui::GetContentRegionAvail().x, 120.0f);
    const TreeRowLook look = tree_row_look(round, row, selected, problem, width, measure);
    const ImVec2 a = ImGui::GetCursorScreenPos();
    const ImVec2 b{a.x + width, a.y + 24};
    // Every row uses the same button and menu names; the row number keeps their ImGui ids apart.
    ImGui::PushID(static_cast<int>(r));
    // The one item that takes up the row's space and input. The rest of the row is painted over it
    // through the draw list, which moves no cursor.
    const bool clicked = ImGui::InvisibleButton("##tree_row", {width, 24});
    if (selected && ui.tree_shown != ui.path) {
      // A newly selected part is brought into view once, whole rows shown;
      // the player may scroll away.
      const float pitch = 24.0f + ImGui::GetStyle().ItemSpacing.y;
      // Spacing is added because the last row shown needs none below it: a pane of 150 with a
      // pitch of 28 holds floor(154 / 28) = 5 rows.
      const auto shown = static_cast<std::size_t>(
          std::max(std::floor((ImGui::GetWindowHeight() + ImGui::GetStyle().ItemSpacing.y) / pitch), 0.0f));
      ImGui::SetScrollY(tree_scroll_to(r, all.size(), shown, pitch));
      ui.tree_shown = ui.path;
    }
    const bool hovered = ImGui::IsItemHovered();
    note_item(ui, fmt::format("tree:{}", look.name));
    // Filled before the texts and icon, as later draw calls cover earlier ones.
    if (selected) draw->AddRectFilled(a, b, ImGui::GetColorU32(ImGuiCol_Header), 3);
    else if (hovered) draw->AddRectFilled(a, b, ImGui::GetColorU32(ImGuiCol_FrameBgHovered), 3);
    const float x = a.x + look.x, c = a.y + 12;
    const ImU32 connector = Rgba::opaque(80, 80, 80).to_imgui();
    if (look.connectors) {
      draw->AddLine({x - 10, a.y}, {x - 10, c}, connector);
      draw->AddLine({x - 10, c}, {x - 2, c}, connector);
    }
    const ImVec2 box{x + 6, c};
    const ImU32 grey = Rgba::opaque(190, 190, 190).to_imgui();
    if (look.folded) {
      if (*look.folded)
        draw->AddTriangleFilled({box.x - 2.5f, box.y - 4}, {box.x - 2.5f, box.y + 4}, {box.x + 3.5f, box.y}, grey);
      else
        draw->AddTriangleFilled({box.x - 4, box.y - 2.5f}, {box.x + 4, box.y - 2.5f}, {box.x, box.y + 3.5f}, grey);
    }
    if (const sim::ShellDesign* s = shell_at(round, row.path)) {
      painter::ImGuiPainter p(*draw);
      paint_icon(p, {x + 16, c - 10}, {x + 36, c + 10}, *s);
    }
    const ImU32 name_colour = look.name_colour ? look.name_colour->to_imgui() : ImGui::GetColorU32(ImGuiCol_Text);
    const ImVec4 clip{a.x, a.y, a.x + look.name_end, b.y};
    draw->AddText(font, 13.5f, {x + 40, c - 6.75f}, name_colour, look.name.c_str(), nullptr, 0, &clip);
    if (look.second_shown)
      draw->AddText(font, 11, {a.x + look.second_at, c - 5.5f}, Rgba::opaque(150, 150, 150).to_imgui(),
                    look.second.c_str());
    if (look.badge) {
      const ImVec2 dot{b.x - 12, c};
      draw->AddCircleFilled(dot, 7, tree_red.to_imgui());
      draw->AddText(font, 11, {dot.x - measure(11, "!") / 2, dot.y - 5.5f}, Rgba::opaque(20, 20, 20).to_imgui(), "!");
    }
    if (hovered && !look.hover.empty()) {
      ImGui::BeginTooltip();
      ui::widgets::tooltip_paragraph(look.hover, false);
      ImGui::EndTooltip();
    }
    if (clicked) {
      const ImVec2 m = ImGui::GetIO().MousePos;
      // The triangle's target reaches 10 points each way from its centre, ending where the icon
      // begins. A click there folds the carrier without selecting it.
      const bool on_box = row.carrier && std::abs(m.x - box.x) <= 10 && std::abs(m.y - box.y) <= 10;
      actions.push_back({on_box ? Action::Kind::Fold : Action::Kind::Select, row.path, 0});
    }
    if (ImGui::BeginPopupContextItem("tree_menu")) {
      // Queued on each frame the menu is open, so the selection stays on the row the menu belongs
      // to.
      actions.push_back({Action::Kind::Select, row.path, 0});
      const std::size_t count = tree_siblings(round, row.path);
      const std::size_t i = row.path.empty() ? 0 : row.path.back();
      const auto entry = [&](const char* name, bool enabled, Action action) {
        if (ImGui::MenuItem(name, nullptr, false, enabled)) {
          actions.push_back(std::move(action));
          ImGui::CloseCurrentPopup();
        }
      };
      entry("Add batch", row.carrier, {Action::Kind::AddBatch, row.path, 0});
      entry("Duplicate", !row.path.empty(), {Action::Kind::Duplicate, row.path, 0});
      entry("Remove", !row.path.empty() && count > 1, {Action::Kind::Remove, row.path, 0});
      entry("Move up", !row.path.empty() && i > 0, {Action::Kind::Move, row.path, -1});
      entry("Move down", !row.path.empty() && i + 1 < count, {Action::Kind::Move, row.path, +1});
      ImGui::EndPopup();
    }
    ImGui::PopID();
  }
  // `pane` was taken before the first row, so the bar marks the left edge of the round's own row
  // and scrolls with it.
  if (ui.career && !round_locks(round, *ui.career).empty())
    draw->AddRectFilled(pane, {pane.x + 3, pane.y + 24}, Rgba::opaque(255, 100, 100).to_imgui());
}

}  // namespace client::ammo

/*
 * Draws the application's one-line bar: the pointer's place and material, the design's size while
 * designing, then the status. The functions in `status_text` only build strings from the values
 * given them; `status_bar` gathers those values from the editor and lays the pieces out from left
 * to right. The status comes last because it is fitted to the width the others leave.
 */
#include "client/app/status_bar.hpp"

#include <fmt/format.h>
#include <imgui.h>
#include <imgui_internal.h>

#include "client/app/app.hpp"
#include "client/ui/widgets.hpp"
#include "client/ui/hud_plate.hpp"
#include "client/ui/perf.hpp"
#include "client/platform/painter.hpp"
#include "sim/core/format.hpp"

namespace client::app {

namespace status_text {

std::string pointer(std::optional<sim::Vec2> at, std::string_view material) {
  // The blanks match the eight-wide fields below, so the y reading keeps its place when the
  // pointer leaves or returns. There "1.500" gets three spaces in front.
  if (!at) return "x        - m   y        - m";
  return fmt::format("x {:>8} m   y {:>8} m   {}", sim::fixed(at->x, 3), sim::fixed(at->y, 3), material);
}

std::string size(const limits::SizeLimits& s) {
  return fmt::format("Size {} x {} m", sim::fixed(s.sides[0], 2), sim::fixed(s.sides[1], 2));
}

std::string size_tooltip(const limits::SizeLimits& s) {
  // One side over the limit is enough for the warning. The same limit is printed twice because it
  // holds for both sides.
  if (s.too_long || s.too_wide)
    return fmt::format("{}: too big for multiplayer",
                       fmt::format("the design is {} x {} m; a multiplayer server accepts at most {} x {} m",
                                   sim::fixed(s.sides[0], 2), sim::fixed(s.sides[1], 2),
                                   sim::up_to(limits::largest_side, 2), sim::up_to(limits::largest_side, 2)));
  return "Length x width of the hull and the tracks, as a multiplayer server measures it";
}

}  // namespace status_text

void TavroselApp::status_bar() {
  ImGui::AlignTextToFramePadding();
  std::string material;
  if (pointer) {
    const sim::Hull& hull = editor.scope_hull();
    const auto id = hull.material_at(editor.to_scope(*pointer)).value;
    const auto& table = hull.table.materials;
    // An id past the table's end shows the first material's name: with three materials, id 5 reads
    // entry 0. An empty table has no entry 0 to read, so the name stays blank.
    if (!table.empty()) material = table[id < table.size() ? id : 0].name;
  }
  // Without a monospace font the current one is pushed again, so the pop below has its match.
  ImGui::PushFont(faces.monospace ? faces.monospace : ImGui::GetFont());
  ImGui::TextUnformatted(status_text::pointer(pointer, material).c_str());
  ImGui::PopFont();
  if (mode == Mode::Design) {
    // No result from the check leaves out the separator along with the size.
    if (const auto size = limits::size_check(editor.compiled.vehicle)) {
      ImGui::SameLine();
      ImGui::SeparatorEx(ImGuiSeparatorFlags_Vertical);
      ImGui::SameLine();
      const bool too_big = size->too_long || size->too_wide;
      if (too_big) ImGui::PushStyleColor(ImGuiCol_Text, painter::Rgba::opaque(255, 100, 100).to_imgui());
      ImGui::TextUnformatted(status_text::size(*size).c_str());
      // The colour is popped before the tooltip is drawn, so the red stays on the size alone.
      if (too_big) ImGui::PopStyleColor();
      if (ImGui::IsItemHovered()) ui::widgets::show_tooltip(status_text::size_tooltip(*size));
    }
  }
  ImGui::SameLine();
  ImGui::SeparatorEx(ImGuiSeparatorFlags_Vertical);
  ImGui::SameLine();
  // The bar is one line: a status longer than its room (a shot's summary in
  // a small window) gives way to its shorter forms when it has them, else
  // ends in "…", and shows whole on hover. Its room ends where the
  // frame-time read-out stands over the bar's end.
  painter::ImGuiPainter p(*ImGui::GetWindowDrawList(), ImGui::GetFont());
  const float room = ImGui::GetContentRegionAvail().x - perf::corner_width();
  std::string shown = hud_plate::clip_text(p, status, room, ImGui::GetFontSize());
  // The shorter forms are used only when `of` equals the status now showing; forms made for an
  // earlier message do not match and are passed over.
  if (shown != status && status_shorter.of == status)
    for (const std::string* form : {&status_shorter.text, &status_shorter.last}) {
      if (form->empty()) continue;
      // The first form that fits uncut wins. When neither does, the last one that is not empty
      // stays, shown clipped.
      shown = hud_plate::clip_text(p, *form, room, ImGui::GetFontSize());
      if (shown == *form) break;
    }
  ImGui::TextUnformatted(shown.c_str());
  // The comparison is with the full status, so a shorter form that fits still offers the whole
  // text on hover.
  if (shown != status) ui::widgets::long_tooltip(status);
}

}  // namespace client::app

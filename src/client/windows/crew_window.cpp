// The "Crew" window drawn: the people aboard, the stations, the Add station
// menu, the selected station's fields, the walking floor and the crew
// layout's figures and warnings.
#include <algorithm>
#include <cmath>

#include <fmt/format.h>
#include <imgui.h>

#include "client/editor/units.hpp"
#include "client/windows/context.hpp"
#include "client/ui/widgets.hpp"
#include "client/drawings/crew_draw.hpp"
#include "client/editor/crew.hpp"
#include "client/editor/crew_roles.hpp"
#include "client/editor/editor_state.hpp"
#include "client/ui/hud_plate.hpp"
#include "client/platform/painter.hpp"
#include "client/platform/text_wrap.hpp"
#include "client/windows/crew.hpp"
#include "client/windows/problems_window.hpp"
#include "client/windows/shared.hpp"
#include "sim/core/format.hpp"
#include "sim/automation/automation.hpp"
#include "sim/crew/layout.hpp"
#include "sim/vehicle/vehicle.hpp"

namespace client::windows::crew {

namespace {

namespace widgets = ui::widgets;
using sim::CrewRole;

// The variant's index picks the row, and roles past the fifth share the last one. An automatic
// station gets half the brightness and half the alpha: 110, 175, 255 becomes 55, 88, 128, with
// halves rounded up.
ImU32 station_dot_colour(const CrewRole& role, bool automatic) {
  static constexpr std::uint8_t colours[][3] = {
      {110, 175, 255}, {110, 225, 135}, {255, 185, 70}, {215, 140, 255}, {185, 190, 200}};
  const std::size_t k = std::min<std::size_t>(role.value.index(), 4);
  const auto half = [&](std::uint8_t v) { return automatic ? static_cast<int>(std::lround(v * 0.5)) : int{v}; };
  return IM_COL32(half(colours[k][0]), half(colours[k][1]), half(colours[k][2]), automatic ? 128 : 255);
}

// Draws one row for each station, the design's own or the automatic ones, and acts on a click only
// after the loop. `layout` may be null; a red row then falls back to the general reason.
void station_list(Context& c, const sim::CrewLayout* layout) {
  EditorState& e = c.editor;
  const std::vector<StationRow> rows = e.station_rows(layout);
  if (rows.empty()) {
    widgets::coloured_text("No station: there is no floor for anyone to stand on.", widgets::amber);
    return;
  }
  const auto selected = e.selected_station();
  std::optional<std::size_t> clicked;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const StationRow& r = rows[i];
    // The index serves as id scope, because the rows share the label "##station_row".
    ImGui::PushID(static_cast<int>(i));
    const ImVec2 at = ImGui::GetCursorScreenPos();
    ImGui::GetWindowDrawList()->AddCircleFilled({at.x + 6, at.y + ImGui::GetTextLineHeight() / 2 + 1}, 5.0f,
                                                station_dot_colour(r.role, r.automatic));
    ImGui::Dummy({12, 12});
    ImGui::SameLine();
    std::string text = fmt::format("{}  {}", r.label, units::position(r.at.x, r.at.y));
    if (!r.manned) text += "  - nobody";
    const bool grey = r.automatic || !r.manned;
    // Red wins over grey, and at most one colour is pushed; the pop below tests the same
    // conditions and must change with this.
    if (!r.on_floor) ImGui::PushStyleColor(ImGuiCol_Text, IM_COL32(255, 100, 100, 255));
    else if (grey) ImGui::PushStyleColor(ImGuiCol_Text, IM_COL32(150, 156, 166, 255));
    // A row too long for the window goes on below rather than being cut,
    // its place in brackets kept whole.
    const float wrap = std::max(ImGui::GetContentRegionAvail().x, 40.0f);
    const std::string lines = text_wrap::wrapped(*ImGui::GetFont(), ImGui::GetFontSize(), text, wrap);
    const ImVec2 start = ImGui::GetCursorScreenPos();
    const ImVec2 size = ImGui::CalcTextSize(lines.data(), lines.data() + lines.size());
    // The selectable has no visible label and takes the height of the wrapped text; then the
    // cursor goes back so that the text is drawn over it, and on again to the next row. Only the
    // design's own stations can be lit, as there the row's number is the station's index.
    if (ImGui::Selectable("##station_row", !r.automatic && selected == i, 0, ImVec2(0.0f, size.y))) clicked = i;
    const ImVec2 after = ImGui::GetCursorScreenPos();
    ImGui::SetCursorScreenPos(start);
    ImGui::TextUnformatted(lines.data(), lines.data() + lines.size());
    ImGui::SetCursorScreenPos(after);
    if (!r.on_floor || grey) ImGui::PopStyleColor();
    std::string hover;
    if (r.automatic) hover = "Placed automatically: click to make the stations editable";
    if (!r.manned)
      hover += std::string(hover.empty() ? "" : "\n") + "The crew is too small for this station: add people above";
    // A row drawn in red says why: the crew layout's notes on the station,
    // or, where it has none, what the red stands for.
    if (!r.on_floor) {
      std::string why;
      if (layout && r.layout_station)
        for (const sim::CrewWarning& w : layout->warnings)
          if (w.station == r.layout_station) why += std::string(why.empty() ? "" : "\n") + w.issue.text;
      if (why.empty()) why = "Off the crew's walkable floor: move it onto the floor (G shows it on the canvas)";
      // The reason for the red comes first, with the lines on automatic or unmanned stations under
      // it.
      hover = why + (hover.empty() ? "" : "\n") + hover;
    }
    if (!hover.empty()) widgets::tooltip(hover);
    ImGui::PopID();
  }
  // Waits for the end of the loop, because taking a station over changes the design that the rows
  // were made from.
  if (!clicked) return;
  const StationRow& r = rows[*clicked];
  if (!r.automatic) {
    e.select_picked(Picked::of(Picked::Kind::Station, *clicked));
    c.status = station_status_text(e, *clicked);
  } else if (const auto i = e.take_station_at(r.at, 0.01)) {
    c.status = station_status_text(e, *i);
  }
}

void add_station_row(Context& c) {
  EditorState& e = c.editor;
  const std::vector<RoleChoice> roles = client::crew::role_choices(e.compiled.vehicle);
  // The part from "###" on alone makes the id, so the button stays the same one while its text
  // changes.
  const char* label = c.tools.placing_station ? "Click the canvas...###add_station" : "Add station###add_station";
  if (ImGui::Button(label)) ImGui::OpenPopup("add_station_menu");
  widgets::tooltip("Pick the role, then click where the person stands");
  if (ImGui::BeginPopup("add_station_menu")) {
    for (std::size_t k = 0; k < roles.size(); ++k) {
      // Only the design's own stations count here. While they are automatic that list is empty and
      // every role can be picked; place_station then writes them in and turns a role held by one
      // of them into a spare.
      const auto held = holder_of(e.design, roles[k].role);
      ImGui::PushID(static_cast<int>(k));
      ImGui::BeginDisabled(held.has_value());
      if (ImGui::Button(roles[k].description.c_str())) {
        // One tool waits for the canvas at a time, so picking a role calls off a mount, engine or
        // store waiting to be placed, and cancels the automation panel's action.
        c.tools.placing_station = roles[k].role;
        c.tools.placing_mount = c.tools.placing_engine = false;
        c.tools.mount_design.reset();
        c.tools.placing_store.reset();
        c.own.automation_panel.cancel();
        c.tools.clear_pending();
        ImGui::CloseCurrentPopup();
      }
      ImGui::EndDisabled();
      if (held)
        widgets::tooltip(fmt::format("Station {} has this role already: there is only one. Change that station's role "
                                     "instead, or add a spare.",
                                     *held + 1));
      ImGui::PopID();
    }
    ImGui::EndPopup();
  }
  ImGui::SameLine();
  const auto selected = e.selected_station();
  ImGui::BeginDisabled(!selected);
  if (ImGui::Button("Delete##station") && selected) {
    const std::string words = workplace::removed_status(e, Picked::of(Picked::Kind::Station, *selected));
    if (e.remove_station(*selected)) c.status = words;
  }
  ImGui::EndDisabled();
  if (c.tools.placing_station)
    widgets::weak_text(fmt::format("Click on the canvas where the {} stands, on the shaded floor. Esc cancels.",
                                   sim::crew::describe(*c.tools.placing_station, e.compiled.vehicle)));
}

// `i` must be a place in the design's list, as it is used without a check; crew_body passes the
// selected station. A new role or position is gathered while the table is drawn and applied after
// it ends, so the fields show one state of the design.
void station_fields(Context& c, std::size_t i) {
  EditorState& e = c.editor;
  const CrewRole r0 = e.design.stations[i].role;
  sim::Vec2 p = carried::station_placed(e.design, i).value_or(e.design.stations[i].pos);
  const std::vector<RoleChoice> roles = client::crew::role_choices(e.compiled.vehicle);
  std::optional<CrewRole> chosen;
  bool moved = false;
  if (ImGui::BeginTable("##station_fields", 2)) {
    ImGui::TableSetupColumn("##label", ImGuiTableColumnFlags_WidthFixed, 84.0f);
    ImGui::TableSetupColumn("##value", ImGuiTableColumnFlags_WidthStretch);
    ImGui::TableNextRow();
    ImGui::TableNextColumn();
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted("Role");
    ImGui::TableNextColumn();
    // A role too long for the closed list ends in "…"; the whole of it is its hover.
    constexpr float role_width = 150.0f;
    const std::string role = sim::crew::describe(r0, e.compiled.vehicle);
    painter::ImGuiPainter measure(*ImGui::GetWindowDrawList());
    // Room for the text is the list's width less the arrow button, which is one frame height wide,
    // and the padding on both sides: 150 - 20 - 8 = 122 with a frame of 20 and a padding of 4.
    const std::string shown = hud_plate::clip_text(
        measure, role, role_width - ImGui::GetFrameHeight() - 2.0f * ImGui::GetStyle().FramePadding.x,
        ImGui::GetFontSize());
    ImGui::SetNextItemWidth(role_width);
    const bool listing = ImGui::BeginCombo("##station_role", shown.c_str());
    if (!listing && shown != role) widgets::tooltip(role);
    if (listing) {
      for (std::size_t k = 0; k < roles.size(); ++k) {
        const auto held = holder_of(e.design, roles[k].role);
        const std::string text = held && *held != i
                                     ? fmt::format("{}  (swap with station {})", roles[k].description, *held + 1)
                                     : roles[k].description;
        ImGui::PushID(static_cast<int>(k));
        if (ImGui::Selectable(text.c_str(), crew_roles::same_role(roles[k].role, r0))) chosen = roles[k].role;
        ImGui::PopID();
      }
      ImGui::EndCombo();
    }
    // The pointers lead into `p`, so a drag writes the new coordinate there for move_station
    // below.
    for (const auto& [name, value] : {std::pair{"Position x", &p.x}, std::pair{"Position y", &p.y}}) {
      ImGui::TableNextRow();
      ImGui::TableNextColumn();
      ImGui::AlignTextToFramePadding();
      ImGui::TextUnformatted(name);
      ImGui::TableNextColumn();
      ImGui::SetNextItemWidth(-1.0f);
      // `|=` draws both fields every time; a short-circuit || would leave out the second while the
      // first was being dragged.
      moved |= widgets::drag_number(value == &p.x ? "##station_x" : "##station_y", *value, 0.01f, 0, 0, " m", 3);
    }
    ImGui::EndTable();
  }
  if (chosen && !(*chosen == r0))
    if (const auto s = e.assign_role(i, *chosen)) c.status = *s;
  if (moved) {
    // Kept once, before the first move, so that the whole drag has a single design as its start.
    if (!e.drag_start) e.drag_start = e.design;
    e.move_station(i, p);
  }
  crew_panel::carried_line(c.editor.design, crew_panel::Carried::Station, i);
}

// The automation layout of the design as it is now: built, or the copy
// the Automation window keeps when it is of this revision.
const sim::AutomationLayout* machines_now(const Context& c) {
  const EditorState& e = c.editor;
  // Either source may have nothing for this design, and then the result is null, which
  // loading_lines takes as no machines. The panel's copy is refused if its revision differs, as
  // the design has changed since.
  if (const sim::AutomationLayout* built = e.compiled.vehicle.automation_cache->ready()) return built;
  const AutomationPanel& ap = c.own.automation_panel;
  return ap.layout && ap.layout_revision == e.revision ? ap.layout.get() : nullptr;
}

void floor_section(Context& c) {
  const crew_draw::FloorView* view = c.floor_view ? &*c.floor_view : nullptr;
  const sim::Vehicle& v = c.editor.compiled.vehicle;
  ImGui::Dummy({0, 4});
  ImGui::Checkbox("Show where the crew can walk (G)", &c.own.view_aids.crew_floor);
  widgets::tooltip("The floor shaded on the canvas, floor cut off from the rest in red, and each loader's way to the "
                   "racks and his breech");
  if (c.own.view_aids.crew_floor) {
    widgets::FlowRow row;
    for (const LegendEntry& entry : floor_legend(view, v)) {
      // 14 is the 10 pixel swatch and the gap of 4 used below: the row is told the full width of
      // the entry before it is drawn.
      row.place(14.0f + ImGui::CalcTextSize(entry.text.c_str()).x);
      const ImVec2 at = ImGui::GetCursorScreenPos();
      const float y = at.y + (ImGui::GetTextLineHeight() - 10.0f) / 2;
      ImGui::GetWindowDrawList()->AddRectFilled({at.x, y}, {at.x + 10, y + 10}, IM_COL32(entry.r, entry.g, entry.b, 255),
                                                2.0f);
      ImGui::Dummy({10, 10});
      ImGui::SameLine(0.0f, 4.0f);
      widgets::weak_text(entry.text);
      // Matches the opening words of the entry made in floor_legend; the text is the only link
      // between the two.
      if (entry.text.starts_with("turret floor"))
        widgets::tooltip("A station placed on a turret's floor belongs to the turret and turns with it. The crew step "
                         "between the turret's floor and the hull's where one lies over the other and the turret's "
                         "armour leaves a way in.");
    }
  }
  if (view && view->layout) {
    for (const std::string& line : floor_figures(view->facts, v)) widgets::weak_text(line);
    for (const LoadingLine& line : loading_lines(*view->layout, machines_now(c), v)) {
      widgets::wrapped_text(line.text);
      widgets::tooltip(line.hover);
    }
  }
  // A floor view of an earlier revision is still used for the lines above, and this line says that
  // newer figures are to come.
  if (!view || view->revision != c.editor.revision) widgets::weak_text("Working out the floor when you let go...");
  if (!view || !view->layout) return;
  // A copy, because the two calls in the loop get the whole context and could replace the view
  // while the list is being walked.
  const std::vector<sim::CrewWarning> warnings = view->layout->warnings;
  for (std::size_t k = 0; k < warnings.size(); ++k) {
    // Counts from 5000 to keep these ids clear of the station rows, which count from 0.
    ImGui::PushID(static_cast<int>(5000 + k));
    widgets::FlowRow row;
    crew_warning_fix(c, warnings[k], row);
    if (row.text(warnings[k].issue.text, widgets::amber, "Click to show")) show_crew_warning(c, warnings[k]);
    ImGui::PopID();
  }
}

}  // namespace

void crew_body(Context& c) {
  EditorState& e = c.editor;
  workplace::Tools& t = c.tools;
  // The other half of the rule in add_station_row: if a mount, engine or store is waiting to be
  // placed, the role waiting for a click is dropped.
  if (t.placing_mount || t.placing_engine || t.placing_store) t.placing_station.reset();
  const crew_draw::FloorView* view = c.floor_view ? &*c.floor_view : nullptr;
  const sim::CrewLayout* layout = view && view->layout ? view->layout.get() : nullptr;

  ImGui::AlignTextToFramePadding();
  const char* people_hover = "Each person adds mass. They fill the stations in order: main gunners, driver, main "
                             "loaders, the rest; more than there are stations are spares.";
  ImGui::TextUnformatted("People aboard");
  widgets::tooltip(people_hover);
  ImGui::SameLine();
  ImGui::SetNextItemWidth(100.0f);
  // DragInt works on int, so the count is capped at 40 and converted. It is clamped again on the
  // way back, because a negative number would turn into a huge unsigned one.
  int people = static_cast<int>(std::min<std::uint32_t>(e.design.crew, 40));
  if (ImGui::DragInt("##people", &people, 0.1f, 0, 40, "%d", ImGuiSliderFlags_AlwaysClamp) &&
      static_cast<std::uint32_t>(people) != e.design.crew)
    set_people(e, static_cast<std::uint32_t>(std::clamp(people, 0, 40)));
  widgets::tooltip(people_hover);

  // An empty list is what marks the stations as automatic, so it decides which buttons are
  // offered. The list drawn further down reads the design as these buttons left it.
  if (e.design.stations.empty()) {
    widgets::weak_text("This design has no stations of its own: they are placed automatically (dashed on the canvas).");
    const bool make = ImGui::Button("Make them editable");
    if (make)
      c.status = fmt::format("{} crew stations are now the design's own", take_automatic(e));
    widgets::tooltip("Turn the automatic stations into stations of the design that you can move and change. One undo "
                     "step.");
  } else {
    widgets::FlowRow row;
    if (row.button("Place stations automatically", "##auto_stations",
                   "Replace the stations with the automatic layout for the design as it is now"))
      c.status = fmt::format("{} crew stations placed automatically", take_automatic(e));
    if (row.button("Back to automatic", "##back_auto",
                   "Forget the design's own stations: they are placed automatically whenever the design changes")) {
      back_to_automatic(e);
      c.status = "Crew stations are placed automatically again";
    }
  }
  station_list(c, layout);
  add_station_row(c);
  // Asked for afresh, since the list and the buttons above may just have selected, taken over or
  // deleted a station; an index kept from earlier might be past the end.
  if (const auto i = e.selected_station()) station_fields(c, *i);
  floor_section(c);
}

}  // namespace client::windows::crew

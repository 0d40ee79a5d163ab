/*
 * Lists the design's doors and turns what is typed, dragged or clicked into changes of the design.
 * A door is addressed by its position in the design's list; compiled doors are matched to it
 * through their stored index. The view functions read the editor state into plain values, while
 * the request functions copy the blueprint, alter the copy and hand it to `apply_edit`, carrying
 * width and mode over to a mirror twin under symmetry. `doors_body` draws tool, list, focused door
 * and issues in that order, and acts on a list click before the fields are drawn.
 */
#include "client/windows/doors.hpp"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>
#include <imgui.h>
#include <imgui_stdlib.h>

#include "client/windows/context.hpp"
#include "client/ui/widgets.hpp"
#include "client/editor/doors.hpp"
#include "client/editor/editor_state.hpp"
#include "client/windows/shared.hpp"
#include "sim/core/format.hpp"
#include "sim/fittings/door.hpp"

namespace client::windows::doors_window {

namespace {

// An issue about something other than a door makes `get_if` give null, so an equal index of
// another kind of fitting does not match.
bool door_named_by(const std::vector<sim::Issue>& issues, std::size_t i) {
  return std::ranges::any_of(issues, [&](const sim::Issue& issue) {
    const auto* d = std::get_if<sim::Subject::Door>(&issue.subject.value);
    return d && d->index == i;
  });
}

// Searches by the stored index, because a door that does not fit is absent from the compiled list
// and shifts the positions after it. Null means just that. The pointer leads into `v.doors`, so it
// must not be kept across an edit of the design.
const sim::CompiledDoor* compiled_door(const sim::Vehicle& v, std::size_t i) {
  const auto it = std::ranges::find_if(v.doors, [&](const sim::CompiledDoor& c) { return c.index == i; });
  return it == v.doors.end() ? nullptr : &*it;
}

// Strips the six ASCII blanks from both ends and leaves those inside the name alone; a string of
// blanks comes back empty, which `rename_door` refuses.
std::string door_trimmed(std::string_view s) {
  const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
  while (!s.empty() && space(s.front())) s.remove_prefix(1);
  while (!s.empty() && space(s.back())) s.remove_suffix(1);
  return std::string(s);
}

// Keeps the design as it stood before the first change. While an interaction is open its snapshot
// stays, so a whole drag or a run of typed letters shares one starting point.
void door_open_interaction(EditorState& e) {
  if (!e.drag_start) e.drag_start = e.design;
}

constexpr sim::DoorMode door_modes[] = {sim::DoorMode::Auto, sim::DoorMode::KeepOpen, sim::DoorMode::KeepClosed};

}  // namespace

std::string_view mode_word(sim::DoorMode mode) {
  switch (mode) {
    case sim::DoorMode::Auto: return "automatic";
    case sim::DoorMode::KeepOpen: return "keep open";
    case sim::DoorMode::KeepClosed: return "keep closed";
  }
  // Reached only by a value outside the three enumerators.
  return "automatic";
}

std::string_view mode_words(sim::DoorMode mode) {
  switch (mode) {
    case sim::DoorMode::Auto: return "Opens for whoever needs it and shuts a second after the last one is through";
    case sim::DoorMode::KeepOpen:
      return "Open from the start of the battle and never shut: quicker, but no armour in the way";
    case sim::DoorMode::KeepClosed: return "Never opened in battle: nobody and nothing goes through";
  }
  return "";
}

// The picked part can be of another kind, or its index can lie past the end of the list; both give
// none. A live selection in the edited scope takes precedence over the picked part.
std::optional<std::size_t> focused_door(const EditorState& e) {
  if (!e.part || e.part->first != FittingKind::Door || e.part->second >= e.design.doors.size()) return std::nullopt;
  if (!e.selection.empty() && e.selection.scope == e.scope) return std::nullopt;
  return e.part->second;
}

// With symmetry on, a door at (1.2, 0.8) looks for another at (1.2, -0.8). One at y = 0.0003 is
// practically its own mirror image and gets no twin.
std::optional<std::size_t> door_twin(const sim::Blueprint& d, std::size_t i, bool symmetry) {
  if (!symmetry || i >= d.doors.size() || std::fabs(d.doors[i].pos.y) < 0.0005) return std::nullopt;
  const sim::Vec2 m{d.doors[i].pos.x, -d.doors[i].pos.y};
  for (std::size_t k = 0; k < d.doors.size(); ++k)
    if (k != i && sim::geom::length(d.doors[k].pos - m) <= 0.0001) return k;
  return std::nullopt;
}

// Gives one row for each design door in list order, fitting or not, so a row's position is the
// door's index; `doors_body` relies on this when a row is clicked.
std::vector<DoorRow> door_rows(const EditorState& e) {
  std::vector<DoorRow> out;
  const sim::Vehicle& v = e.compiled.vehicle;
  const auto focused = focused_door(e);
  for (std::size_t i = 0; i < e.design.doors.size(); ++i) {
    const sim::Door& door = e.design.doors[i];
    std::string text;
    if (const sim::CompiledDoor* c = compiled_door(v, i)) {
      // The outer test comes first: a door in the outer hull is called an outer hatch even when
      // the crew fit through it.
      const std::string_view kind = c->outer ? "outer hatch" : c->crew_fit ? "door" : "hatch for machines";
      text = fmt::format("{}  {} m {} in {} mm", door.name, sim::fixed(door.width, 2), kind,
                         sim::fixed(c->thickness * 1000.0, 0));
    } else {
      text = fmt::format("{}  {} m: does not fit", door.name, sim::fixed(door.width, 2));
    }
    // Comparing the optional with `i` is false when no door is focused, so no row is then marked.
    out.push_back({std::move(text), focused == i, door_named_by(v.issues, i)});
  }
  return out;
}

std::optional<DoorFacts> door_facts(const EditorState& e, std::size_t i) {
  const sim::Vehicle& v = e.compiled.vehicle;
  const sim::CompiledDoor* c = compiled_door(v, i);
  if (!c) return std::nullopt;
  const auto& materials = v.hull.table.materials;
  std::string material;
  // A material index past the table falls back to the first material; with an empty table the name
  // stays blank.
  if (c->material.value < materials.size()) material = materials[c->material.value].name;
  else if (!materials.empty()) material = materials.front().name;
  DoorFacts f;
  f.wall = fmt::format("Wall: {} mm of {}", sim::fixed(c->thickness * 1000.0, 0), material);
  f.mass = fmt::format("{} kg, opens or shuts in {} s", sim::grouped(c->mass, 0), sim::fixed(c->travel_time, 1));
  f.crew = c->crew_fit;
  f.fit = c->crew_fit ? std::string("Crew fit")
                      : fmt::format("Hatch for machines only: the crew need {} m", sim::fixed(crew_fit, 2));
  // Side 0 stands for the outside. Sides {0, 3} read "leads outside from" compartment 3 and {2, 3}
  // join the two, while {0, 0} leaves the words empty and the window leaves the line out.
  const std::size_t a = c->sides[0], b = c->sides[1];
  std::string words;
  if (a != 0 && b != 0)
    words = fmt::format("joins {} to {}", doors::compartment_words(v, e.design, a),
                        doors::compartment_words(v, e.design, b));
  else if (a != 0 || b != 0)
    words = fmt::format("leads outside from {}", doors::compartment_words(v, e.design, a != 0 ? a : b));
  f.compartments = doors_panel::capital(words);
  f.outer = c->outer;
  return f;
}

std::vector<DoorIssue> door_issues(const sim::Vehicle& v) {
  std::vector<DoorIssue> out;
  // `false` comes first, so problems are listed ahead of notes.
  for (const bool note : {false, true})
    for (const sim::Issue& issue : note ? v.warnings : v.issues)
      if (std::holds_alternative<sim::Subject::Door>(issue.subject.value))
        out.push_back({issue.text, issue.subject, issue.at, note});
  return out;
}

// ---- Requests --------------------------------------------------------------------

void toggle_door_tool(Context& c) {
  // Read before `pick_tool`, since the choice below depends on the tool held when the button was
  // pressed.
  const bool on = c.tool == Tool::Door;
  c.own.automation_panel.cancel();
  pick_tool(c, on ? Tool::Select : Tool::Door);
}

// The name is compared after trimming, by exact match and with upper and lower case distinct. The
// door itself is skipped in the search, so its own name does not count as taken.
bool rename_door(EditorState& e, std::size_t i, std::string_view typed) {
  if (i >= e.design.doors.size()) return false;
  door_open_interaction(e);
  const std::string name = door_trimmed(typed);
  if (name.empty()) return false;
  for (std::size_t k = 0; k < e.design.doors.size(); ++k)
    if (k != i && e.design.doors[k].name == name) return false;
  sim::Blueprint copy = e.design;
  copy.doors[i].name = name;
  return e.apply_edit(std::move(copy));
}

// The finite test has to precede the clamp: `std::clamp` hands a NaN straight through, as its
// comparisons with the limits are both false.
bool set_door_width(EditorState& e, std::size_t i, double width) {
  if (i >= e.design.doors.size() || !std::isfinite(width)) return false;
  door_open_interaction(e);
  const double w = std::clamp(width, sim::Door::min_width, sim::Door::max_width);
  const auto twin = door_twin(e.design, i, e.symmetry);
  sim::Blueprint copy = e.design;
  copy.doors[i].width = w;
  // Both widths change in the same copy, so the pair goes through a single `apply_edit`.
  if (twin) copy.doors[*twin].width = w;
  return e.apply_edit(std::move(copy));
}

// Opens no interaction, unlike the name and width, because picking a mode is a finished change and
// not part of a drag.
std::optional<std::string> set_door_mode(EditorState& e, std::size_t i, sim::DoorMode mode) {
  if (i >= e.design.doors.size()) return std::nullopt;
  const auto twin = door_twin(e.design, i, e.symmetry);
  sim::Blueprint copy = e.design;
  copy.doors[i].mode = mode;
  if (twin) copy.doors[*twin].mode = mode;
  // Taken before the copy is moved away, as the status line needs it afterwards.
  const std::string name = copy.doors[i].name;
  if (!e.apply_edit(std::move(copy))) return std::nullopt;
  return fmt::format("'{}' is now {} in battle", name, mode_word(mode));
}

// ---- Drawing ---------------------------------------------------------------------------

namespace {

// Leaves the cursor in the second column, so the next widget drawn becomes this label's value.
void door_label(const char* text) {
  ImGui::TableNextRow();
  ImGui::TableNextColumn();
  ImGui::AlignTextToFramePadding();
  ImGui::TextUnformatted(text);
  ImGui::TableNextColumn();
}

void door_tool_row(Context& c) {
  ui::widgets::FlowRow row;
  const bool on = c.tool == Tool::Door;
  const char* label = on ? "Door tool: point at a wall..." : "Door tool (N)";
  row.place(ImGui::CalcTextSize(label).x);
  // The explicit width matters: a selectable of width 0 stretches to the edge of the window and
  // leaves no room for the width field beside it.
  if (ImGui::Selectable(label, on, 0, ImVec2(ImGui::CalcTextSize(label).x, 0.0f))) toggle_door_tool(c);
  ui::widgets::tooltip(
      "Point at a straight painted wall: the door fits itself into it. Over a wall the mouse wheel changes its width "
      "(Ctrl+wheel zooms); click to place it.");
  row.place(ImGui::CalcTextSize("Width").x);
  ImGui::AlignTextToFramePadding();
  ImGui::TextUnformatted("Width");
  row.place(110.0f);
  ImGui::SetNextItemWidth(110.0f);
  ui::widgets::drag_number("##new_door_width", c.own.fitting_tools.door_width, 0.01f, sim::Door::min_width,
                            sim::Door::max_width, " m", 2);
  // Dragging in hundredths can land a hair below 0.45 in floating point; the tolerance still
  // counts that as crew fit.
  const bool crew = c.own.fitting_tools.door_width >= crew_fit - 1e-9;
  row.text(crew ? "crew fit" : "hatch for machines only", crew ? ui::widgets::green : ui::widgets::amber);
}

// The widgets write to local copies, and the edits follow once the table is closed. The door is
// copied rather than referenced because an applied edit replaces the design it lives in.
void door_fields(Context& c, std::size_t i) {
  EditorState& e = c.editor;
  const sim::Door door = e.design.doors[i];
  std::string name = door.name;
  double width = door.width;
  sim::DoorMode mode = door.mode;
  bool name_changed = false, width_changed = false, mode_changed = false;
  if (ImGui::BeginTable("##door_fields", 2)) {
    ImGui::TableSetupColumn("##label", ImGuiTableColumnFlags_WidthFixed, 84.0f);
    ImGui::TableSetupColumn("##value", ImGuiTableColumnFlags_WidthStretch);
    door_label("Name");
    ImGui::SetNextItemWidth(150.0f);
    name_changed = ImGui::InputText("##door_name", &name);
    door_label("Width");
    ImGui::SetNextItemWidth(-1.0f);
    width_changed = ui::widgets::drag_number("##door_width", width, 0.01f, sim::Door::min_width, sim::Door::max_width,
                                              " m", 2);
    door_label("In battle");
    ImGui::SetNextItemWidth(150.0f);
    // ImGui wants a terminated C string, which a `string_view` does not promise.
    const std::string shown(mode_word(mode));
    if (ImGui::BeginCombo("##door_mode", shown.c_str())) {
      for (const sim::DoorMode m : door_modes) {
        const std::string word(mode_word(m));
        // Choosing the mode already set counts as no change and makes no edit.
        if (ImGui::Selectable(word.c_str(), m == mode) && m != mode) {
          mode = m;
          mode_changed = true;
        }
        ui::widgets::tooltip(mode_words(m));
      }
      ImGui::EndCombo();
    }
    ImGui::EndTable();
  }
  if (name_changed) rename_door(e, i, name);
  if (width_changed) set_door_width(e, i, width);
  if (mode_changed)
    if (const auto said = set_door_mode(e, i, mode)) c.status = *said;
  // `mode` already holds a choice made in the combo above, so its description follows in the same
  // frame.
  ui::widgets::weak_text(mode_words(mode));
  if (ImGui::SmallButton("Back 5 cm")) e.slide_door(i, -0.05);
  ui::widgets::tooltip("Slide it back along its wall");
  ImGui::SameLine();
  if (ImGui::SmallButton("On 5 cm")) e.slide_door(i, 0.05);
  ui::widgets::tooltip("Slide it forward along its wall");
  ImGui::SameLine();
  // Returns after the removal, because index `i` may now belong to the next door or to none.
  if (ImGui::SmallButton("Delete##door")) {
    e.remove_door(i);
    c.status = "Door deleted";
    return;
  }
  if (const auto facts = door_facts(e, i)) {
    ImGui::TextUnformatted(facts->wall.c_str());
    ImGui::TextUnformatted(facts->mass.c_str());
    ui::widgets::tooltip("Taken at the nominal 2 m height: the heavier the door, the slower it moves");
    ui::widgets::coloured_text(facts->fit, facts->crew ? ui::widgets::green : ui::widgets::amber);
    if (!facts->compartments.empty()) {
      ui::widgets::wrapped_text(facts->compartments);
    }
    if (facts->outer)
      ui::widgets::coloured_text("In the outer hull: only a weak spot for now (nobody goes outside yet)",
                                  {255, 120, 90});
  } else {
    ui::widgets::coloured_text("It does not fit where it is (see the problem below): no doorway is cut.",
                                ui::widgets::red);
  }
}

}  // namespace

// Must run inside an open ImGui window. What is clicked in a loop is remembered and acted on after
// it, so the loop finishes on the rows it began with.
void doors_body(Context& c) {
  EditorState& e = c.editor;
  ui::widgets::weak_text(fmt::format(
      "A door closes a gap in a wall when nobody is using it; it slides into a pocket beside the doorway. The crew "
      "pass doors {} m wide or more; narrower hatches are for loader arms and rail carts.",
      sim::fixed(crew_fit, 2)));
  door_tool_row(c);
  ImGui::Dummy(ImVec2(0.0f, 4.0f));
  ui::widgets::strong_text("Doors and hatches", c.faces.strong);
  const std::vector<DoorRow> rows = door_rows(e);
  std::optional<std::size_t> clicked;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (ui::widgets::list_row(rows[i].text, rows[i].selected, rows[i].faulty, static_cast<int>(i))) clicked = i;
  }
  if (rows.empty())
    ui::widgets::weak_text("None: walls inside the hull wall the crew, arms and rails off from what lies beyond.");
  if (clicked) {
    e.select_picked(Picked::of(Picked::Kind::Door, *clicked));
    c.tools.clear_pending();
    c.status = part_status_text(c.editor.design, Picked::Kind::Door, *clicked);
  }
  // Asked afresh after the click is handled; the `selected` flags in `rows` date from before it.
  if (const auto i = focused_door(e)) door_fields(c, *i);
  // Gathered after the fields, so edits made there come first. The entries are copies and outlive
  // whatever `show_subject` changes.
  const std::vector<DoorIssue> issues = door_issues(e.compiled.vehicle);
  std::optional<std::size_t> shown;
  for (std::size_t k = 0; k < issues.size(); ++k) {
    // The offset keeps these ids apart from those of the door rows, which count from 0.
    ImGui::PushID(static_cast<int>(5000 + k));
    if (ui::widgets::coloured_text(issues[k].text, issues[k].note ? ui::widgets::amber : ui::widgets::red))
      shown = k;
    ui::widgets::tooltip("Click to show");
    ImGui::PopID();
  }
  if (shown) show_subject(c, issues[*shown].subject, issues[*shown].at);
}

}  // namespace client::windows::doors_window

/*
 * Keeps the designer's tool, selection, view and status line in step when a window changes one of
 * them, and works out which window suits the edit. pick_tool and show_subject write through the
 * references in Context, so their effect is there for whatever reads that state next. The
 * remaining functions only read: context_window looks at unfinished placements first and then
 * hands over to picked_window, which tries the picked part, the active tool and a live selection
 * in that order. Window names come back as views of string literals, so they outlive the call.
 */
#include "client/windows/context.hpp"

#include <type_traits>
#include <variant>

#include <fmt/format.h>

#include "client/editor/wheels.hpp"
#include "client/windows/shared.hpp"
#include "sim/fittings/door.hpp"
#include "sim/fittings/issue.hpp"

namespace client::windows {

std::optional<std::string_view> updating(const EditorState& editor) {
  if (editor.compile_pending() || editor.checking_server()) return "updating…";
  return std::nullopt;
}

void pick_tool(Context& c, Tool t) {
  workplace::Tools& tools = c.tools;
  tools.placing_store.reset();
  tools.placing_station.reset();
  c.own.automation_panel.cancel();
  tools.placing_engine = tools.placing_mount = tools.figure_placing = false;
  tools.mount_design.reset();
  // A placing tool's own line says what it waits for: it goes with the
  // tool, whichever way the tool was left (the caller may have set the new
  // tool already, so any other tool's line counts).
  for (std::size_t i = 0; i < names_of(Tool{}).size(); ++i) {
    // The cast needs Tool's values to run from zero without gaps, with one name in names_of for
    // each.
    const Tool other = static_cast<Tool>(i);
    // The new tool's own line stays if the caller has already put it up.
    if (other == t) continue;
    // Only a status equal to the whole line is cleared, so a message from elsewhere survives the
    // change of tool.
    for (const std::string_view own : {picked_status(other), tool_hint_status(other)})
      if (!own.empty() && c.status == own) c.status.clear();
  }
  c.tool = t;
}

void show_subject(Context& c, const sim::Subject& subject, std::optional<sim::Vec2> at) {
  EditorState& editor = c.editor;
  const auto pick = [&](Picked::Kind kind, std::uint32_t index) { editor.select_picked(Picked::of(kind, index)); };
  std::visit(
      [&]<class K>(const K& s) {
        using S = sim::Subject;
        // A mount is set on the editor directly instead of through pick, because its turret must
        // become the scope too. An index past the design's mounts changes neither, though the
        // unfinished input below is still dropped.
        if constexpr (std::is_same_v<K, S::Mount>) {
          const sim::Blueprint& d = editor.design;
          if (s.index < d.mounts.size()) {
            // The editor works on the mount's turret; a gun slot chosen
            // on another mount means nothing on this one.
            if (editor.mount != s.index) editor.gun.reset();
            editor.mount = s.index;
            const std::size_t t = d.mounts[s.index].turret;
            // A turret index past the list stands for a mount on the hull.
            editor.scope = t < d.turrets.size() ? Scope::of_turret(t) : Scope::hull();
          }
        } else if constexpr (std::is_same_v<K, S::Engine>) pick(Picked::Kind::Engine, s.index);
        else if constexpr (std::is_same_v<K, S::Track>) pick(Picked::Kind::Track, s.index);
        else if constexpr (std::is_same_v<K, S::Tank>) pick(Picked::Kind::Tank, s.index);
        else if constexpr (std::is_same_v<K, S::Rack>) pick(Picked::Kind::Rack, s.index);
        else if constexpr (std::is_same_v<K, S::Arm>) pick(Picked::Kind::Arm, s.index);
        else if constexpr (std::is_same_v<K, S::Rail>) pick(Picked::Kind::Rail, s.index);
        else if constexpr (std::is_same_v<K, S::Wheel>) pick(Picked::Kind::Wheel, s.index);
        else if constexpr (std::is_same_v<K, S::Door>) pick(Picked::Kind::Door, s.index);
        else if constexpr (std::is_same_v<K, S::ScrapBin>) pick(Picked::Kind::ScrapBin, s.index);
        else if constexpr (std::is_same_v<K, S::Station>) pick(Picked::Kind::Station, s.index);
        // A med bay and the whole design select nothing.
      },
      subject.value);
  // The same reset undo and redo make first.
  editor.end_interaction();
  c.tools.clear_pending();
  const ui::Rect& canvas = c.canvas;
  if (at && canvas.proper()) {
    const double cx = 0.5 * (static_cast<double>(canvas.x0) + canvas.x1);
    const double cy = 0.5 * (static_cast<double>(canvas.y0) + canvas.y1);
    // Solves the view's origin so that the point lands on the canvas centre; y has the opposite
    // sign because world y grows upwards and screen y downwards. With a canvas of 800 by 600 at
    // the origin, ppm 100 and the point (2, 1), ox is 400 - 200 = 200 and oy is 300 + 100 = 400.
    c.view.ox = cx - c.view.ppm * at->x;
    c.view.oy = cy + c.view.ppm * at->y;
  }
}

std::string part_status_text(const sim::Blueprint& d, Picked::Kind kind, std::size_t index) {
  if (kind == Picked::Kind::Door && index < d.doors.size())
    return fmt::format("{} '{}' selected: drag it along its wall, drag its ends for its width",
                       doors_panel::capital(d.doors[index].width >= sim::Door::crew_width ? "door" : "hatch"),
                       d.doors[index].name);
  if (kind == Picked::Kind::Wheel && index < d.wheels.size())
    return fmt::format("The {} selected: drag it, turn it with R, drag its handles for its size",
                       EditorState::wheel_label(d.wheels, index));
  return {};
}

std::optional<std::string_view> context_window(const EditorState& editor, Tool tool, const workplace::Tools& tools,
                                               const AutomationPanel& automation) {
  // A placement waiting for its click, or the Automation window's input,
  // comes before what is picked.
  if (tools.placing_station) return "crew";
  if (!automation.idle()) return "automation";
  if (tools.placing_store) return "stores";
  // picked_window names the same window for a scrap bin, but testing it here puts it ahead of a
  // waiting engine or mount placement.
  if (const auto picked = editor.picked(); picked && picked->kind == Picked::Kind::ScrapBin) return "stores";
  if (tools.placing_engine) return "engines";
  if (tools.placing_mount) return "mounts";
  return picked_window(editor, tool);
}

std::optional<std::string_view> picked_window(const EditorState& editor, Tool tool) {
  // A picked part outranks the tool: with a door picked while the Track tool is active, the answer
  // is "doors", not "engines".
  if (const auto picked = editor.picked()) {
    using K = Picked::Kind;
    switch (picked->kind) {
      case K::Gun: case K::Mount: return "mounts";
      case K::Engine: case K::Track: case K::Wheel: return "engines";
      case K::Station: return "crew";
      case K::Arm: case K::Rail: return "automation";
      case K::Door: return "doors";
      case K::Tank: case K::Rack: case K::MedBay: case K::ScrapBin: return "stores";
    }
  }
  switch (tool) {
    case Tool::Dimension: return "sketch";
    case Tool::Paint: return "materials";
    case Tool::Track: case Tool::Wheel: return "engines";
    case Tool::Door: return "doors";
    case Tool::MedBay: return "stores";
    // Tools without a window of their own go on to the selection test, so a live selection under
    // the Paint tool still gives "materials".
    default: break;
  }
  if (editor.selection_live()) return "inspector";
  return std::nullopt;
}

}  // namespace client::windows

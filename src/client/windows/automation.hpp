#pragma once
// The "Automation" window: the design's loader arms and rails listed and
// picked, the buttons that place an arm or draw a rail on the canvas, the
// focused arm's and rail's fields, what each reaches, how every gun's
// rounds reach its breech, the machinery's mass and power, and the layout's
// warnings. It never works a layout out itself: it reads the copy the frame
// takes once no drag is under way (`AutomationPanel::layout`).

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "sim/geom/geom.hpp"

namespace sim {
struct AutomationLayout;
struct Blueprint;
struct Rail;
struct Vehicle;
enum class ArmClass : std::uint8_t;
}  // namespace sim
namespace client {
class EditorState;
}

namespace client::windows {
struct Context;
}

namespace client::windows::automation_window {

struct MachineRow {
  std::string text;
  bool selected = false;
  bool faulty = false;
  bool operator==(const MachineRow&) const = default;
};
std::vector<MachineRow> arm_rows(const EditorState& editor);
std::vector<MachineRow> rail_rows(const EditorState& editor);

// "{}: lifts {} kg ({}), hand {} m/s, picks up in {} s, {} kg + {} kg a metre, {} kW while moving".
std::string class_line(sim::ArmClass arm_class);
// "{} kg, swings {}°/s empty, {} kW while it moves" for an arm of that class and reach.
std::string arm_line(sim::ArmClass arm_class, double reach);
// "{}; {} kg with its cart".
std::string rail_line(const sim::Rail& rail);
// "{} points: click on ..." and the other lines under the buttons while a
// placement waits; empty while none does.
std::string pending_line(bool placing_arm, const std::optional<std::vector<sim::Vec2>>& rail_points);

// What the focused arm reaches: the names, in order, and whether they come
// from the live touches of a design being dragged (no fresh layout).
struct ReachList {
  bool invalid = false;  // the arm fails its check
  std::vector<std::string> names;
  bool live = false;
};
ReachList reach_list(const EditorState& editor, const sim::AutomationLayout* fresh, std::size_t arm);

// The stop labels of the focused rail, from a fresh layout: "{}: {}" with
// who reaches it (quiet grey), or "{}: out of everyone's reach" (amber).
struct StopLabel {
  std::string text;
  bool unreached = false;
  bool operator==(const StopLabel&) const = default;
};
std::vector<StopLabel> stop_labels(const EditorState& editor, const sim::AutomationLayout& fresh, std::size_t rail);

// The distance of the stop "Add" puts: the middle of the longest gap
// between the rail's stopping places (the first on a tie); none when it
// would come within 1 mm of an end or another stop.
std::optional<double> next_stop(const sim::Rail& rail);

// One gun's supply: its label, the verdict, the chains the layout allows
// with their times (quickest first, those that cannot carry the round last).
struct SupplyRow {
  std::string gun_label;
  std::string verdict;
  std::vector<std::string> chain_lines;
  std::size_t gun = 0;
  bool machine_fed = false;
  bool quick_enough = false;
  bool has_chains = false;  // the layout lists candidate chains for the gun
};
std::vector<SupplyRow> supply_rows(const sim::Vehicle& vehicle, const sim::AutomationLayout& layout);
// The Loader arms list's line when it is empty: who loads the guns without
// arms, the loader by hand or, for a gun that has one, its autoloader.
std::string no_arms_line(const sim::Vehicle& vehicle);

// ---- Requests --------------------------------------------------------------------

// The focused arm's fields, each inside an interaction (the class one step).
void rename_arm(EditorState& editor, std::size_t arm, const std::string& name);
void set_reach(EditorState& editor, std::size_t arm, double reach);
void set_swing(EditorState& editor, std::size_t arm, bool kept, double facing_degrees, double arc_degrees);
void set_pivot(EditorState& editor, std::size_t arm, double x, double y);
// The focused rail's name, refused when empty once trimmed or another rail's.
bool rename_rail(EditorState& editor, std::size_t rail, const std::string& name);
// Point `point` of the rail to (x, y), its twin's to (x, -y), inside an interaction.
bool move_rail_point(EditorState& editor, std::size_t rail, std::size_t point, double x, double y);
// "Remove point": one step, only when the rail left is still one; the status or none.
std::optional<std::string> remove_rail_point(EditorState& editor, std::size_t rail, std::size_t point);
// "Add": one step; "Stop added {} m along rail '{}'" or none.
std::optional<std::string> add_stop(EditorState& editor, std::size_t rail);

// The window's body, and the placements of other windows ending its own first.
void automation_panel(Context& c);
void automation_body(Context& c);

}  // namespace client::windows::automation_window

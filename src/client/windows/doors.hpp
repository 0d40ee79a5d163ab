#pragma once
// The "Doors and hatches" window: the door tool's switch and the width of
// new doors, the design's doors listed and picked, the focused door's name,
// width and battle mode, sliding and deleting it, and what the compiled
// design made of it; then the problems and notes about doors. The view
// model turns the editor's state into plain rows; the handlers make the
// changes and give the status line; `doors_body` draws them.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sim/geom/geom.hpp"
#include "sim/fittings/issue.hpp"

namespace sim {
struct Blueprint;
struct Vehicle;
enum class DoorMode : std::uint8_t;
}  // namespace sim
namespace client {
class EditorState;
}

namespace client::windows {
struct Context;
}

namespace client::windows::doors_window {

// The width the crew pass through, m.
inline constexpr double crew_fit = 0.45;

// A mode's word ("automatic", "keep open", "keep closed") and its description.
std::string_view mode_word(sim::DoorMode mode);
std::string_view mode_words(sim::DoorMode mode);

struct DoorRow {
  std::string text;
  bool selected = false;
  bool faulty = false;  // a problem of the compiled design names the door
  bool operator==(const DoorRow&) const = default;
};
std::vector<DoorRow> door_rows(const EditorState& editor);

// The door whose fields the window shows: the picked door while no
// selection of the scope edited is live.
std::optional<std::size_t> focused_door(const EditorState& editor);
// The mirror twin of door `index` under symmetry: the first other door
// within 0.1 mm of its mirrored position; none within 0.5 mm of the axis.
std::optional<std::size_t> door_twin(const sim::Blueprint& design, std::size_t index, bool symmetry);

// The lines under the fields of a door the compiled design holds; none
// when it does not fit.
struct DoorFacts {
  std::string wall;         // "Wall: {} mm of {}"
  std::string mass;         // "{} kg, opens or shuts in {} s"
  std::string fit;          // "Crew fit", or the hatch's sentence
  bool crew = false;
  std::string compartments; // "Joins ... to ...", "Leads outside from ..."
  bool outer = false;
  bool operator==(const DoorFacts&) const = default;
};
std::optional<DoorFacts> door_facts(const EditorState& editor, std::size_t index);

// A problem (red) or a note (amber) about a door.
struct DoorIssue {
  std::string text;
  sim::Subject subject;
  std::optional<sim::Vec2> at;
  bool note = false;
};
std::vector<DoorIssue> door_issues(const sim::Vehicle& vehicle);

// ---- Requests --------------------------------------------------------------------

// The door tool's button: off when it was on, else on with every other
// pending placement ended.
void toggle_door_tool(Context& c);
// The name typed, inside an interaction opened when none is; false when
// refused (empty once trimmed, or another door's name) or unchanged.
bool rename_door(EditorState& editor, std::size_t index, std::string_view name);
// The width clamped to 0.25 to 2 m, the twin's too, inside an interaction.
bool set_door_width(EditorState& editor, std::size_t index, double width);
// The mode for the door and its twin, one step: "'{}' is now {} in battle";
// none when nothing changed.
std::optional<std::string> set_door_mode(EditorState& editor, std::size_t index, sim::DoorMode mode);

void doors_body(Context& c);

}  // namespace client::windows::doors_window

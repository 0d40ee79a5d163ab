#pragma once
// The "Crew" window and its canvas tool: the people aboard, the design's
// crew stations (or the automatic ones), adding, deleting, moving and
// re-roling them, the walking floor's legend and figures, the loading time
// of each hand-loaded gun and the crew layout's warnings; and the station
// tool that places a station where the player clicks, erases one, and takes
// the automatic stations over when one is pressed. The view model and the
// handlers work without a window; `crew_body` draws them.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "sim/fittings/station.hpp"
#include "sim/geom/geom.hpp"

namespace sim {
struct AutomationLayout;
struct Blueprint;
struct CrewLayout;
struct Vehicle;
}  // namespace sim
namespace client {
class EditorState;
}
namespace client::crew_draw {
struct FloorFacts;
struct FloorView;
}
namespace client::workplace {
struct Pointer;
}

namespace client::windows {
struct Context;
}

namespace client::windows::crew {

// The first of the design's stations that holds the role, unless it is a
// spare (any number of spares may stand aboard).
std::optional<std::size_t> holder_of(const sim::Blueprint& design, const sim::CrewRole& role);

// "Make them editable" and "Place stations automatically": the automatic
// stations become the design's own as one step; their number.
std::size_t take_automatic(EditorState& editor);
// "Back to automatic": the design's stations forgotten as one step.
bool back_to_automatic(EditorState& editor);
// "People aboard": at most 40, inside the interaction.
bool set_people(EditorState& editor, std::uint32_t people);

// A legend entry of the walking floor.
struct LegendEntry {
  std::uint8_t r = 0, g = 0, b = 0;
  std::string text;
  bool operator==(const LegendEntry&) const = default;
};
std::vector<LegendEntry> floor_legend(const crew_draw::FloorView* view, const sim::Vehicle& vehicle);
// "{} m² of floor{}"; for each piece cut off from the crew's, what cuts it
// off; and, with compartments doors join, the compartments' line.
std::vector<std::string> floor_figures(const crew_draw::FloorFacts& facts, const sim::Vehicle& vehicle);
// "{}: about ..." per gun the crew's layout times, with its hover text.
struct LoadingLine {
  std::string text;
  std::string hover;
};
// One line a gun the crew's layout times: for a gun the machines feed (its
// supply estimate in `machines` takes a chain), their time first; a gun its
// autoloader loads gets the autoloader's time instead.
std::vector<LoadingLine> loading_lines(const sim::CrewLayout& layout, const sim::AutomationLayout* machines,
                                       const sim::Vehicle& vehicle);

// ---- The station tool ------------------------------------------------------------------

// What the canvas draws while a station waits to be placed.
struct StationPreview {
  sim::CrewRole role;
  sim::Vec2 at;  // hull frame
};
// Places a station of role `role` at the hull-frame point `at` as one step
// (the automatic stations become the design's own first; a role held
// already gives a spare; a mirror twin under symmetry; a gunner of a turret
// that turns far seated beside its breech): the status sentence.
std::string place_station(EditorState& editor, const crew_draw::FloorView* view, const sim::CrewRole& role,
                          sim::Vec2 at);
// The canvas's pointer while a station waits to be placed: the preview, the
// station placed on a click.
std::optional<StationPreview> place_station_input(Context& c, const workplace::Pointer& pointer);
// The erase tool's click on a station of the design's own; whether it erased one.
bool erase_station_at(EditorState& editor, std::string& status, sim::Vec2 at, double radius);
// A press on an automatic station where the canvas draws them (the caller
// knows when): the stations become the design's own and the press drags
// the one pressed; whether it did.
bool take_ghost_station(Context& c, sim::Vec2 at, double radius);
// "Crew station {} ({}) selected: drag it, or change its role in the Crew
// window"; empty past the stations.
std::string station_status_text(const EditorState& editor, std::size_t index);
// The G key and the tool strip's floor button.
void toggle_floor(Context& c);

void crew_body(Context& c);

}  // namespace client::windows::crew

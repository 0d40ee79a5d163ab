#pragma once
// Event scripts: a run of input written down as text, one event a line with
// the pass (frame) it arrives in, that tests, the fuzz target and the
// benchmarks feed to the Design workplace. A line reads
//
//   <pass> <event> [arguments]          # a comment runs to the end of the line
//
// with these events:
//   move X Y           the pointer at (X, Y), screen points
//   at X Y             the pointer over world point (X, Y), metres, through the pass's view
//   press [right]      a button goes down (the primary one unless "right")
//   release [right]    and up
//   key NAME [MODS]    a key pressed and let go, with modifiers (shift ctrl alt) held
//   down NAME [MODS]   a key goes down (auto-repeats are further downs)
//   up NAME [MODS]     and up
//   text STRING        typed text: the rest of the line after one space
//   mods [MODS]        the modifiers held from now on
//   wheel DY           scrolling, in notches
//   leave              the pointer leaves the window
//   tool NAME          the tool strip's button for the tool ("Line", "Rectangle", ...)
//   place WHAT         a window asks for a tank, rack, medbay, scrapbin, engine or mount to be placed
//
// Passes count from 0 and never go back; a pass that no line names has no events.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <variant>
#include <vector>

#include "client/editor/tool.hpp"
#include "client/platform/input.hpp"
#include "sim/core/result.hpp"
#include "sim/geom/geom.hpp"

namespace client::workplace {

struct View;

// The pointer over a world point: a `PointerMove` once the pass's view is known.
struct WorldMove {
  sim::Vec2 at;
  bool operator==(const WorldMove&) const = default;
};
// A tool strip button pressed.
struct ToolChoice {
  Tool tool = Tool::Select;
  bool operator==(const ToolChoice&) const = default;
};
// A designer window's request to place something at the next click.
struct PlaceRequest {
  enum class What : std::uint8_t { Tank, Rack, MedBay, ScrapBin, Engine, Mount };
  What what = What::Tank;
  bool operator==(const PlaceRequest&) const = default;
};

using ScriptEvent = std::variant<InputEvent, WorldMove, ToolChoice, PlaceRequest>;

struct Script {
  std::vector<std::vector<ScriptEvent>> passes;
};

// The script, or the first line that is not understood ("line {}: ...").
// At most `max_passes` passes and `max_events` events.
sim::Result<Script> parse_script(std::string_view text, std::size_t max_passes = 100000,
                                 std::size_t max_events = 1000000);

// The key a script names: "A" to "Z", "0" to "9", "Enter", "Escape",
// "Tab", "Backspace", "Delete", "Left", "Right", "Up", "Down", "Space",
// "Minus", "Plus", ... as `Key` names them.
std::optional<Key> key_named(std::string_view name);
std::string_view script_name(Key key);

// A script event as input for a pass seen through the view: a world point
// becomes a pointer move; none for the events that are no input.
std::optional<InputEvent> as_input(const ScriptEvent& event, const View& view);

}  // namespace client::workplace

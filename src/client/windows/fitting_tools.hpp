#pragma once
// The canvas side of the Doors and hatches and Automation windows: the door
// tool (a door fitted into the wall under the pointer, the wheel setting
// the width of new doors), the end handles of the focused door, placing a
// loader arm, drawing and finishing a rail, the knobs of the focused arm
// and the points of the focused rail, erasing an arm or a rail, and what
// the canvas draws of all this. The workplace's dispatch offers each its
// turn; whatever one takes, no other handler sees.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "client/editor/doors.hpp"
#include "sim/geom/geom.hpp"

namespace sim {
struct LoaderArm;
}
namespace client {
enum class FittingKind : std::uint8_t;
}
namespace client::workplace {
struct Pointer;
struct Typing;
}  // namespace client::workplace
namespace client::painter {
class Painter;
}

namespace client::windows {

struct Context;

// Which handle of loader machinery is held or under the pointer.
enum class MachineHandle : std::uint8_t { Reach, Arc, RailPoint };

struct FittingTools {
  // The door tool.
  double door_width = 0.6;          // m, of each door the tool places
  float door_wheel = 0.0f;          // scrolling gathered toward the next 40-point step
  bool door_preview_shown = false;  // the plain wheel sets the width instead of zooming
  bool door_placed = false;         // the frame opens the Doors and hatches window
  // The focused door's end handle held: the door, its end (0 the back end),
  // the mirror twin that follows; and the press.
  struct DoorHold {
    std::size_t door = 0;
    std::uint8_t end = 0;
    std::optional<std::size_t> twin;
  };
  std::optional<DoorHold> door_hold;
  std::optional<sim::Vec2> door_press;  // screen point of the press
  bool door_moved = false;
  // The machinery handle held: the twin that follows and whether it runs
  // the other way (rails).
  struct MachineHold {
    MachineHandle handle = MachineHandle::Reach;
    std::size_t part = 0;
    std::size_t point = 0;
    std::optional<std::size_t> twin;
    bool reversed = false;
  };
  std::optional<MachineHold> machine_hold;

  // Left for this frame's drawing.
  std::optional<doors::DoorPreview> door_preview;
  std::optional<std::pair<std::size_t, std::uint8_t>> hot_door_end;  // under the pointer or held
  std::optional<std::pair<MachineHandle, std::size_t>> hot_knob;      // the arm's knob under the pointer or held
  std::optional<sim::Vec2> arm_preview;                              // where a placed arm would stand
  std::optional<sim::Vec2> rail_next;                                // the next point of the rail drawn

  void clear_frame();
};

// ---- The door tool and the door's handles ----------------------------------------

// The preview at the pointer, the wheel's width steps and a click's door.
std::optional<doors::DoorPreview> door_tool_input(Context& c, const workplace::Pointer& pointer);
// The ends of the focused door: true when the pointer input was used.
bool part_handle_input(Context& c, const workplace::Pointer& pointer);
// "Door width {} m ({})" after one wheel step.
std::string door_width_words(double width);

// ---- Loader arms and rails -------------------------------------------------------

// The snapped point where the arm would go, while an arm waits to be placed.
std::optional<sim::Vec2> place_arm_input(Context& c, const workplace::Pointer& pointer);
// The rail being drawn: clicks add points, Backspace takes one back, Enter
// or a double-click finishes; the snapped point under the pointer.
std::optional<sim::Vec2> draw_rail_input(Context& c, const workplace::Pointer& pointer,
                                         const workplace::Typing& typing);
// Ends the drawing and lays the rail (and its mirror twin) when it is one.
void finish_rail(Context& c);
// The knobs of the focused arm and the points of the focused rail under the
// Select tool: whether the input was taken.
bool machine_handle_input(Context& c, const workplace::Pointer& pointer);
// The Erase tool's click on an arm's pedestal, else on a rail; true when one went.
bool erase_machine_at(Context& c, sim::Vec2 point, double radius);
// The status of a picked arm or rail; empty for anything else.
std::string machine_status_text(const Context& c, FittingKind kind, std::size_t index);
// Where the knobs of an arm stand: the reach knob, then the arc knob.
std::pair<sim::Vec2, sim::Vec2> arm_knobs(const sim::LoaderArm& arm);

// The door tool's preview over the canvas, with its twin; the arm being
// placed and the rail being drawn come with the canvas's machinery.
void draw_fitting_tools(const Context& c, painter::Painter& painter);

}  // namespace client::windows

#pragma once
// Dragging a part by the handles of its move gizmo: what was grabbed, the
// drag's record, and writing a dragged part's new place or angle into a
// design. The drag itself is EditorState's (begin_move, drag_move, end_move,
// cancel_move).

#include <cstdint>
#include <optional>
#include <utility>

#include "client/selection/picked.hpp"
#include "sim/geom/geom.hpp"

namespace sim {
struct Blueprint;
}

namespace client {

// What the pointer grabbed: an arrow, the middle square or the turn knob of
// the gizmo, or a size handle (a box's, with its sides sx and sy, each -1, 0
// or +1; or an end handle k from 0 to 5).
struct Handle {
  enum class Kind : std::uint8_t { AxisX = 0, AxisY = 1, Centre = 2, Ring = 3, Box = 4, End = 5 };
  Kind kind = Kind::Centre;
  std::int8_t a = 0;  // Box: sx; End: k
  std::int8_t b = 0;  // Box: sy

  static Handle of(Kind kind) { return {kind, 0, 0}; }
  static Handle box(std::int8_t sx, std::int8_t sy) { return {Kind::Box, sx, sy}; }
  static Handle end(std::int8_t k) { return {Kind::End, k, 0}; }
  bool sizes() const { return kind == Kind::Box || kind == Kind::End; }

  bool operator==(const Handle&) const = default;
};

// The drag of one picked part.
struct PartDrag {
  std::optional<std::pair<sim::Vec2, double>> last;  // what the last step wrote (position, angle)
  Picked picked;
  std::optional<Picked> twin;   // its mirror twin, written as the mirror image every step
  sim::Vec2 grab;               // anchor minus pointer at the start, the part's own frame
  sim::Vec2 anchor;             // the anchor at the start, the part's own frame
  sim::Vec2 track_a, track_b;   // a track's ends at the start
  double angle = 0.0;           // the part's angle at the start, 0 without one
  sim::Vec2 centre;             // the anchor in the hull frame: the centre of turning
  double start_bearing = 0.0;   // of the pointer from `centre` at the start
  double turned = 0.0;          // turn so far, kept continuous across the half turn
  double sign = 1.0;            // -1 for a gun slot on a mirrored mount
  bool on_axis = false;         // symmetry on and the part on the centre line: it only slides along it
  Handle handle;                // AxisX, AxisY, Centre or Ring
};

namespace select {

// Writes one part of the drag into the design: its position (the target,
// in the part's own frame) and, when `turn`, its angle. With `twin` the
// mirror image about y = 0 is written instead, for the part's twin.
void write_part(sim::Blueprint& design, const PartDrag& drag, const Picked& part, std::optional<sim::Vec2> target,
                bool turn, double angle, bool twin);

}  // namespace select

}  // namespace client

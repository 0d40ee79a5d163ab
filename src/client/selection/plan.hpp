#pragma once
// What a change of the selection touches and how each thing moves: the
// selection's own points, arcs and parts with the change, their mirror
// images (symmetry on) with the mirrored change, and, on request, the
// painted faces and paint marks the moving lines carry along. A plan is
// built once for an operation (EditorState::selection_plan) and read by the
// moves, the flips, the scales, the drags, deleting and the canvas.
//
// A plan is plain lists scanned linearly: it is rebuilt every frame for the
// canvas, so it holds nothing indexed.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "client/selection/part_kind.hpp"
#include "client/selection/selection.hpp"
#include "client/sketch/scope.hpp"
#include "sim/armour/blueprint.hpp"
#include "sim/design/contents.hpp"

namespace sim {
struct Blueprint;
}

namespace client {

// How a planned thing moves.
enum class Motion : std::uint8_t {
  Moved = 0,      // with the plan's map
  Mirrored = 1,   // with the mirrored map F·T·F, F the mirror about the scope's x axis
  Stays = 2,
  Stretched = 4,  // an arc whose two ends move differently (Plan::arc_motion only)
};

// One filled face of the scope's compiled shape, scope frame.
struct Region {
  std::vector<sim::Quad> quads;  // its fill
  sim::MaterialId material;      // 0 when unpainted
  Motion motion = Motion::Stays;

  bool operator==(const Region&) const = default;
};

struct Plan {
  Scope scope;
  std::vector<std::pair<sim::Vec2, Motion>> points;        // main points (Moved) and their mirrors (Mirrored)
  std::vector<std::pair<std::size_t, Motion>> arcs;        // selected arcs and their mirror twins
  std::vector<std::pair<SelPart, Motion>> parts;           // selected parts and their mirror twins
  std::vector<Region> regions;                             // only when asked for
  std::vector<std::pair<sim::PaintMark, Motion>> paints;   // every mark of the scope, by its face; only when asked
  bool touches_axis = false;  // symmetry on and the selection on the centre line or holding both halves of a pair

  // Arc `index`: its own entry, else by the plan points at its ends
  // (a full circle without an entry stays).
  Motion arc_motion(std::size_t index, const sim::StructArc& arc) const;
  // The map the plan admits: unchanged unless it touches the axis; then a
  // pure move loses its y, a map that keeps the axis passes, any other none.
  std::optional<Affine> allow(const Affine& map) const;
  // The moved parts split for re-seating: stores (as contents) that no
  // moved mount carries along, and every other part.
  std::pair<std::vector<sim::Content>, std::vector<SelPart>> dropped(const sim::Blueprint& before) const;
  // A copy of the design with the plan moved rigidly by `map` (scope frame):
  // lines, arcs, carried paint and parts.
  sim::Blueprint apply(const sim::Blueprint& design, const Affine& map) const;
  // The same for a scale: whole arcs keep their shape, tracks and rails
  // follow point by point, boxed parts resize.
  sim::Blueprint apply_scaled(const sim::Blueprint& design, const Affine& map) const;
  // The ids of the pieces that move whole: lines with both ends on plan
  // points, arcs moved or mirrored outright. Sorted.
  std::vector<std::uint32_t> whole_pieces(std::span<const sim::StructLine> lines,
                                          std::span<const sim::StructArc> arcs) const;
  // A rack, crew station or scrap bin riding in a turret whose mount the
  // plan moves: the turret carries it.
  bool rides_with_mount(const sim::Blueprint& design, SelPart part) const;
  // The first plan point within 1e-4 m of p.
  std::optional<Motion> motion_at(sim::Vec2 p) const;
  // The drawing of the plan's scope in `copy` moved: line ends and
  // stretched arcs by their plan points, whole arcs rigidly (or, `scaled`,
  // about their centres), the carried paint over the new faces.
  void move_drawing(sim::Blueprint& copy, const Affine& map, bool scaled) const;

  bool operator==(const Plan&) const = default;
};

namespace select {

// The mirrored map F·T·F: (m00, -m10, -m01, m11, tx, -ty).
Affine mirror_of(const Affine& map);
// Both axes within `tolerance` of the identity's, and the offset within it of 0.
bool is_identity(const Affine& map, double tolerance);
// The map from the scope's frame to the hull's: the turret frame of mount
// `mount` (turned by its rest angle, mirrored when it is, moved to its
// pivot); the identity in the hull, or without a mount that exists.
Affine scope_frame(const sim::Blueprint& design, Scope scope, std::optional<std::size_t> mount);

}  // namespace select

}  // namespace client

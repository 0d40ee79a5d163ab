#pragma once
// Rescaling the selection about a pivot, by dragging a handle of its box or
// by typed factors: lines and stretched arcs follow their ends, arcs that
// move whole keep their shape (so only scale the same both ways), tracks
// and rails scale point by point, other parts move with their anchor and
// the boxed ones resize. Dimensions whose pieces scaled whole and whose
// value is a plain number are rewritten to the new measure before the
// sketch is re-solved; those set through a parameter keep their values.
// The operations are EditorState's (editor/selection_scale.cpp).

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <utility>

#include "client/selection/plan.hpp"
#include "client/selection/selection.hpp"
#include "client/sketch/scope.hpp"
#include "sim/geom/geom.hpp"

namespace sim {
struct Blueprint;
}

namespace client {

// A handle offered on the selection's box: its sides across and up (-1 the
// box's minimum, 0 its middle, 1 its maximum) and where it is, hull frame.
struct ScaleHandle {
  std::int8_t hx = 0;
  std::int8_t hy = 0;
  sim::Vec2 at;

  bool operator==(const ScaleHandle&) const = default;
};

// The factors and pivot of a scale step.
struct ScaleStep {
  sim::Vec2 factors{1.0, 1.0};  // across, up
  sim::Vec2 pivot;

  bool operator==(const ScaleStep&) const = default;
};

// One handle drag of the scale tool. Every step rebuilds the design from
// `start` with the plan made at the start.
struct ScaleDrag {
  Selection selection;                          // as the drag began
  Plan plan;                                    // with regions and paint
  std::optional<ScaleStep> last;                // the last step tried (also a failed one)
  std::shared_ptr<const sim::Blueprint> start;  // the design as the drag began
  sim::Vec2 box_min, box_max;                   // the selection's box at the start, scope frame
  sim::Vec2 factors{1.0, 1.0};                  // of the last step shown
  sim::Vec2 pivot;                              // of the last step shown; at first the handle's
  std::int8_t hx = 0, hy = 0;                   // the dragged handle's sides
  bool rigid_arcs = false;                      // an arc moves whole: the scale stays uniform
};

namespace select {

// The scale by (sx, sy) about c: (sx, 0, 0, sy, c.x - c.x·sx, c.y - c.y·sy).
Affine scale_about(sim::Vec2 factors, sim::Vec2 pivot);

}  // namespace select

namespace rescale {

// One part through the scale's map (scope frame), as a selection's scale
// takes it: track ends and rail points each through the map, any other part
// moved as its anchor moves (not turned), the boxed ones (fuel tanks, racks,
// wheels, med bays, scrap bins) also resized by the map's stretch along
// their sides. `design` is the design as it was; `copy` is changed.
void scale_part(sim::Blueprint& copy, const sim::Blueprint& design, Scope scope, SelPart part, const Affine& map);

// After a scale: every dimension of the scope whose pieces are all in
// `pieces` (sorted ids) follows the new geometry when its value is a plain
// number (or a number in mm), else keeps its value. (followed, kept).
std::pair<std::size_t, std::size_t> rescale_dimensions(sim::Blueprint& design, Scope scope,
                                                        std::span<const std::uint32_t> pieces);

}  // namespace rescale

}  // namespace client

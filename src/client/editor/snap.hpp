#pragma once
// The points the pointer is pulled onto while drawing, placing and dragging.
// The editor's three snapping operations (EditorState::snap, snap_hull and
// snap_free) choose among a scope's candidates: its snap points, then the
// centres of its arcs, then the mount pivots (hull) or the turret's origin
// and gun slots (turret).

#include <cmath>
#include <span>
#include <vector>
#include <numbers>

#include "sim/armour/blueprint.hpp"
#include "sim/geom/geom.hpp"

namespace client {

// The step of a turn while the snapping key is held.
inline constexpr double five_degrees = std::numbers::pi / 36.0;

// The multiple of `step` nearest v (step above 0), a zero always +0: a point
// snapped onto the centre line is stored on it, not at -0.
inline double on_grid(double v, double step) { return std::round(v / step) * step + 0.0; }
inline sim::Vec2 on_grid(sim::Vec2 p, double step) { return {on_grid(p.x, step), on_grid(p.y, step)}; }

// The vertices of a scope's arrangement that are snap points, in the order
// given: every vertex when there are no arcs; otherwise a vertex is dropped
// only when it is a point where an arc was cut into chords, with no line and
// no end of a line or arc within 0.3 mm.
std::vector<sim::Vec2> snap_points(std::span<const sim::Vec2> vertices, std::span<const sim::StructLine> lines,
                                   std::span<const sim::StructArc> arcs);

// The candidate nearest the point within the radius (the radius itself
// counts; of equally near ones the first), else the point on the grid when
// a step above 0 is given, else the point itself.
sim::Vec2 snap_among(std::span<const sim::Vec2> candidates, sim::Vec2 point, double radius, double grid_step);

}  // namespace client

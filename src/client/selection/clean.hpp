#pragma once
// Cleaning one scope of a changed design before it is committed: lines
// shrunk to a point and arcs shorter than a millimetre go, exact duplicates
// merge into the first of them, every sketch reference and selection entry
// follows to the survivor, and paint marks left outside every face go.
// And the two end tests that deleting uses to find what ends at a node.

#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "client/selection/selection.hpp"
#include "client/sketch/scope.hpp"
#include "sim/armour/blueprint.hpp"
#include "sim/design/sketch.hpp"
#include "sim/geom/geom.hpp"

namespace sim {
struct Blueprint;
}

namespace client::select {

// True when anything was dropped or merged; false (and nothing changed)
// otherwise, or for a turret the design does not hold. No constraint or
// dimension is removed here: commit's normalising prunes what became
// degenerate.
bool clean(sim::Blueprint& design, Scope scope, Selection& selection);

// Every line or arc id a constraint or measure of the sketch names,
// rewritten through the pairs (from, to): the first pair naming an id wins.
void rename_ids(sim::Sketch& sketch, const std::vector<std::pair<std::uint32_t, std::uint32_t>>& ids);

// Line `index` ends within 0.1 mm of p and is not already in `gone`.
bool line_touched(std::span<const std::size_t> gone, std::span<const sim::StructLine> lines, std::size_t index,
                  sim::Vec2 p);
// Arc `index` is not a full circle, ends within 0.1 mm of p and is not in `gone`.
bool arc_touched(std::span<const std::size_t> gone, std::span<const sim::StructArc> arcs, std::size_t index,
                 sim::Vec2 p);

}  // namespace client::select

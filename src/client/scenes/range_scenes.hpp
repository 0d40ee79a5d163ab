#pragma once
// What the firing range's prepared scenes work out about the design they
// fire at.

#include <span>

namespace sim {
struct Vehicle;
}

namespace client::scenes {

// How far the vehicle reaches to its left (+y) with these mount angles and
// every door shut: the largest lateral coordinate of a corner of a target's
// box (its bounds in its own frame, turned and moved as the target stands);
// 0 when no target has one. "fly-past" stands its gun beyond this.
double scene_side_of(const sim::Vehicle& vehicle, std::span<const double> angles);

}  // namespace client::scenes

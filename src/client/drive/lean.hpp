#pragma once
// The drive camera's lean toward the pointer, the one rule the test drive's
// canvas and the match view both follow. The view looks ahead toward where
// the player points, by a share of the pointer's way from the view's centre
// (at most a fifth of the view's width and height), eased with a time
// constant of 0.18 s. It moves only in the frames the pointer moves: a
// pointer come to rest keeps the world point under it (the vehicle moving
// aside), so the guns lay on the spot the player chose, not on one the
// settling view slides under a still cursor.

#include <optional>

#include "sim/geom/geom.hpp"

namespace client::lean {

struct Lean {
  sim::Vec2 offset;                  // points the view looks ahead of the followed point
  std::optional<sim::Vec2> pointer;  // where the pointer was the last frame it was over the view
  double share = -1.0;               // the share it leant by last frame (none yet: below 0)
  bool looking = false;              // the share changed (Shift): it settles on the new target
};

// The share of the pointer's way the view leans: the setting (a third where
// it is not a number) within 0 and 0.5, at least 0.6 while the player looks
// further (Shift).
double share(double setting, bool further);

// Where the lean heads for a pointer at `pointer` in a view of `size`
// points round `centre`.
sim::Vec2 target(sim::Vec2 pointer, sim::Vec2 centre, sim::Vec2 size, double share);

// One frame of `dt` seconds: with the pointer over the view and moved since
// the last frame (or new over it), the lean eases toward its target; with
// it still, or off the view, the lean stays. Where the player changes the
// share (holds or lets go of Shift to look further), he asks the view to
// move: it eases on, pointer still, until it has settled on the new target.
void follow(Lean& lean, std::optional<sim::Vec2> pointer, sim::Vec2 centre, sim::Vec2 size, double share, double dt);

// The lean settled on the pointer at once: a prepared scene's pointer,
// which stands for one the player brought there and left.
void settle(Lean& lean, sim::Vec2 pointer, sim::Vec2 centre, sim::Vec2 size, double share);

}  // namespace client::lean

#pragma once
// Rigid changes of the selection: how a structure arc and a gun slot follow
// a map, and the record of one selection drag. The moves themselves are
// EditorState's (editor/selection_moves.cpp): the anchor, one undoable move with its
// settling, the flips, the start of a drag; its steps, end and cancel
// (editor/selection_drag.cpp) serve the editor's drag_move, end_move and cancel_move.

#include <memory>
#include <optional>
#include <vector>

#include "client/selection/moving.hpp"
#include "client/selection/part_kind.hpp"
#include "client/selection/plan.hpp"
#include "client/selection/selection.hpp"
#include "sim/armour/blueprint.hpp"

namespace sim {
struct Blueprint;
struct GunSlot;
}  // namespace sim

namespace client {

// One drag of the live selection, from its start to its release or cancel.
// Every step rebuilds the design from `start` with the plan made at the start.
struct SelDrag {
  Selection selection;                        // the selection as the drag began
  Plan plan;                                  // with regions and paint
  std::optional<Affine> applied;              // the motion last applied; none before the first step
  std::shared_ptr<const sim::Blueprint> start;  // the design as the drag began
  std::vector<sim::Vec2> snaps;               // snap points that stay put, scope frame
  sim::Vec2 grab;                             // the pointer at the start, scope frame
  sim::Vec2 handle;                           // the point the pointer carries (snapped), scope frame
  sim::Vec2 anchor;                           // the selection's anchor, scope frame
  sim::Vec2 anchor_world;                     // the anchor in the hull frame: the centre of turning
  double grab_angle = 0.0;                    // bearing of the pointer from anchor_world at the start
  double turned = 0.0;                        // turn so far, kept continuous across the half turn
  double turn = 0.0;                          // the turn applied: `turned`, in 5° steps when snapping
  Affine transform;                           // the motion shown now
  bool grabbed = false;                       // grabbed whole (or one node alone): a free move snaps to `snaps`
  Handle mode;                                // AxisX, AxisY, Centre (free) or Ring (turn), with its two bytes
};

namespace select {

// The arc moved by a rigid map: its centre mapped, its start turned (under
// a mirror the old end's image becomes the start, so the sweep stays
// positive); radius, sweep and id unchanged.
sim::StructArc transform_arc(const sim::StructArc& arc, const Affine& map);

// The slot's offset mapped and its angle turned with the map (not wrapped).
void move_slot(sim::GunSlot& slot, const Affine& map);

}  // namespace select

}  // namespace client

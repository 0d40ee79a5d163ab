#pragma once
// The clear path of a mount's range of motion: the pieces of hull armour its
// turning parts would hit, a copy of the design with them cut away, the
// other parts in the way (which are never moved), and how far the turret
// turns once the cut is made. EditorState::clear_path_plan keeps one plan
// per revision, mount and range and hands it out shared.

#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "client/editor/motion.hpp"
#include "client/selection/picked.hpp"
#include "sim/design/clear_path.hpp"
#include "sim/design/design.hpp"
#include "sim/design/mount.hpp"

namespace sim {
struct Vehicle;
}

namespace client {

// One part in the way of the turning parts, and where to ring it.
struct Blocking {
  Picked part;  // a mount, engine, fuel tank, rack, loader arm, wheel, door, med bay or scrap bin
  std::string label;
  sim::Vec2 at;

  bool operator==(const Blocking&) const = default;
};

struct ClearPlan {
  sim::Blueprint design;                      // the hull armour cut along the path
  std::vector<std::array<sim::Vec2, 4>> cut;  // the pieces the cut removes, hull frame
  std::vector<Blocking> blocking;             // the parts in the way
  sim::Traverse traverse;                     // the mount's in the cut copy (a whole turn without the mount)
  double cut_area = 0.0;                      // m², the sum over `cut`
  bool clears = false;                        // the cut copy turns as far as the range asks
  // What the cut saves, from the cut copy compiled for the traverse: kg of
  // the design ready for battle, and credits. 0 when nothing is cut.
  double mass_saved = 0.0;
  double price_saved = 0.0;

  bool operator==(const ClearPlan&) const = default;
};

namespace motion {

// The design cut along mount m's path through the range, with the pieces cut
// and their area.
struct Cut {
  sim::Blueprint design;
  std::vector<std::array<sim::Vec2, 4>> pieces;
  double area = 0.0;
  bool carved = false;  // the copy's lines or marks differ from the design's
};
Cut clear_path(const sim::Blueprint& design, std::size_t mount, MotionRange range);
// The same from the hulls the mount's path sweeps (sim::clear_path::sweep_hulls);
// with `reuse`, armour an earlier cut left outside them stays.
Cut clear_path(const sim::Blueprint& design, const sim::clear_path::SweptHulls& swept, bool reuse);
// The parts of the design that stand in mount m's path through the range;
// `compiled` is the design compiled as it stands (for its doors' armour).
std::vector<Blocking> blocking_parts(const sim::Blueprint& design, const sim::Vehicle& compiled, std::size_t mount,
                                     MotionRange range);
std::vector<Blocking> blocking_parts(const sim::Blueprint& design, const sim::Vehicle& compiled, std::size_t mount,
                                     const sim::clear_path::SweptHulls& swept);

}  // namespace motion

}  // namespace client

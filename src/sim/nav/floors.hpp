#pragma once
// The floors of a vehicle at one set of turret angles: the crewed turret
// floors posed in the hull frame, the hull grid with what the turrets cover
// taken out, and the links where crew step or climb between them; with the
// cheapest walks across them and each unit's cache of masked grids.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "sim/nav/nav_grid.hpp"
#include "sim/nav/turret_floor.hpp"

namespace sim {

struct Vehicle;
struct Joint;

// A passage between turret floor `from_floor` (>= 1) and the hull (floor 0).
struct FloorLink {
  std::size_t from_floor = 0;
  std::size_t from_cell = 0;  // in the turret floor's grid
  std::size_t to_floor = 0;
  std::size_t to_cell = 0;    // in the hull grid
  double cost = 0.0;          // 0.5 for a step across, 40.0 for a climb
  bool climb = false;
  bool operator==(const FloorLink&) const = default;
};

// A turret floor (borrowed from the crew layout, which outlives it) and its pose in the hull frame.
struct PosedFloor {
  const TurretFloor* floor = nullptr;
  Pose pose;
};

// A walk across floors: one leg per stretch on one floor.
struct JointRoute {
  struct Leg {
    std::optional<std::size_t> mount;  // none on the hull floor
    std::size_t floor = 0;             // floor number
    std::vector<Vec2> path;            // straightened way-points, that floor's frame
    bool operator==(const Leg&) const = default;
  };
  std::vector<Leg> legs;
  std::vector<bool> climbs;         // per leg: entered over a climb link; the first false
  std::vector<std::size_t> doors;   // hull doors passed, first meeting order, each once

  // Sum of the straight lengths of the legs' paths.
  double length() const;
  // Sum of walk_length of each leg on its own floor's grid.
  double effort(const struct Floors& floors) const;
  bool operator==(const JointRoute&) const = default;
};

struct Floors {
  std::vector<PosedFloor> floors;  // crewed turret floors in layout order; floor k is floors[k - 1]
  std::vector<FloorLink> links;    // step-across links first, then climbs
  std::shared_ptr<const NavGrid> hull;
  std::uint32_t main_piece = 0;    // the hull grid's largest piece (the lowest of equals), where climbs land first
  // What the turrets' masking did to the hull grid, for a masking at other
  // angles to start from; none when the floors were made from a grid
  // already masked.
  struct Masking {
    std::vector<std::size_t> cells;    // the cells it took out or made tighter
    // The floor cells before the pieces were numbered again; none when the
    // masking changed no cell.
    std::shared_ptr<const std::vector<std::uint8_t>> floor;
    // The floor cells the numbering left off the floor (tight cells with no
    // roomier neighbour), ascending: with `cells`, all a later masking must
    // look at to tell whether the numbering still holds.
    std::vector<std::size_t> dropped;
    // Per piece of the masked grid: the first of its roomy cells, which
    // orders the pieces' numbers, and how many cells carry its number. Empty
    // when `floor` is none.
    std::vector<std::size_t> first;
    std::vector<std::size_t> count;
    // The grid of the floors these were made from and the cells whose piece
    // numbers differ from that grid's, ascending; no list when the pieces
    // were numbered whole (or the grid is the hull's own).
    std::weak_ptr<const NavGrid> since;
    std::optional<std::vector<std::size_t>> renumbered;
  };
  std::shared_ptr<const Masking> masking;

  const NavGrid& grid(std::size_t floor) const { return floor == 0 ? *hull : floors[floor - 1].floor->grid; }

  // Goal tests on (floor number, point in that floor's frame).
  using GoalTest = std::function<bool(std::size_t, Vec2)>;

  // The floor and floor cell a crew member stands on (aboard a turret, or at a hull point).
  std::optional<std::pair<std::size_t, std::size_t>> start(const std::optional<Aboard>& aboard, Vec2 p,
                                                           double radius) const;
  // The cheapest walk from a floor cell to the first cell of goal tier 0 (or
  // a fall-back tier). `hull_serves` false says no hull cell passes any
  // tier: the search then asks the tiers about no hull cell, and leaves the
  // hull once every hull cell a link starts from is settled, as nothing
  // later met there changes the walk.
  std::optional<JointRoute> route_tiers(std::size_t floor, std::size_t cell, std::span<const GoalTest> tiers,
                                        const NavGrid::DoorCost& door_cost, bool hull_serves = true) const;
};

namespace nav {

// The crewed turret floors posed at the angles (per mount; a missing one is the compiled angle).
std::vector<PosedFloor> turret_poses(std::span<const TurretFloor> floors, const Vehicle& v, std::span<const double> angles);

// Kept between maskings so turning turrets cost no allocation or clearing
// for the marks of the cells several of them reach (generation stamps,
// bumped per masking), and so a turret that turns a little need not ask
// again about the cells whose class cannot have changed.
struct MaskScratch {
  std::vector<std::uint32_t> visited;  // generation stamp per cell
  std::vector<double> least;           // per cell met in this masking: its least clearance class value
  std::vector<std::size_t> met;        // the cells met in this masking, in order
  std::uint32_t generation = 0;
  // What the maskings learned of each crewed floor's clearance at the hull
  // cells they asked about: the turret's angle then, how far it may turn
  // either way with the cell's class standing, and the class. These hold
  // of the turret's shapes whichever masking learned them, so the floors
  // come out the same with or without them.
  // The turn is kept as a float rounded down, so an entry takes 16 bytes (a
  // hull of 40000 cells a turret reads thousands of them a tick): a shorter
  // turn only asks again a little sooner.
  struct Learned {
    double angle = 0.0;
    float turn = -1.0f;
    std::uint8_t room = 3;
  };
  struct Turret {
    std::shared_ptr<const void> shapes;  // TurretFloor::shapes_key of the floor they are of
    std::vector<Learned> cells;          // per hull cell
  };
  std::vector<Turret> turrets;  // per posed floor
  // The last hull grid made with this scratch, the cells where it may
  // differ from the grid it was made from (piece or tier), and that grid
  // when it was one made here too. Once nothing else holds the older one,
  // its storage becomes the next grid's start: rewritten in those cells it
  // is a copy of the last, without copying the whole grid.
  std::shared_ptr<NavGrid> made;
  std::vector<std::size_t> made_changed;
  std::shared_ptr<NavGrid> spare;
};
// The hull grid with the cells the posed turrets' parts cover taken out or made tighter.
NavGrid masked_hull(const NavGrid& hull, std::span<const PosedFloor> posed, MaskScratch* scratch = nullptr);
// Where a turret floor's step-off cells meet usable, door-free hull floor at a pose: (turret cell, hull cell).
std::vector<std::pair<std::size_t, std::size_t>> crossings(const TurretFloor& floor, const NavGrid& hull, const Pose& pose);
Floors floors_from(std::vector<PosedFloor> posed, std::shared_ptr<const NavGrid> hull);
Floors floors(const NavGrid& hull, std::span<const TurretFloor> turret_floors, const Vehicle& v,
              std::span<const double> angles);
// The same floors as `floors` gives at these angles, made from the floors of
// the same layout at other angles: the hull grid is masked anew only where
// the turrets' masks reach at the old angles or the new, and keeps its
// numbering (and largest piece) when its floor cells and tiers come out as
// they were, as after most small turns; the turret floors stay as they are
// in their own frames. Made whole when `before` is of another layout.
Floors floors_after(const Floors& before, const NavGrid& hull, std::span<const TurretFloor> turret_floors,
                    const Vehicle& v, std::span<const double> angles, MaskScratch* scratch = nullptr);

// The pieces of `g` numbered as NavGrid::label numbers them from the floor
// cells `floor`, worked out only near the cells where the floor or the
// roomy cells differ from those `was` was numbered from (`floor_before`):
// outside `changed`, g holds was's cells and both masks agree. For a grid
// without doors or outside flags, and only when the change keeps every
// piece whole, apart and in its order (none joined, split, added or
// emptied, no first roomy cell passing another's); otherwise false, and g's
// pieces are to be numbered whole. `first` and `count` (see
// Floors::Masking) are was's on entry and g's on success, when `dropped`
// and `renumbered` (ascending) are g's too.
struct Renumbering {
  std::vector<std::size_t> first;
  std::vector<std::size_t> count;
  std::vector<std::size_t> dropped;
  std::vector<std::size_t> renumbered;
};
bool renumber_near(NavGrid& g, const NavGrid& was, std::span<const std::uint8_t> floor_before,
                   std::span<const std::uint8_t> floor, std::span<const std::size_t> changed, Renumbering& out);

// Whether a point of floor k (in its frame) serves the goal.
bool goal_on(std::span<const TurretFloor> turret_floors, const Vehicle& v, std::span<const PosedFloor> posed,
             std::size_t k, Vec2 q, const Goal& goal);

}  // namespace nav

// A unit's cache of its masked hull grid and joint, keyed by the exact bits
// of its turret angles (and, for the joint, its blocked doors).
struct CrewNav {
  using Key = std::vector<std::uint64_t>;
  struct Recalled {
    std::optional<std::pair<Key, std::shared_ptr<const NavGrid>>> hull;
    std::optional<std::pair<Key, std::shared_ptr<const Joint>>> joint;
    std::optional<std::pair<Key, std::shared_ptr<const Floors>>> floors;
  };

  std::optional<std::pair<Key, std::shared_ptr<const NavGrid>>> hull;
  std::optional<std::pair<Key, std::shared_ptr<const Joint>>> joint;
  // The whole floors of the hull entry's key, links included, so a step at
  // unchanged angles poses nothing anew.
  std::optional<std::pair<Key, std::shared_ptr<const Floors>>> floors;
  std::uint64_t plans = 0;  // walk plans settled; nothing decides by it

  CrewNav() = default;
  CrewNav(const CrewNav& o);
  CrewNav& operator=(const CrewNav& o);

  // The masked grid for this key when the crew tick already made it; never computes or locks.
  std::shared_ptr<const NavGrid> hull_for(std::span<const std::uint64_t> key) const;
  // The recalled grid (or joint) of this key, under the lock held only to compare.
  std::shared_ptr<const NavGrid> recalled_hull(std::span<const std::uint64_t> key) const;
  std::shared_ptr<const Joint> recalled_joint(std::span<const std::uint64_t> key) const;
  void recall_hull(Key key, std::shared_ptr<const NavGrid> grid) const;
  void recall_joint(Key key, std::shared_ptr<const Joint> joint) const;
  // The same for the whole floors: the own entry first, then the recalled one.
  std::shared_ptr<const Floors> floors_for(std::span<const std::uint64_t> key) const;
  void recall_floors(Key key, std::shared_ptr<const Floors> floors) const;
  // The unit's masking scratch for the floors of its next angles, held by
  // one caller at a time: while another holds it, `scratch` is null and the
  // floors are made without it (they are the same). Not copied with the
  // unit: what it learned is only a shortcut.
  std::unique_lock<std::mutex> take_scratch(nav::MaskScratch*& scratch) const;

 private:
  mutable std::mutex lock_;
  mutable Recalled recalled_;
  mutable std::mutex scratch_lock_;
  mutable std::unique_ptr<nav::MaskScratch> scratch_;
};

}  // namespace sim

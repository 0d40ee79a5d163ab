#pragma once
// Walking groups across the hull and turret floors for one set of turret
// angles and blocked doors: which crew positions can reach each other, and
// from which groups each fixed thing is reached, without a search.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "sim/nav/floors.hpp"
#include "sim/vehicle/thing.hpp"

namespace sim {

namespace nav {

// The hull cells from which each fixed thing off the crewed turret floors
// is reached (centres within 0.6 m of its shape, row by row), for one grid
// frame. They stand where they stand whatever the turret angles, so a joint
// built at every new angle looks up their ids instead of measuring again;
// the answers are those of the measuring.
struct ReachCells {
  // Per fixed thing, in crew::fixed_things order: its cells, or none on a
  // crewed turret floor or without a shape.
  std::vector<std::pair<Thing, std::optional<std::vector<std::size_t>>>> things;
  Vec2 origin;
  double cell = 0.0;
  std::size_t cols = 0;
  std::size_t rows = 0;

  static ReachCells of(std::span<const TurretFloor> layout_floors, const Vehicle& v, const NavGrid& hull);
  // Whether the cells index a grid of this frame.
  bool fits(const NavGrid& g) const { return g.origin == origin && g.cell == cell && g.cols == cols && g.rows == rows; }
};

}  // namespace nav

struct Joint {
  std::vector<std::uint32_t> hull_groups;                                    // group of each hull id
  std::vector<std::pair<std::size_t, std::vector<std::uint32_t>>> turrets;   // per posed floor: mount, group per piece
  std::vector<std::pair<Thing, std::vector<std::uint32_t>>> reach;           // per fixed thing: ascending groups
  std::optional<std::vector<std::uint32_t>> rooms;                           // with blocked doors: hull id per room
  std::shared_ptr<const NavGrid> hull;                                       // the grid the hull ids refer to
  std::vector<std::pair<std::uint32_t, std::uint32_t>> joins;               // (hull id, turret piece's id) the links join, ascending

  // `blocked` holds one flag per vehicle door, or is none when no door is
  // blocked. With `cells` of the hull grid's frame the reach of the fixed
  // things is looked up there.
  static Joint build(std::span<const TurretFloor> layout_floors, const Vehicle& v, const Floors& floors,
                     std::optional<std::span<const bool>> blocked, const nav::ReachCells* cells = nullptr);

  // What build would give for `floors` (with the same turret floors and
  // blocked doors) when its hull grid has this one's labels and its links
  // join the same pieces: this joint on the new grid. None otherwise. A
  // turret that turns a little mostly leaves both as they were.
  std::optional<Joint> again_for(const Floors& floors) const;
  // The same for floors made from the floors this joint was built on
  // (`Floors::Masking::since`), whose hull grid numbers its pieces as that
  // one's but in the cells it lists: this joint on the new grid, with the
  // reach of the things at those cells looked up again in `cells`. None
  // when the floors were not made so, with rooms, without `cells` for the
  // grid, or when the links join other pieces.
  std::optional<Joint> again_near(std::span<const TurretFloor> layout_floors, const Vehicle& v, const Floors& floors,
                                  const nav::ReachCells* cells) const;

  // The hull id of a hull cell, or nav::NONE.
  std::uint32_t hull_id(std::size_t cell) const;
  // The ascending groups from which the thing is reached.
  std::vector<std::uint32_t> reaching(std::span<const TurretFloor> layout_floors, const Vehicle& v, const Thing& t) const;
  // The stored list of a fixed thing, or reaching() afresh.
  std::vector<std::uint32_t> groups_reaching(std::span<const TurretFloor> layout_floors, const Vehicle& v,
                                             const Thing& t) const;

 private:
  // The same, the hull ids of a thing off the turrets given (ascending,
  // each once) rather than measured when not null.
  std::vector<std::uint32_t> reaching_from(std::span<const TurretFloor> layout_floors, const Vehicle& v, const Thing& t,
                                           const std::vector<std::uint32_t>* hull_ids) const;
  // The joint ids of the first turret floor's pieces and on, after the hull ids.
  std::vector<std::uint32_t> first_turret_ids(const Floors& floors, std::size_t hull_count) const;
};

}  // namespace sim

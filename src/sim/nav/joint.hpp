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

struct Joint {
  std::vector<std::uint32_t> hull_groups;                                    // group of each hull id
  std::vector<std::pair<std::size_t, std::vector<std::uint32_t>>> turrets;   // per posed floor: mount, group per piece
  std::vector<std::pair<Thing, std::vector<std::uint32_t>>> reach;           // per fixed thing: ascending groups
  std::optional<std::vector<std::uint32_t>> rooms;                           // with blocked doors: hull id per room
  std::shared_ptr<const NavGrid> hull;                                       // the grid the hull ids refer to

  // `blocked` holds one flag per vehicle door, or is none when no door is blocked.
  static Joint build(std::span<const TurretFloor> layout_floors, const Vehicle& v, const Floors& floors,
                     std::optional<std::span<const bool>> blocked);

  // The hull id of a hull cell, or nav::NONE.
  std::uint32_t hull_id(std::size_t cell) const;
  // The ascending groups from which the thing is reached.
  std::vector<std::uint32_t> reaching(std::span<const TurretFloor> layout_floors, const Vehicle& v, const Thing& t) const;
  // The stored list of a fixed thing, or reaching() afresh.
  std::vector<std::uint32_t> groups_reaching(std::span<const TurretFloor> layout_floors, const Vehicle& v,
                                             const Thing& t) const;
};

}  // namespace sim

#pragma once
// The phases of a world step in which nothing moves and no obstacle changes:
// the fog of war, the brains, the automatic turrets and the threat flags (3
// to 6). While the step runs them it holds what those phases ask for over
// and over for the same world: every unit's centre (`centre_pin`), the
// obstacles' fingerprint and whether the world's obstacle index is current,
// each worked out once when the phases start. The commanders' round
// changes, the only change to a unit there, take the unit's centre again. A
// build with assertions checks every held answer against a fresh one.

#include <cstdint>
#include <optional>

#include "sim/unit/centre_pin.hpp"

namespace sim {

struct ObstacleIndex;
struct World;

namespace world {

class Still {
 public:
  explicit Still(World& world);
  ~Still();
  Still(const Still&) = delete;
  Still& operator=(const Still&) = delete;

  // The obstacles' fingerprint of a world held by a Still on this thread.
  static std::optional<std::uint64_t> obstacle_key(const World& world);
  // The world's own obstacle index when it was current as the hold began;
  // null for a world not held, or whose index was not current.
  static const ObstacleIndex* index(const World& world);

 private:
  static const Still* holding(const World& world);

  const World& world_;
  centre_pin::Hold centres_;
  std::uint64_t key_ = 0;
  const ObstacleIndex* index_ = nullptr;
  const Still* outer_ = nullptr;  // the hold of a world stepped further out on this thread
};

}  // namespace world

}  // namespace sim

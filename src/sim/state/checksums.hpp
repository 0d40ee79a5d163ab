#pragma once
// The fingerprint of a running battle: one 64-bit value for the world
// without its units, one per unit, and one binding them, so that a replay
// that departs can be traced to the unit that departed. Each is the
// checksum hasher walked over the records' one description, the walk the
// JSON writer takes, from a fresh start.

#include <cstdint>
#include <vector>

#include "sim/world/world.hpp"

namespace sim::state {

struct WorldChecksums {
  std::vector<std::uint64_t> units;  // per unit, in unit order
  std::uint64_t world = 0;           // the rest, the unit count and every unit value folded
  std::uint64_t rest = 0;            // the world record without its units

  bool operator==(const WorldChecksums&) const = default;
};

WorldChecksums world_checksums(const World& world);

}  // namespace sim::state

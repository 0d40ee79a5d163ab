/*
 * Hashes the world without its units, then each unit alone, and folds the first value, the unit
 * count and the unit values, in order, into one.
 */
#include "sim/state/checksums.hpp"

#include "sim/core/checksum.hpp"

namespace sim::state {

WorldChecksums world_checksums(const World& world) {
  WorldChecksums out;
  out.rest = checksum::hash_of(world, "units");
  out.units.reserve(world.units.size());
  for (const Unit& u : world.units) out.units.push_back(checksum::hash_of(u));
  // Folded as raw words, without tags.
  checksum::Hasher fold;
  fold.u64(out.rest);
  fold.u64(world.units.size());
  for (std::uint64_t v : out.units) fold.u64(v);
  out.world = fold.state;
  return out;
}

}  // namespace sim::state

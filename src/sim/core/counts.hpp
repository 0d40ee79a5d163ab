#pragma once
// Counts of rounds and crew held at the largest 32-bit count: a sum that
// would wrap stays at the largest, where a design or a save may ask for
// more than a rack or a record can count.

#include <cstdint>
#include <limits>

namespace sim {

// a + b, held at the largest 32-bit count.
inline constexpr std::uint32_t saturating_add(std::uint32_t a, std::uint64_t b) {
  constexpr std::uint64_t limit = std::numeric_limits<std::uint32_t>::max();
  return b >= limit || a + b >= limit ? static_cast<std::uint32_t>(limit) : static_cast<std::uint32_t>(a + b);
}

}  // namespace sim

#pragma once
// Pieces the walk searches share: the open list and reading a walk back.

#include <cstddef>
#include <bit>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "sim/nav/nav_grid.hpp"

namespace sim {
struct Floors;
struct JointRoute;
}  // namespace sim

namespace sim::nav {

// Min-heap of (cost bits, index): the bit pattern of a non-negative double
// orders like the double, so ties pop the lower index first. Each pop gives
// the least pair, so the order of the pops is that of any such heap. The
// pair is held as one 128-bit key (cost bits high, index low), so a
// comparison is one wide compare and not two; four children a node make the
// heap shallower than two and the pops cheaper.
struct MinHeap {
  using Key = unsigned __int128;
  std::vector<Key> items;

  bool empty() const { return items.empty(); }
  double top_cost() const { return std::bit_cast<double>(static_cast<std::uint64_t>(items.front() >> 64)); }
  std::size_t pop();
  void push(double cost, std::size_t index);
  void clear() { items.clear(); }
  // Drops the items of indices below `first`; the rest pop in the order they would have.
  void drop_below(std::size_t first);
};

// The walk from the start (whose prev is NO_CELL) to `end`, start first.
std::vector<std::size_t> walk_back(std::span<const std::size_t> prev, std::size_t end);

// The walk `Floors::route_tiers` gives. Told that no hull cell serves, it
// searches aimed at the hull's ways off, which settles fewer hull cells and
// gives the same walk; `aimed` false searches in order of distance alone,
// as tests do to compare the two.
std::optional<JointRoute> route_across(const Floors& floors, std::size_t floor, std::size_t cell,
                                       std::span<const std::function<bool(std::size_t, Vec2)>> tiers,
                                       const NavGrid::DoorCost& door_cost, bool hull_serves, bool aimed);

}  // namespace sim::nav

#pragma once
// Pieces the walk searches share: the open list and reading a walk back.

#include <cstddef>
#include <bit>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "sim/nav/nav_grid.hpp"

namespace sim::nav {

// Min-heap of (cost bits, index): the bit pattern of a non-negative double
// orders like the double, so ties pop the lower index first. Each pop gives
// the least pair, so the order of the pops is that of any such heap; four
// children a node make the heap shallower than two and the pops cheaper.
struct MinHeap {
  std::vector<std::pair<std::uint64_t, std::size_t>> items;

  bool empty() const { return items.empty(); }
  double top_cost() const { return std::bit_cast<double>(items.front().first); }
  std::size_t pop();
  void push(double cost, std::size_t index);
  void clear() { items.clear(); }
  // Drops the items of indices below `first`; the rest pop in the order they would have.
  void drop_below(std::size_t first);
};

// The same pops as MinHeap's, kept in buckets of costs: a search across
// floors pushes costs no less than the one it settles, so most pushes land
// in a later bucket and cost one append, and a bucket is sorted once when
// its turn comes. The bucket of a cost rises with its bits (all costs past
// the last ones share the last bucket), so every item of a later bucket
// pops after those of an earlier one; a push into the bucket being popped
// or an earlier one goes, sorted, into the rest of the one being popped.
// Any order of pushes gives the pops the heap gives.
struct BucketQueue {
  using Item = std::pair<std::uint64_t, std::size_t>;
  static constexpr std::size_t LAST = 4095;  // the bucket of every cost from LAST widths on

  // Empties the queue for costs bucketed by `width` (a positive, finite
  // width; another counts as 1).
  void reset(double width);
  bool empty() const { return count_ == 0; }
  double top_cost() {
    settle();
    return std::bit_cast<double>(buckets_[cur_][at_].first);
  }
  std::size_t pop() {
    settle();
    --count_;
    return buckets_[cur_][at_++].second;
  }
  void push(double cost, std::size_t index);
  // Drops the items of indices below `first`; the rest pop in the order they would have.
  void drop_below(std::size_t first);

 private:
  std::size_t bucket_of(std::uint64_t bits) const;
  // Moves on to the first bucket holding an item (the queue not empty).
  void settle();
  std::vector<std::vector<Item>> buckets_;
  std::size_t used_ = 0;   // buckets [0, used_) may hold items
  std::size_t cur_ = 0;    // the bucket being popped, sorted from at_ on
  std::size_t at_ = 0;
  std::size_t count_ = 0;
  double width_ = 1.0;
};

// The walk from the start (whose prev is NO_CELL) to `end`, start first.
std::vector<std::size_t> walk_back(std::span<const std::size_t> prev, std::size_t end);

}  // namespace sim::nav

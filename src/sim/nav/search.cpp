// Cheapest walks on one walking grid: a least-cost search with fall-back
// goals and door costs, and the straightening of a cell chain into legs.

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <queue>

#include "sim/core/minmax.hpp"
#include "sim/core/result.hpp"
#include "sim/nav/search.hpp"

namespace sim {

namespace nav {

std::size_t MinHeap::pop() {
  const std::size_t top = items.front().second;
  const std::pair<std::uint64_t, std::size_t> last = items.back();
  items.pop_back();
  const std::size_t n = items.size();
  if (n == 0) return top;
  // The last item sinks from the root below every lesser child.
  std::size_t at = 0;
  for (;;) {
    const std::size_t first = 4 * at + 1;
    if (first >= n) break;
    std::size_t least = first;
    const std::size_t end = std::min(first + 4, n);
    for (std::size_t c = first + 1; c < end; ++c)
      if (items[c] < items[least]) least = c;
    if (!(items[least] < last)) break;
    items[at] = items[least];
    at = least;
  }
  items[at] = last;
  return top;
}

void MinHeap::drop_below(std::size_t first) {
  std::erase_if(items, [&](const std::pair<std::uint64_t, std::size_t>& item) { return item.second < first; });
  // Made a heap again from the bottom up; the pops give the least pair
  // first whatever the arrangement, so their order is as before.
  const std::size_t n = items.size();
  for (std::size_t top = n / 4 + 1; top-- > 0;) {
    if (top >= n) continue;
    const std::pair<std::uint64_t, std::size_t> item = items[top];
    std::size_t at = top;
    for (;;) {
      const std::size_t child = 4 * at + 1;
      if (child >= n) break;
      std::size_t least = child;
      for (std::size_t c = child + 1; c < std::min(child + 4, n); ++c)
        if (items[c] < items[least]) least = c;
      if (!(items[least] < item)) break;
      items[at] = items[least];
      at = least;
    }
    items[at] = item;
  }
}

void MinHeap::push(double cost, std::size_t cell) {
  const std::pair<std::uint64_t, std::size_t> item{std::bit_cast<std::uint64_t>(cost), cell};
  std::size_t at = items.size();
  items.push_back(item);
  while (at > 0) {
    const std::size_t parent = (at - 1) / 4;
    if (!(item < items[parent])) break;
    items[at] = items[parent];
    at = parent;
  }
  items[at] = item;
}

std::vector<std::size_t> walk_back(std::span<const std::size_t> prev, std::size_t end) {
  std::vector<std::size_t> path;
  for (std::size_t c = end; c != NO_CELL; c = prev[c]) path.push_back(c);
  std::reverse(path.begin(), path.end());
  return path;
}

}  // namespace nav

namespace {

// A search's tables, kept by the thread between searches: a cell's distance
// and way back count only when its stamp is this search's, so nothing is
// cleared or allocated per search. A search started from within another's
// goal test (none is) would make tables of its own.
struct SearchNode {
  double dist;
  std::uint32_t prev;
  std::uint32_t stamp;
};
struct SearchScratch {
  std::vector<SearchNode> nodes;
  nav::MinHeap heap;
  std::vector<std::size_t> found;
  std::uint32_t stamp = 0;
  bool busy = false;
};

}  // namespace

std::optional<std::vector<std::size_t>> NavGrid::search_tiers(std::size_t start, std::span<const GoalTest> tiers,
                                                              const DoorCost& door_cost) const {
  const std::size_t n = size();
  if (start >= n || piece[start] == nav::NONE || tiers.empty()) return std::nullopt;
  const Vec2 start_centre = centre(start);
  if (tiers[0](start_centre)) return std::vector<std::size_t>{start};

  thread_local SearchScratch shared;
  SearchScratch own;
  SearchScratch& scratch = shared.busy ? own : shared;
  struct Busy {
    SearchScratch& s;
    explicit Busy(SearchScratch& x) : s(x) { s.busy = true; }
    ~Busy() { s.busy = false; }
  } busy(scratch);
  if (n >= nav::NONE) panic("a walk has more cells than its search can number");
  if (scratch.nodes.size() < n || scratch.stamp == std::numeric_limits<std::uint32_t>::max()) {
    scratch.nodes.assign(std::max(n, scratch.nodes.size()), SearchNode{inf, nav::NONE, 0});
    scratch.stamp = 0;
  }
  const std::uint32_t stamp = ++scratch.stamp;
  SearchNode* const nodes = scratch.nodes.data();
  const auto dist_of = [&](std::size_t c) { return nodes[c].stamp == stamp ? nodes[c].dist : inf; };
  // Floor and pass read off the grid's own pieces and tiers.
  const std::uint32_t* const pieces = piece.data();
  const std::uint8_t* const tiers_of = tier.data();
  const auto passes = [&](std::size_t c) { return pieces[c] != nav::NONE && tiers_of[c] < 2; };
  std::vector<std::size_t>& found = scratch.found;
  found.assign(tiers.size(), nav::NO_CELL);
  nav::MinHeap& heap = scratch.heap;
  heap.clear();
  nodes[start] = {0.0, nav::NONE, stamp};
  heap.push(0.0, start);
  const auto walk_back = [&](std::size_t end) {
    std::vector<std::size_t> path;
    for (std::size_t c = end;; c = nodes[c].prev) {
      path.push_back(c);
      if (nodes[c].prev == nav::NONE) break;
    }
    std::reverse(path.begin(), path.end());
    return path;
  };

  while (!heap.empty()) {
    const double d = heap.top_cost();
    const std::size_t c = heap.pop();
    if (d > dist_of(c)) continue;
    const Vec2 here = centre(c);
    if (c != start) {
      for (std::size_t t = 0; t < tiers.size(); ++t)
        if (found[t] == nav::NO_CELL && tiers[t](here)) found[t] = c;
      if (found[0] != nav::NO_CELL) return walk_back(found[0]);
      if (!passes(c)) continue;
    }
    const std::ptrdiff_t col = static_cast<std::ptrdiff_t>(c % cols), row = static_cast<std::ptrdiff_t>(c / cols);
    for (int k = 0; k < 8; ++k) {
      const std::ptrdiff_t nc = col + nav::NEIGHBOUR_DX[k], nr = row + nav::NEIGHBOUR_DY[k];
      if (nc < 0 || nr < 0 || nc >= static_cast<std::ptrdiff_t>(cols) || nr >= static_cast<std::ptrdiff_t>(rows)) continue;
      const std::size_t nb = static_cast<std::size_t>(nr) * cols + static_cast<std::size_t>(nc);
      if (pieces[nb] == nav::NONE) continue;
      const bool diagonal = k >= 4;
      if (diagonal && (!passes(static_cast<std::size_t>(row) * cols + static_cast<std::size_t>(nc)) ||
                       !passes(static_cast<std::size_t>(nr) * cols + static_cast<std::size_t>(col))))
        continue;
      double step = diagonal ? 1.4142135623730951 * cell : cell;
      if (tiers_of[nb] != 0) step = step / 0.4;
      double fresh = step + d;
      // Entering a doorway from outside it costs the door; walking on inside it or leaving it does not.
      const std::uint16_t dn = door_of(nb);
      if (dn != nav::NO_DOOR && door_of(c) != dn) {
        const std::optional<double> cost = door_cost(dn);
        if (!cost) continue;
        fresh = fresh + *cost;
      }
      SearchNode& to = nodes[nb];
      if (dist_of(nb) > fresh) {
        to = {fresh, static_cast<std::uint32_t>(c), stamp};
        heap.push(fresh, nb);
      }
    }
  }

  if (tiers.size() == 1) return std::nullopt;
  for (std::size_t t = 1; t < tiers.size(); ++t) {
    if (tiers[t](start_centre)) return std::vector<std::size_t>{start};
    if (found[t] != nav::NO_CELL) return walk_back(found[t]);
  }
  return std::nullopt;
}

std::optional<NavGrid::Route> NavGrid::route_with(std::size_t start, const GoalTest& goal,
                                                  const DoorCost& door_cost) const {
  const auto cells = search_tiers(start, std::span<const GoalTest>(&goal, 1), door_cost);
  if (!cells) return std::nullopt;
  return Route{straighten(*cells), doors_on(*cells)};
}

std::vector<Vec2> NavGrid::straighten(std::span<const std::size_t> cells) const {
  std::vector<Vec2> out;
  if (cols == 0) return out;
  if (cells.size() <= 2) {
    for (const std::size_t c : cells) out.push_back(centre(c));
    return out;
  }
  std::vector<std::uint8_t> rough(cells.size());
  for (std::size_t i = 0; i < cells.size(); ++i) rough[i] = !is_floor(cells[i]) || tier[cells[i]] != 0;
  out.push_back(centre(cells[0]));
  std::size_t anchor = 0, good = 1;
  while (true) {
    const std::size_t cand = good + 1;
    if (cand >= cells.size()) {
      out.push_back(centre(cells.back()));
      return out;
    }
    const bool allowance =
        std::any_of(rough.begin() + static_cast<std::ptrdiff_t>(anchor), rough.begin() + static_cast<std::ptrdiff_t>(cand) + 1,
                    [](std::uint8_t r) { return r != 0; });
    if (clear_line(centre(cells[anchor]), centre(cells[cand]), allowance ? 1 : 0)) {
      good = cand;
    } else {
      out.push_back(centre(cells[good]));
      anchor = good;
      good = cand;
    }
  }
}

}  // namespace sim

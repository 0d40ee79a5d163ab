// Cheapest walks: on one walking grid a least-cost search with fall-back
// goals and door costs, and the straightening of a cell chain into legs;
// across the floors of a vehicle, the same search over every floor and the
// links between them.

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <queue>
#include <numbers>

#include "sim/core/minmax.hpp"
#include "sim/core/result.hpp"
#include "sim/nav/floors.hpp"
#include "sim/nav/search.hpp"

namespace sim {

namespace nav {

namespace {

inline std::size_t index_of(MinHeap::Key k) { return static_cast<std::size_t>(static_cast<std::uint64_t>(k)); }

// The least of the children of `first` (up to four, `n` items in all).
inline std::size_t least_child(const MinHeap::Key* items, std::size_t first, std::size_t n) {
  std::size_t least = first;
  const std::size_t end = first + 4 < n ? first + 4 : n;
  for (std::size_t c = first + 1; c < end; ++c)
    if (items[c] < items[least]) least = c;
  return least;
}

}  // namespace

std::size_t MinHeap::pop() {
  const std::size_t top = index_of(items.front());
  const Key last = items.back();
  items.pop_back();
  const std::size_t n = items.size();
  if (n == 0) return top;
  Key* const h = items.data();
  // The hole at the root goes down the path of least children to the
  // bottom, and the last item rises from there to its place: the last item
  // belongs near the bottom, so this asks fewer questions than sinking it
  // from the root. Either way the heap holds the same items.
  std::size_t at = 0;
  for (;;) {
    const std::size_t first = 4 * at + 1;
    if (first >= n) break;
    std::size_t least;
    if (first + 4 <= n) {
      // Picked by arithmetic on the comparisons rather than by branches:
      // which child is least is a coin toss the processor cannot foresee.
      const std::size_t a = first + static_cast<std::size_t>(h[first + 1] < h[first]);
      const std::size_t b = first + 2 + static_cast<std::size_t>(h[first + 3] < h[first + 2]);
      least = a ^ ((a ^ b) & (std::size_t{0} - static_cast<std::size_t>(h[b] < h[a])));
    } else {
      least = least_child(h, first, n);
    }
    h[at] = h[least];
    at = least;
  }
  while (at > 0) {
    const std::size_t parent = (at - 1) / 4;
    if (!(last < h[parent])) break;
    h[at] = h[parent];
    at = parent;
  }
  h[at] = last;
  return top;
}

void MinHeap::drop_below(std::size_t first) {
  std::erase_if(items, [&](Key item) { return index_of(item) < first; });
  // Made a heap again from the bottom up; the pops give the least pair
  // first whatever the arrangement, so their order is as before.
  const std::size_t n = items.size();
  Key* const h = items.data();
  for (std::size_t top = n / 4 + 1; top-- > 0;) {
    if (top >= n) continue;
    const Key item = h[top];
    std::size_t at = top;
    for (;;) {
      const std::size_t child = 4 * at + 1;
      if (child >= n) break;
      const std::size_t least = least_child(h, child, n);
      if (!(h[least] < item)) break;
      h[at] = h[least];
      at = least;
    }
    h[at] = item;
  }
}

void MinHeap::push(double cost, std::size_t cell) {
  const Key item = (static_cast<Key>(std::bit_cast<std::uint64_t>(cost)) << 64) | static_cast<Key>(cell);
  std::size_t at = items.size();
  items.push_back(item);
  Key* const h = items.data();
  while (at > 0) {
    const std::size_t parent = (at - 1) / 4;
    if (!(item < h[parent])) break;
    h[at] = h[parent];
    at = parent;
  }
  h[at] = item;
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
  std::vector<std::uint32_t> done;  // per cell: the stamp of the aimed search that settled it
  nav::MinHeap heap;
  std::vector<std::size_t> found;
  std::uint32_t stamp = 0;
  bool busy = false;
};

}  // namespace

std::optional<std::vector<std::size_t>> NavGrid::search_tiers(std::size_t start, std::span<const GoalTest> tiers,
                                                              const DoorCost& door_cost,
                                                              const std::optional<Rect>& goal_box) const {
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
    scratch.done.assign(scratch.nodes.size(), 0);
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

  // Aimed: a cell's key in the open list is its distance plus 0.999 of
  // the eight-way length (a diagonal 1.41421356 of a side, at most what a
  // step costs) from its centre to the goal box, 0 inside it. Along a step
  // the bound falls by at most 0.999 of the step's cost, a cell or more,
  // far above the rounding of the sums: as across floors, every cell
  // settles at the plain search's distance, the cells of every tier (all
  // in the box) in the plain order of (distance, index), and each cell of
  // the walk is reached again the way the plain search first reached it.
  const bool aim = goal_box.has_value();
  const Vec2 box_lo = aim ? goal_box->first - Vec2{cell, cell} : Vec2{}, box_hi = aim ? goal_box->second + Vec2{cell, cell} : Vec2{};
  const auto bound = [&](std::size_t c) {
    const Vec2 p = centre(c);
    const double dx = geom::max_num(geom::max_num(box_lo.x - p.x, p.x - box_hi.x), 0.0);
    const double dy = geom::max_num(geom::max_num(box_lo.y - p.y, p.y - box_hi.y), 0.0);
    return 0.999 * ((dx < dy ? dy : dx) + 0.41421356 * (dx < dy ? dx : dy));
  };
  std::uint32_t* const done = scratch.done.data();
  bool unsure = false;  // a door of negative cost: searched again plainly
  // The distance at a neighbour reached in one step from a cell at
  // distance `d`, or none where the step cannot be taken. The search and
  // the aimed search's way back both ask it, so they agree to the bit: a
  // diagonal needs both cells beside it passing, a cramped cell costs 2.5
  // times, and entering a doorway from outside it costs the door (walking
  // on inside it or leaving it does not).
  const auto step_on = [&](std::ptrdiff_t fc, std::ptrdiff_t fr, std::ptrdiff_t tc, std::ptrdiff_t tr, bool diagonal,
                           double d) __attribute__((always_inline)) -> std::optional<double> {
    const std::size_t from = static_cast<std::size_t>(fr) * cols + static_cast<std::size_t>(fc);
    const std::size_t to = static_cast<std::size_t>(tr) * cols + static_cast<std::size_t>(tc);
    if (diagonal && (!passes(static_cast<std::size_t>(fr) * cols + static_cast<std::size_t>(tc)) ||
                     !passes(static_cast<std::size_t>(tr) * cols + static_cast<std::size_t>(fc))))
      return std::nullopt;
    double step = diagonal ? std::numbers::sqrt2 * cell : cell;
    if (tiers_of[to] != 0) step = step / 0.4;
    double fresh = step + d;
    const std::uint16_t dn = door_of(to);
    if (dn != nav::NO_DOOR && door_of(from) != dn) {
      const std::optional<double> cost = door_cost(dn);
      if (!cost) return std::nullopt;
      if (!(*cost >= 0.0)) unsure = true;
      fresh = fresh + *cost;
    }
    return fresh;
  };
  while (!heap.empty()) {
    const double d0 = heap.top_cost();
    const std::size_t c = heap.pop();
    if (aim) {
      if (done[c] == stamp) continue;
      done[c] = stamp;
    } else if (d0 > dist_of(c)) {
      continue;
    }
    const double d = nodes[c].dist;
    const Vec2 here = centre(c);
    if (c != start) {
      for (std::size_t t = 0; t < tiers.size(); ++t)
        if (found[t] == nav::NO_CELL && tiers[t](here)) found[t] = c;
      if (found[0] != nav::NO_CELL) break;
      if (!passes(c)) continue;
    }
    const std::ptrdiff_t col = static_cast<std::ptrdiff_t>(c % cols), row = static_cast<std::ptrdiff_t>(c / cols);
    for (int k = 0; k < 8; ++k) {
      const std::ptrdiff_t nc = col + nav::NEIGHBOUR_DX[k], nr = row + nav::NEIGHBOUR_DY[k];
      if (nc < 0 || nr < 0 || nc >= static_cast<std::ptrdiff_t>(cols) || nr >= static_cast<std::ptrdiff_t>(rows)) continue;
      const std::size_t nb = static_cast<std::size_t>(nr) * cols + static_cast<std::size_t>(nc);
      if (pieces[nb] == nav::NONE) continue;
      const std::optional<double> reached = step_on(col, row, nc, nr, k >= 4, d);
      if (!reached) continue;
      const double fresh = *reached;
      SearchNode& to = nodes[nb];
      if (dist_of(nb) > fresh) {
        to = {fresh, static_cast<std::uint32_t>(c), stamp};
        heap.push(aim ? fresh + bound(nb) : fresh, nb);
      }
    }
  }
  if (unsure && aim) return search_tiers(start, tiers, door_cost);

  std::size_t end = found[0];
  if (end == nav::NO_CELL) {
    if (tiers.size() == 1) return std::nullopt;
    for (std::size_t t = 1; t < tiers.size() && end == nav::NO_CELL; ++t) {
      if (tiers[t](start_centre)) return std::vector<std::size_t>{start};
      end = found[t];
    }
    if (end == nav::NO_CELL) return std::nullopt;
  }
  if (aim) {
    // The way back as the plain search leaves it: of the settled cells that
    // step on (passing, or the start) and whose step gives this cell's
    // distance, the least in (distance, index).
    for (std::size_t at = end; at != start;) {
      const std::ptrdiff_t col = static_cast<std::ptrdiff_t>(at % cols), row = static_cast<std::ptrdiff_t>(at / cols);
      std::size_t best = nav::NONE;
      for (int k = 0; k < 8; ++k) {
        const std::ptrdiff_t fc = col - nav::NEIGHBOUR_DX[k], fr = row - nav::NEIGHBOUR_DY[k];
        if (fc < 0 || fr < 0 || fc >= static_cast<std::ptrdiff_t>(cols) || fr >= static_cast<std::ptrdiff_t>(rows)) continue;
        const std::size_t from = static_cast<std::size_t>(fr) * cols + static_cast<std::size_t>(fc);
        if (done[from] != stamp || (from != start && !passes(from))) continue;
        const std::optional<double> fresh = step_on(fc, fr, col, row, k >= 4, nodes[from].dist);
        if (!fresh || *fresh != nodes[at].dist) continue;
        if (best == nav::NONE || nodes[from].dist < nodes[best].dist ||
            (nodes[from].dist == nodes[best].dist && from < best))
          best = from;
      }
      if (best == nav::NONE) return search_tiers(start, tiers, door_cost);
      nodes[at].prev = static_cast<std::uint32_t>(best);
      at = best;
    }
  }
  return walk_back(end);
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


// ---- walks across floors ----

namespace {

// What a search across floors reads of each cell, one byte a node: whether
// it is floor, whether a walk passes on from it (floor below the tightest
// tier), whether it is cramped (any tier above the clear one), whether it
// lies in a doorway, and whether it is on its grid's edge, where a
// neighbour may be off the grid. The same facts the grid's pieces, tiers
// and doors give, gathered so that a neighbour costs one load.
constexpr std::uint8_t CELL_FLOOR = 1, CELL_PASSES = 2, CELL_CRAMPED = 4, CELL_DOOR = 8, CELL_EDGE = 16;
// Set in the byte once the search has met the node: the bytes are gathered
// anew per search, so a node's distance and way back count only then. And
// once the node is settled: its distance is final and it has stepped on.
constexpr std::uint8_t CELL_MET = 32, CELL_DONE = 64;

void fill_kinds(const NavGrid& g, std::uint8_t* out) {
  const std::size_t n = g.size();
  const std::uint32_t* const piece = g.piece.data();
  const std::uint8_t* const tier = g.tier.data();
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint8_t floor = piece[i] != nav::NONE ? 1 : 0;
    const std::uint8_t loose = tier[i] < 2 ? 1 : 0;
    const std::uint8_t cramped = tier[i] != 0 ? 1 : 0;
    out[i] = static_cast<std::uint8_t>(floor | ((floor & loose) << 1) | (cramped << 2));
  }
  const std::size_t doors = std::min(g.door.size(), n);
  for (std::size_t i = 0; i < doors; ++i)
    if (g.door[i] != nav::NO_DOOR) out[i] |= CELL_DOOR;
  if (g.cols == 0 || g.rows == 0) return;
  for (std::size_t c = 0; c < g.cols; ++c) {
    out[c] |= CELL_EDGE;
    out[(g.rows - 1) * g.cols + c] |= CELL_EDGE;
  }
  for (std::size_t r = 0; r < g.rows; ++r) {
    out[r * g.cols] |= CELL_EDGE;
    out[r * g.cols + g.cols - 1] |= CELL_EDGE;
  }
}

// The nodes of a walk across floors: each floor's cells numbered after
// those of the floors before it, the hull's first.
struct FloorNodes {
  std::size_t count;                 // floors, the hull's among them
  std::vector<std::size_t> offsets;  // per floor, its first node; then the number of nodes

  explicit FloorNodes(const Floors& fs) : count(fs.floors.size() + 1), offsets(count + 1, 0) {
    for (std::size_t k = 0; k < count; ++k) offsets[k + 1] = offsets[k] + fs.grid(k).size();
  }

  // The floor and cell of a node.
  std::pair<std::size_t, std::size_t> split(std::size_t node) const {
    // Most nodes are the hull's, the first floor.
    if (node < offsets[1]) return std::pair{std::size_t{0}, node};
    const std::size_t k = static_cast<std::size_t>(std::upper_bound(offsets.begin(), offsets.begin() + count, node) -
                                                   offsets.begin()) - 1;
    return std::pair{k, node - offsets[k]};
  }
};

// The search's tables are kept by the thread between searches: a node's
// distance and way back count only once its byte says this search met it,
// so nothing is cleared or allocated per search. The floor, pass, tier and
// door tests read the same byte, gathered from the grids per search. The
// tables are the thread's, so no goal test or door cost may search across
// floors itself.
struct RouteNode {
  double dist;
  std::uint32_t prev;
};
struct Exit {  // a hull cell a link starts from, and its cheapest link
  double col, row, cost;
};
struct RouteScratch {
  std::vector<RouteNode> nodes;
  std::vector<std::uint32_t> linked;  // per node: this search's stamp when a link starts there
  std::vector<std::uint8_t> kinds;    // per node: its CELL_ bits
  std::vector<std::size_t> found;
  std::vector<Exit> exits;
  nav::MinHeap heap;
  std::uint32_t stamp = 0;
};

// Per floor: its grid, where its nodes begin, and the four step costs
// (straight or diagonal, into a clear cell or a cramped one), the same
// numbers the steps worked out one by one.
struct FloorView {
  const NavGrid* grid;
  std::size_t base;
  double straight, diagonal, straight_cramped, diagonal_cramped;
  std::ptrdiff_t offset[8];  // per neighbour, its cell less this one's
};

// A link between floors, from the node on one end to the node on the other.
struct EdgeTo {
  std::size_t from, to;
  double cost;
};

// What a search across floors came to: a walk, none, or a walk the aimed
// search cannot promise is the plain search's, to be searched again plainly.
enum class Searched { Walk, None, Again };

// One search across floors from the start node for the first tier met,
// the best tier first.
struct CrossSearch {
  const Floors& fs;
  const FloorNodes& numbers;
  std::span<const Floors::GoalTest> tiers;
  const NavGrid::DoorCost& door_cost;
  const bool hull_serves;
  const bool aimed;
  const std::size_t floor, cell, start;

  RouteScratch& scratch;
  std::uint8_t* kinds = nullptr;
  RouteNode* nodes = nullptr;
  std::uint32_t* linked = nullptr;
  std::uint32_t stamp = 0;
  std::vector<FloorView> views{};
  std::vector<EdgeTo> edges{};  // both directions of every link, by (from, to)
  // When no hull cell serves, a hull cell met after every hull cell a link
  // starts from is settled can lead only to other hull cells: none passes a
  // tier, none is a way onto a turret floor, none lies on the walk. The
  // search then leaves the hull.
  std::size_t hull_links = 0, hull_links_settled = 0;
  bool hull_closed = false;
  bool aim = false;        // hull nodes are keyed by their distance and a bound on the rest
  double hull_cell = 0.0;
  // A door of negative cost would break the bound's promise: the walk is
  // then searched again plainly.
  bool unsure = false;

  const NavGrid& grid(std::size_t k) const { return fs.grid(k); }

  // Each node's byte gathered afresh, and the distances and ways back
  // (re)made when the tables are too small or the stamps have run out.
  void gather_tables() {
    const std::size_t n = numbers.offsets[numbers.count];
    if (n >= nav::NONE) panic("a walk across floors has more cells than its search can number");
    if (scratch.nodes.size() < n || scratch.stamp == std::numeric_limits<std::uint32_t>::max()) {
      scratch.nodes.assign(std::max(n, scratch.nodes.size()), RouteNode{inf, nav::NONE});
      scratch.linked.assign(scratch.nodes.size(), 0);
      scratch.stamp = 0;
    }
    if (scratch.kinds.size() < n) scratch.kinds.resize(n);
    kinds = scratch.kinds.data();
    for (std::size_t k = 0; k < numbers.count; ++k) fill_kinds(grid(k), kinds + numbers.offsets[k]);
    stamp = ++scratch.stamp;
    nodes = scratch.nodes.data();
  }

  void view_floors() {
    views.resize(numbers.count);
    for (std::size_t k = 0; k < numbers.count; ++k) {
      const NavGrid& g = grid(k);
      FloorView& v = views[k];
      v = {&g, numbers.offsets[k], g.cell, std::numbers::sqrt2 * g.cell, g.cell / 0.4,
           (std::numbers::sqrt2 * g.cell) / 0.4, {}};
      for (int s = 0; s < 8; ++s)
        v.offset[s] = static_cast<std::ptrdiff_t>(nav::NEIGHBOUR_DY[s]) * static_cast<std::ptrdiff_t>(g.cols) +
                      nav::NEIGHBOUR_DX[s];
    }
  }

  // The links between floors that stand on cells of their floors, both
  // ways, and the nodes they start from stamped.
  void join_links() {
    const std::vector<FloorLink>& links = fs.links;
    const std::vector<std::size_t>& offsets = numbers.offsets;
    edges.reserve(2 * links.size());
    for (const FloorLink& l : links) {
      if (l.from_floor >= numbers.count || l.to_floor >= numbers.count || l.from_cell >= grid(l.from_floor).size() ||
          l.to_cell >= grid(l.to_floor).size())
        continue;
      const std::size_t a = offsets[l.from_floor] + l.from_cell, b = offsets[l.to_floor] + l.to_cell;
      edges.push_back({a, b, l.cost});
      edges.push_back({b, a, l.cost});
    }
    std::stable_sort(edges.begin(), edges.end(),
                     [](const EdgeTo& x, const EdgeTo& y) { return std::pair{x.from, x.to} < std::pair{y.from, y.to}; });
    linked = scratch.linked.data();
    for (const EdgeTo& e : edges) linked[e.from] = stamp;
    for (std::size_t e = 0; e < edges.size(); ++e)
      if (edges[e].from < offsets[1] && (e == 0 || edges[e - 1].from != edges[e].from)) ++hull_links;
  }

  // Aimed: a hull node's key in the open list is its distance plus a bound
  // under the rest of the way off the hull, 0.999 of the least over the
  // hull cells a link starts from of the eight-way distance there (whole
  // steps cost a cell, diagonals 1.41421356 of one, both at most what a
  // step costs) and the cheapest link from there; other floors' nodes keep
  // their distance as key. Along any step or link the bound falls by at
  // most 0.999 of what the step costs, every cost being at least a cell or
  // 1e-6 (a link of less is searched plainly), far above the rounding of
  // the sums, so a node's key lies strictly below the keys of the nodes
  // after it on any cheapest walk. Then every node is settled at its final
  // distance (the one the plain search gives, the least over walks of the
  // rounded sums), in the order of (key, index); the goals, on other
  // floors, settle in the plain order of (distance, index), so the walk
  // ends at the same cell. Each cell of the walk is reached again the way
  // the plain search first reached it (`plain_way_back`).
  void aim_at_exits() {
    std::vector<Exit>& exits = scratch.exits;
    exits.clear();
    // Links of no cost, or of none that is a number, would leave no room
    // under the rounding: the walk is then searched plainly.
    const bool links_fit =
        std::all_of(edges.begin(), edges.end(), [](const EdgeTo& e) { return e.cost >= 1e-6 && e.cost < inf; });
    if (aimed && !hull_serves && links_fit)
      for (std::size_t e = 0; e < edges.size() && edges[e].from < numbers.offsets[1]; ++e) {
        const std::size_t at = edges[e].from;
        if (e > 0 && edges[e - 1].from == at) {
          if (edges[e].cost < exits.back().cost) exits.back().cost = edges[e].cost;
          continue;
        }
        exits.push_back({static_cast<double>(at % grid(0).cols), static_cast<double>(at / grid(0).cols), edges[e].cost});
      }
    aim = !exits.empty();
    hull_cell = grid(0).cell;
  }

  // The bound under the rest of the way off the hull from a hull cell.
  double bound(std::ptrdiff_t col, std::ptrdiff_t row) const {
    double least = inf;
    for (const Exit& x : scratch.exits) {
      const double dx = std::fabs(static_cast<double>(col) - x.col), dy = std::fabs(static_cast<double>(row) - x.row);
      const double b = ((dx < dy ? dy : dx) + 0.41421356 * (dx < dy ? dx : dy)) * hull_cell + x.cost;
      if (b < least) least = b;
    }
    return 0.999 * least;
  }

  // A node not met yet in this search (its byte, already read for the
  // step, says so; its distance is not read then), or met at a greater
  // distance, takes this one.
  [[gnu::always_inline]] bool improves(std::size_t to, std::uint8_t kind, double fresh, std::size_t from) {
    RouteNode& t = nodes[to];
    if ((kind & CELL_MET) && !(t.dist > fresh)) return false;
    t = {fresh, static_cast<std::uint32_t>(from)};
    kinds[to] = kind | CELL_MET;
    return true;
  }

  void close_hull() {
    scratch.heap.drop_below(numbers.offsets[1]);
    hull_closed = true;
  }

  // Asks every tier not met yet whether the settled node meets it; true
  // once the best tier is met.
  bool meets_tiers(std::size_t node, std::size_t k, std::size_t c) {
    std::vector<std::size_t>& found = scratch.found;
    const Vec2 here_centre = views[k].grid->centre(c);
    for (std::size_t t = 0; t < tiers.size(); ++t)
      if (found[t] == nav::NO_CELL && tiers[t](k, here_centre)) found[t] = node;
    return found[0] != nav::NO_CELL;
  }

  // The settled node (floor k, cell c, its byte `here`, at distance d)
  // steps on to its eight neighbours.
  void step_to_neighbours(std::size_t node, std::size_t k, std::size_t c, std::uint8_t here, double d) {
    const FloorView& v = views[k];
    const NavGrid& g = *v.grid;
    const std::uint16_t here_door = here & CELL_DOOR ? g.door_of(c) : nav::NO_DOOR;
    const bool aim_here = aim && k == 0;
    const std::ptrdiff_t col = (here & CELL_EDGE) || aim_here ? static_cast<std::ptrdiff_t>(c % g.cols) : 0;
    const std::ptrdiff_t row = (here & CELL_EDGE) || aim_here ? static_cast<std::ptrdiff_t>(c / g.cols) : 0;
    // One neighbour: `s` is a constant in the unrolled loops below, so
    // its offset's sign and whether it is diagonal are known there.
    const auto step_to = [&](int s) __attribute__((always_inline)) {
      const std::size_t nb = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(node) + v.offset[s]);
      const std::uint8_t there = kinds[nb];
      if (!(there & CELL_FLOOR)) return;
      const bool diagonal = s >= 4;
      // The side cells: this row in the neighbour's column, and the neighbour's row in this column.
      if (diagonal && (!(kinds[static_cast<std::ptrdiff_t>(node) + nav::NEIGHBOUR_DX[s]] & CELL_PASSES) ||
                       !(kinds[static_cast<std::ptrdiff_t>(node) + v.offset[s] - nav::NEIGHBOUR_DX[s]] & CELL_PASSES)))
        return;
      const double step = there & CELL_CRAMPED ? (diagonal ? v.diagonal_cramped : v.straight_cramped)
                                               : (diagonal ? v.diagonal : v.straight);
      double fresh = step + d;
      if (there & CELL_DOOR) {
        const std::uint16_t dn = g.door_of(nb - v.base);
        if (here_door != dn) {
          if (k != 0) return;  // turret doorways are entered only from their own doorway
          const std::optional<double> cost = door_cost(dn);
          if (!cost) return;
          if (!(*cost >= 0.0)) unsure = true;
          fresh = fresh + *cost;
        }
      }
      if (improves(nb, there, fresh, node))
        scratch.heap.push(aim_here ? fresh + bound(col + nav::NEIGHBOUR_DX[s], row + nav::NEIGHBOUR_DY[s]) : fresh, nb);
    };
    if (!(here & CELL_EDGE)) {
#pragma GCC unroll 8
      for (int s = 0; s < 8; ++s) step_to(s);
    } else {
      // Off the grid's edge a neighbour may be off the grid.
      for (int s = 0; s < 8; ++s) {
        const std::ptrdiff_t nc = col + nav::NEIGHBOUR_DX[s], nr = row + nav::NEIGHBOUR_DY[s];
        if (nc < 0 || nr < 0 || nc >= static_cast<std::ptrdiff_t>(g.cols) || nr >= static_cast<std::ptrdiff_t>(g.rows))
          continue;
        step_to(s);
      }
    }
  }

  // The settled node, at distance d, steps along the links that start there.
  void follow_links(std::size_t node, double d) {
    auto it = std::partition_point(edges.begin(), edges.end(), [&](const EdgeTo& e) { return e.from < node; });
    for (; it != edges.end() && it->from == node; ++it) {
      if (!(kinds[it->to] & CELL_PASSES)) continue;
      const double fresh = it->cost + d;
      if (!improves(it->to, kinds[it->to], fresh, node)) continue;
      const std::size_t cols = grid(0).cols;
      scratch.heap.push(aim && it->to < numbers.offsets[1] ? fresh + bound(static_cast<std::ptrdiff_t>(it->to % cols),
                                                                           static_cast<std::ptrdiff_t>(it->to / cols))
                                                           : fresh,
                        it->to);
    }
  }

  // The search proper: nodes settled in the order of their keys, each
  // asked for the tiers and stepping on, until the best tier is met or the
  // open list runs dry. Gives the node that met the best tier, or NO_CELL.
  std::size_t settle_nodes() {
    scratch.found.assign(tiers.size(), nav::NO_CELL);
    nav::MinHeap& heap = scratch.heap;
    heap.clear();
    nodes[start] = {0.0, nav::NONE};
    kinds[start] |= CELL_MET;
    heap.push(0.0, start);
    while (!heap.empty()) {
      const std::size_t node = heap.pop();
      // Every node in the open list was met; the first time it comes off
      // the list its distance is final, and any later time is stale.
      if (kinds[node] & CELL_DONE) continue;
      const auto [k, c] = numbers.split(node);
      if (hull_closed && k == 0) continue;
      kinds[node] |= CELL_DONE;
      const double d = nodes[node].dist;
      const bool closes_hull = !hull_serves && k == 0 && linked[node] == stamp && ++hull_links_settled == hull_links;
      const std::uint8_t here = kinds[node];
      if (node != start) {
        // A hull cell that serves no tier is not asked: most of a search
        // for a goal aboard is spent on the hull.
        if ((hull_serves || k != 0) && meets_tiers(node, k, c)) return scratch.found[0];
        if (!(here & CELL_PASSES)) {
          if (closes_hull) close_hull();
          continue;
        }
      }
      step_to_neighbours(node, k, c, here, d);
      if (linked[node] == stamp) follow_links(node, d);
      if (closes_hull) close_hull();
    }
    return nav::NO_CELL;
  }

  // The best tier met nowhere: the first lower tier met, at the start or
  // at the node that met it; NO_CELL when none was.
  std::size_t lower_tier_end() const {
    if (tiers.size() == 1) return nav::NO_CELL;
    std::size_t end = nav::NO_CELL;
    for (std::size_t t = 1; t < tiers.size() && end == nav::NO_CELL; ++t) {
      if (tiers[t](floor, grid(floor).centre(cell))) end = start;
      else if (scratch.found[t] != nav::NO_CELL) end = scratch.found[t];
    }
    return end;
  }

  // The way back from a node of the walk as the plain search leaves it:
  // of the nodes this one stepped on from (settled, and passing on or the
  // start), those whose step gives this one's distance, the least in
  // (distance, index). All such were settled before it. NONE when there is
  // no such node.
  std::size_t plain_way_back(std::size_t at) const {
    const auto [k, c] = numbers.split(at);
    const FloorView& v = views[k];
    const NavGrid& g = *v.grid;
    const std::uint8_t there = kinds[at];
    const double want = nodes[at].dist;
    const std::uint16_t dn = there & CELL_DOOR ? g.door_of(c) : nav::NO_DOOR;
    std::size_t best = nav::NONE;
    const auto offer = [&](std::size_t from, double fresh) {
      if (fresh != want || !(kinds[from] & CELL_DONE) || (from != start && !(kinds[from] & CELL_PASSES))) return;
      if (best == nav::NONE || nodes[from].dist < nodes[best].dist ||
          (nodes[from].dist == nodes[best].dist && from < best))
        best = from;
    };
    const std::ptrdiff_t col = static_cast<std::ptrdiff_t>(c % g.cols), row = static_cast<std::ptrdiff_t>(c / g.cols);
    for (int s = 0; s < 8; ++s) {
      // The node whose neighbour s this one is.
      const std::ptrdiff_t fc = col - nav::NEIGHBOUR_DX[s], fr = row - nav::NEIGHBOUR_DY[s];
      if (fc < 0 || fr < 0 || fc >= static_cast<std::ptrdiff_t>(g.cols) || fr >= static_cast<std::ptrdiff_t>(g.rows)) continue;
      const std::size_t from = v.base + static_cast<std::size_t>(fr) * g.cols + static_cast<std::size_t>(fc);
      if (!(kinds[from] & CELL_DONE)) continue;
      const bool diagonal = s >= 4;
      if (diagonal && (!(kinds[static_cast<std::ptrdiff_t>(from) + nav::NEIGHBOUR_DX[s]] & CELL_PASSES) ||
                       !(kinds[static_cast<std::ptrdiff_t>(at) - nav::NEIGHBOUR_DX[s]] & CELL_PASSES)))
        continue;
      const double step = there & CELL_CRAMPED ? (diagonal ? v.diagonal_cramped : v.straight_cramped)
                                               : (diagonal ? v.diagonal : v.straight);
      double fresh = step + nodes[from].dist;
      if (there & CELL_DOOR) {
        const std::uint16_t from_door = kinds[from] & CELL_DOOR ? g.door_of(from - v.base) : nav::NO_DOOR;
        if (from_door != dn) {
          if (k != 0) continue;
          const std::optional<double> cost = door_cost(dn);
          if (!cost) continue;
          fresh = fresh + *cost;
        }
      }
      offer(from, fresh);
    }
    // Links come in both directions at the same cost.
    if (linked[at] == stamp && (there & CELL_PASSES)) {
      auto it = std::partition_point(edges.begin(), edges.end(), [&](const EdgeTo& e) { return e.from < at; });
      for (; it != edges.end() && it->from == at; ++it) offer(it->to, it->cost + nodes[it->to].dist);
    }
    return best;
  }

  // The aimed search's walk laid again as the plain search leaves it;
  // false where a node of the walk has no such way back.
  bool retrace_plainly(std::size_t end) {
    for (std::size_t at = end; at != start;) {
      const std::size_t best = plain_way_back(at);
      if (best == nav::NONE) return false;
      nodes[at].prev = static_cast<std::uint32_t>(best);
      at = best;
    }
    return true;
  }

  // The search, then the walk to the node it ended at as (floor, cell)
  // pairs from the start.
  Searched walk(std::vector<std::pair<std::size_t, std::size_t>>& path) {
    gather_tables();
    view_floors();
    join_links();
    aim_at_exits();
    std::size_t end = settle_nodes();
    if (unsure) return Searched::Again;
    if (end == nav::NO_CELL) {
      end = lower_tier_end();
      if (end == nav::NO_CELL) return Searched::None;
    }
    if (aim && !retrace_plainly(end)) return Searched::Again;
    for (std::size_t at = end; at != nav::NONE; at = nodes[at].prev) {
      path.push_back(numbers.split(at));
      if (at == start) break;
    }
    std::reverse(path.begin(), path.end());
    return Searched::Walk;
  }
};

RouteScratch& route_scratch() {
  thread_local RouteScratch scratch;
  return scratch;
}

// The walk as legs, one at every change of floor: each leg's path
// straightened, the hull's doors the walk passes, and whether the walk
// climbs onto the leg.
JointRoute legs_of(const Floors& fs, const std::vector<std::pair<std::size_t, std::size_t>>& path) {
  JointRoute route;
  for (std::size_t i = 0; i < path.size();) {
    std::size_t j = i;
    std::vector<std::size_t> cells;
    while (j < path.size() && path[j].first == path[i].first) cells.push_back(path[j++].second);
    const std::size_t k = path[i].first;
    const NavGrid& g = fs.grid(k);
    if (k == 0)
      for (const std::size_t d : g.doors_on(cells))
        if (std::find(route.doors.begin(), route.doors.end(), d) == route.doors.end()) route.doors.push_back(d);
    JointRoute::Leg leg;
    leg.floor = k;
    if (k != 0) leg.mount = fs.floors[k - 1].floor->mount;
    leg.path = g.straighten(cells);
    bool climb = false;
    if (i > 0) {
      const auto a = path[i - 1], b = path[i];
      for (const FloorLink& l : fs.links) {
        if (!l.climb) continue;
        const std::pair from{l.from_floor, l.from_cell}, to{l.to_floor, l.to_cell};
        if ((from == a && to == b) || (from == b && to == a)) climb = true;
      }
    }
    route.legs.push_back(std::move(leg));
    route.climbs.push_back(climb);
    i = j;
  }
  return route;
}

}  // namespace

std::optional<JointRoute> Floors::route_tiers(std::size_t floor, std::size_t cell, std::span<const GoalTest> tiers,
                                              const NavGrid::DoorCost& door_cost, bool hull_serves) const {
  return nav::route_across(*this, floor, cell, tiers, door_cost, hull_serves, true);
}

std::optional<JointRoute> nav::route_across(const Floors& fs, std::size_t floor, std::size_t cell,
                                            std::span<const Floors::GoalTest> tiers, const NavGrid::DoorCost& door_cost,
                                            bool hull_serves, bool aimed) {
  if (floor >= fs.floors.size() + 1 || tiers.empty() || !fs.grid(floor).is_floor(cell)) return std::nullopt;
  const FloorNodes numbers(fs);
  std::vector<std::pair<std::size_t, std::size_t>> path;
  if (tiers[0](floor, fs.grid(floor).centre(cell))) {
    path.emplace_back(floor, cell);
  } else {
    CrossSearch search{fs, numbers, tiers, door_cost, hull_serves, aimed, floor, cell, numbers.offsets[floor] + cell,
                       route_scratch()};
    switch (search.walk(path)) {
      case Searched::Walk: break;
      case Searched::None: return std::nullopt;
      case Searched::Again: return route_across(fs, floor, cell, tiers, door_cost, hull_serves, false);
    }
  }
  return legs_of(fs, path);
}

}  // namespace sim

/*
 * Turns obstacles into a graph of corner nodes joined by straight links, and searches it with A*.
 * `build` must fill the pieces, cores, grid and sizes before its first corner, because `usable`
 * and `try_link` read them. Line tests go through `open`, which takes the sorted index lists that
 * `skips_for` makes. `route`, `clear` and `with_extra` are const, so a finished graph can serve
 * many callers at once.
 */
#include "sim/ai/nav_graph.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

#include "sim/core/minmax.hpp"

namespace sim {

namespace {

// Bounds a cross product, not a distance: a line running along an outline edge gives about 0 and
// must still count as tangent.
constexpr double tangent_slack = 1e-9;
// Holds nodes off the grown outlines, so that a link along an edge does not graze its own piece
// through rounding.
constexpr double corner_push = 0.25;  // m beyond the grown piece

// `listed` searches by halving, so it needs ascending order. Duplicates arise when both ends of a
// search lie in one piece.
void sort_unique(std::vector<std::size_t>& v) {
  std::sort(v.begin(), v.end());
  v.erase(std::unique(v.begin(), v.end()), v.end());
}

bool listed(std::span<const std::size_t> sorted, std::size_t i) {
  return std::binary_search(sorted.begin(), sorted.end(), i);
}

// The line through P towards Q passes into the piece at P when P's two
// neighbouring corners lie strictly on opposite sides of it.
bool enters_at(Vec2 p, Vec2 q, const std::pair<Vec2, Vec2>& side) {
  // With p (0,0), q (1,0) and neighbours (1,1) and (1,-1), the products are 1 and -1, so the line
  // enters. Neighbours at (-1,1) and (-1,-1) are refused too: a shortest way never bends at such a
  // corner.
  const double s1 = geom::cross(q - p, side.first - p);
  const double s2 = geom::cross(q - p, side.second - p);
  return (s1 > tangent_slack && s2 < -tangent_slack) || (s1 < -tangent_slack && s2 > tangent_slack);
}

// One entry of the A* open set. Priorities are never negative, so their bit
// patterns order as the numbers do (and a NaN still has a place).
struct OpenEntry {
  std::uint64_t priority = 0;
  std::size_t state = 0;
};
// The heap's "less": std::push_heap keeps the greatest first, so the order
// is reversed to take the least priority, then the least state index.
bool after(const OpenEntry& a, const OpenEntry& b) {
  // The index settles ties, so the choice between equally long routes does not hang on the
  // library's heap layout.
  return a.priority != b.priority ? a.priority > b.priority : a.state > b.state;
}

}  // namespace

namespace nav_graph {

bool inside(const ConvexPiece& piece, Vec2 p) {
  // Written as a negated test so that a NaN coordinate counts as outside.
  if (!(p.x > piece.min.x && p.x < piece.max.x && p.y > piece.min.y && p.y < piece.max.y)) return false;
  const std::size_t edges = std::min(piece.points.size(), piece.normals.size());
  for (std::size_t i = 0; i < edges; ++i)
    if (!(geom::dot(p - piece.points[i], piece.normals[i]) < 0.0)) return false;
  return true;
}

std::vector<std::pair<Vec2, std::pair<Vec2, Vec2>>> corners(const ConvexPiece& piece) {
  const ConvexPiece out = piece.grown(corner_push);
  const std::size_t n = out.points.size();
  std::vector<std::pair<Vec2, std::pair<Vec2, Vec2>>> list;
  list.reserve(n);
  // Adding n before subtracting 1 keeps the unsigned index from wrapping: with n = 4, corner 0
  // gets neighbours 3 and 1.
  for (std::size_t i = 0; i < n; ++i)
    list.push_back({out.points[i], {out.points[(i + n - 1) % n], out.points[(i + 1) % n]}});
  return list;
}

std::vector<ConvexPiece> obstacle_parts(std::span<const Obstacle> obstacles) {
  std::vector<ConvexPiece> parts;
  for (const Obstacle& o : obstacles)
    for (std::vector<Vec2>& part : o.world_pieces()) parts.emplace_back(std::move(part));
  return parts;
}

std::vector<ConvexPiece> obstacle_blocks(std::span<const Obstacle> obstacles, double margin) {
  std::vector<ConvexPiece> blocks;
  // One block per part, in the same order: `open` relies on `pieces[i]` having been grown from
  // `cores[i]`.
  for (const ConvexPiece& part : obstacle_parts(obstacles)) blocks.push_back(part.grown(margin));
  return blocks;
}

}  // namespace nav_graph

// ---- Building -----------------------------------------------------------------

NavGraph NavGraph::build(std::span<const Obstacle> obstacles, double half_size, double clearance) {
  NavGraph g;
  g.cores = nav_graph::obstacle_parts(obstacles);
  g.pieces = nav_graph::obstacle_blocks(obstacles, clearance);
  std::vector<Aabb> boxes;
  boxes.reserve(g.pieces.size());
  for (const ConvexPiece& p : g.pieces) boxes.push_back({p.min, p.max});
  g.grid = Grid(std::move(boxes));
  g.clearance = clearance;
  g.half_size = half_size;

  for (const ConvexPiece& piece : g.pieces) {
    for (const auto& [corner, side] : nav_graph::corners(piece)) {
      if (!g.usable(corner)) continue;
      g.nodes.push_back(corner);
      g.sides.push_back(side);
      g.alive.push_back(1);
      g.links.emplace_back();
    }
  }
  // Visits each pair once, since `try_link` writes both directions; 4 nodes make 6 tries.
  for (std::size_t i = 0; i < g.nodes.size(); ++i)
    for (std::size_t j = i + 1; j < g.nodes.size(); ++j) g.try_link(i, j);
  return g;
}

bool NavGraph::usable(Vec2 p) const {
  // With a half size of 100 and a clearance of 1.5, coordinates up to 98.5 pass, the limit
  // included.
  const double limit = half_size - clearance;
  if (!(std::fabs(p.x) <= limit && std::fabs(p.y) <= limit)) return false;
  for (std::size_t i : grid.query_box(p, p))
    if (nav_graph::inside(pieces[i], p)) return false;
  for (const ConvexPiece& e : extra)
    if (nav_graph::inside(e, p)) return false;
  return true;
}

// Does not look for an existing link, so a pair must be offered only once.
void NavGraph::try_link(std::size_t i, std::size_t j) {
  const Vec2 p = nodes[i];
  const Vec2 q = nodes[j];
  // The cheap tangency tests first: most pairs fail them.
  if (enters_at(p, q, sides[i]) || enters_at(q, p, sides[j])) return;
  // Nodes have passed `usable` and lie in no piece, so nothing needs passing over.
  if (!open(p, q, NavSkips{})) return;
  const double length = geom::length(q - p);
  links[i].push_back({static_cast<std::uint32_t>(j), length});
  links[j].push_back({static_cast<std::uint32_t>(i), length});
}

bool NavGraph::open(Vec2 a, Vec2 b, const NavSkips& skips) const {
  // Blocked is blocked whichever piece is met first: no list of them is made.
  const bool blocked = grid.any_on_segment(a, b, 0.0, [&](std::size_t i) {
    // A skipped piece still blocks through its core, unless the core holds an end too. With a
    // clearance of 2, a vehicle 1 m from a wall may drive away but not through it.
    if (listed(skips.pieces, i)) return !listed(skips.cores, i) && cores[i].crosses(a, b);
    return pieces[i].crosses(a, b);
  });
  if (blocked) return false;
  for (std::size_t i = 0; i < extra.size(); ++i) {
    // Extra pieces have no core, so a skipped one does not block at all.
    if (listed(skips.extra, i)) continue;
    if (extra[i].crosses(a, b)) return false;
  }
  return true;
}

NavSkips NavGraph::skips_for(std::span<const Vec2> ends) const {
  NavSkips skips;
  for (const Vec2& p : ends) {
    for (std::size_t i : grid.query_box(p, p)) {
      if (!nav_graph::inside(pieces[i], p)) continue;
      skips.pieces.push_back(i);
      if (nav_graph::inside(cores[i], p)) skips.cores.push_back(i);
    }
    for (std::size_t i = 0; i < extra.size(); ++i)
      if (nav_graph::inside(extra[i], p)) skips.extra.push_back(i);
  }
  sort_unique(skips.pieces);
  sort_unique(skips.cores);
  sort_unique(skips.extra);
  return skips;
}

// ---- Queries ------------------------------------------------------------------

std::optional<std::vector<Vec2>> NavGraph::route(Vec2 from, Vec2 to) const {
  const Vec2 ends[] = {from, to};
  const NavSkips skips = skips_for(ends);
  const auto is_open = [&](Vec2 a, Vec2 b) { return open(a, b, skips); };
  if (is_open(from, to)) return std::vector<Vec2>{to};

  const std::size_t n = nodes.size();
  // The two ends become states just past the nodes (10 nodes give 10 and 11), which leaves the
  // shared graph untouched.
  const std::size_t start = n;
  const std::size_t goal = n + 1;
  const auto position = [&](std::size_t s) { return s == start ? from : s == goal ? to : nodes[s]; };

  std::vector<double> dist(n + 2, inf);
  std::vector<std::size_t> previous(n + 2, n + 2);
  std::vector<std::uint8_t> closed(n + 2, 0);
  std::vector<OpenEntry> heap;
  const auto push = [&](double priority, std::size_t s) {
    heap.push_back({std::bit_cast<std::uint64_t>(priority), s});
    std::push_heap(heap.begin(), heap.end(), after);
  };
  const auto relax = [&](std::size_t s, std::size_t u, double d) {
    const double via = dist[u] + d;
    // An equal length is refused, so the first way found stays; a NaN length is refused as well.
    if (!(via < dist[s])) return;
    dist[s] = via;
    previous[s] = u;
    // The straight distance to the goal never exceeds the way left, so the goal's length is
    // settled when it is popped.
    push(via + geom::length(position(s) - to), s);
  };

  dist[start] = 0.0;
  push(geom::length(from - to), start);
  while (!heap.empty()) {
    std::pop_heap(heap.begin(), heap.end(), after);
    const std::size_t u = heap.back().state;
    heap.pop_back();
    // An improved state is pushed again rather than moved in the heap; its older entries are
    // dropped here.
    if (closed[u]) continue;
    closed[u] = 1;
    if (u == goal) break;
    if (u == start) {
      for (std::size_t k = 0; k < n; ++k)
        if (alive[k] && is_open(from, nodes[k])) relax(k, start, geom::length(nodes[k] - from));
      // The start has no entry in `links`, so reading it below would run past the end.
      continue;
    }
    for (const NavLink& link : links[u]) relax(link.to, u, link.length);
    // The goal is tested only from nodes actually expanded, which saves line tests.
    if (alive[u] && is_open(nodes[u], to)) relax(goal, u, geom::length(to - nodes[u]));
  }

  if (!(dist[goal] < inf)) return std::nullopt;
  std::vector<Vec2> way;
  for (std::size_t s = goal; s != start; s = previous[s]) way.push_back(position(s));
  std::reverse(way.begin(), way.end());
  return way;
}

bool NavGraph::clear(Vec2 a, Vec2 b) const {
  // Only a is given, so a piece holding b is still tested in full, unlike in `route`.
  const Vec2 ends[] = {a};
  return open(a, b, skips_for(ends));
}

NavGraph NavGraph::with_extra(std::vector<ConvexPiece> more) const {
  NavGraph g = *this;
  for (std::size_t k = 0; k < g.nodes.size(); ++k) {
    if (!g.alive[k]) continue;
    for (const ConvexPiece& e : more)
      if (nav_graph::inside(e, g.nodes[k])) {
        // Dead nodes keep their place, because links name nodes by index.
        g.alive[k] = 0;
        break;
      }
  }
  // Needs a second pass: a link may lead to a later node, whose flag must already be final.
  for (std::size_t k = 0; k < g.nodes.size(); ++k) {
    if (!g.alive[k]) {
      g.links[k].clear();
      continue;
    }
    std::erase_if(g.links[k], [&](const NavLink& link) {
      if (!g.alive[link.to]) return true;
      for (const ConvexPiece& e : more)
        if (e.crosses(g.nodes[k], g.nodes[link.to])) return true;
      return false;
    });
  }
  // Must come before the new corners, as `usable` and `try_link` read `extra`.
  g.extra = std::move(more);
  for (std::size_t e = 0; e < g.extra.size(); ++e) {
    for (const auto& [corner, side] : nav_graph::corners(g.extra[e])) {
      if (!g.usable(corner)) continue;
      const std::size_t fresh = g.nodes.size();
      g.nodes.push_back(corner);
      g.sides.push_back(side);
      g.alive.push_back(1);
      g.links.emplace_back();
      // Covers the new corners added before this one as well, so they link among themselves.
      for (std::size_t k = 0; k < fresh; ++k)
        if (g.alive[k]) g.try_link(fresh, k);
    }
  }
  return g;
}

}  // namespace sim

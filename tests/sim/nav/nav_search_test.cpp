// Cheapest walks on one walking grid: fall-back goals, door costs, corner
// rules, straightening, random grids checked against brute force, and the
// search aimed at a goal box against the plain one.

#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <limits>

#include "sim/core/rng.hpp"
#include "sim/fittings/door.hpp"
#include "sim/nav/door_rules.hpp"
#include "sim/nav/nav_grid.hpp"

// A namespace of its own: test files are compiled together in batches.
namespace sim::nav_search_test {
namespace {

using nav::NONE;

// A grid drawn row by row (first string = lowest row): '.' clear, 'c' close,
// 't' tight, '#' no floor, digits: clear cells of that door. 0.1 m cells.
NavGrid picture(const std::vector<std::string>& lines) {
  NavGrid g;
  g.rows = lines.size();
  g.cols = lines[0].size();
  g.cell = 0.1;
  const std::size_t n = g.cols * g.rows;
  g.piece.assign(n, NONE);
  g.tier.assign(n, 0);
  std::vector<std::uint8_t> walkable(n, 0);
  std::size_t doors = 0;
  for (const auto& l : lines)
    for (const char ch : l)
      if (ch >= '0' && ch <= '9') doors = std::max<std::size_t>(doors, static_cast<std::size_t>(ch - '0') + 1);
  if (doors) g.door.assign(n, nav::NO_DOOR);
  for (std::size_t r = 0; r < g.rows; ++r)
    for (std::size_t c = 0; c < g.cols; ++c) {
      const std::size_t i = r * g.cols + c;
      const char ch = lines[r][c];
      if (ch == '#') continue;
      walkable[i] = 1;
      g.tier[i] = ch == 'c' ? 1 : ch == 't' ? 2 : 0;
      if (ch >= '0' && ch <= '9') g.door[i] = static_cast<std::uint16_t>(ch - '0');
    }
  g.label(walkable, doors);
  return g;
}

NavGrid::GoalTest at_cell(const NavGrid& g, std::size_t c) {
  const Vec2 p = g.centre(c);
  return [p](Vec2 q) { return q == p; };
}

const NavGrid::DoorCost free_doors = [](std::size_t) { return std::optional<double>(0.0); };

std::optional<std::vector<std::size_t>> search(const NavGrid& g, std::size_t start, std::vector<NavGrid::GoalTest> tiers,
                                               const NavGrid::DoorCost& cost = free_doors) {
  return g.search_tiers(start, tiers, cost);
}

TEST(NavSearch, StartsAndFallBacks) {
  const NavGrid g = picture({".....", "..#..", "..#.."});
  EXPECT_EQ(search(g, 0, {at_cell(g, 0)}), (std::vector<std::size_t>{0}));
  EXPECT_EQ(search(g, 2 * 5 + 2, {at_cell(g, 0)}), std::nullopt);  // not floor
  EXPECT_EQ(search(g, 99, {at_cell(g, 0)}), std::nullopt);
  EXPECT_EQ(search(g, 0, {}), std::nullopt);
  // A start meeting only the fall-back still searches; the wanted goal wins when reachable.
  const auto far = search(g, 0, {at_cell(g, 4), at_cell(g, 0)});
  ASSERT_TRUE(far);
  EXPECT_EQ(far->back(), 4u);
  const auto back = search(g, 0, {[](Vec2) { return false; }, at_cell(g, 0)});
  EXPECT_EQ(back, (std::vector<std::size_t>{0}));
  // The first fall-back met is the cheapest cell of its tier.
  const auto fall = search(g, 0, {[](Vec2) { return false; }, [&](Vec2 p) { return p.x > 0.25; }});
  ASSERT_TRUE(fall);
  EXPECT_EQ(fall->back(), 3u);
  // Two equally cheap goals: the lower cell index.
  const auto tie = search(g, 5 + 0, {[&](Vec2 p) { return p == g.centre(0) || p == g.centre(10); }});
  ASSERT_TRUE(tie);
  EXPECT_EQ(tie->back(), 0u);
}

TEST(NavSearch, CornersAndTightCells) {
  // The diagonal from (0,0) to (1,1) passes a missing side cell: the walk goes round.
  const NavGrid g = picture({".#", ".."});
  const auto p = search(g, 0, {at_cell(g, 3)});
  ASSERT_TRUE(p);
  EXPECT_EQ(*p, (std::vector<std::size_t>{0, 2, 3}));
  // A tight cell ends a walk but never lies inside one; a tight start still walks out.
  const NavGrid t = picture({"..t..", "#####"});
  EXPECT_TRUE(search(t, 0, {at_cell(t, 2)}));
  EXPECT_FALSE(search(t, 0, {at_cell(t, 4)}));
  EXPECT_TRUE(search(t, 2, {at_cell(t, 4)}));
}

TEST(NavSearch, DoorCosts) {
  const NavGrid g = picture({"..000.."});
  int asked = 0;
  const auto cost = [&](std::size_t d) {
    ++asked;
    EXPECT_EQ(d, 0u);
    return std::optional<double>(5.0);
  };
  const auto p = search(g, 0, {at_cell(g, 6)}, cost);
  ASSERT_TRUE(p);
  EXPECT_GE(asked, 1);
  const auto closed = search(g, 0, {at_cell(g, 6)}, [](std::size_t) { return std::optional<double>(); });
  EXPECT_FALSE(closed);
  const auto route = g.route_with(0, at_cell(g, 6), cost);
  ASSERT_TRUE(route);
  EXPECT_EQ(route->doors, (std::vector<std::size_t>{0}));
  EXPECT_EQ(route->points, (std::vector<Vec2>{g.centre(0), g.centre(6)}));
}

TEST(NavSearch, DoorRules) {
  std::vector<CompiledDoor> doors(2);
  doors[0].travel_time = 2.0;
  doors[1].travel_time = 4.0;
  const auto design = nav::design_door_cost(doors);
  EXPECT_EQ(design(1), 4.0);
  EXPECT_EQ(design(2), std::nullopt);
  std::vector<DoorState> states(3);
  states[0].open = 0.9999999995;
  states[0].mode = DoorMode::KeepClosed;  // fully open is free whatever its mode
  states[1].open = 0.5;
  const auto play = nav::play_door_cost(doors, states);
  EXPECT_EQ(play(0), 0.0);
  EXPECT_EQ(play(1), 2.0);
  EXPECT_EQ(play(2), std::nullopt);  // a state without a compiled door
  EXPECT_EQ(play(3), std::nullopt);  // no state
  states[1].part.broken = true;
  EXPECT_EQ(play(1), std::nullopt);
  states[1].part.broken = false;
  states[1].mode = DoorMode::KeepClosed;
  EXPECT_EQ(play(1), std::nullopt);
}

TEST(NavSearch, Straighten) {
  const NavGrid g = picture({".....", ".....", "....."});
  const std::size_t one[] = {3};
  EXPECT_EQ(g.straighten(one), (std::vector<Vec2>{g.centre(3)}));
  const std::size_t line[] = {0, 1, 2, 3, 4};
  EXPECT_EQ(g.straighten(line), (std::vector<Vec2>{g.centre(0), g.centre(4)}));
  // Round a wall: the corner point stays.
  const NavGrid w = picture({"...", "##.", "..."});
  const std::size_t around[] = {0, 1, 2, 5, 8, 7, 6};
  EXPECT_EQ(w.straighten(around), (std::vector<Vec2>{w.centre(0), w.centre(2), w.centre(8), w.centre(6)}));
}

// ---- random grids against brute force ----

double step_weight(const NavGrid& g, std::size_t to) { return g.tier[to] != 0 ? 1.0 / 0.4 : 1.0; }

// Every edge of the walk graph, by the search's own step rules; the least
// cost to each cell by relaxing all edges until nothing changes, and plain
// breadth-first reachability.
struct Brute {
  std::vector<double> dist;
  std::vector<std::uint8_t> seen;
};

Brute brute(const NavGrid& g, std::size_t start, const std::vector<double>& door_cost) {
  const std::size_t n = g.size();
  const auto pass = [&](std::size_t c) { return g.is_floor(c) && g.tier[c] < 2; };
  const auto edges = [&](std::size_t c, auto&& f) {
    if (c != start && !pass(c)) return;
    const int col = static_cast<int>(c % g.cols), row = static_cast<int>(c / g.cols);
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx) {
        if (!dx && !dy) continue;
        const int nc = col + dx, nr = row + dy;
        if (nc < 0 || nr < 0 || nc >= static_cast<int>(g.cols) || nr >= static_cast<int>(g.rows)) continue;
        const std::size_t nb = static_cast<std::size_t>(nr) * g.cols + static_cast<std::size_t>(nc);
        if (!g.is_floor(nb)) continue;
        if (dx && dy && (!pass(static_cast<std::size_t>(row) * g.cols + nc) || !pass(static_cast<std::size_t>(nr) * g.cols + col)))
          continue;
        double w = (dx && dy ? std::sqrt(2.0) : 1.0) * g.cell * step_weight(g, nb);
        const std::uint16_t d = g.door_of(nb);
        if (d != nav::NO_DOOR && g.door_of(c) != d) {
          if (door_cost[d] < 0) continue;
          w += door_cost[d];
        }
        f(nb, w);
      }
  };
  Brute b{std::vector<double>(n, std::numeric_limits<double>::infinity()), std::vector<std::uint8_t>(n, 0)};
  std::deque<std::size_t> queue{start};
  b.seen[start] = 1;
  while (!queue.empty()) {
    const std::size_t c = queue.front();
    queue.pop_front();
    edges(c, [&](std::size_t nb, double) {
      if (!b.seen[nb]) {
        b.seen[nb] = 1;
        queue.push_back(nb);
      }
    });
  }
  b.dist[start] = 0;
  for (bool changed = true; changed;) {
    changed = false;
    for (std::size_t c = 0; c < n; ++c) {
      if (!std::isfinite(b.dist[c])) continue;
      edges(c, [&](std::size_t nb, double w) {
        if (b.dist[c] + w < b.dist[nb] - 1e-12) {
          b.dist[nb] = b.dist[c] + w;
          changed = true;
        }
      });
    }
  }
  return b;
}

TEST(NavSearch, RandomGridsMatchBruteForce) {
  SplitMix64 rng{12345};
  int reached = 0, unreached = 0;
  for (int round = 0; round < 300; ++round) {
    const std::size_t cols = 3 + rng.next() % 8, rows = 3 + rng.next() % 8;
    std::vector<std::string> lines(rows, std::string(cols, '.'));
    for (auto& l : lines)
      for (char& ch : l) {
        const double u = rng.unit();
        ch = u < 0.2 ? '#' : u < 0.3 ? 'c' : u < 0.35 ? 't' : u < 0.42 ? static_cast<char>('0' + rng.next() % 3) : '.';
      }
    const NavGrid g = picture(lines);
    std::vector<std::size_t> floor;
    for (std::size_t c = 0; c < g.size(); ++c)
      if (g.is_floor(c)) floor.push_back(c);
    if (floor.size() < 2) continue;
    const std::vector<double> costs = {0.05, -1.0, 0.3};  // door 1 is closed
    const auto door_cost = [&](std::size_t d) {
      return costs[d] < 0 ? std::nullopt : std::optional<double>(costs[d]);
    };
    const std::size_t start = floor[rng.next() % floor.size()], goal = floor[rng.next() % floor.size()];
    if (start == goal) continue;
    const auto path = search(g, start, {at_cell(g, goal)}, door_cost);
    const Brute b = brute(g, start, costs);
    ASSERT_EQ(path.has_value(), std::isfinite(b.dist[goal])) << round;
    // Reachability by the walk rules is the search's own finding too.
    ASSERT_EQ(path.has_value(), b.seen[goal] != 0 && std::isfinite(b.dist[goal])) << round;
    if (!path) {
      ++unreached;
      continue;
    }
    ++reached;
    ASSERT_EQ(path->front(), start);
    ASSERT_EQ(path->back(), goal);
    // The path's own cost, step by step, is the least cost.
    double cost = 0.0;
    for (std::size_t i = 1; i < path->size(); ++i) {
      const std::size_t a = (*path)[i - 1], c = (*path)[i];
      const long dc = static_cast<long>(c % g.cols) - static_cast<long>(a % g.cols);
      const long dr = static_cast<long>(c / g.cols) - static_cast<long>(a / g.cols);
      ASSERT_LE(std::labs(dc), 1);
      ASSERT_LE(std::labs(dr), 1);
      if (i + 1 < path->size()) {
        ASSERT_LT(g.tier[c], 2) << "a tight cell inside a walk";
      }
      cost += ((dc && dr) ? std::sqrt(2.0) : 1.0) * g.cell * step_weight(g, c);
      const std::uint16_t d = g.door_of(c);
      if (d != nav::NO_DOOR && g.door_of(a) != d) cost += costs[d];
    }
    EXPECT_NEAR(cost, b.dist[goal], 1e-9) << round;
  }
  EXPECT_GT(reached, 50);
  EXPECT_GT(unreached, 10);
}

TEST(NavSearch, AnAimedSearchIsThePlainOne) {
  // Random grids, half of them mirrored left to right so that walks tie;
  // goals of one cell or of a box of cells, with fall-backs; doors free,
  // closed, costly, and one of negative cost (the aimed search then
  // searches plainly).
  SplitMix64 rng{777};
  std::size_t walks = 0, long_walks = 0;
  for (int round = 0; round < 400; ++round) {
    const std::size_t cols = 4 + rng.next() % 20, rows = 4 + rng.next() % 20;
    std::vector<std::string> lines(rows, std::string(cols, '.'));
    for (auto& l : lines)
      for (char& ch : l) {
        const double u = rng.unit();
        ch = u < 0.18 ? '#' : u < 0.26 ? 'c' : u < 0.3 ? 't' : u < 0.36 ? static_cast<char>('0' + rng.next() % 3) : '.';
      }
    if (round % 2 == 0)
      for (auto& l : lines)
        for (std::size_t c = 0; c < cols / 2; ++c) l[cols - 1 - c] = l[c];
    const NavGrid g = picture(lines);
    std::vector<std::size_t> floor;
    for (std::size_t c = 0; c < g.size(); ++c)
      if (g.is_floor(c)) floor.push_back(c);
    if (floor.size() < 2) continue;
    const std::vector<double> costs = round % 5 == 4 ? std::vector<double>{0.0, -0.05, 0.2} : std::vector<double>{0.0, 0.3, 0.07};
    const bool shut = round % 3 == 0;  // door 1 closed
    const NavGrid::DoorCost door_cost = [&](std::size_t d) {
      return shut && d == 1 ? std::nullopt : std::optional<double>(costs[d]);
    };
    const std::size_t start = floor[rng.next() % floor.size()];
    const std::size_t goal = floor[rng.next() % floor.size()];
    const Vec2 at = g.centre(goal);
    // A box of cells about a random one, and a smaller one inside it.
    const Vec2 mid = g.centre(floor[rng.next() % floor.size()]);
    const double half = 0.1 * static_cast<double>(rng.next() % 4);
    const NavGrid::Rect box{mid - Vec2{half, half}, mid + Vec2{half, half}};
    const auto in = [](const NavGrid::Rect& r, Vec2 p) {
      return p.x >= r.first.x && p.x <= r.second.x && p.y >= r.first.y && p.y <= r.second.y;
    };
    const NavGrid::Rect inner{mid - Vec2{half / 2, half / 2}, mid + Vec2{half / 2, half / 2}};
    const std::vector<NavGrid::GoalTest> tiers[] = {
        {[at](Vec2 q) { return q == at; }},
        {[&](Vec2 q) { return in(box, q); }},
        {[&](Vec2 q) { return in(inner, q) && q.x > mid.x; }, [&](Vec2 q) { return in(box, q); }},
        {[](Vec2) { return false; }, [&](Vec2 q) { return in(inner, q); }, [&](Vec2 q) { return in(box, q); }},
    };
    for (std::size_t t = 0; t < std::size(tiers); ++t) {
      const NavGrid::Rect aim = t == 0 ? NavGrid::Rect{at, at} : box;
      const auto plain = g.search_tiers(start, tiers[t], door_cost);
      ASSERT_EQ(g.search_tiers(start, tiers[t], door_cost, aim), plain) << round << " " << t;
      ++walks;
      if (plain && plain->size() > 8) ++long_walks;
    }
  }
  EXPECT_GT(walks, 1000u);
  EXPECT_GT(long_walks, 200u);
}

}  // namespace
}  // namespace sim::nav_search_test

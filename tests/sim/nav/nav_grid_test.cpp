// The walking grid: construction, pieces and rooms, ways out, and queries.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "sim/core/rng.hpp"
#include "sim/nav/convex_hull.hpp"
#include "sim/nav/nav_grid.hpp"

// A namespace of its own: test files are compiled together in batches.
namespace sim::nav_grid_test {
namespace {

using nav::NONE;

nav::Quad rect(double x0, double y0, double x1, double y1) { return {{{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}}; }

NavGrid square_grid(double side) {
  FloorPlan plan;
  plan.floors.push_back(rect(0, 0, side, side));
  return NavGrid::build(std::move(plan));
}

// A grid whose cells are given by a picture, row 0 at the top of the text
// being the lowest row: '.' clear, 'c' close, 't' tight, '#' no floor,
// digits: clear door cells of that door. Labelled like a built grid.
NavGrid picture(std::vector<std::string> lines) {
  NavGrid g;
  g.rows = lines.size();
  g.cols = lines[0].size();
  g.cell = 0.1;
  const std::size_t n = g.cols * g.rows;
  g.piece.assign(n, NONE);
  g.tier.assign(n, 0);
  std::vector<std::uint8_t> walkable(n, 0);
  std::size_t doors = 0;
  bool any_door = false;
  for (std::size_t r = 0; r < g.rows; ++r)
    for (std::size_t c = 0; c < g.cols; ++c) {
      const char ch = lines[r][c];
      if (ch >= '0' && ch <= '9') any_door = true;
    }
  if (any_door) g.door.assign(n, nav::NO_DOOR);
  for (std::size_t r = 0; r < g.rows; ++r)
    for (std::size_t c = 0; c < g.cols; ++c) {
      const std::size_t i = r * g.cols + c;
      const char ch = lines[r][c];
      if (ch == '#') continue;
      walkable[i] = 1;
      g.tier[i] = ch == 'c' ? 1 : ch == 't' ? 2 : 0;
      if (ch >= '0' && ch <= '9') {
        g.door[i] = static_cast<std::uint16_t>(ch - '0');
        doors = std::max<std::size_t>(doors, static_cast<std::size_t>(ch - '0') + 1);
      }
    }
  g.label(walkable, doors);
  return g;
}

TEST(NavGridBuild, OneMetreSquare) {
  const NavGrid g = square_grid(1.0);
  EXPECT_EQ(g.cell, 0.05);
  EXPECT_EQ(g.cols, 21u);
  EXPECT_EQ(g.rows, 21u);
  EXPECT_EQ(g.origin, (Vec2{0.025, 0.025}));
  std::size_t floor = 0;
  for (std::size_t i = 0; i < g.size(); ++i) {
    const bool edge = i % 21 == 20 || i / 21 == 20;
    EXPECT_EQ(g.is_floor(i), !edge) << i;
    floor += g.is_floor(i);
    EXPECT_EQ(g.tier[i], 0);
  }
  EXPECT_EQ(floor, 400u);
  EXPECT_EQ(g.piece_count, 1u);
  EXPECT_TRUE(g.door.empty());
  EXPECT_TRUE(g.flags.empty());
  EXPECT_TRUE(g.hazard.empty());
}

TEST(NavGridBuild, EmptyAndThinPlans) {
  EXPECT_EQ(NavGrid::build({}), NavGrid{});
  FloorPlan thin;
  thin.floors.push_back(rect(0, 0, 10, 0.01));
  const NavGrid g = NavGrid::build(std::move(thin));
  EXPECT_EQ(g.cell, 0.05);
  EXPECT_EQ(g.cols, 201u);
  EXPECT_EQ(g.rows, 2u);
  EXPECT_EQ(g.piece_count, 0u);
}

// A long thin box would ask for hundreds of millions of 5 cm cells: the cell
// grows so the grid stays within its cap and still covers the box.
TEST(NavGridBuild, CellCountIsCapped) {
  FloorPlan plan;
  plan.floors.push_back(rect(0, 0, 1.0e7, 0.01));
  const NavGrid g = NavGrid::build(std::move(plan));
  EXPECT_LE(g.size(), nav::MAX_CELLS);
  EXPECT_GE(static_cast<double>(g.cols - 1) * g.cell, 1.0e7);
  EXPECT_GT(g.cell, 0.05);
  // An infinite extent gives the empty grid instead of an impossible one.
  FloorPlan wild;
  wild.floors.push_back(rect(-1e308, 0, 1e308, 1));
  EXPECT_EQ(NavGrid::build(std::move(wild)).size(), 0u);
}

// Tiers from the distance to the nearest wall, at the exact class limits.
TEST(NavGridBuild, TiersAtTheLimits) {
  struct Case {
    double d;
    std::uint8_t tier;  // NOT_WALKABLE for no floor
  } cases[] = {
      {0.155, 0}, {0.15499999999999997, 1}, {0.10500000000000001, 1}, {0.105, 2}, {0.08, 2}, {0.07999999999999999, nav::NOT_WALKABLE},
  };
  for (const Case& k : cases) {
    EXPECT_EQ(nav::clearance_tier(k.d), k.tier) << k.d;
    // The same through a build: a floor whose cell (0, 10) is centred on
    // (0, 0.5) exactly, and a point wall d to its left.
    FloorPlan plan;
    plan.floors.push_back(rect(-0.025, -0.025, 0.975, 0.975));
    plan.walls.push_back({{-k.d, 0.5}, {-k.d, 0.5}});
    const NavGrid g = NavGrid::build(std::move(plan));
    ASSERT_EQ(g.origin, (Vec2{0.0, 0.0}));
    const std::size_t c = g.cell_at({0.0, 0.5});
    ASSERT_EQ(g.centre(c), (Vec2{0.0, 0.5}));
    if (k.tier == nav::NOT_WALKABLE) {
      EXPECT_FALSE(g.is_floor(c)) << k.d;
    } else {
      EXPECT_TRUE(g.is_floor(c)) << k.d;
      EXPECT_EQ(g.tier[c], k.tier) << k.d;
    }
  }
  EXPECT_EQ(nav::clearance_tier(std::nan("")), nav::NOT_WALKABLE);
}

TEST(NavGridBuild, SolidsHazardsAndUShapes) {
  FloorPlan plan;
  plan.floors.push_back(rect(0, 0, 2, 2));
  plan.solids.push_back({{0.9, 0.9}, {1.1, 0.9}, {1.1, 1.1}, {0.9, 1.1}});
  plan.hazards.push_back({{0, 0}, {0.5, 0}, {0.5, 0.5}, {0, 0.5}});
  plan.hazards.push_back({{1.5, 1.5}, {1.9, 1.9}});  // two points: nothing
  const NavGrid g = NavGrid::build(std::move(plan));
  const double cell = g.cell;
  EXPECT_FALSE(g.is_floor(g.cell_at({1.0, 1.0})));  // inside the solid
  EXPECT_TRUE(g.is_floor(g.cell_at({1.0, 1.3})));
  const std::size_t h = g.cell_at({0.25, 0.25});
  EXPECT_EQ(g.hazard[h], 1);
  EXPECT_EQ(g.tier[h], 1);  // a clear cell in a hazard is at least close
  EXPECT_EQ(g.hazard[g.cell_at({1.7, 1.7})], 0);
  EXPECT_GT(cell, 0.0);

  // A U: on the rows of its arms, the gap between them is filled too.
  FloorPlan u;
  u.floors.push_back(rect(0, 0, 1, 1));
  u.hazards.push_back({{0, 0}, {1, 0}, {1, 1}, {0.7, 1}, {0.7, 0.3}, {0.3, 0.3}, {0.3, 1}, {0, 1}});
  const NavGrid gu = NavGrid::build(std::move(u));
  EXPECT_EQ(gu.hazard[gu.cell_at({0.5, 0.8})], 1);
}

TEST(NavGridBuild, DoorsClaimCellsInPlanOrder) {
  FloorPlan plan;
  plan.floors.push_back(rect(0, 0, 3, 1));
  // Two overlapping doorways across the middle, then a shut one further on.
  plan.doors.push_back({{{1.0, 0}, {1.1, 0}, {1.1, 1}, {1.0, 1}}, true});
  plan.doors.push_back({{{1.05, 0}, {1.3, 0}, {1.3, 1}, {1.05, 1}}, true});
  plan.doors.push_back({{{2.0, 0}, {2.05, 0}, {2.05, 1}, {2.0, 1}}, false});
  const NavGrid g = NavGrid::build(std::move(plan));
  EXPECT_EQ(g.door[g.cell_at({1.05, 0.5})], 0);
  EXPECT_EQ(g.door[g.cell_at({1.35, 0.5})], 1);
  // The shut door leaves the floor on either side in different pieces.
  EXPECT_FALSE(g.is_floor(g.cell_at({2.02, 0.5})));
  EXPECT_EQ(g.piece_count, 2u);
  EXPECT_NE(g.piece[g.cell_at({0.5, 0.5})], g.piece[g.cell_at({2.7, 0.5})]);
  ASSERT_EQ(g.door_rooms.size(), 3u);
  // Door 0's cells touch the left room and door 1's cells, which are no room.
  EXPECT_EQ(g.door_rooms[0], (std::vector<std::uint32_t>{0}));
  EXPECT_EQ(g.door_rooms[1], (std::vector<std::uint32_t>{1}));
  EXPECT_TRUE(g.door_rooms[2].empty());
}

TEST(NavGridBuild, OutlineCutsAndExits) {
  // Cuts without outline or exits are not applied and leave no flags.
  FloorPlan plain;
  plain.floors.push_back(rect(0, 0, 1, 1));
  plain.cuts.push_back(rect(0, 0, 0.5, 1));
  const NavGrid g0 = NavGrid::build(std::move(plain));
  EXPECT_TRUE(g0.flags.empty());
  EXPECT_TRUE(g0.is_floor(g0.cell_at({0.25, 0.5})));

  // An outline of two points only widens the box.
  FloorPlan two;
  two.floors.push_back(rect(0, 0, 1, 1));
  two.outline = {{-1, -1}, {2, 2}};
  const NavGrid g1 = NavGrid::build(std::move(two));
  EXPECT_FALSE(g1.is_floor(g1.cell_at({-0.5, -0.5})));
  EXPECT_EQ(g1.flags[g1.cell_at({0.5, 0.5})], NavGrid::FLAG_INSIDE);

  // A floor inside a larger outline: the ring is outside floor, and the hull walks out.
  FloorPlan open;
  open.floors.push_back(rect(0, 0, 1, 1));
  open.outline = {{-1, -1}, {2, -1}, {2, 2}, {-1, 2}};
  open.cuts.push_back(rect(1.2, -1, 1.4, 2));
  const NavGrid g2 = NavGrid::build(std::move(open));
  const std::size_t in = g2.cell_at({0.5, 0.5}), ring = g2.cell_at({-0.5, 0.5}), cut = g2.cell_at({1.3, 0.5});
  EXPECT_EQ(g2.flags[in] & 3, NavGrid::FLAG_INSIDE);
  EXPECT_EQ(g2.flags[ring] & 3, NavGrid::FLAG_OUTSIDE);
  EXPECT_TRUE(g2.flags[in] & NavGrid::FLAG_OPEN);
  EXPECT_EQ(g2.flags[cut], 0);
  EXPECT_FALSE(g2.is_floor(cut));
  const std::size_t starts[] = {in};
  EXPECT_TRUE(g2.walks_out_from(starts));
  EXPECT_TRUE(g2.opens_hull());
  EXPECT_FALSE(g0.walks_out_from(starts));
  EXPECT_FALSE(g0.opens_hull());
}

TEST(NavGridLabel, PiecesAndFringe) {
  // Two clear cells meeting at a corner past missing side cells: two pieces.
  EXPECT_EQ(picture({".#", "#."}).piece_count, 2u);
  // A tight cell next to a close cell joins its piece; one two cells from any wide cell is no floor.
  const NavGrid g = picture({"ct#t", "####"});
  EXPECT_EQ(g.piece[1], 0u);
  EXPECT_EQ(g.piece[3], NONE);
  // A tight fringe cell touching two pieces takes the lower number.
  const NavGrid two = picture({"#.#", ".t.", "#.#"});
  EXPECT_EQ(two.piece_count, 4u);
  EXPECT_EQ(two.piece[4], 0u);
  // Pieces are numbered by their lowest, then leftmost, seed.
  const NavGrid order = picture({"#.#.", "####", ".###"});
  EXPECT_EQ(order.piece[1], 0u);
  EXPECT_EQ(order.piece[3], 1u);
  EXPECT_EQ(order.piece[8], 2u);
  // Mask of the wrong length: no pieces.
  const auto [labels, count] = nav::number_pieces(2, 2, std::vector<std::uint8_t>(3, 1), std::vector<std::uint8_t>(3, 1),
                                                  std::vector<std::uint8_t>(3, 1), false);
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(labels, std::vector<std::uint32_t>(3, NONE));
}

// Labels by flood fill: seeds joined straight, and diagonally past two C
// cells when asked; numbered by their first seed; fringe takes the lowest
// seed label among its neighbours (diagonals past two C cells).
std::vector<std::uint32_t> flood_labels(std::size_t cols, std::size_t rows, const std::vector<std::uint8_t>& a,
                                        const std::vector<std::uint8_t>& b, const std::vector<std::uint8_t>& c, bool diagonal) {
  const std::size_t n = cols * rows;
  std::vector<std::uint32_t> label(n, NONE);
  const auto seed = [&](std::size_t i) { return a[i] && b[i]; };
  std::uint32_t next = 0;
  const auto step = [&](std::size_t i, int k, bool diag_ok) -> std::size_t {
    const long col = static_cast<long>(i % cols) + nav::NEIGHBOUR_DX[k], row = static_cast<long>(i / cols) + nav::NEIGHBOUR_DY[k];
    if (col < 0 || row < 0 || col >= static_cast<long>(cols) || row >= static_cast<long>(rows)) return nav::NO_CELL;
    if (k >= 4 && (!diag_ok || !c[(i / cols) * cols + col] || !c[row * cols + i % cols])) return nav::NO_CELL;
    return static_cast<std::size_t>(row) * cols + static_cast<std::size_t>(col);
  };
  for (std::size_t i = 0; i < n; ++i) {
    if (!seed(i) || label[i] != NONE) continue;
    std::vector<std::size_t> stack{i};
    label[i] = next;
    while (!stack.empty()) {
      const std::size_t x = stack.back();
      stack.pop_back();
      for (int k = 0; k < 8; ++k) {
        const std::size_t y = step(x, k, diagonal);
        if (y != nav::NO_CELL && seed(y) && label[y] == NONE) {
          label[y] = next;
          stack.push_back(y);
        }
      }
    }
    ++next;
  }
  std::vector<std::uint32_t> out = label;
  for (std::size_t i = 0; i < n; ++i) {
    if (!a[i] || b[i]) continue;
    for (int k = 0; k < 8; ++k) {
      const std::size_t y = step(i, k, true);
      if (y != nav::NO_CELL && seed(y)) out[i] = std::min(out[i], label[y]);
    }
  }
  return out;
}

TEST(NavGridLabel, RunUnionFindMatchesFloodFill) {
  SplitMix64 rng{99};
  for (int round = 0; round < 400; ++round) {
    const std::size_t cols = 1 + rng.next() % 12, rows = 1 + rng.next() % 12, n = cols * rows;
    std::vector<std::uint8_t> a(n), b(n), c(n);
    for (std::size_t i = 0; i < n; ++i) {
      a[i] = rng.unit() < 0.7;
      b[i] = a[i] && rng.unit() < 0.8;
      c[i] = b[i] || rng.unit() < 0.3;
    }
    const bool diagonal = round % 2 == 1;
    const auto want = flood_labels(cols, rows, a, b, c, diagonal);
    const auto [got, count] = nav::number_pieces(cols, rows, a, b, c, diagonal);
    ASSERT_EQ(got, want) << round;
    std::uint32_t most = 0;
    for (const std::uint32_t l : want)
      if (l != NONE) most = std::max(most, l + 1);
    ASSERT_EQ(count, most) << round;
  }
}

TEST(NavGridLabel, RoomsAtDoors) {
  // A room either side of door 0; the door lists both.
  const NavGrid g = picture({"..0..", "..0.."});
  EXPECT_EQ(g.piece_count, 1u);
  EXPECT_EQ(g.room_count, 2u);
  EXPECT_EQ(g.room[2], 1u);  // the room it meets first in neighbour order, +x first
  EXPECT_EQ(g.door_rooms[0], (std::vector<std::uint32_t>{0, 1}));
  // Rooms touching only at a corner between two wide door cells are one room.
  const NavGrid corner = picture({".0", "0."});
  EXPECT_EQ(corner.room_count, 1u);
  // A door whose cells touch no room: each cell is a room of its own, numbered last.
  const NavGrid lone = picture({"00#.", "####"});
  EXPECT_EQ(lone.room[3], 0u);
  EXPECT_EQ(lone.room[0], 1u);
  EXPECT_EQ(lone.room[1], 2u);
  EXPECT_TRUE(lone.door_rooms[0].empty());
}

TEST(NavGridQueries, CellAtAndNearest) {
  const NavGrid g = square_grid(1.0);
  EXPECT_EQ(g.cell_at(g.origin - Vec2{0.5 * g.cell, 0}), nav::NO_CELL);
  EXPECT_EQ(g.cell_at(g.origin - Vec2{0.4 * g.cell, 0}), 0u);
  EXPECT_EQ(NavGrid{}.cell_at({0, 0}), nav::NO_CELL);
  const Vec2 c5 = g.centre(5);
  EXPECT_EQ(g.nearest_floor(c5, 0.0), 5u);
  EXPECT_EQ(g.nearest_floor(c5 + Vec2{0.001, 0}, 0.0), nav::NO_CELL);
  // Halfway between cells 5 and 6: the lower index.
  EXPECT_EQ(g.nearest_floor(c5 + Vec2{0.025, 0}, 0.1), 5u);
  EXPECT_EQ(g.nearest_floor(c5, 0.1, 1u), nav::NO_CELL);
  EXPECT_EQ(g.nearest_floor({5, 5}, 0.3), nav::NO_CELL);
}

// cell_at rounds without the library call: the cells must be those
// std::round gives, at halves (and a rounding step either side of them),
// just off either edge, far off and at points that are no number.
TEST(NavGridQueries, CellAtRoundsAsTheLibraryDoes) {
  const NavGrid g = square_grid(1.0);
  const double inf = std::numeric_limits<double>::infinity();
  const auto plain = [&](Vec2 p) -> std::size_t {
    const double cx = std::round((p.x - g.origin.x) / g.cell), cy = std::round((p.y - g.origin.y) / g.cell);
    if (!(cx >= 0.0) || !(cy >= 0.0) || cx >= static_cast<double>(g.cols) || cy >= static_cast<double>(g.rows))
      return nav::NO_CELL;
    return static_cast<std::size_t>(cy) * g.cols + static_cast<std::size_t>(cx);
  };
  std::vector<double> steps;  // in cells from the origin
  for (const double whole : {-3.0, -1.0, 0.0, 1.0, 7.0, static_cast<double>(g.cols) - 1.0, static_cast<double>(g.cols)})
    for (const double part : {-0.5, -0.25, 0.0, 0.25, 0.5}) {
      const double x = whole + part;
      steps.insert(steps.end(), {x, std::nextafter(x, -inf), std::nextafter(x, inf)});
    }
  steps.insert(steps.end(), {-0.0, 1e300, -1e300, 4.5e15, -4.5e15, inf, -inf, std::nan("")});
  std::size_t on = 0;
  for (const double sx : steps)
    for (const double sy : {0.0, 0.5, -0.5, 3.49999, 1e17, std::nan("")}) {
      const Vec2 p = g.origin + Vec2{sx * g.cell, sy * g.cell};
      EXPECT_EQ(g.cell_at(p), plain(p)) << sx << " " << sy;
      on += plain(p) != nav::NO_CELL;
    }
  EXPECT_GT(on, 50u);
}

TEST(NavGridQueries, LinesAndWalkLengths) {
  // Row 1: tight start, clear, clear end / with a tight cell in the middle.
  const NavGrid g = picture({"#####", "t..t.", "#####"});
  // Tight fringe cells only stand next to wide ones, so build the picture with wide cells around.
  const NavGrid h = picture({".....", "t....", "..t..", "....."});
  EXPECT_TRUE(h.line_of_sight(h.centre(5), h.centre(7)));
  EXPECT_FALSE(h.line_of_sight(h.centre(10), h.centre(14)));
  EXPECT_FALSE(h.line_of_sight(h.centre(0), h.centre(0) + Vec2{-1, 0}));
  EXPECT_TRUE(g.line_of_sight(g.centre(5), g.centre(7)));

  const NavGrid clear = square_grid(1.0);
  const Vec2 a = clear.centre_of(2, 2);
  const std::vector<Vec2> metre = {a, a + Vec2{0, 0.5}, a + Vec2{0.5, 0.5}};
  EXPECT_NEAR(clear.walk_length(metre), 1.0, 1e-12);
  EXPECT_EQ(clear.walk_length(std::vector<Vec2>{a}), 0.0);
  NavGrid close = clear;
  for (auto& t : close.tier) t = 1;
  EXPECT_NEAR(close.walk_length(metre), 2.5, 1e-12);
  // Off every grid the plain length.
  EXPECT_NEAR(NavGrid{}.walk_length(metre), 1.0, 1e-12);
}

TEST(NavGridQueries, DoorsMasksAndRects) {
  const NavGrid g = picture({".2.0.2.", "......."});
  const std::size_t path[] = {0, 1, 2, 3, 4, 5, 6};
  EXPECT_EQ(g.doors_on(path), (std::vector<std::size_t>{2, 0}));
  EXPECT_TRUE(g.rects_of_tier(0).empty());
  EXPECT_TRUE(g.rects_of_tier(3).empty());
  NavGrid h = square_grid(1.0);
  h.hazard.assign(h.size(), 0);
  for (std::size_t c = 0; c < 5; ++c) h.hazard[c] = c != 2;
  const auto rects = h.hazard_rects();
  ASSERT_EQ(rects.size(), 2u);
  EXPECT_EQ(rects[0].first, (Vec2{0.0, 0.0}));
  EXPECT_EQ(rects[1].second, (h.centre(4) + Vec2{0.025, 0.025}));
  const auto pass = picture({".ct#"}).pass_mask();
  EXPECT_EQ(pass, (std::vector<std::uint8_t>{1, 1, 0, 0}));
}

TEST(ConvexHull, CornersOnly) {
  const Vec2 square[] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0.5, 0.5}, {0.5, 0}};
  EXPECT_EQ(nav::convex_hull(square), (std::vector<Vec2>{{0, 0}, {1, 0}, {1, 1}, {0, 1}}));
  const Vec2 line[] = {{0, 0}, {1, 1}, {2, 2}};
  EXPECT_TRUE(nav::convex_hull(line).empty());
  const double inf = std::numeric_limits<double>::infinity();
  const Vec2 tri[] = {{0, 0}, {inf, 0}, {1, 0}, {0, 1}};
  EXPECT_EQ(nav::convex_hull(tri), (std::vector<Vec2>{{0, 0}, {1, 0}, {0, 1}}));
}

}  // namespace
}  // namespace sim::nav_grid_test

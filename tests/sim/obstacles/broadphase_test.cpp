// Uniform grid, obstacle index, obstacle key and the sight test.

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <vector>

#include "sim/geom/broadphase.hpp"
#include "sim/obstacles/obstacle_index.hpp"
#include "tests/sim/numbers.hpp"

namespace sim {
namespace {

using Indices = std::vector<std::size_t>;

// ---- Grid layout ------------------------------------------------------------

struct LayoutCase {
  const char* what;
  std::vector<Aabb> boxes;
  Vec2 origin;
  double cell;
  std::size_t cols, rows;
};

TEST(Grid, Layout) {
  const std::vector<LayoutCase> cases{
      {"no boxes", {}, {0, 0}, 12, 1, 1},
      {"one small box", {{{0, 0}, {10, 5}}}, {0, 0}, 12, 1, 1},
      {"3072 by 100: the quotient 256 is clamped", {{{0, 0}, {1, 1}}, {{3000, 90}, {3072, 100}}}, {0, 0}, 12, 256, 9},
      {"6000 m", {{{-1000, 0}, {5000, 10}}}, {-1000, 0}, 23.4375, 256, 1},
      {"span in y only", {{{5, -500}, {6, 2572}}}, {5, -500}, 12.0, 1, 256},
      {"a NaN box is skipped", {{{nan, nan}, {nan, nan}}, {{1, 2}, {30, 3}}}, {1, 2}, 12, 3, 1},
      {"no finite lower x", {{{inf, 0}, {inf, 1}}}, {0, 0}, 12, 1, 1},
      {"an infinite box", {{{0, 0}, {inf, inf}}}, {0, 0}, inf, 1, 1},
  };
  for (const LayoutCase& c : cases) {
    const Grid g(c.boxes);
    EXPECT_EQ(g.origin, c.origin) << c.what;
    EXPECT_EQ(g.cell, c.cell) << c.what;
    EXPECT_EQ(g.cols, c.cols) << c.what;
    EXPECT_EQ(g.rows, c.rows) << c.what;
    EXPECT_EQ(g.cells.size(), c.cols * c.rows) << c.what;
    EXPECT_EQ(g.boxes.size(), c.boxes.size()) << c.what;
  }
}

TEST(Grid, CellsListTheBoxesOverlappingThem) {
  // 3072 m wide, so 256 columns of 12 m.
  const Grid g({{{0, 0}, {1, 1}}, {{3060, 0}, {3072, 1}}, {{10, 0}, {30, 13}}, {{5, 5}, {4, 6}}, {{nan, 0}, {1, 1}}});
  EXPECT_EQ(g.cols, 256u);
  EXPECT_EQ(g.rows, 2u);
  EXPECT_EQ(g.cells[0], (std::vector<std::uint32_t>{0, 2}));
  EXPECT_EQ(g.cells[1], (std::vector<std::uint32_t>{2}));
  EXPECT_EQ(g.cells[2], (std::vector<std::uint32_t>{2}));
  EXPECT_EQ(g.cells[256], (std::vector<std::uint32_t>{2}));
  EXPECT_EQ(g.cells[258], (std::vector<std::uint32_t>{2}));
  // Touching x = 3072 gives column 256, clamped into the last column.
  EXPECT_EQ(g.cells[255], (std::vector<std::uint32_t>{1}));
  std::size_t entries = 0;
  for (const auto& cell : g.cells) entries += cell.size();
  EXPECT_EQ(entries, 8u);  // min above max and a NaN bound enter no cell
}

// ---- Box queries ------------------------------------------------------------------

struct BoxQuery {
  const char* what;
  Vec2 min, max;
  Indices expected;
};

TEST(Grid, QueryBox) {
  // Box 1 covers many cells; box 3 is inverted and box 4 has a NaN bound.
  const Grid g({{{0, 0}, {2, 2}}, {{0, 0}, {100, 100}}, {{5, 5}, {6, 6}}, {{9, 9}, {8, 8}}, {{nan, 1}, {3, 3}}});
  const std::vector<BoxQuery> cases{
      {"everything", {-10, -10}, {200, 200}, {0, 1, 2}},
      {"touching an edge", {2, 1}, {3, 1.5}, {0, 1}},
      {"touching a corner", {6, 6}, {7, 7}, {1, 2}},
      {"in a listing cell but clear of its boxes", {3, 3}, {4, 4}, {1}},
      {"min above max", {6, 6}, {5, 5}, {}},
      {"beyond the grid", {101, 0}, {300, 300}, {}},
      {"below the grid", {-50, -50}, {-1, -1}, {}},
      {"a NaN bound", {nan, 0}, {10, 10}, {}},
      {"an infinite query", {-inf, -inf}, {inf, inf}, {0, 1, 2}},
      {"a point", {50, 50}, {50, 50}, {1}},
  };
  for (const BoxQuery& c : cases) EXPECT_EQ(g.query_box(c.min, c.max), c.expected) << c.what;
  EXPECT_EQ(Grid({}).query_box({-inf, -inf}, {inf, inf}), Indices{});
  // Into one list kept from query to query: the earlier answer never shows.
  Indices kept{7, 7, 7};
  for (const BoxQuery& c : cases) {
    g.query_box(c.min, c.max, kept);
    EXPECT_EQ(kept, c.expected) << c.what;
  }
}

// ---- Segment queries ---------------------------------------------------------------

struct SegmentQuery {
  const char* what;
  Vec2 a, b;
  double radius;
  Indices expected;
};

TEST(Grid, QuerySegment) {
  // 0 and 1 side by side low down, 2 high up, 3 large, 4 far right.
  const Grid g({{{0, 0}, {10, 10}},
                {{20, 0}, {30, 10}},
                {{0, 90}, {10, 100}},
                {{40, 40}, {80, 80}},
                {{290, 0}, {300, 5}}});
  const std::vector<SegmentQuery> cases{
      {"a horizontal line across the bottom row", {-5, 5}, {400, 5}, 0, {0, 1, 4}},
      {"a horizontal line between boxes", {-5, 15}, {400, 15}, 0, {}},
      {"grown boxes reach it", {-5, 15}, {400, 15}, 5, {0, 1}},
      {"a negative radius is 0", {-5, 15}, {400, 15}, -1, {}},
      {"a NaN radius is 0", {-5, 15}, {400, 15}, nan, {}},
      {"a diagonal", {0, 0}, {100, 100}, 0, {0, 3}},
      {"the diagonal the other way", {100, 100}, {0, 0}, 0, {0, 3}},
      {"a vertical line", {5, -10}, {5, 200}, 0, {0, 2}},
      {"between two boxes' corners", {10.5, 10.5}, {19.5, -0.5}, 0, {}},
      {"touching a corner", {10, 10}, {15, 15}, 0, {0}},
      {"a point inside", {25, 5}, {25, 5}, 0, {1}},
      {"a point near a box, grown", {12, 5}, {12, 5}, 2, {0}},
      {"a point just beyond the grown box", {12.5, 5}, {12.5, 5}, 2, {}},
      {"beyond the grid", {500, 500}, {600, 600}, 0, {}},
      {"a NaN end", {nan, 5}, {400, 5}, 0, {}},
      {"a NaN far end", {5, 5}, {nan, nan}, 0, {}},
      {"an infinite line", {-inf, 5}, {inf, 5}, 0, {}},
  };
  for (const SegmentQuery& c : cases) {
    EXPECT_EQ(g.query_segment(c.a, c.b, c.radius), c.expected) << c.what;
    // Asked whether any box holds, the walk asks those same boxes, each once,
    // and ends at the first that holds.
    Indices asked;
    EXPECT_FALSE(g.any_on_segment(c.a, c.b, c.radius, [&](std::size_t i) {
      asked.push_back(i);
      return false;
    })) << c.what;
    std::sort(asked.begin(), asked.end());
    EXPECT_EQ(asked, c.expected) << c.what;
    std::size_t calls = 0;
    EXPECT_EQ(g.any_on_segment(c.a, c.b, c.radius, [&](std::size_t) { return ++calls > 0; }), !c.expected.empty())
        << c.what;
    EXPECT_EQ(calls, c.expected.empty() ? 0u : 1u) << c.what;
  }
  EXPECT_EQ(Grid({}).query_segment({0, 0}, {100, 100}, 10), Indices{});
}

TEST(Grid, QuerySegmentKeepsOnlyTheBoxesTheLineMeets) {
  // A tall box left of the line and a box far below it: each row walks only
  // the columns the line crosses there, so neither is met until the radius
  // grows the tall one into reach.
  const Grid g({{{0, 0}, {1, 1000}}, {{100, 500}, {110, 510}}, {{200, 0}, {210, 10}}});
  EXPECT_EQ(g.query_segment({50, 505}, {300, 505}, 0), (Indices{1}));
  EXPECT_EQ(g.query_segment({50, 505}, {300, 505}, 200), (Indices{0, 1}));
}

// ---- Obstacles ---------------------------------------------------------------------

// A north-south wall at the origin, a pond east of it and a concave L west.
std::vector<Obstacle> battle() {
  return {
      Obstacle::block({0, 0}, 0.5, 8, 0, 3),
      Obstacle::water_(std::vector<Vec2>{{10, -5}, {20, -5}, {20, 5}, {10, 5}}),
      Obstacle::polygon(std::vector<Vec2>{{-20, 0}, {-16, 0}, {-16, 1}, {-19, 1}, {-19, 4}, {-20, 4}}, 4),
  };
}

TEST(ObstacleIndex, Build) {
  const auto obstacles = battle();
  const ObstacleIndex index = ObstacleIndex::build(obstacles, 100);
  ASSERT_EQ(index.outlines.size(), 3u);
  EXPECT_EQ(index.outlines[1], obstacles[1].outline());  // water has its outline
  ASSERT_EQ(index.pieces.size(), 3u);                    // but no pieces
  EXPECT_EQ(index.pieces[0], ConvexPiece(obstacles[0].outline()));
  EXPECT_EQ(index.pieces[1], ConvexPiece(obstacles[2].world_pieces()[0]));
  EXPECT_EQ(index.pieces[2], ConvexPiece(obstacles[2].world_pieces()[1]));
  ASSERT_TRUE(index.outline_grid && index.piece_grid);
  EXPECT_EQ(index.outline_grid->boxes[1], (Aabb{{10, -5}, {20, 5}}));
  EXPECT_EQ(index.piece_grid->boxes[1], (Aabb{index.pieces[1].min, index.pieces[1].max}));
  EXPECT_EQ(index.key, broadphase::obstacle_key(obstacles, 100));
  EXPECT_EQ(index.key & 1, 1u);

  const ObstacleIndex empty;
  EXPECT_EQ(empty.key, 0u);
  EXPECT_FALSE(empty.outline_grid);
  const ObstacleIndex none = ObstacleIndex::build({}, 50);
  EXPECT_TRUE(none.outline_grid && none.piece_grid);
  EXPECT_EQ(none.outline_grid->cols, 1u);
}

TEST(ObstacleKey, DependsOnPlaceAndSizeOnly) {
  const auto base = battle();
  const std::uint64_t key = broadphase::obstacle_key(base, 100);
  EXPECT_EQ(broadphase::obstacle_key(battle(), 100), key);

  using Change = void (*)(std::vector<Obstacle>&);
  const std::vector<std::pair<const char*, Change>> changes{
      {"pos.x", [](auto& o) { o[0].pos.x = 0.5; }},
      {"pos.y", [](auto& o) { o[2].pos.y = -0.0; }},
      {"angle", [](auto& o) { o[0].angle = 1e-300; }},
      {"length", [](auto& o) { o[0].length = 0.6; }},
      {"width", [](auto& o) { o[1].width = 11; }},
      {"corner count", [](auto& o) { o[0].corners.pop_back(); }},
      {"water flag", [](auto& o) { o[1].water = false; }},
      {"first corner x", [](auto& o) { o[2].corners[0].x = -1.75; }},
      {"first corner y", [](auto& o) { o[2].corners[0].y = -1.75; }},
      {"order", [](auto& o) { std::swap(o[0], o[2]); }},
      {"count", [](auto& o) { o.pop_back(); }},
  };
  for (const auto& [what, change] : changes) {
    auto changed = battle();
    change(changed);
    const std::uint64_t k = broadphase::obstacle_key(changed, 100);
    EXPECT_NE(k, key) << what;
    EXPECT_EQ(k & 1, 1u) << what;
  }
  EXPECT_NE(broadphase::obstacle_key(base, 100.5), key);

  // Not part of the key: other corners inside the same box, pieces, material, hull.
  auto same = battle();
  same[2].corners[3] = {same[2].corners[3].x + 0.5, same[2].corners[3].y};
  same[2].pieces.clear();
  same[0].material = 9;
  same[1].hull = Hull{};
  EXPECT_EQ(broadphase::obstacle_key(same, 100), key);
  // The same built from a map outline whose inner corner moved within the box.
  auto moved = battle();
  moved[2] = Obstacle::polygon(std::vector<Vec2>{{-20, 0}, {-16, 0}, {-16, 1}, {-18.5, 1}, {-18.5, 4}, {-20, 4}}, 4);
  EXPECT_NE(moved[2].corners, base[2].corners);
  EXPECT_EQ(broadphase::obstacle_key(moved, 100), key);

  // No obstacles: the half size alone.
  EXPECT_EQ(broadphase::obstacle_key({}, 100), broadphase::obstacle_key({}, 100));
  EXPECT_NE(broadphase::obstacle_key({}, 100), broadphase::obstacle_key({}, 200));
  EXPECT_EQ(broadphase::obstacle_key({}, 0) & 1, 1u);
}

TEST(ObstacleKey, WorkedValue) {
  // One word by hand: h = rotl((basis ^ bits) * prime, 17), then h | 1.
  const std::uint64_t basis = 0xcbf29ce484222325ULL;
  const std::uint64_t prime = 0x100000001b3ULL;
  const auto mix = [&](std::uint64_t h, std::uint64_t v) { return std::rotl((h ^ v) * prime, 17); };
  std::uint64_t h = mix(basis, std::bit_cast<std::uint64_t>(50.0));
  h = mix(h, std::bit_cast<std::uint64_t>(0.0));
  EXPECT_EQ(broadphase::obstacle_key({}, 50), h | 1);
}

struct SightCase {
  const char* what;
  Vec2 a, b;
  bool blocked;
};

TEST(SightBlocked, WallsBlockWaterDoesNot) {
  const auto obstacles = battle();
  const ObstacleIndex index = ObstacleIndex::build(obstacles, 100);
  const std::vector<SightCase> cases{
      {"across the wall", {-5, 0}, {5, 0}, true},
      {"back across the wall", {5, 3.9}, {-5, -3.9}, true},
      {"past the wall's end", {-5, 4.5}, {5, 4.5}, false},
      {"ending exactly on the wall's side", {-5, 0}, {-0.25, 0}, false},
      {"along the wall's side", {-0.25, -10}, {-0.25, 10}, false},
      {"across the pond", {5, 0}, {30, 0}, false},
      {"into the L's foot", {-17, -5}, {-17, 0.5}, true},
      {"through the L's notch", {-18, 2}, {-10, 2}, false},
      {"a point", {0, 0}, {0, 0}, false},
      {"a NaN end", {nan, 0}, {5, 0}, false},
  };
  for (const SightCase& c : cases) {
    EXPECT_EQ(broadphase::sight_blocked(obstacles, 100, index, c.a, c.b), c.blocked) << c.what;
    // A stale index gives the same answers from a temporary one.
    EXPECT_EQ(broadphase::sight_blocked(obstacles, 100, ObstacleIndex{}, c.a, c.b), c.blocked) << c.what;
  }
  EXPECT_FALSE(broadphase::sight_blocked({}, 100, ObstacleIndex{}, {-5, 0}, {5, 0}));
}

TEST(SightBlocked, TrustsOnlyACurrentIndex) {
  const auto obstacles = battle();
  ObstacleIndex hollow = ObstacleIndex::build(obstacles, 100);
  hollow.pieces.clear();
  hollow.piece_grid.emplace(std::vector<Aabb>{});
  // Current: its (emptied) pieces decide.
  EXPECT_FALSE(broadphase::sight_blocked(obstacles, 100, hollow, {-5, 0}, {5, 0}));
  // Another half size, or no outline grid: a temporary index decides.
  EXPECT_TRUE(broadphase::sight_blocked(obstacles, 99, hollow, {-5, 0}, {5, 0}));
  hollow.outline_grid.reset();
  EXPECT_TRUE(broadphase::sight_blocked(obstacles, 100, hollow, {-5, 0}, {5, 0}));
  EXPECT_FALSE(hollow.outline_grid);  // and the given index is left alone
}

}  // namespace
}  // namespace sim

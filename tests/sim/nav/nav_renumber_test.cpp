// Numbering a masked hull grid's pieces again near a small change: wherever
// the local numbering answers, its pieces, tallies, dropped cells and list
// of renumbered cells are those of the whole numbering; where the change
// joins, may split, adds, empties or reorders pieces it declines.

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "sim/nav/floors.hpp"
#include "sim/nav/nav_grid.hpp"

// A namespace of its own: test files are compiled together in batches.
namespace sim::nav_renumber_test {
namespace {

using nav::NONE;

// A grid numbered whole from its floor cells, with what a masking keeps of
// the numbering.
struct Numbered {
  NavGrid grid;
  std::vector<std::uint8_t> floor;
  nav::Renumbering tallies;
};

Numbered numbered(std::size_t cols, std::size_t rows, std::vector<std::uint8_t> floor, std::vector<std::uint8_t> tier) {
  Numbered out;
  NavGrid& g = out.grid;
  g.cols = cols;
  g.rows = rows;
  g.cell = 0.05;
  g.tier = std::move(tier);
  g.piece.assign(cols * rows, NONE);
  g.label(floor, 0);
  out.floor = std::move(floor);
  nav::Renumbering& t = out.tallies;
  t.first.assign(g.piece_count, nav::NO_CELL);
  t.count.assign(g.piece_count, 0);
  for (std::size_t i = 0; i < g.size(); ++i) {
    const std::uint32_t p = g.piece[i];
    if (out.floor[i] && p == NONE) t.dropped.push_back(i);
    if (p == NONE) continue;
    ++t.count[p];
    if (t.first[p] == nav::NO_CELL && g.tier[i] < 2) t.first[p] = i;
  }
  return out;
}

// '#' no floor, '.' clear, 'c' close, 't' tight; the first line is row 0.
Numbered picture(const std::vector<std::string>& lines) {
  const std::size_t rows = lines.size(), cols = lines[0].size();
  std::vector<std::uint8_t> floor(cols * rows, 0), tier(cols * rows, 0);
  for (std::size_t r = 0; r < rows; ++r)
    for (std::size_t c = 0; c < cols; ++c) {
      const char ch = lines[r][c];
      floor[r * cols + c] = ch != '#';
      tier[r * cols + c] = ch == 'c' ? 1 : ch == 't' ? 2 : 0;
    }
  return numbered(cols, rows, std::move(floor), std::move(tier));
}

// Numbers `after` near its change from `before`, as the masking does: the
// grid starts as the earlier one with the changed cells' floor and tiers
// written (their old numbers lost), the changed cells being every cell
// that differs and the cells the earlier numbering dropped. Checks the
// answer against `after` numbered whole; returns whether it answered.
bool renumbered_near(const Numbered& before, const Numbered& after, const std::string& what) {
  NavGrid g = before.grid;
  std::vector<std::size_t> changed;
  for (std::size_t i = 0; i < g.size(); ++i)
    if (before.floor[i] != after.floor[i] || before.grid.tier[i] != after.grid.tier[i]) changed.push_back(i);
  changed.insert(changed.end(), before.tallies.dropped.begin(), before.tallies.dropped.end());
  for (const std::size_t i : changed) {
    g.piece[i] = after.floor[i] ? 0 : NONE;
    g.tier[i] = after.grid.tier[i];
  }
  nav::Renumbering r{before.tallies.first, before.tallies.count, {}, {}};
  if (!nav::renumber_near(g, before.grid, before.floor, after.floor, changed, r)) {
    EXPECT_EQ(r.first, before.tallies.first) << what;
    EXPECT_EQ(r.count, before.tallies.count) << what;
    return false;
  }
  EXPECT_EQ(g.piece, after.grid.piece) << what;
  EXPECT_EQ(g.piece_count, after.grid.piece_count) << what;
  EXPECT_EQ(r.first, after.tallies.first) << what;
  EXPECT_EQ(r.count, after.tallies.count) << what;
  EXPECT_EQ(r.dropped, after.tallies.dropped) << what;
  std::vector<std::size_t> differ;
  for (std::size_t i = 0; i < g.size(); ++i)
    if (before.grid.piece[i] != after.grid.piece[i]) differ.push_back(i);
  EXPECT_EQ(r.renumbered, differ) << what;
  return true;
}

TEST(NavRenumber, SmallChangesAreNumberedNearOrDeclined) {
  struct Case {
    const char* what;
    std::vector<std::string> before, after;
    bool near;
  };
  const Case cases[] = {
      {"a roomy cell added at a piece's edge", {"....#", "....#", "#####"}, {".....", "....#", "#####"}, true},
      {"a roomy cell taken from a piece's edge", {".....", ".....", "....."}, {"....#", ".....", "....."}, true},
      {"a piece's first cell taken", {"#....", "#....", "#...."}, {"##...", "#....", "#...."}, true},
      {"a first cell added before the old one", {"#...#", "#...#", "....."}, {"....#", "#...#", "....."}, true},
      {"a cell made tight, its neighbours renumbered", {"..#..", "..#..", "....."}, {"..#..", "t.#..", "....."}, true},
      {"a tight cell left with no roomy neighbour", {"#####", "..t##", "#####"}, {"#####", ".#t##", "#####"}, true},
      {"a tight cell between two pieces", {"..#..", "..t..", "..#.."}, {"..#..", "..t#.", "..#.."}, true},
      {"two pieces joined", {"..#..", "..#..", "..#.."}, {"..#..", ".....", "..#.."}, false},
      {"a piece split", {"..#..", ".....", "..#.."}, {"..#..", "..#..", "..#.."}, false},
      {"a piece added", {"#####", "#####", "....."}, {"#.###", "#####", "....."}, false},
      {"a piece emptied", {"#.###", "#####", "....."}, {"#####", "#####", "....."}, false},
      {"the first cells of two pieces swap order", {"#.#..", "#.#..", "..#.."}, {"###..", "#.#..", "..#.."}, false},
      {"a removal walked round far away is declined", {"...........", ".#########.", "..........."},
       {"...........", ".#########.", ".....#....."}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(renumbered_near(picture(c.before), picture(c.after), c.what), c.near) << c.what;
}

// Random floors changed a few cells at a time, as a turning turret's
// masking changes them, each step numbered from the one before: whenever
// the local numbering answers it is the whole numbering's, and it answers
// for most steps.
TEST(NavRenumber, RandomSmallChangesNumberedNearAreNumberedWhole) {
  struct Shape {
    std::size_t cols, rows;
    double floor, tight;  // chances of a floor cell and of a tight one among them
  };
  for (const Shape& shape : {Shape{30, 20, 0.9, 0.1}, Shape{41, 17, 0.75, 0.2}, Shape{12, 50, 0.95, 0.35}}) {
    std::mt19937_64 random(7 + shape.cols);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const std::size_t n = shape.cols * shape.rows;
    std::vector<std::uint8_t> floor(n), tier(n);
    const auto draw = [&](std::size_t i) {
      floor[i] = unit(random) < shape.floor;
      tier[i] = unit(random) < shape.tight ? 2 : unit(random) < 0.2 ? 1 : 0;
    };
    for (std::size_t i = 0; i < n; ++i) draw(i);
    Numbered before = numbered(shape.cols, shape.rows, floor, tier);
    std::size_t near = 0, steps = 400;
    for (std::size_t step = 0; step < steps; ++step) {
      const std::size_t changes = 1 + step % 3;
      const std::size_t at = static_cast<std::size_t>(unit(random) * static_cast<double>(n)) % n;
      for (std::size_t k = 0; k < changes; ++k) draw((at + k * (k % 2 ? 1 : shape.cols)) % n);
      Numbered after = numbered(shape.cols, shape.rows, floor, tier);
      near += renumbered_near(before, after, "step " + std::to_string(step)) ? 1 : 0;
      before = std::move(after);
    }
    EXPECT_GT(near, steps / 2) << shape.cols << "x" << shape.rows;
    EXPECT_LT(near, steps) << shape.cols << "x" << shape.rows;
  }
}

TEST(NavRenumber, GridsWithDoorsOrOutsideFlagsAreNumberedWhole) {
  const Numbered before = picture({".....", ".....", "....."});
  Numbered after = picture({"....#", ".....", "....."});
  for (const bool doors : {true, false}) {
    NavGrid g = before.grid;
    if (doors) g.door.assign(g.size(), nav::NO_DOOR);
    else g.flags.assign(g.size(), 0);
    g.piece[4] = NONE;
    const std::size_t changed[] = {4};
    nav::Renumbering r = before.tallies;
    EXPECT_FALSE(nav::renumber_near(g, before.grid, before.floor, after.floor, changed, r));
  }
}

}  // namespace
}  // namespace sim::nav_renumber_test

// The drive camera's lean, frame by frame: it eases toward the pointer only
// in the frames the pointer moves, and stays while the pointer rests or is
// off the view.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "client/drive/lean.hpp"

namespace client::lean {
namespace {

constexpr sim::Vec2 centre{500, 400}, size{1000, 800};

TEST(Lean, ItMovesOnlyInTheFramesThePointerMoves) {
  const double s = share(0.12, false);
  Lean l;
  follow(l, sim::Vec2{800, 300}, centre, size, s, 1.0 / 60.0);
  const sim::Vec2 first = l.offset;
  EXPECT_GT(first.x, 0.0);
  EXPECT_LT(first.y, 0.0);
  // Still: however long, the lean stays where it was.
  for (int k = 0; k < 120; ++k) follow(l, sim::Vec2{800, 300}, centre, size, s, 1.0 / 60.0);
  EXPECT_EQ(l.offset, first);
  // Off the view, and back at the same place: that is a move.
  follow(l, std::nullopt, centre, size, s, 1.0 / 60.0);
  EXPECT_EQ(l.offset, first);
  follow(l, sim::Vec2{800, 300}, centre, size, s, 1.0 / 60.0);
  EXPECT_GT(l.offset.x, first.x);
  // Moving all the while, it settles on its target.
  for (int k = 0; k < 240; ++k) follow(l, sim::Vec2{800.0 + (k % 2), 300}, centre, size, s, 1.0 / 60.0);
  const sim::Vec2 to = target({800, 300}, centre, size, s);
  EXPECT_NEAR(l.offset.x, to.x, 0.6);
  EXPECT_NEAR(l.offset.y, to.y, 1e-6);
}

// Shift held with the pointer still: the player asks to look further, and
// the view settles on the farther target; let go, back on the nearer one.
// Settled, it stays.
TEST(Lean, LookingFurtherSettlesWithThePointerStill) {
  const sim::Vec2 at{900, 700};
  Lean l;
  for (int k = 0; k < 240; ++k) follow(l, sim::Vec2{at.x + (k % 2), at.y}, centre, size, share(0.12, false), 1.0 / 60.0);
  follow(l, at, centre, size, share(0.12, false), 1.0 / 60.0);
  const sim::Vec2 near = l.offset;
  for (int k = 0; k < 120; ++k) follow(l, at, centre, size, share(0.12, true), 1.0 / 60.0);
  const sim::Vec2 far = target(at, centre, size, share(0.12, true));
  EXPECT_LT(sim::geom::length(l.offset - far), 0.5);
  EXPECT_FALSE(l.looking);
  const sim::Vec2 settled = l.offset;
  for (int k = 0; k < 30; ++k) follow(l, at, centre, size, share(0.12, true), 1.0 / 60.0);
  EXPECT_EQ(l.offset, settled);
  for (int k = 0; k < 120; ++k) follow(l, at, centre, size, share(0.12, false), 1.0 / 60.0);
  EXPECT_LT(sim::geom::length(l.offset - target(at, centre, size, share(0.12, false))), 0.5);
  EXPECT_GT(sim::geom::length(settled - near), 50.0);
}

TEST(Lean, TheShareAndTheTarget) {
  struct Case {
    double setting;
    bool further;
    double share;
  };
  const Case cases[] = {{0.12, false, 0.12}, {0.12, true, 0.6}, {0.8, false, 0.5}, {-1.0, false, 0.0},
                        {std::nan(""), false, 1.0 / 3.0}};
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(share(c.setting, c.further), c.share) << c.setting;
  // A third of the way: half the pointer's offset, up to a fifth of the view.
  const sim::Vec2 t = target({600, 1000}, centre, size, 1.0 / 3.0);
  EXPECT_DOUBLE_EQ(t.x, 50.0);
  EXPECT_DOUBLE_EQ(t.y, 160.0);
  // Settled at once on a scene's pointer.
  Lean l;
  settle(l, {600, 1000}, centre, size, 1.0 / 3.0);
  EXPECT_EQ(l.offset, t);
}

}  // namespace
}  // namespace client::lean

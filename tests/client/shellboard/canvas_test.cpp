#include "client/shellboard/canvas.hpp"

#include <gtest/gtest.h>

#include "tests/client/shellboard/board_fixture.hpp"

namespace canvas_test {

using namespace client::shellboard;
using shellboard_fixture::Board;
using shellboard_fixture::stock;
using K = Value::Kind;

Pointer at(Point p) {
  Pointer in;
  in.at = p;
  in.hovered = true;
  return in;
}

// Presses the handle of the value, moves by (dx, dy) and lets go.
void drag(Board& b, Value v, float dx, float dy) {
  b.frame();
  const Handle h = *std::ranges::find_if(b.ammo.draw.screen->handles, [&](const Handle& x) { return x.value == v; });
  Pointer press = at(h.at);
  press.pressed = press.down = true;
  press.press = h.at;
  b.frame(press);
  Pointer move = at({h.at.x + dx, h.at.y + dy});
  move.down = true;
  b.frame(move);
  Pointer up = at({h.at.x + dx, h.at.y + dy});
  up.released = true;
  b.frame(up);
}

TEST(ShellCanvas, DragPastTheHardRangeIsOneUndoStep) {
  Board b(stock("75 mm HE"));
  drag(b, {K::Length}, 5000, 0);
  EXPECT_DOUBLE_EQ(b.range.shell.length_calibres, 5.0);
  EXPECT_EQ(b.ammo.history.undo.size(), 1u);
  EXPECT_TRUE(b.status.starts_with("Length: ")) << b.status;
  EXPECT_TRUE(b.status.ends_with("(held: a pointed shell is 2 to 5 calibres long)")) << b.status;
  ASSERT_TRUE(b.ammo.undo_shell(b.range.shell));
  EXPECT_EQ(b.range.shell, stock("75 mm HE"));
}

TEST(ShellCanvas, EscapeCancelsAndAStillClickMakesNoStep) {
  Board b(stock("75 mm HE"));
  b.frame();
  const Handle h = b.ammo.draw.screen->handles.front();
  Pointer press = at(h.at);
  press.pressed = press.down = true;
  b.frame(press);
  Pointer move = at({h.at.x + 60, h.at.y});
  move.down = true;
  b.frame(move);
  Pointer esc = move;
  esc.escape = true;
  b.frame(esc);
  EXPECT_EQ(b.range.shell, stock("75 mm HE"));
  EXPECT_EQ(b.status, "Drag cancelled");
  EXPECT_TRUE(b.ammo.history.undo.empty());

  Board still(stock("75 mm HE"));
  drag(still, {K::Length}, 0, 0);
  EXPECT_TRUE(still.ammo.history.undo.empty());
  EXPECT_EQ(still.status, "The ammunition editor's drawing");
}

TEST(ShellCanvas, TypedValuesAndTabOrder) {
  Board b(stock("75 mm HE"));
  b.ammo.draw.staged_edit = Value{K::Wall};
  Frame f = b.frame();
  ASSERT_TRUE(b.ammo.draw.editing);
  EXPECT_TRUE(f.box);
  b.ammo.draw.editing->text = "1 m";
  typed_outcome(b.board, BoxAnswer::Commit);
  ASSERT_TRUE(b.ammo.draw.editing);
  EXPECT_TRUE(b.ammo.draw.editing->error->starts_with("the wall can be at most"));
  b.ammo.draw.editing->text = "6";
  typed_outcome(b.board, BoxAnswer::CommitNext);
  EXPECT_DOUBLE_EQ(b.range.shell.wall, 0.006);
  EXPECT_EQ(b.ammo.history.undo.size(), 1u);
  EXPECT_TRUE(b.status.ends_with("(typed)"));
  ASSERT_TRUE(b.ammo.draw.editing);
  EXPECT_NE(b.ammo.draw.editing->value, (Value{K::Wall}));
}

TEST(ShellCanvas, BallFromTheNoseMenuIsOneStep) {
  Board b(stock("75 mm AP-cluster"));
  b.frame();
  const Menu nose = menu(b.board, Choice::Nose);
  ASSERT_EQ(nose.entries.size(), 4u);
  choose(b.board, Choice::Nose, 3);
  EXPECT_EQ(b.range.shell.nose, sim::Nose::Ball);
  EXPECT_TRUE(std::holds_alternative<sim::Body::Solid>(b.range.shell.body.value));
  EXPECT_EQ(b.range.shell.length_calibres, 1.0);
  EXPECT_EQ(b.status, "Nose: ball");
  EXPECT_EQ(b.ammo.history.undo.size(), 1u);
  const Menu fuse = menu(b.board, Choice::Fuse);
  EXPECT_EQ(fuse.footer, "A solid body has no room for a fuse.");
  EXPECT_TRUE(fuse.entries[0].enabled);
  EXPECT_FALSE(fuse.entries[1].enabled);
}

TEST(ShellCanvas, BandFromThreeHundredAndThirtyPoints) {
  sim::ShellDesign thick = stock("75 mm HE");
  thick.wall = 0.034;
  Board b(thick);
  Frame tall = b.frame({}, {0, 0, 900, 330});
  EXPECT_FALSE(tall.callouts.empty());
  EXPECT_FALSE(tall.buttons.empty());
  EXPECT_LE(tall.fitted.screen.area.y1, 330 - 4 - 70 + 0.01f);
  Frame low = b.frame({}, {0, 0, 900, 329});
  EXPECT_TRUE(low.buttons.empty());
  // The fix button of the first box repairs the wall as one step.
  Pointer click = at(tall.buttons.front().rect.centre());
  click.clicked = true;
  b.frame(click, {0, 0, 900, 330});
  EXPECT_LT(b.range.shell.wall, 0.034);
  EXPECT_EQ(b.ammo.history.undo.size(), 1u);
}

TEST(ShellCanvas, RosesAndBlocks) {
  Board b(client::shellboard::reported::canister());
  Frame f = b.frame();
  ASSERT_EQ(f.fitted.screen.roses.size(), 1u);
  ASSERT_EQ(f.fitted.screen.blocks.size(), 1u);
  Pointer click = at(f.fitted.screen.blocks.front().second.centre());
  click.clicked = true;
  b.frame(click);
  EXPECT_EQ(b.ammo.path, (Path{0}));
  Frame sub = b.frame();
  EXPECT_TRUE(sub.drawn);
  EXPECT_TRUE(sub.fitted.screen.roses.empty());
}

}  // namespace canvas_test

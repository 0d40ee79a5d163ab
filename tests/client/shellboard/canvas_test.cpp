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

// A callout button's label: 12 points, smaller down to 8 when it is wider
// than the button, and past that shortened with "…" (never cut bare).
TEST(ShellCanvas, ButtonLabelsShrinkThenEndInAnEllipsis) {
  client::painter::RecordingPainter p;  // 0.6 of the size a character
  const std::string label = "Resize rack 'left rack' to take this round";  // 42 characters
  const ButtonLabel fits = button_label(p, label, 0.6f * 12 * 42);
  EXPECT_EQ(fits.size, 12.0f);
  EXPECT_EQ(fits.text, label);
  EXPECT_FALSE(fits.shortened);
  const ButtonLabel smaller = button_label(p, label, 0.6f * 10 * 42);
  EXPECT_NEAR(smaller.size, 10.0f, 1e-4);
  EXPECT_EQ(smaller.text, label);
  EXPECT_FALSE(smaller.shortened);
  const float room = 0.6f * 8 * 28;  // "…to " and the ellipsis would be 28
  const ButtonLabel cut = button_label(p, label, room);
  EXPECT_EQ(cut.size, 8.0f);
  EXPECT_TRUE(cut.shortened);
  EXPECT_EQ(cut.text, "Resize rack 'left rack' to\u2026");  // no blank left before the ellipsis
  EXPECT_LE(p.text_size(cut.size, cut.text).x, room);
}

// A drag note wraps where no figure splits, and moves off the drawing's
// labels to the nearest free place in the area.
TEST(ShellCanvas, DragNoteKeepsOffTheLabels) {
  client::painter::RecordingPainter p;  // 7.8 points a character at 13 points
  // 43 characters fit in 340 points: the toolkit's last blank there splits "75" from "mm".
  const std::string said = "stops here: the gun has a bore of just 75 mm: the round it fires is its calibre";
  const std::vector<std::string> lines = wrap(p, said, 340, 13);
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[0], "stops here: the gun has a bore of just");
  EXPECT_TRUE(lines[1].starts_with("75 mm"));

  const Rect area{0, 0, 800, 400};
  const Point anchor{300, 200};
  // Where the note stands with nothing in its way: 14 right of the anchor, its bottom 12 above.
  const Rect plain = drag_note(p, anchor, "calibre 75 mm", {235, 235, 235, 255}, area);
  EXPECT_NEAR(plain.x0, 309, 0.01);
  EXPECT_NEAR(plain.y1, 193, 0.01);
  // A label right there: the note moves up clear of it, the nearer way.
  std::vector<Label> labels{{Key::note(), "pointed nose", {320, 180, 420, 197}, false}};
  const Rect moved = drag_note(p, anchor, "calibre 75 mm", {235, 235, 235, 255}, area, labels);
  EXPECT_NEAR(moved.x0, plain.x0, 0.01);
  EXPECT_LE(moved.y1, 180 - 2 + 0.01);
  EXPECT_GT(moved.y1, 170);
  // With the way up taken too, it goes below the label instead.
  labels.push_back({Key::note(), "round 500 mm", {300, 4, 500, 178}, false});
  const Rect below = drag_note(p, anchor, "calibre 75 mm", {235, 235, 235, 255}, area, labels);
  EXPECT_GE(below.y0, 197 + 2 - 0.01);
  EXPECT_LT(below.y0, 205);
  // No free place at all: it stays where it was.
  labels.push_back({Key::note(), "everything", {0, 150, 800, 400}, false});
  const Rect stuck = drag_note(p, anchor, "calibre 75 mm", {235, 235, 235, 255}, area, labels);
  EXPECT_NEAR(stuck.y1, plain.y1, 0.01);
}

}  // namespace canvas_test

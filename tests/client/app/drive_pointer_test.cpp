// What the pointer does to a test drive, through whole frames of the
// headless shell: off the canvas or with no pointer position the aim stays
// and the triggers let go, and a held button keeps the display's opened
// plate open but opens none.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>

#include "client/app/app.hpp"
#include "client/drive/drive_state.hpp"
#include "client/hud/hud_frame.hpp"
#include "client/platform/recording_painter.hpp"
#include "tests/client/app/app_fixtures.hpp"

using namespace client;
using namespace client::app;
using app_test::AppFrames;

namespace {

struct Driving : AppFrames {
  void start() {
    frame();
    app->enter_drive();
    ASSERT_TRUE(app->drive);
    frame();
  }
  PointerMove centre() const {
    const Rect& r = app->canvas_rect;
    return {(r.x0 + r.x1) / 2, (r.y0 + r.y1) / 2};
  }
  static ButtonEvent button(Button b, bool down) { return ButtonEvent{b, down, {}}; }
};

TEST(DrivePointer, OffTheCanvasOrWithNoPointerPositionTheAimStaysAndTheTriggersLetGo) {
  Driving f;
  f.start();
  DriveState& d = *f.app->drive;
  const PointerMove at = f.centre();
  f.frame({at});
  f.frame({Driving::button(Button::Primary, true)});
  ASSERT_TRUE(d.fire);
  const std::optional<sim::Vec2> aim = d.aim;
  ASSERT_TRUE(aim);
  // Out of the window with the button held: its release may never come.
  f.frame({PointerLeft{}});
  EXPECT_FALSE(d.fire);
  EXPECT_EQ(d.aim, aim);
  // Back over the view, the held button fires again; off the canvas it
  // lets go, the aim staying.
  f.frame({at});
  EXPECT_TRUE(d.fire);
  const std::optional<sim::Vec2> again = d.aim;
  f.frame({PointerMove{at.x, f.app->canvas_rect.y0 - 8}});
  EXPECT_FALSE(d.fire);
  EXPECT_EQ(d.aim, again);
  f.frame({Driving::button(Button::Primary, false)});
}

// With the view leaning toward the pointer, a pointer moved across the
// view and then held still keeps the world point it came to rest on, frame
// after frame: the gun aims at the spot the player chose. The view did lean
// while the pointer moved, and leans on when it moves again. At the 12 %
// of the Options and at the default third.
TEST(DrivePointer, AStillPointerKeepsItsWorldAimPointWhileTheViewLeans) {
  for (const double setting : {0.12, 1.0 / 3.0}) {
    Driving f;
    f.start();
    f.app->mp.remembered.options.camera_lean = setting;
    DriveState& d = *f.app->drive;
    const PointerMove at = f.centre();
    f.frame({at});
    const sim::Vec2 unleaned = f.app->drive_lean.offset;
    for (int k = 1; k <= 4; ++k) f.frame({PointerMove{at.x + 70.0f * k, at.y - 40.0f * k}});
    const sim::Vec2 moved = f.app->drive_lean.offset;
    EXPECT_GT(std::hypot(moved.x - unleaned.x, moved.y - unleaned.y), 5.0) << setting;
    ASSERT_TRUE(d.aim);
    const sim::Vec2 rest = *d.aim;
    // The vehicle at rest settles by fractions of a micrometre; the lean's
    // slide was metres.
    for (int k = 0; k < 40; ++k) {  // two thirds of a second
      f.frame();
      ASSERT_TRUE(d.aim);
      EXPECT_NEAR(d.aim->x, rest.x, 1e-4) << setting << ", frame " << k;
      EXPECT_NEAR(d.aim->y, rest.y, 1e-4) << setting << ", frame " << k;
    }
    f.frame({PointerMove{at.x + 290.0f, at.y - 160.0f}});
    f.frame({PointerMove{at.x + 300.0f, at.y - 170.0f}});
    const sim::Vec2 again = f.app->drive_lean.offset;
    EXPECT_GT(std::hypot(again.x - moved.x, again.y - moved.y), 0.5) << setting;
  }
}

TEST(DrivePointer, AHeldButtonKeepsTheOpenedPlateButOpensNone) {
  Driving f;
  f.start();
  const Rect& r = f.app->canvas_rect;
  painter::RecordingPainter p;
  const auto placed =
      hud::draw_hud_with(p, {r.x0, r.y0, r.x1, r.y1}, *f.app->drive, {std::nullopt, f.app->mp.remembered.hud});
  // A plate that the pointer opens larger.
  std::optional<PointerMove> over;
  for (const hud_layout::Placed& e : placed) {
    if (e.form == hud_layout::Form::Hidden) continue;
    const PointerMove in{e.rect.left + 3, e.rect.top + 3};
    f.frame({in});
    f.frame();
    if (hud::OPENED) {
      over = in;
      break;
    }
  }
  ASSERT_TRUE(over);
  const std::string opened = *hud::OPENED;
  // Pressed to fire: the plate stays open under the pointer.
  f.frame({Driving::button(Button::Secondary, true)});
  f.frame();
  EXPECT_EQ(hud::OPENED, opened);
  // Off it and back with the button still held: it closed and does not open.
  f.frame({f.centre()});
  EXPECT_FALSE(hud::OPENED);
  f.frame({*over});
  f.frame();
  EXPECT_FALSE(hud::OPENED);
  // Let go over it: it opens.
  f.frame({Driving::button(Button::Secondary, false)});
  f.frame();
  EXPECT_EQ(hud::OPENED, opened);
}

}  // namespace

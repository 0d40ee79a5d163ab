// What the pointer does to a test drive, through whole frames of the
// headless shell: off the canvas or with no pointer position the aim stays
// and the triggers let go, and a held button keeps the display's opened
// plate open but opens none.
#include <gtest/gtest.h>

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

// What the pointer does to a test drive, through whole frames of the
// headless shell: with no pointer position the aim and the triggers stay,
// off the canvas the triggers let go, and a held button points at no plate
// of the heads-up display.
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

TEST(DrivePointer, WithNoPointerPositionTheTriggersStayAndOffTheCanvasTheyLetGo) {
  Driving f;
  f.start();
  DriveState& d = *f.app->drive;
  const PointerMove at = f.centre();
  f.frame({at});
  f.frame({Driving::button(Button::Primary, true)});
  ASSERT_TRUE(d.fire);
  const std::optional<sim::Vec2> aim = d.aim;
  ASSERT_TRUE(aim);
  f.frame({PointerLeft{}});
  EXPECT_TRUE(d.fire);
  EXPECT_EQ(d.aim, aim);
  f.frame({PointerMove{at.x, f.app->canvas_rect.y0 - 8}});
  EXPECT_FALSE(d.fire);
  f.frame({Driving::button(Button::Primary, false)});
}

TEST(DrivePointer, AHeldButtonPointsAtNoPlateOfTheDisplay) {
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
  f.frame({Driving::button(Button::Secondary, true)});
  f.frame();
  EXPECT_FALSE(hud::OPENED);
  f.frame({Driving::button(Button::Secondary, false)});
  f.frame();
  EXPECT_TRUE(hud::OPENED);
}

}  // namespace

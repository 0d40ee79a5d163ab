// The Wheel tool and the range-of-motion handles through whole frames: event
// scripts fed to the headless shell as a player's clicks and drags, with
// the designer windows of these tools drawn as well.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include "client/app/app.hpp"
#include "client/drawings/motion_draw.hpp"
#include "client/windows/motion.hpp"
#include "tests/client/app/app_fixtures.hpp"

using namespace client;
using sim::Vec2;

namespace fitting_canvas_test {

TEST(FittingCanvas, AClickWithTheWheelToolPlacesAPairUnderSymmetry) {
  app_test::AppFrames f;
  f.app->load_sample(Sample::BoxHull);
  f.app->designer.windows.show("engines");
  f.frame();
  f.app->editor.symmetry = true;
  const std::size_t before = f.app->editor.design.wheels.size();
  f.run("0 tool Wheel\n0 at -2 1.9\n1 press\n1 release\n2 mods\n");
  ASSERT_EQ(f.app->editor.design.wheels.size(), before + 2);
  EXPECT_NE(f.app->status.find("placed with its twin"), std::string::npos) << f.app->status;
  f.frame();  // the window draws the new wheels' rows and the selected wheel's grid
}

TEST(FittingCanvas, TheTraverseToolDragsAnEndOfTheSelectedMountsRange) {
  app_test::AppFrames f;
  f.app->designer.windows.show("mounts");
  f.app->editor.select_picked(Picked::of(Picked::Kind::Mount, 0));
  f.run("0 tool Traverse\n0 mods\n");
  EditorState& e = f.app->editor;
  const auto range = windows::motion::shown_range(e, 0);
  ASSERT_TRUE(range);
  const auto ends = motion_draw::handles(e, 0, *range);
  ASSERT_TRUE(ends);
  // The increasing end, dragged further round.
  const Vec2 start = (*ends)[1];
  const sim::Mount& m = e.design.mounts[0];
  const double a = m.rest_angle + range->ccw + 0.3;
  const double r = motion_draw::arc_radius(e, 0);
  const Vec2 to = m.pivot + Vec2{std::cos(a), std::sin(a)} * r;
  f.run(fmt::format("0 at {} {}\n1 press\n2 at {} {}\n3 release\n4 mods\n", start.x, start.y, to.x, to.y));
  ASSERT_TRUE(e.motion_drag);
  EXPECT_EQ(e.motion_drag->mount, 0u);
  EXPECT_NEAR(e.motion_drag->range.ccw, range->ccw + 0.3, 0.02);  // whole degrees
  EXPECT_EQ(e.motion_drag->range.cw, range->cw);
  EXPECT_FALSE(f.app->tools.motion_end);  // the release ended the drag
}

}  // namespace fitting_canvas_test

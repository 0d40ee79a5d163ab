// The hit preview as a player meets it, through the headless shell: a shot
// at the target hulk from the Drive workplace shows its picture at the
// bottom right of the canvas; pressing the button on the picture plays it
// again, fires nothing and leaves the guns laid where they were.
#include <gtest/gtest.h>

#include <numbers>

#include "client/app/app.hpp"
#include "client/app/canvas.hpp"
#include "client/drive/drive_state.hpp"
#include "client/range/hit_preview.hpp"
#include "sim/world/world.hpp"
#include "tests/client/app/app_fixtures.hpp"
#include "tests/client/app/drive_steps.hpp"

namespace client::hit_preview_app_test {
namespace {

using app_test::AppFrames;

TEST(HitPreviewApp, AShotAtTheHulkShowsItsPictureAndAClickOnItReplaysWithoutFiring) {
  AppFrames f;
  app::TavroselApp& a = *f.app;
  f.frame();
  drive_steps::click_top_bar(f, "Drive");
  ASSERT_NE(a.drive, nullptr);
  DriveState& d = *a.drive;
  d.quieten();
  sim::World& w = *d.world;
  const std::size_t me = d.shown_unit();
  w.units[me].pose = {{0, 0}, 0};
  const sim::Unit* hulk = nullptr;
  for (sim::Unit& u : w.units)
    if (u.name == "Target hulk") {
      u.pose = {{22, 0}, std::numbers::pi / 2 + 0.15};
      hulk = &u;
    }
  ASSERT_NE(hulk, nullptr);
  f.frame();  // the camera follows the vehicle to its new place

  // The pointer on the hulk, the button held until the preview shows a hit.
  const sim::Vec2 at = app::view::to_screen(a.view, hulk->com());
  f.frame({PointerMove{static_cast<float>(at.x), static_cast<float>(at.y)}});
  f.frame({ButtonEvent{Button::Primary, true, {}}});
  for (int i = 0; i < 240 && !d.preview->current; ++i) f.frame();
  drive_steps::let_go(f);
  ASSERT_TRUE(d.preview->current) << "no hit shown";
  EXPECT_EQ(d.preview->current->target, "Target hulk");
  f.frame();
  ASSERT_TRUE(hit_preview::AREA) << "the panel was not drawn whole";
  const hit_preview::Area area = *hit_preview::AREA;
  EXPECT_GT(area.x0, (a.canvas_rect.x0 + a.canvas_rect.x1) / 2);  // at the right
  EXPECT_GT(area.y0, (a.canvas_rect.y0 + a.canvas_rect.y1) / 2);  // at the bottom

  // Over the picture the guns stay laid on the hulk, the button fires
  // nothing, and a press plays it again.
  const std::optional<sim::Vec2> aimed = d.aim;
  const float px = area.x0 + 10, py = area.y1 - 10;
  f.frame({PointerMove{px, py}});
  f.frame();
  ASSERT_TRUE(hit_preview::pointer_over(px, py));
  EXPECT_EQ(d.aim, aimed);
  const std::optional<double> before = d.preview->current->started;
  ASSERT_TRUE(before);
  f.frame({ButtonEvent{Button::Primary, true, {}}});
  EXPECT_FALSE(d.fire);
  ASSERT_TRUE(d.preview->current);
  EXPECT_GT(*d.preview->current->started, *before);
  f.frame();
  EXPECT_FALSE(d.fire);
  drive_steps::let_go(f);
}

}  // namespace
}  // namespace client::hit_preview_app_test

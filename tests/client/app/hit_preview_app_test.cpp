// The hit preview as a player meets it, through the headless shell: a shot
// at the target hulk from the Drive workplace shows its picture at the
// bottom right of the canvas; pressing the button on the picture plays it
// again, fires nothing and leaves the guns laid where they were.
#include <gtest/gtest.h>

#include <numbers>

#include <fmt/format.h>
#include <imgui.h>

#include "client/app/app.hpp"
#include "client/app/canvas.hpp"
#include "client/drive/drive_state.hpp"
#include "client/range/hit_preview.hpp"
#include "sim/world/world.hpp"
#include "tests/client/app/app_fixtures.hpp"
#include "tests/client/app/drive_steps.hpp"
#include "tests/client/platform/drawn_text.hpp"

namespace client::hit_preview_app_test {
namespace {

using app_test::AppFrames;

// The Drive workplace with the player's vehicle at the origin and the
// target hulk `ahead` metres in front of it, broadside on; the pointer on
// the hulk and the button held until the preview shows a hit, then let go.
const sim::Unit* hit_the_hulk(AppFrames& f, double ahead) {
  app::TavroselApp& a = *f.app;
  f.frame();
  drive_steps::click_top_bar(f, "Drive");
  EXPECT_NE(a.drive, nullptr);
  if (!a.drive) return nullptr;
  DriveState& d = *a.drive;
  d.quieten();
  sim::World& w = *d.world;
  w.units[d.shown_unit()].pose = {{0, 0}, 0};
  const sim::Unit* hulk = nullptr;
  for (sim::Unit& u : w.units)
    if (u.name == "Target hulk") {
      u.pose = {{ahead, 0}, std::numbers::pi / 2 + 0.15};
      hulk = &u;
    }
  EXPECT_NE(hulk, nullptr);
  if (!hulk) return nullptr;
  f.frame();  // the camera follows the vehicle to its new place
  const sim::Vec2 at = app::view::to_screen(a.view, hulk->com());
  f.frame({PointerMove{static_cast<float>(at.x), static_cast<float>(at.y)}});
  f.frame({ButtonEvent{Button::Primary, true, {}}});
  for (int i = 0; i < 240 && !d.preview->current; ++i) f.frame();
  drive_steps::let_go(f);
  return hulk;
}

TEST(HitPreviewApp, AShotAtTheHulkShowsItsPictureAndAClickOnItReplaysWithoutFiring) {
  AppFrames f;
  app::TavroselApp& a = *f.app;
  ASSERT_TRUE(hit_the_hulk(f, 22));
  DriveState& d = *a.drive;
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

// The caption a player reads of a shot at the hulk, in the window's two
// sizes: whatever form the display gives the panel, what the round could
// pierce is there whole, and no fitting it met is measured in millimetres
// of its soft block.
TEST(HitPreviewApp, TheCaptionOfAShotReadsWholeAtEitherWindowSize) {
  for (const auto& [width, height] : {std::pair{1360.0f, 820.0f}, std::pair{1024.0f, 640.0f}}) {
    SCOPED_TRACE(fmt::format("{}x{}", width, height));
    AppFrames f;
    ImGui::GetIO().DisplaySize = ImVec2(width, height);
    ASSERT_TRUE(hit_the_hulk(f, 12));  // on the canvas of either size
    DriveState& d = *f.app->drive;
    ASSERT_TRUE(d.preview->current) << "no hit shown";
    f.frame();
    std::string all;
    for (const drawn_text::Run& r : drawn_text::runs()) all += " " + r.text;
    // The 75 mm AP goes right through the hulk's side: its caption says
    // what it could pierce, in whichever form the display chose.
    ASSERT_NE(all.find("(could pierce "), std::string::npos) << all;
    for (std::size_t c = all.find("(could"); c != std::string::npos; c = all.find("(could", c + 1)) {
      const std::size_t end = all.find(')', c);
      ASSERT_NE(end, std::string::npos) << all;
      const std::string clause = all.substr(c, end + 1 - c);
      EXPECT_TRUE(clause.starts_with("(could pierce ") && clause.ends_with(" mm)")) << clause;
    }
    const sim::HitReport& r = d.preview->current->hits.back().report;
    for (const sim::hit_report::HitPath& p : r.paths)
      for (const sim::hit_report::Stage& s : p.stages)
        if (!std::holds_alternative<sim::Part::Hull>(s.part.value) &&
            !std::holds_alternative<sim::Part::MountArmour>(s.part.value) &&
            !std::holds_alternative<sim::Part::Door>(s.part.value)) {
          EXPECT_EQ(all.find(" mm of " + s.material), std::string::npos) << all;
        }
  }
}

}  // namespace
}  // namespace client::hit_preview_app_test

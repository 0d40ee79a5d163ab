// The turret design and gun fields: loading times, feeds, the gun list, the
// motion figures and the edits, driven without a window.
#include <gtest/gtest.h>

#include <algorithm>

#include <fmt/format.h>

#include "client/editor/editor_state.hpp"
#include "client/editor/samples.hpp"
#include "client/windows/turret_fields.hpp"
#include "sim/automation/build.hpp"
#include "sim/crew/layout.hpp"
#include "tests/client/app/app_fixtures.hpp"
#include "sim/core/format.hpp"
#include "sim/vehicle/vehicle.hpp"
#include "sim/unit/unit.hpp"

using namespace client;
namespace turret = client::windows::turret;

namespace turret_fields_test {

sim::Gun gun75() {
  sim::Gun g;
  g.caliber = 0.075;
  g.barrel_length = 3.6;
  g.breech_length = 0.45;
  g.recoil_length = 0.34;
  return g;
}

TEST(TurretFields, LoadingTimesByFeed) {
  const sim::Vehicle none;
  sim::Gun g = gun75();
  g.caliber = 0.0777;  // no round fits: timed with one of 16000 c³ kg
  ASSERT_TRUE(sim::world::ammunition_for(none, g).empty());
  const double t = sim::mount::loading_time(0.0777, 16000 * 0.0777 * 0.0777 * 0.0777);
  turret::LoadingLines l = turret::loading_lines(none, g);
  EXPECT_EQ(l.rate, fmt::format("One round every {} s by hand, ≈ {} rounds/min", sim::fixed(t, 1),
                                sim::fixed(60.0 / t, 0)));
  EXPECT_FALSE(l.timed);
  // A clip of none is timed as one round a clip, but says what it holds.
  g.feed.value = sim::Feed::Clip{0};
  EXPECT_TRUE(turret::loading_lines(none, g).rate.starts_with(
      fmt::format("Clip of 0: {} s between rounds, {} s to reload, ≈ {} rounds/min", sim::fixed(std::max(0.25 * t, 0.1), 1),
                  sim::fixed(t, 1), sim::fixed(60.0 / t, 0))));
  g.feed.value = sim::Feed::Clip{80};  // timed as 60
  const double reload = (59 * 0.35 + 1) * t, between = std::max(0.25 * t, 0.1);
  EXPECT_NE(turret::loading_lines(none, g).rate.find(fmt::format(
                "{} s to reload, ≈ {} rounds/min", sim::fixed(reload, 1), sim::fixed(3600.0 / (59 * between + reload), 0))),
            std::string::npos);
  // A round that fits is the one timed.
  const auto fits = sim::world::ammunition_for(none, gun75());
  ASSERT_FALSE(fits.empty());
  EXPECT_EQ(turret::loading_lines(none, gun75()).timed,
            "Timed for the " + fits[0].name + " round; heavier and wider rounds load more slowly");
  // An autoloader never takes under a tenth of a second.
  sim::Gun tiny = g;
  tiny.caliber = 0.005;
  tiny.feed.value = sim::Feed::Autoloader{};
  EXPECT_TRUE(turret::loading_lines(none, tiny).rate.starts_with("Autoloader: one round every 0.1 s, ≈ 600 rounds/min"));
  EXPECT_NEAR(turret::loader_mass(tiny), 0.35 * turret::gun_mass(tiny) + 80.0, 1e-9);
}

TEST(TurretFields, FeedChoicesSetAClipOfFive) {
  sim::Gun g = gun75();
  turret::choose_feed(g, 1);
  EXPECT_EQ(std::get<sim::Feed::Clip>(g.feed.value).rounds, 5u);
  std::get<sim::Feed::Clip>(g.feed.value).rounds = 9;
  turret::choose_feed(g, 1);  // the same choice changes nothing
  EXPECT_EQ(std::get<sim::Feed::Clip>(g.feed.value).rounds, 9u);
  turret::choose_feed(g, 2);
  EXPECT_TRUE(std::holds_alternative<sim::Feed::Autoloader>(g.feed.value));
  turret::choose_feed(g, 1);
  EXPECT_EQ(std::get<sim::Feed::Clip>(g.feed.value).rounds, 5u);
  turret::choose_feed(g, 0);
  EXPECT_TRUE(std::holds_alternative<sim::Feed::Manual>(g.feed.value));
}

TEST(TurretFields, GunListMotionFiguresAndEdits) {
  EditorState e(blueprint(Sample::TwinGunCarrier));
  e.select_picked(Picked::of(Picked::Kind::Mount, 0));
  const std::size_t t = e.design.mounts[0].turret;
  const sim::Turret& design = e.design.turrets[t];
  ASSERT_GE(design.guns.size(), 2u);
  const auto rows = turret::gun_rows(design, e.compiled.vehicle, &e.compiled.vehicle.mounts[0]);
  EXPECT_EQ(rows[0], fmt::format("1.  {} mm   main", sim::fixed(design.guns[0].gun.caliber * 1000, 1)));
  EXPECT_TRUE(rows[1].ends_with("secondary"));
  for (const auto& r : turret::gun_rows(design, e.compiled.vehicle, nullptr)) EXPECT_TRUE(r.ends_with("   ?"));

  const auto f = turret::motion_figures(e, 0);
  ASSERT_TRUE(f);
  std::vector<std::string> labels;
  for (const auto& row : f->rows) labels.push_back(row.first);
  EXPECT_EQ(labels, (std::vector<std::string>{"Gun mass", "Turning mass", "Imbalance", "Traverse speed",
                                              "Time to full speed", "Body radius"}));
  EXPECT_TRUE(f->traverse_line.starts_with("Traverse: "));
  EXPECT_FALSE(f->no_gun);
  EXPECT_FALSE(turret::motion_figures(e, 9));

  // Standard proportions: one edit from the calibre.
  EXPECT_TRUE(turret::standard_proportions(e, t, 0, 0.05));
  const sim::Gun& g = e.design.turrets[t].guns[0].gun;
  EXPECT_DOUBLE_EQ(g.barrel_length, 2.4);
  EXPECT_DOUBLE_EQ(g.breech_length, 0.3);
  EXPECT_DOUBLE_EQ(g.recoil_length, 0.225);
  // Removing a gun before the picked one moves the pick down.
  e.gun = 1;
  turret::remove_gun(e, t, 0);
  EXPECT_EQ(e.gun, std::size_t{0});
  turret::remove_gun(e, t, 0);
  EXPECT_FALSE(e.gun);
  const auto bare = turret::motion_figures(e, 0);
  ASSERT_TRUE(bare);
  EXPECT_TRUE(bare->no_gun);
  EXPECT_NE(bare->rows.front().first, "Gun mass");
}

}  // namespace turret_fields_test

namespace turret_layout_test {

// Built for the revision shown, the lines read plainly; built for an older
// one (during a drag), each says so.
TEST(TurretFields, LayoutLinesSayWhenTheyAreFromBeforeTheChange) {
  struct Case {
    Sample sample;
    bool walk, supply;  // the lines it must have
  };
  for (const Case c : {Case{Sample::CasemateTank, true, false}, Case{Sample::ArmLoadedCasemate, false, true}}) {
    const EditorState e(blueprint(c.sample));
    const sim::Vehicle& v = e.compiled.vehicle;
    ASSERT_FALSE(v.guns.empty());
    const turret::KeptLayouts kept{&sim::crew::layout(v), 7, &sim::automation::layout(v), 7};
    const turret::LayoutLines now = turret::layout_lines(v, 0, kept, 7);
    const turret::LayoutLines before = turret::layout_lines(v, 0, kept, 8);
    ASSERT_TRUE(!c.walk || now.walk) << v.name;
    ASSERT_TRUE(!c.supply || now.supply) << v.name;
    if (now.walk) {
      EXPECT_TRUE(now.walk->starts_with("With the loader's walk: ")) << *now.walk;
      EXPECT_FALSE(now.walk->ends_with(" (as before this change)"));
      EXPECT_EQ(*before.walk, *now.walk + " (as before this change)");
      EXPECT_FALSE(now.walk_hover.empty());
    }
    if (now.supply) {
      EXPECT_TRUE(now.supply->starts_with("Supply: ")) << *now.supply;
      EXPECT_FALSE(now.supply->ends_with(" (as before this change)"));
      EXPECT_EQ(*before.supply, *now.supply + " (as before this change)");
    }
    // No kept layouts, or a gun not there: no lines.
    const turret::LayoutLines none = turret::layout_lines(v, 0, {}, 7);
    EXPECT_FALSE(none.walk || none.supply || none.belt);
    EXPECT_FALSE(turret::layout_lines(v, v.guns.size(), kept, 7).walk);
  }
}

// The frame keeps the layouts of the design as it was while a drag lasts,
// and takes the new ones once it ends.
TEST(TurretFields, KeptLayoutsWaitForTheDragsEnd) {
  app_test::AppFrames f;
  EditorState& e = f.app->editor;
  e.load_sample(Sample::CasemateTank);
  f.frame();
  ASSERT_TRUE(f.app->designer.kept_crew && f.app->designer.automation_panel.layout);
  const std::uint64_t before = e.revision;
  EXPECT_EQ(f.app->designer.kept_crew_revision, before);
  EXPECT_EQ(f.app->designer.automation_panel.layout_revision, before);
  EXPECT_EQ(f.app->designer.kept_crew.get(), &sim::crew::layout(e.compiled.vehicle));

  e.drag_start = e.design;
  sim::Blueprint moved = e.design;
  ASSERT_FALSE(moved.stations.empty());
  moved.stations[0].pos.x += 0.05;
  ASSERT_TRUE(e.apply_edit(moved));
  ASSERT_GT(e.revision, before);
  client::windows::Asked asked;
  client::windows::Context c = f.app->designer_context(asked);
  EXPECT_FALSE(turret::keep_layouts(c, false));
  EXPECT_EQ(f.app->designer.kept_crew_revision, before);
  e.end_interaction();
  EXPECT_FALSE(turret::keep_layouts(c, true));  // a button still held
  EXPECT_FALSE(turret::keep_layouts(c, false));  // the new layouts not built yet
  EXPECT_EQ(f.app->designer.kept_crew_revision, before);
  ASSERT_TRUE(f.app->designer.layouts.ensure(e));  // the designer's layouts thread, here at once
  EXPECT_TRUE(turret::keep_layouts(c, false));
  EXPECT_EQ(f.app->designer.kept_crew_revision, e.revision);
  EXPECT_EQ(f.app->designer.automation_panel.layout_revision, e.revision);
  EXPECT_EQ(f.app->designer.kept_crew.get(), &sim::crew::layout(e.compiled.vehicle));
}

}  // namespace turret_layout_test

// Prepared scenes staged into the application: each row's state as its
// staging leaves it, read before or after the first frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <numbers>
#include <optional>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include "tests/client/app/app_fixtures.hpp"
#include "client/career/career_state.hpp"
#include "client/scenes/ammo_scenes.hpp"
#include "client/scenes/range_scenes.hpp"
#include "client/drive/drive_state.hpp"
#include "client/range/hit_preview.hpp"
#include "tests/client/platform/drawn_text.hpp"
#include "client/windows/window_scenes.hpp"
#include "sim/design/samples.hpp"
#include "sim/fittings/rack.hpp"
#include "sim/world/unit_status.hpp"
#include "sim/world/world.hpp"

using app_test::AppFrames;
using app_test::shown_scene;
using client::app::Mode;

namespace {


bool reads(const std::vector<drawn_text::Run>& runs, std::string_view part) {
  for (const drawn_text::Run& r : runs)
    if (r.text.find(part) != std::string::npos) return true;
  return false;
}

}  // namespace

// The firing range's scenes leave the after-hit world playing; only those
// whose rows pause it (after running it on) stand still.
TEST(StagedScenes, OnlyTheRowsThatSaySoPauseTheAfterHitWorld) {
  for (const std::string_view name : {"range", "ammo", "fly-past", "tutorial-range"}) {
    AppFrames f(shown_scene(name));
    EXPECT_EQ(f.app->mode, Mode::Range) << name;
    EXPECT_FALSE(f.app->aftermath.paused) << name;
  }
  for (const std::string_view name : {"stores-range", "door-range-open"}) {
    AppFrames f(shown_scene(name));
    EXPECT_TRUE(f.app->aftermath.paused) << name;
  }
}

// A turret drawn as a diamond 2 m from its pivot to each corner, turned
// 45 degrees: its corners then reach 2 sin 45° = 1.41 m to the side, but
// its box (±2 m square) turned with it reaches 2√2 m, beyond the 1.5 m of
// the hull.
TEST(StagedScenes, TheSideOfAVehicleIsThatOfItsTargetsBoxes) {
  sim::Blueprint b = sim::samples::box_hull(6.0, 3.0, 0.05);
  sim::Turret diamond;
  diamond.name = "diamond";
  const std::vector<sim::Vec2> corners{{2, 0}, {0, 2}, {-2, 0}, {0, -2}};
  for (std::size_t i = 0; i < corners.size(); ++i)
    diamond.lines.push_back(sim::StructLine{corners[i], corners[(i + 1) % corners.size()]});
  diamond.paints.push_back(sim::PaintMark{{0, 0}, sim::MaterialId(1)});
  b.mount_turret("diamond", 0.0, diamond);
  const sim::Vehicle v = b.compile_vehicle();
  ASSERT_EQ(v.mounts.size(), 1u);
  const std::vector<double> turned{std::numbers::pi / 4};
  EXPECT_NEAR(client::scenes::scene_side_of(v, turned), 2.0 * std::numbers::sqrt2, 1e-9);
  const std::vector<double> square{0.0};
  EXPECT_NEAR(client::scenes::scene_side_of(v, square), 2.0, 1e-9);
  // The empty design has no box at all.
  EXPECT_EQ(client::scenes::scene_side_of(sim::Blueprint("empty").compile_vehicle(), {}), 0.0);
}

// "stores-cookoff" stops stepping once a cook-off is pending and one that
// went off still has fragments in flight; the picture is 3 frames later.
TEST(StagedScenes, TheCookOffSceneWaitsForFragmentsInFlight) {
  AppFrames f(shown_scene("stores-cookoff"));
  ASSERT_TRUE(f.app->drive);
  const client::DriveState& d = *f.app->drive;
  EXPECT_TRUE(d.paused);
  EXPECT_LT(d.world->time, 30.0);  // caught before the 1800-step limit
  const double stopped = d.world->time - 3.0 / 60.0;
  bool flying = false;
  for (const sim::Shot& s : d.world->shots) {
    if (s.mount != std::numeric_limits<std::uint64_t>::max() || s.time > stopped) continue;
    for (const sim::TraceSegment& seg : s.result.segments) flying = flying || seg.t1 > stopped - s.time;
  }
  EXPECT_TRUE(flying);
}

// "stores-hud" turns the camera to the hulk while the script's drive goes on
// at it, not firing, and ends paused.
TEST(StagedScenes, TheStoresHudSceneWatchesTheHulk) {
  AppFrames f(shown_scene("stores-hud"));
  ASSERT_TRUE(f.app->drive);
  const client::DriveState& d = *f.app->drive;
  std::optional<std::size_t> hulk;
  for (std::size_t i = 0; i < d.world->units.size() && !hulk; ++i)
    if (d.world->units[i].name == "Target hulk") hulk = i;
  ASSERT_TRUE(hulk);
  EXPECT_EQ(d.camera_unit, hulk);
  EXPECT_EQ(d.camera_focus(), d.world->units[*hulk].com());
  EXPECT_TRUE(d.forward);
  EXPECT_FALSE(d.back || d.left || d.right || d.fire || d.fire_secondary);
  EXPECT_TRUE(d.paused);
}

// "stores-range" keeps the range's damage from shot to shot, as the range
// starts, and stops at the first seed whose shot damages a store: a store
// hurt without catching fire counts.
TEST(StagedScenes, TheStoresRangeSceneStopsAtTheFirstDamagedStore) {
  AppFrames f(shown_scene("stores-range"));
  const client::range::RangeState& range = f.app->range;
  EXPECT_TRUE(range.keep_damage);
  EXPECT_FALSE(range.new_seed);
  ASSERT_TRUE(f.app->aftermath.world);
  const sim::StoreStatus s = f.app->aftermath.world->units.front().store_status();
  const auto hurt = [](const auto& store) { return store.broken || store.health < 1; };
  EXPECT_TRUE(std::ranges::any_of(s.tanks, hurt) || std::ranges::any_of(s.racks, hurt));
  // The casemate's stores are hit by the first seed's shot: one shot fired.
  EXPECT_EQ(range.seed, 1u);
  EXPECT_EQ(f.app->tutorial.shots_fired, 1u);
}

// "stores-rack-fix" gives the first rack two rounds too big for it and only
// those, also on a design with a single rack; a second rack is emptied.
TEST(StagedScenes, TheRackFixSceneLoadsTheFirstRackOfAnyDesign) {
  const std::vector<sim::RackLoad> too_big{sim::RackLoad("152 mm HE", 2)};
  sim::Blueprint single = sim::samples::casemate_tank();
  ASSERT_GE(single.racks.size(), 2u);
  single.racks.resize(1);
  const sim::Blueprint one = client::windows::rack_fix_design(single);
  ASSERT_EQ(one.racks.size(), 1u);
  EXPECT_EQ(one.racks[0].load, too_big);
  const sim::Blueprint two = client::windows::rack_fix_design(sim::samples::casemate_tank());
  EXPECT_EQ(two.racks[0].load, too_big);
  EXPECT_TRUE(two.racks[1].load.empty());
}

// The status line each row leaves. A row that gives none keeps the start's,
// unless it loads another sample, which the start's line would misname.
TEST(StagedScenes, TheStatusLinesOfTheRows) {
  struct Case {
    std::string_view scene, status;
  };
  for (const Case& c : {Case{"gizmo", "Loaded sample: casemate tank"}, Case{"gizmo-gun", ""},
                        Case{"turret", "Editing the light turret through the right-hand (mirrored) mount"},
                        Case{"stores-rack-fix", "A rack with a round too big for it, a gun with nothing to fire"}}) {
    AppFrames f(shown_scene(c.scene));
    EXPECT_EQ(f.app->status, c.status) << c.scene;
  }
}

// The career of the shell drawing's scenes is nobody's: saving it writes
// nothing into the careers folder.
TEST(StagedScenes, TheShellDrawingsCareerIsNeverWritten) {
  AppFrames f(shown_scene("shell-draw-career-bought"));
  client::CareerState& c = f.app->career;
  ASSERT_TRUE(c.current);
  EXPECT_TRUE(c.checks);
  EXPECT_FALSE(c.save_current());
  EXPECT_FALSE(std::filesystem::exists(c.folder) && !std::filesystem::is_empty(c.folder));
}

// The designer windows' scroll requests of the rows that scroll one.
TEST(StagedScenes, ScrolledWindowsStartAtTheirRowsOffsets) {
  struct Case {
    std::string_view scene, window;
    float y;
  };
  for (const Case& c : {Case{"turret", "mounts", 300}, Case{"gizmo-gun", "mounts", 300}, Case{"feed", "mounts", 420},
                        Case{"stores-rack", "stores", 250}, Case{"stores-scrap", "stores", 330},
                        Case{"wheel-place", "engines", 330}, Case{"wheel-car", "engines", 560},
                        Case{"half-track", "engines", 330}, Case{"cost-rack", "stores", 560}}) {
    AppFrames f(shown_scene(c.scene));
    const auto& scroll = f.app->designer.windows.scroll;
    ASSERT_TRUE(scroll) << c.scene;
    EXPECT_EQ(scroll->id, c.window) << c.scene;
    EXPECT_EQ(scroll->y, c.y) << c.scene;
  }
}

// Every shell of the built rounds' older-style records ricochets at 75
// degrees with an overmatch of 3; the sub-munitions are thrown at 60 m/s.
TEST(StagedScenes, TheBuiltRoundsShareTheirCommonFigures) {
  const auto check = [](const sim::Shell& s, bool top, const auto& self) -> void {
    SCOPED_TRACE(s.name);
    EXPECT_EQ(s.ricochet_angle_deg, 75.0);
    EXPECT_EQ(s.overmatch_ratio, 3.0);
    if (!top) {
      EXPECT_EQ(s.muzzle_velocity, 60.0);
    }
    if (const auto* c = std::get_if<sim::Warhead::Cluster>(&s.warhead.value))
      for (const sim::Submunition& sub : c->payload) self(sub.shell, false, self);
  };
  const sim::Shell rain = client::scenes::scene_deep_record();
  EXPECT_EQ(rain.muzzle_velocity, 450.0);
  check(rain, true, check);
  check(client::scenes::scene_preview_record(false), false, check);
  check(client::scenes::scene_preview_record(true), false, check);
}

// The rectangle scenes keep the view the design opens with.
TEST(StagedScenes, TheRectangleScenesSetNoViewOfTheirOwn) {
  for (const std::string_view name : {"rect-drag", "rect-typed"}) {
    AppFrames f(shown_scene(name));
    EXPECT_FALSE(f.app->scene_fit_box) << name;
    EXPECT_EQ(f.app->editor.design.name, "boxy hull") << name;
  }
}

// A hit scene leaves the drive's view at the scale entering drive gave it.
TEST(StagedScenes, AHitSceneKeepsTheDrivesViewScale) {
  AppFrames f(shown_scene("hit-pierce"));
  ASSERT_TRUE(f.app->drive);
  EXPECT_TRUE(f.app->drive->paused);
  EXPECT_EQ(f.app->view.ppm, 22.0);
}

// The stopped hit's caption as the player reads it beside its picture: how
// far into the plate the round got and how thick the plate was, and "could
// pierce" only with a figure short of the plate it met and other than the
// depth it reached.
TEST(StagedScenes, AStoppedHitSaysHowFarItGot) {
  AppFrames f(shown_scene("hit-stopped"));
  for (int i = 0; i < 3; ++i) f.frame();
  ASSERT_TRUE(f.app->drive && f.app->drive->preview && f.app->drive->preview->current);
  const auto& hits = f.app->drive->preview->current->hits;
  ASSERT_FALSE(hits.empty());
  const sim::HitReport& report = hits.back().report;
  const sim::hit_report::Stage* stopped = nullptr;
  namespace hr = sim::hit_report;
  for (const hr::HitPath& p : report.paths)
    for (const hr::Stage& s : p.stages)
      if (!stopped && p.outcome == hr::Outcome::Stopped && s.result.is<hr::StageResult::Stopped>()) stopped = &s;
  ASSERT_NE(stopped, nullptr);
  ASSERT_GT(stopped->cut, 0.0);
  const auto mm = [](double m) { return static_cast<long>(std::lround(m * 1000.0)); };
  const std::vector<drawn_text::Run> runs = drawn_text::runs();
  ASSERT_TRUE(std::holds_alternative<sim::Part::Hull>(stopped->part.value));
  ASSERT_LE(mm(stopped->cut), mm(stopped->thickness));
  EXPECT_TRUE(reads(runs, fmt::format("stopped {} mm", mm(stopped->cut))));
  EXPECT_TRUE(reads(runs, fmt::format("{} mm of {}", mm(stopped->thickness), stopped->material)));
  const long could = mm(stopped->could_pierce.m);
  EXPECT_EQ(reads(runs, "could pierce"), could < mm(stopped->thickness) && could != mm(stopped->cut));
}

// The bug scenes' test drives go on running under the report window.
TEST(StagedScenes, TheBugScenesDriveOn) {
  AppFrames f(shown_scene("bug-button"));
  ASSERT_TRUE(f.app->drive);
  EXPECT_FALSE(f.app->drive->paused);
  const std::uint64_t tick = f.app->drive->world->tick;
  f.frame();
  f.frame();
  EXPECT_GT(f.app->drive->world->tick, tick);
}

// Every cost scene aims at Medium; "cost-over" at Light, as its status says.
TEST(StagedScenes, TheCostScenesAimAtTheirBudgets) {
  for (const std::string_view name : {"cost-window", "cost-hover", "cost-ammo", "cost-rack"}) {
    AppFrames f(shown_scene(name));
    EXPECT_EQ(f.app->mp.remembered.design_budget, 40000u) << name;
  }
  AppFrames f(shown_scene("cost-over"));
  EXPECT_EQ(f.app->mp.remembered.design_budget, 20000u);
  EXPECT_EQ(f.app->status, "Aiming at Light: the casemate is over it");
}

// "shell-draw-career-menu" shows the Drawing's fuse menu open, its entries
// the career has not researched marked with what lifts them.
TEST(StagedScenes, TheCareerMenuSceneShowsItsLockMenuOpen) {
  AppFrames f(shown_scene("shell-draw-career-menu"));
  for (int i = 0; i < 3; ++i) f.frame();
  const std::vector<drawn_text::Run> runs = drawn_text::runs();
  EXPECT_TRUE(reads(runs, "impact fuse (nose)"));
  EXPECT_TRUE(reads(runs, "time fuse (nose) (research"));
}

// "fog-rihour-close" centres the camera on the third mate; the view still
// belongs to the player's unit.
TEST(StagedScenes, TheCloseFogSceneAimsTheCameraAtTheThirdMate) {
  AppFrames f(shown_scene("fog-rihour-close"));
  ASSERT_TRUE(f.app->drive);
  const client::DriveState& d = *f.app->drive;
  EXPECT_EQ(d.camera_unit, 3u);
  EXPECT_EQ(d.shown_unit(), 0u);
  EXPECT_EQ(d.camera_focus(), d.world->units[3].com());
}

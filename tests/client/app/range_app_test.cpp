// The Firing range as a player uses it: the top bar's button, a drag on the
// canvas, Space, P, the Last shot panel, and back to Design and again.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>

#include <fmt/format.h>
#include <imgui.h>

#include "client/app/canvas.hpp"
#include "client/ammo/library.hpp"
#include "client/range/hit_preview.hpp"
#include "client/editor/samples.hpp"
#include "client/windows/stores.hpp"
#include "sim/shell/shell_model.hpp"
#include "sim/vehicle/unit_stores.hpp"
#include "sim/world/world.hpp"
#include "tests/client/app/app_fixtures.hpp"
#include "sim/core/angles.hpp"
#include "tests/client/platform/drawn_text.hpp"

namespace range_app_test {

using app_test::AppFrames;
using client::app::Mode;

TEST(RangeApp, AimFirePlayAndComeBack) {
  AppFrames f;
  f.frame();
  // The top bar's "Firing range" button, by its place on the screen.
  f.run("0 move 110 18\n1 press\n2 release\n3 move 600 400\n4 key F\n");
  ASSERT_EQ(f.app->mode, Mode::Range);
  f.frame();  // the view fitted to the range's canvas
  const client::app::Rect& r = f.app->canvas_rect;
  ASSERT_LT(client::app::view::to_world(f.app->view, {r.x0 + 10.0, (r.y0 + r.y1) / 2}).x, -3.5);
  // Press behind the casemate and drag towards it: the external gun stands
  // where the press was and points at where the drag ended.
  f.run("0 at -3.5 1.2\n1 press\n2 at -2 0.8\n3 at -0.5 0.6\n4 release\n");
  const client::range::RangeState& range = f.app->range;
  // Within a screen point of the press (the fitted view holds the gun too).
  const double point = std::max(0.02, 1.0 / f.app->view.ppm);
  EXPECT_NEAR(range.gun_at.x, -3.5, point);
  EXPECT_NEAR(range.gun_at.y, 1.2, point);
  EXPECT_GT(range.gun_dir.x, 0.97);
  EXPECT_LT(range.gun_dir.y, 0.0);
  EXPECT_NEAR(range.fuse_distance, std::hypot(3.0, 0.6), 0.05);

  f.run("0 key Space\n");
  f.frame();
  ASSERT_EQ(range.shots.size(), 1u);
  const client::range::Shot& shot = range.shots.back();
  EXPECT_EQ(f.app->status.rfind(shot.summary(), 0), 0u) << f.app->status;
  EXPECT_NE(f.app->status.find(" - hit: "), std::string::npos) << f.app->status;
  EXPECT_FALSE(shot.hits.empty());
  EXPECT_GT(shot.duration, 0.0);
  EXPECT_TRUE(f.app->aftermath.world);
  // The design keeps the damage for the next shot.
  std::size_t wounds = 0;
  for (const auto& w : range.wounds) wounds += w.size();
  EXPECT_GT(wounds, 0u);

  // The replay plays in slow motion; P pauses it and plays it on to the end.
  EXPECT_TRUE(range.playing);
  f.run("0 key P\n");
  EXPECT_FALSE(range.playing);
  const double paused_at = range.time;
  EXPECT_LT(paused_at, shot.duration);
  f.run("0 key P\n");
  EXPECT_TRUE(range.playing);
  f.app->range.slow = 20;  // fast, so that the test does not wait
  for (int i = 0; i < 2000 && range.playing; ++i) f.frame();
  EXPECT_FALSE(range.playing);
  EXPECT_EQ(range.time, shot.duration);

  // Design and back: the shots stay.
  f.run("0 move 30 18\n1 press\n2 release\n");
  EXPECT_EQ(f.app->mode, Mode::Design);
  f.run("0 move 110 18\n1 press\n2 release\n");
  EXPECT_EQ(f.app->mode, Mode::Range);
  EXPECT_EQ(range.shots.size(), 1u);
}

// Space fires, even while a shot plays back: it never pauses. P plays
// and pauses.
TEST(RangeApp, SpaceFiresAndPPlaysAndPauses) {
  AppFrames f;
  f.frame();
  f.run("0 move 110 18\n1 press\n2 release\n3 move 600 400\n");
  ASSERT_EQ(f.app->mode, Mode::Range);
  client::range::RangeState& range = f.app->range;
  range.keep_shots = true;
  f.run("0 key Space\n");
  f.frame();
  ASSERT_EQ(range.shots.size(), 1u);
  ASSERT_TRUE(range.playing);
  f.run("0 key Space\n");
  f.frame();
  EXPECT_EQ(range.shots.size(), 2u);
  EXPECT_TRUE(range.playing);
  f.run("0 key P\n");
  EXPECT_FALSE(range.playing);
  EXPECT_EQ(range.shots.size(), 2u);
}

TEST(RangeApp, TheAfterHitWorldGoesOnInTheFrameThePlaybackEnds) {
  AppFrames f;
  f.app->load_sample(client::Sample::CasemateTank);
  f.app->mode = Mode::Range;
  f.frame();
  f.app->fire();
  ASSERT_EQ(f.app->range.shots.size(), 1u);
  ASSERT_TRUE(f.app->aftermath.world);
  sim::World& world = *f.app->aftermath.world;
  ASSERT_FALSE(world.units.empty());
  const sim::Vehicle& v = f.app->editor.compiled.vehicle;
  ASSERT_FALSE(v.tanks.empty());
  // A fire keeps the world playing out.
  world.units.front().stores.fires.push_back(sim::Fire{sim::Store{sim::Store::Tank{0}}, v.tanks[0].pos, 1.0});
  client::range::RangeState& range = f.app->range;
  // While the playback runs the world waits.
  range.time = 0.0;
  range.playing = true;
  const double before = world.time;
  f.frame();
  EXPECT_EQ(world.time, before);
  // The frame it ends in steps the world.
  range.time = range.end() - 1e-9;
  f.frame();
  EXPECT_FALSE(range.playing);
  EXPECT_GT(world.time, before);
}

TEST(RangeApp, AChangedDesignDropsTheShotsAndARefusalFiresNothing) {
  AppFrames f;
  f.app->mode = Mode::Range;
  f.frame();
  f.app->fire();
  ASSERT_EQ(f.app->range.shots.size(), 1u);
  f.app->new_design();
  f.frame();
  EXPECT_TRUE(f.app->range.shots.empty());
  EXPECT_TRUE(f.app->range.wounds.empty());
  EXPECT_FALSE(f.app->aftermath.world);

  // A gun that is gone falls back to the external gun; a round of the
  // wrong calibre for a design gun is refused with its reason.
  f.app->range.gun = {client::range::GunSource::Mounted{7}};
  f.frame();
  EXPECT_EQ(f.app->range.gun, client::range::GunSource{});
  f.app->load_sample(client::Sample::CasemateTank);
  f.frame();
  ASSERT_FALSE(f.app->editor.compiled.vehicle.guns.empty());
  f.app->range.gun = {client::range::GunSource::Mounted{0}};
  f.app->range.shell.caliber += 0.0006;
  const std::uint64_t seed = f.app->range.seed;
  f.app->fire();
  EXPECT_EQ(f.app->status.rfind("Cannot fire: a ", 0), 0u) << f.app->status;
  EXPECT_NE(f.app->status.find(" mm round does not fit a "), std::string::npos);
  EXPECT_TRUE(f.app->range.shots.empty());
  EXPECT_EQ(f.app->range.seed, seed);
}

// A round saved with the design goes with it: after a sample takes the
// design's place the range offers the first stock round again, and a design
// that saves a round of the same name offers its own.
TEST(RangeApp, ARoundSavedWithTheDesignGoesWhenAnotherDesignTakesItsPlace) {
  AppFrames f;
  f.app->mode = Mode::Range;
  f.frame();
  using client::range::RangeState;
  const RangeState fresh;
  sim::ShellDesign own = fresh.shell;
  own.name = "long AP";
  own.charge_calibres -= 0.5;  // a charge the gun's chamber still holds
  sim::Blueprint carrying = f.app->editor.design;
  carrying.shells.push_back(own);
  f.app->replace_design(carrying);
  f.app->range.open(own, RangeState::design_marker);
  f.frame();

  f.app->load_sample(client::Sample::WedgeTank);
  f.frame();
  EXPECT_EQ(f.app->range.preset, fresh.preset);
  EXPECT_EQ(f.app->range.shell, fresh.shell);

  sim::ShellDesign other = own;
  other.charge_calibres -= 0.25;
  carrying.shells.back() = other;
  f.app->range.open(own, RangeState::design_marker);
  f.app->replace_design(carrying);
  f.frame();
  EXPECT_EQ(f.app->range.preset, RangeState::design_marker);
  EXPECT_EQ(f.app->range.shell, other);

  // A stock round stays whatever design comes while its gun fires it; one
  // it cannot fire gives way to the first stock round it can.
  const std::vector<sim::ShellDesign> stock_rounds = sim::shell_model::stock_rounds();
  const auto index_of = [&](std::string_view name) {
    return static_cast<std::size_t>(
        std::ranges::find(stock_rounds, name, &sim::ShellDesign::name) - stock_rounds.begin());
  };
  f.app->range.select_preset(index_of("75 mm HE"));
  const sim::ShellDesign stock = f.app->range.shell;
  f.app->load_sample(client::Sample::CasemateTank);
  EXPECT_EQ(f.app->range.preset, index_of("75 mm HE"));
  EXPECT_EQ(f.app->range.shell, stock);
  f.app->range.select_preset(index_of("152 mm HE"));
  f.app->load_sample(client::Sample::ArmouredCar);
  ASSERT_FALSE(f.app->editor.compiled.vehicle.guns.empty());
  EXPECT_TRUE(client::range::fires_from(f.app->range.shell, f.app->editor.compiled.vehicle.guns.front().gun))
      << f.app->range.shell.name;
  EXPECT_LT(f.app->range.preset, stock_rounds.size());
}

// On the range, a shot fired past the design (nothing is hit) and its
// after-hit world paused, drawn once.
void fire_past_the_design(AppFrames& f) {
  f.app->mode = Mode::Range;
  f.app->range.replay = false;
  f.app->range.gun_at = {-8.0, 5.0};
  f.frame();
  f.app->fire();
  ASSERT_TRUE(f.app->aftermath.world);
  f.app->aftermath.paused = true;
  f.frame();
}

// The after-hit readout calls the stores untouched only while they are: a
// holed tank the crew mended leaves no line in the log, only the fuel lost.
TEST(RangeApp, FuelLostToAMendedHoleIsNotUntouchedStores) {
  AppFrames f;
  f.app->load_sample(client::Sample::CasemateTank);
  ASSERT_NO_FATAL_FAILURE(fire_past_the_design(f));
  EXPECT_TRUE(drawn_text::find("the stores were not touched"));
  EXPECT_TRUE(f.app->aftermath.log.empty());

  sim::Unit& target = f.app->aftermath.world->units.front();
  ASSERT_FALSE(target.stores.fuel.empty());
  target.stores.fuel[0] -= 18.0;
  f.frame();
  EXPECT_FALSE(drawn_text::find("the stores were not touched"));
  EXPECT_TRUE(drawn_text::find("all quiet"));
}

// The range's stores read as the Fuel and ammunition window reads the same
// design: one rule for whole litres (two tanks of 182.4 L are "364 L" in the
// window's total, "182 L" each in its list and "364 / 364 L" on the range,
// never 365 in one place and 364 in the other), and counts of rounds with
// their thousands separated.
TEST(RangeApp, TheStoresReadAsTheFuelWindowReadsThem) {
  AppFrames f;
  f.app->load_sample(client::Sample::CasemateTank);
  sim::Blueprint d = f.app->editor.design;
  ASSERT_EQ(d.tanks.size(), 2u);
  for (sim::FuelTank& t : d.tanks) {
    t.length = 0.6;
    t.width = 0.4;
  }
  f.app->editor.commit(d);
  const client::windows::stores::Summary s =
      client::windows::stores::summary(f.app->editor.design, f.app->editor.compiled.vehicle);
  ASSERT_TRUE(s.fuel);
  EXPECT_TRUE(s.fuel->starts_with("364 L (")) << *s.fuel;
  for (const auto& row : client::windows::stores::store_rows(f.app->editor, client::StoreKind::Tank))
    EXPECT_TRUE(row.text.ends_with("(182 L)")) << row.text;

  ASSERT_NO_FATAL_FAILURE(fire_past_the_design(f));
  EXPECT_TRUE(drawn_text::find("Fuel 364 / 364 L"));

  // Thousands of rounds aboard (as a wheeled carrier's belt boxes hold).
  sim::Unit& target = f.app->aftermath.world->units.front();
  ASSERT_FALSE(target.vehicle.racks.empty());
  ASSERT_FALSE(target.vehicle.racks[0].rounds.empty());
  target.vehicle.racks[0].rounds[0].second = 2000;
  target.stores.rounds[0][0] = 2000;
  f.frame();
  const auto rounds = drawn_text::find("Rounds 2,");
  ASSERT_TRUE(rounds);
  EXPECT_TRUE(rounds->text.ends_with(" left") && rounds->text.find(" of 2,") != std::string::npos) << rounds->text;
}

// The mount's turning rate is a signed reading: a mount at rest reads
// "+0.0 °/s", one turning to the right "-12.0 °/s".
TEST(RangeApp, AMountsTurningRateReadsWithItsSign) {
  AppFrames f;
  f.app->load_sample(client::Sample::CasemateTank);
  f.app->mode = Mode::Range;
  f.app->range.gun = {client::range::GunSource::Mounted{0}};
  f.frame();
  f.frame();
  EXPECT_TRUE(drawn_text::find("Mount angle: 0.0°  (+0.0 °/s)"));
  ASSERT_FALSE(f.app->editor.mount_states.empty());
  f.app->editor.mount_states[0].velocity = -12.0 * sim::degree;
  f.frame();
  EXPECT_TRUE(drawn_text::find("(-12.0 °/s)"));
}

// An explosive round's penetration on the range panel is its impact's: the
// munition benchmark's plates count its burst too.
TEST(RangeApp, AnExplosiveRoundsPenetrationSaysItIsByImpact) {
  AppFrames f;
  f.app->mode = Mode::Range;
  f.frame();
  EXPECT_FALSE(drawn_text::find("by impact alone"));
  const std::vector<sim::ShellDesign> stock = sim::shell_model::stock_rounds();
  const auto he = std::ranges::find_if(stock, [](const sim::ShellDesign& s) { return s.name == "75 mm HE"; });
  ASSERT_NE(he, stock.end());
  f.app->range.select_preset(static_cast<std::size_t>(he - stock.begin()));
  f.frame();
  EXPECT_TRUE(drawn_text::find("Penetration of steel at the muzzle: "));
  EXPECT_TRUE(drawn_text::find("not its burst"));
}

// A save undone takes the round out of the design: the range keeps it
// open, unsaved, and stops offering it as the design's; redone, it is the
// design's round again.
TEST(RangeApp, UndoingASavedRoundLeavesItOpenUnsaved) {
  AppFrames f;
  f.app->mode = Mode::Range;
  f.frame();
  using client::range::RangeState;
  sim::ShellDesign own = f.app->range.shell;
  own.name = "75 mm AP long";
  own.charge_calibres += 0.5;
  sim::Blueprint carrying = f.app->editor.design;
  carrying.shells.push_back(own);
  ASSERT_TRUE(f.app->editor.commit(carrying));
  f.app->range.open(own, RangeState::design_marker);
  f.frame();
  ASSERT_TRUE(drawn_text::find("75 mm AP long (design)"));

  f.tap(client::Key::Z, {.ctrl = true});
  ASSERT_TRUE(f.app->editor.design.shells.empty());
  EXPECT_EQ(f.app->range.preset, RangeState::unsaved_marker);
  EXPECT_EQ(f.app->range.shell, own);  // nothing of the round is lost
  f.frame();
  EXPECT_FALSE(drawn_text::find("(design)"));
  EXPECT_TRUE(drawn_text::find("75 mm AP long"));

  f.tap(client::Key::Y, {.ctrl = true});
  ASSERT_EQ(f.app->editor.design.shells.size(), 1u);
  EXPECT_EQ(f.app->range.preset, RangeState::design_marker);
}

TEST(RangeApp, TheSameShotTwiceWithoutNewSeedsOrKeptDamage) {
  AppFrames f;
  f.app->mode = Mode::Range;
  f.app->range.new_seed = false;
  f.app->range.keep_damage = false;
  f.app->range.replay = false;
  f.frame();
  f.app->fire();
  const client::range::Shot first = f.app->range.shots.back();
  EXPECT_EQ(f.app->range.time, first.duration);  // shown complete
  EXPECT_FALSE(f.app->range.playing);
  f.app->fire();
  ASSERT_EQ(f.app->range.shots.size(), 1u);
  EXPECT_EQ(f.app->range.shots.back().result, first.result);
  f.app->range.new_seed = true;
  f.app->fire();
  EXPECT_LT(f.app->range.seed, std::uint64_t{1} << 32);
  EXPECT_NE(f.app->range.seed, first.seed);
}

// Entering the range from the top bar with a design whose gun does not fire
// the range round: the round becomes one it fires, and the whole design,
// to its muzzle, stands in the room between the panels at either size.
TEST(RangeApp, EnteringTheRangeTakesARoundTheGunFiresAndFitsTheDesign) {
  for (const auto& [w, h] : {std::pair{1360.0f, 820.0f}, std::pair{1024.0f, 640.0f}}) {
    SCOPED_TRACE(fmt::format("{}x{}", w, h));
    AppFrames f;
    ImGui::GetIO().DisplaySize = ImVec2(w, h);
    f.frame();
    f.app->load_sample(client::Sample::ArmouredCar);
    f.frame();
    ASSERT_FALSE(f.app->editor.compiled.vehicle.guns.empty());
    const double calibre = f.app->editor.compiled.vehicle.guns.front().gun.caliber;
    ASSERT_GT(std::fabs(f.app->range.shell.caliber - calibre), 0.001);  // the 75 mm round of before
    f.app->view.ox += 400.0;  // the designer's view, elsewhere
    f.run("0 move 110 18\n1 press\n2 release\n");
    ASSERT_EQ(f.app->mode, Mode::Range);
    f.frame();
    EXPECT_LT(std::fabs(f.app->range.shell.caliber - calibre), 0.0005) << f.app->range.shell.name;
    EXPECT_TRUE(client::range::fires_from(f.app->range.shell, f.app->editor.compiled.vehicle.guns.front().gun));
    const auto bounds = f.app->editor.bounds();
    ASSERT_TRUE(bounds);
    const client::app::Rect& r = f.app->canvas_rect;
    for (const sim::Vec2 corner : {bounds->first, bounds->second}) {
      const sim::Vec2 at = client::app::view::to_screen(f.app->view, corner);
      EXPECT_GE(at.x, r.x0);
      EXPECT_LE(at.x, r.x1);
      EXPECT_GE(at.y, r.y0);
      EXPECT_LE(at.y, r.y1);
    }
    // A round the player picks that the gun fires stays on the next entry.
    const std::string kept = f.app->range.shell.name;
    f.run("0 move 30 18\n1 press\n2 release\n");
    f.run("0 move 110 18\n1 press\n2 release\n");
    EXPECT_EQ(f.app->range.shell.name, kept);
  }
}

// The range says what the shell met, by the caption the drive's hit card
// uses: on the header, the status line and the log alike.
TEST(RangeApp, TheShotSaysWhatTheShellMetAsTheHitCardDoes) {
  AppFrames f;
  f.app->mode = Mode::Range;
  f.app->range.replay = false;
  f.frame();
  // A rifle bullet from the side into the casemate's track.
  const std::vector<sim::ShellDesign> stock = sim::shell_model::stock_rounds();
  f.app->range.select_preset(static_cast<std::size_t>(
      std::ranges::find(stock, std::string("7.92 mm ball"), &sim::ShellDesign::name) - stock.begin()));
  f.app->range.gun_at = {-1.0, 6.0};
  f.app->range.gun_dir = {0.0, -1.0};
  f.app->fire();
  f.frame();
  ASSERT_FALSE(f.app->range.shots.empty());
  const client::range::Shot& shot = f.app->range.shots.back();
  ASSERT_TRUE(shot.report);
  const std::string said = client::hit_preview::outcome_text(*shot.report);
  EXPECT_EQ(shot.summary().rfind(said + " (seed ", 0), 0u) << shot.summary();
  EXPECT_EQ(f.app->status.rfind(said, 0), 0u) << f.app->status;
  EXPECT_EQ(f.app->status.find("stopped in armour"), std::string::npos) << f.app->status;
  // A stop in a fitting names the fitting, not millimetres "of armour".
  const sim::Vehicle& v = f.app->editor.compiled.vehicle;
  std::size_t in_fittings = 0;
  for (std::size_t i = 0; i < shot.lines.size() && i < shot.result.events.size(); ++i) {
    const sim::Event& e = shot.result.events[i];
    EXPECT_EQ(shot.lines[i].text.find("impact on empty"), std::string::npos) << shot.lines[i].text;
    if (!std::holds_alternative<sim::EventKind::Stopped>(e.event.value) || !e.target || *e.target >= v.parts.size())
      continue;
    const sim::Part& p = v.parts[*e.target];
    if (std::holds_alternative<sim::Part::Hull>(p.value) || std::holds_alternative<sim::Part::MountArmour>(p.value) ||
        std::holds_alternative<sim::Part::Door>(p.value))
      continue;
    ++in_fittings;
    EXPECT_EQ(shot.lines[i].text.find("of armour"), std::string::npos) << shot.lines[i].text;
    EXPECT_NE(shot.lines[i].text.find("stopped in the "), std::string::npos) << shot.lines[i].text;
  }
  EXPECT_GT(in_fittings, 0u);
}

// Saving a round with the design changes only its shell list: the range's
// shots, holes and after-hit world stay; any other change starts it again.
TEST(RangeApp, SavingARoundKeepsTheRangeAnotherChangeStartsItAgain) {
  AppFrames f;
  f.app->mode = Mode::Range;
  f.frame();
  f.app->fire();
  f.frame();
  ASSERT_EQ(f.app->range.shots.size(), 1u);
  ASSERT_TRUE(f.app->aftermath.world);
  ASSERT_FALSE(f.app->range.wounds.empty());
  f.app->range.shell.name = "Long dart";
  f.app->range.preset = client::range::RangeState::unsaved_marker;
  ASSERT_TRUE(client::ammo::save_to_design(f.app->range, f.app->editor, f.app->status));
  f.frame();
  EXPECT_EQ(f.app->range.shots.size(), 1u);
  EXPECT_TRUE(f.app->aftermath.world);
  EXPECT_FALSE(f.app->range.wounds.empty());
  EXPECT_EQ(f.app->status, "Shell saved with the design: Long dart");
  f.app->undo();  // the shell list again
  f.frame();
  EXPECT_EQ(f.app->range.shots.size(), 1u);
  sim::Blueprint more_crew = f.app->editor.design;
  more_crew.crew += 1;
  f.app->replace_design(more_crew);
  f.frame();
  EXPECT_TRUE(f.app->range.shots.empty());
  EXPECT_FALSE(f.app->aftermath.world);
}

// The design renamed in the top bar's Name field, then its shell list
// changed from the ammunition window (Save to design, Remove from design):
// the shots, holes and after-hit world were fired at the design as it
// still is, name apart, and stay.
TEST(RangeApp, ARenamedDesignsShellChangesKeepTheRange) {
  client::spots::record(true);
  AppFrames f;
  f.frame();
  f.click("Firing range");
  ASSERT_EQ(f.app->mode, Mode::Range);
  f.run("0 move 700 500\n1 key Space\n");
  f.frame();
  ASSERT_EQ(f.app->range.shots.size(), 1u) << f.app->status;
  ASSERT_TRUE(f.app->aftermath.world);
  ASSERT_FALSE(f.app->range.wounds.empty());
  f.click("Name field");
  f.run("0 mods ctrl\n0 down A ctrl\n1 up A ctrl\n1 mods\n2 text Bastion\n3 down Enter\n4 up Enter\n5 mods\n");
  ASSERT_EQ(f.app->editor.design.name, "Bastion");
  f.click("Edit ammunition...");
  ASSERT_TRUE(f.app->ammo.open);
  f.frame();
  for (const char* button : {"Save to design", "Remove from design"}) {
    const std::size_t shells = f.app->editor.design.shells.size();
    app_test::click_ammo_item(f, button);
    ASSERT_NE(f.app->editor.design.shells.size(), shells) << button << ": " << f.app->status;
    EXPECT_EQ(f.app->range.shots.size(), 1u) << button;
    EXPECT_TRUE(f.app->aftermath.world) << button;
    EXPECT_FALSE(f.app->range.wounds.empty()) << button;
  }
  client::spots::record(false);
}

}  // namespace range_app_test

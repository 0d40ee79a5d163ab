// The world view's layers as a painter records them: the shared rules (grid
// step, shot fade, colours, opacity), the zone's arc, the gun lines and aim
// cross, labels and bot markers, and what fog hides of an unseen enemy.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "client/ui/options_ui.hpp"
#include "client/drive/drive_state.hpp"
#include "client/drive/fog_ui.hpp"
#include "client/drive/world_view.hpp"
#include "client/platform/labels.hpp"
#include "client/platform/recording_painter.hpp"
#include "sim/crew/sample_vehicles.hpp"
#include "sim/design/samples.hpp"
#include "sim/roster/designs.hpp"
#include "sim/unit/auto_turret.hpp"
#include "sim/world/world.hpp"

namespace client {
namespace world_view_test {

using painter::Primitive;
using painter::RecordingPainter;
using painter::Rgba;
using painter::Shape;

const sim::Vehicle& casemate() {
  static const sim::Vehicle v = sim::samples::casemate_tank().compile_vehicle();
  return v;
}

const drive_ui::ScreenRect screen{0, 0, 1000, 700};
// The proving ground's player near the middle of the screen.
const drive_ui::WorldToScreen view{{500, 350}, 8.0};
// Wide enough for the enemy casemate too, which stands past the right edge
// of `screen` (where its name is left out, naming nothing shown).
const drive_ui::ScreenRect wide{0, 0, 1600, 700};

std::vector<const Primitive*> coloured(const RecordingPainter& p, Shape shape, Rgba colour) {
  std::vector<const Primitive*> out;
  for (const Primitive* x : p.of(shape))
    if (x->colour == colour) out.push_back(x);
  return out;
}

bool has_text(const RecordingPainter& p, const std::string& text) {
  const std::vector<std::string> texts = p.texts();
  return std::find(texts.begin(), texts.end(), text) != texts.end();
}

// The word beside the aim cross: the mounts the player lays whose arc the
// aim lies outside, named up to two and counted beyond, and ": turn the
// hull" the shorter way where none of those guns can reach it. Every mount is given an arc
// of 60 degrees each way of its rest: an aim along its rest bears, one a
// quarter turn off it does not.
TEST(WorldView, TheAimCrossSaysWhichArcsItLiesOutside) {
  using M = sim::MountMode;
  constexpr M P = M::Player, A = M::Automatic;
  struct Case {
    sim::StockDesign design;
    std::vector<M> modes;  // the bow, left, right and tail guns of the multi-turret tank
    sim::Vec2 aim;
    std::optional<std::string> note;
  };
  const Case cases[] = {
      {sim::StockDesign::MultiTurret, {P, P, P, P}, {1000, 0}, "outside the arcs of 3 mounts"},
      {sim::StockDesign::MultiTurret, {P, P, A, A}, {1000, 0}, "outside the arc of 'left gun'"},
      {sim::StockDesign::MultiTurret, {P, P, P, A}, {1000, 0}, "outside the arcs of 'left gun' and 'right gun'"},
      {sim::StockDesign::MultiTurret, {A, P, A, A}, {0, 1000}, std::nullopt},
      {sim::StockDesign::MultiTurret, {P, A, A, P}, {0, 1000},
       "outside the arcs of 'bow gun' and 'tail gun': turn the hull left"},
      {sim::StockDesign::MultiTurret, {P, A, A, P}, {0, -1000},
       "outside the arcs of 'bow gun' and 'tail gun': turn the hull right"},
      {sim::StockDesign::MultiTurret, {P, P, P, A}, {-1000, 10}, "outside the arcs of 3 mounts: turn the hull left"},
      {sim::StockDesign::CasemateTank, {}, {-1000, 10}, "outside the arc of 'main gun': turn the hull left"},
      {sim::StockDesign::CasemateTank, {}, {-1000, -10}, "outside the arc of 'main gun': turn the hull right"},
      {sim::StockDesign::CasemateTank, {}, {1000, 0}, std::nullopt},
  };
  for (const Case& c : cases) {
    sim::Vehicle v = sim::roster::blueprint(c.design).compile_vehicle();
    for (sim::CompiledMount& m : v.mounts)
      m.traverse = {m.traverse.centre, std::numbers::pi / 3, std::numbers::pi / 3, false, false};
    sim::Unit u("you", 0, sim::Brain{sim::Brain::Player{}}, v, sim::Pose{});
    if (!c.modes.empty()) u.auto_ = sim::AutoTurrets::with_modes(c.modes);
    EXPECT_EQ(drive_ui::arc_note(u, c.aim), c.note) << c.aim.x << ", " << c.aim.y;
  }
}

// The word says only what applies to the vehicle as it is: with its engine
// out the hull cannot turn, so the word names the arc and gives no advice;
// a knocked-out vehicle fires no more and gets no word.
TEST(WorldView, TheAimCrossWordFitsTheVehiclesState) {
  enum class State { Whole, EngineOut, KnockedOut };
  struct Case {
    State state;
    std::optional<std::string> note;
  };
  const Case cases[] = {
      {State::Whole, "outside the arc of 'main gun': turn the hull left"},
      {State::EngineOut, "outside the arc of 'main gun'"},
      {State::KnockedOut, std::nullopt},
  };
  for (const Case& c : cases) {
    sim::Vehicle v = sim::roster::blueprint(sim::StockDesign::CasemateTank).compile_vehicle();
    for (sim::CompiledMount& m : v.mounts)
      m.traverse = {m.traverse.centre, std::numbers::pi / 3, std::numbers::pi / 3, false, false};
    sim::Unit u("you", 0, sim::Brain{sim::Brain::Player{}}, v, sim::Pose{});
    if (c.state == State::EngineOut)
      for (sim::Component& e : u.engines) e.broken = true;
    if (c.state == State::KnockedOut) u.stores.burnt_out = true;
    ASSERT_EQ(u.immobile(), c.state == State::EngineOut) << static_cast<int>(c.state);
    ASSERT_EQ(u.is_knocked_out(), c.state == State::KnockedOut) << static_cast<int>(c.state);
    EXPECT_EQ(drive_ui::arc_note(u, {-1000, 10}), c.note) << static_cast<int>(c.state);
  }
}

// The way the word names is the player's shorter way round: with the aim
// 20 degrees off straight behind, holding the key it names brings the gun
// to bear before holding the other one does, the drive stepped as played.
TEST(WorldView, TheHullTurnsTheWayTheAimCrossSays) {
  const sim::Vehicle v = sim::roster::blueprint(sim::StockDesign::CasemateTank).compile_vehicle();
  for (const double side : {1.0, -1.0}) {
    const auto ticks_to_bear = [&](bool left) {
      DriveState drive = DriveState::test_drive(v, std::nullopt);
      drive.quieten();
      const sim::Unit& u = drive.world->units[drive.shown_unit()];
      const double off = std::numbers::pi * (160.0 / 180.0) * side;
      const sim::Vec2 aim = u.pose.to_world({60.0 * std::cos(off), 60.0 * std::sin(off)});
      drive.aim = aim;
      const std::optional<std::string> note = drive_ui::arc_note(u, aim);
      drive.left = left, drive.right = !left;
      int n = 0;
      for (; n < 1200 && drive_ui::arc_note(u, aim); ++n) drive.tick();
      return std::pair{note, n};
    };
    const auto [note, by_left] = ticks_to_bear(true);
    const int by_right = ticks_to_bear(false).second;
    ASSERT_TRUE(note) << side;
    const bool says_left = note->ends_with("turn the hull left");
    EXPECT_TRUE(says_left || note->ends_with("turn the hull right")) << *note;
    EXPECT_EQ(says_left, side > 0) << *note;
    EXPECT_LT(says_left ? by_left : by_right, says_left ? by_right : by_left) << *note;
  }
}

TEST(WorldView, SharedRules) {
  EXPECT_EQ(drive_ui::grid_step(2.0), 50.0);  // 10 m would be 20 points apart
  EXPECT_EQ(drive_ui::grid_step(5.0), 5.0);
  EXPECT_EQ(drive_ui::grid_step(0.05), 500.0);
  EXPECT_EQ(drive_ui::shot_fade(3.0), 1.0f);
  EXPECT_FLOAT_EQ(drive_ui::shot_fade(5.5), 0.5f);
  EXPECT_EQ(drive_ui::shot_fade(8.0), 0.0f);
  EXPECT_EQ(drive_ui::colour_at(255, 170, 60, 0.7), (Rgba{179, 119, 42, 179}));
  EXPECT_EQ(drive_ui::colour_at(120, 235, 140, 0.55), (Rgba{66, 129, 77, 140}));
  EXPECT_EQ(drive_ui::unit_opacity(false, std::nullopt, 0.0), 1.0f);
  EXPECT_EQ(drive_ui::unit_opacity(true, std::nullopt, 0.0), 0.45f);
  EXPECT_FLOAT_EQ(drive_ui::unit_opacity(true, 12.5, 10.0), 0.3375f);
}

TEST(WorldView, LayersOfATestDrive) {
  DriveState d = DriveState::test_drive(casemate(), std::nullopt);
  RecordingPainter p;
  drive_ui::draw_world(p, screen, view, d);
  ASSERT_FALSE(p.primitives.empty());
  EXPECT_EQ(p.primitives[0].shape, Shape::FillRect);
  EXPECT_EQ(p.primitives[0].colour, Rgba::opaque(12, 13, 15));
  EXPECT_EQ(coloured(p, Shape::FillRect, Rgba::opaque(34, 40, 33)).size(), 1u);  // the ground
  // Grid lines 5 m apart at 8 points a metre: from -12 to 12 across, -8 to 8 down.
  const auto major = coloured(p, Shape::Line, Rgba::opaque(56, 65, 55)).size();
  const auto minor = coloured(p, Shape::Line, Rgba::opaque(44, 51, 43)).size();
  EXPECT_EQ(major + minor, 25u + 17u);
  for (const char* name : {"You", "Target hulk"}) EXPECT_TRUE(has_text(p, name)) << name;
  EXPECT_FALSE(has_text(p, "Enemy casemate"));
  {
    RecordingPainter all;
    drive_ui::draw_world(all, wide, view, d);
    for (const char* name : {"You", "Target hulk", "Enemy casemate"}) EXPECT_TRUE(has_text(all, name)) << name;
  }
  // No aim: the gun lines are green and so is the cross, which is not drawn.
  EXPECT_FALSE(coloured(p, Shape::Line, Rgba{66, 129, 77, 140}).empty());
  EXPECT_TRUE(coloured(p, Shape::Circle, Rgba::opaque(120, 235, 140)).empty());

  // Aimed straight behind the casemate, whose gun cannot turn there.
  const sim::Unit& you = d.world->units[0];
  d.aim = you.pose.to_world({-30.0, 0.0});
  p.clear();
  drive_ui::draw_world(p, screen, view, d);
  EXPECT_FALSE(coloured(p, Shape::Line, Rgba{140, 44, 39, 140}).empty());
  EXPECT_EQ(coloured(p, Shape::Circle, Rgba::opaque(255, 80, 70)).size(), 1u);
  d.aim = you.pose.to_world({30.0, 0.0});
  p.clear();
  drive_ui::draw_world(p, screen, view, d);
  EXPECT_EQ(coloured(p, Shape::Circle, Rgba::opaque(120, 235, 140)).size(), 1u);
}

TEST(WorldView, AViewPastTheUnitsDrawsNoPiecesOfTheShownUnit) {
  sim::World w = sim::World::proving_ground(casemate(), 7);
  DriveState d = DriveState::remote(std::move(w), 99);
  d.aim = sim::Vec2{-30.0, 0.0};
  RecordingPainter p;
  drive_ui::draw_world(p, screen, view, d);
  EXPECT_TRUE(has_text(p, "You"));  // the units are still drawn, seen by team 0
  EXPECT_TRUE(coloured(p, Shape::Line, Rgba{140, 44, 39, 140}).empty());
  EXPECT_TRUE(coloured(p, Shape::Line, Rgba{66, 129, 77, 140}).empty());
  EXPECT_EQ(coloured(p, Shape::Circle, Rgba::opaque(120, 235, 140)).size(), 1u);  // green: no gun drawn
}

TEST(WorldView, ZoneArcGrowsWithTheCapture) {
  DriveState d = DriveState::test_drive(casemate(), std::nullopt);
  d.world->scenario.emplace();
  sim::Zone& z = d.world->scenario->zone;
  z.pos = {0, 0};
  z.radius = 10.0;
  z.capturing = std::uint8_t{0};
  const auto arc = [&](double progress) {
    z.progress = progress;
    RecordingPainter p;
    drive_ui::draw_world(p, screen, view, d);
    const auto lines = coloured(p, Shape::Polyline, Rgba::opaque(110, 175, 235));
    EXPECT_EQ(lines.size(), 1u);
    return lines.empty() ? std::size_t{0} : lines[0]->points.size();
  };
  EXPECT_EQ(arc(0.004), 2u);  // one segment
  EXPECT_EQ(arc(1.0), 97u);
  RecordingPainter p;
  z.capturing.reset();
  drive_ui::draw_world(p, screen, view, d);
  EXPECT_TRUE(has_text(p, "ZONE"));
}

TEST(WorldView, LabelsTellWhatBecameOfAUnitAndBotsMayHideTheirNames) {
  DriveState d = DriveState::test_drive(casemate(), std::nullopt);
  sim::Unit& enemy = d.world->units[2];
  for (sim::Component& e : enemy.engines) e.broken = true;
  for (sim::Component& e : enemy.engines) e.health = 0.0;
  RecordingPainter p;
  drive_ui::draw_world(p, wide, view, d);
  EXPECT_TRUE(has_text(p, "Enemy casemate (engine out)") || has_text(p, "Enemy casemate (disabled)"));

  d.bots = {true, true, true};
  options_ui::BOT_NAMES.store(static_cast<std::uint8_t>(options_ui::BotNames::MySide), std::memory_order_release);
  p.clear();
  drive_ui::draw_world(p, screen, view, d);
  options_ui::BOT_NAMES.store(static_cast<std::uint8_t>(options_ui::BotNames::Always), std::memory_order_release);
  EXPECT_TRUE(has_text(p, "You"));
  EXPECT_FALSE(has_text(p, "Target hulk"));
  // Two enemy markers, filled in the foe colour.
  EXPECT_EQ(coloured(p, Shape::FillConvex, Rgba::opaque(235, 130, 110)).size(), 2u);
}

// Under fog an enemy out of fuel is shown to every side, but its label
// tells only what its outside shows: not that its tanks are dry.
TEST(WorldView, UnderFogAnEnemysLabelTellsOnlyItsOutside) {
  fog_ui::reset_cache();
  DriveState d = DriveState::test_drive(casemate(), std::nullopt);
  d.world->vision = sim::Vision{};
  d.world->vision->teams.push_back(sim::TeamVision{0, {}, {}});
  sim::Unit& enemy = d.world->units[2];
  enemy.stores.fuel_limited = true;
  for (double& l : enemy.stores.fuel) l = 0.0;
  ASSERT_EQ(d.known(2), DriveState::Known::Outside);
  RecordingPainter p;
  drive_ui::draw_world(p, wide, view, d);
  EXPECT_TRUE(has_text(p, "Enemy casemate"));
  EXPECT_FALSE(has_text(p, "Enemy casemate (disabled)"));
  // Without fog the same enemy reads as disabled.
  d.world->vision.reset();
  p.clear();
  drive_ui::draw_world(p, wide, view, d);
  EXPECT_TRUE(has_text(p, "Enemy casemate (disabled)"));
}

TEST(WorldView, FogHidesAnEnemyButNotWhatItLeaves) {
  fog_ui::reset_cache();
  DriveState d = DriveState::test_drive(casemate(), std::nullopt);
  d.world->vision = sim::Vision{};
  d.world->vision->teams.push_back(sim::TeamVision{0, {}, {}});
  // Two of the enemy's shells in flight, one just fired and one 50 m out.
  sim::Flying near, far;
  near.shooter = far.shooter = 2;
  near.dir = far.dir = {1, 0};
  near.travelled = 10.0;
  far.travelled = 50.0;
  near.shell.diameter = far.shell.diameter = 0.075;
  d.world->flying = {near, far};
  RecordingPainter p;
  drive_ui::draw_world(p, wide, view, d);
  EXPECT_TRUE(has_text(p, "You"));
  EXPECT_FALSE(has_text(p, "Enemy casemate"));
  EXPECT_FALSE(has_text(p, "Target hulk"));
  EXPECT_EQ(coloured(p, Shape::Disc, Rgba::opaque(255, 255, 255)).size(), 1u);  // the far tracer only
  EXPECT_EQ(p.count(Shape::Image), 1u);

  // Seen again: both tracers, and its name.
  d.world->vision->teams[0].seen = {1, 2};
  p.clear();
  drive_ui::draw_world(p, wide, view, d);
  EXPECT_TRUE(has_text(p, "Enemy casemate"));
  EXPECT_EQ(coloured(p, Shape::Disc, Rgba::opaque(255, 255, 255)).size(), 2u);

  // A replay of everything: no fog at all.
  d.viewer = Viewer{Viewer::Team{std::nullopt, 0, {}}};
  d.world->vision->teams[0].seen.clear();
  p.clear();
  drive_ui::draw_world(p, wide, view, d);
  EXPECT_TRUE(has_text(p, "Enemy casemate"));
  EXPECT_EQ(p.count(Shape::Image), 0u);
}

// The tyres as the unit has them now: a repaired tyre refilling while the
// engine runs has the blue "inflating" arc, not the amber "no power" one,
// and a crew member repairing a wheel rings it.
TEST(WorldView, WheelsShowTheTyresAndTheCrewAtWorkAsTheyAre) {
  const sim::Vehicle car = sim::samples::armoured_car().compile_vehicle();
  DriveState d = DriveState::test_drive(car, std::nullopt);
  sim::Unit& u = d.world->units[0];
  ASSERT_GE(u.wheels.size(), 2u);
  u.wheels[0].pressure = 0.5;
  ASSERT_FALSE(u.crew_members.empty());
  u.crew_members[0].task = sim::Task{sim::Task::Repair{sim::Part{sim::Part::Wheel{1}}}};
  const drive_ui::WorldToScreen close{{500 - 40.0 * u.pose.pos.x, 350 + 40.0 * u.pose.pos.y}, 40.0};
  RecordingPainter p;
  drive_ui::draw_world(p, screen, close, d);
  const auto arcs = [&](Rgba colour) {
    return std::count_if(p.primitives.begin(), p.primitives.end(), [&](const Primitive& x) {
      return x.shape == Shape::Polyline && x.colour == colour && x.points.size() == 33;
    });
  };
  EXPECT_EQ(arcs(Rgba::opaque(120, 200, 255)), 1);
  EXPECT_EQ(arcs(Rgba::opaque(255, 190, 80)), 0);
  EXPECT_EQ(coloured(p, Shape::Circle, Rgba{88, 176, 104, 204}).size(), 1u);
}

// A replay watched as one side saw it, following a unit of the other side:
// while that side does not see it, nothing of it shows, neither its hull's
// name, its gun lines nor the cross where it aims; seen, its hull and name
// show, still not where it aims. Its own side's view shows its aids.
TEST(WorldView, AFollowedUnitOfAnotherSideShowsNoGunLinesNorAim) {
  fog_ui::reset_cache();
  DriveState d = DriveState::test_drive(casemate(), std::nullopt);
  d.world->vision = sim::Vision{};
  d.world->vision->teams.push_back(sim::TeamVision{0, {}, {}});
  const sim::Unit& enemy = d.world->units[2];
  d.viewer = Viewer{Viewer::Team{std::uint8_t{0}, 2, {}}};
  d.aim = enemy.pose.to_world({30.0, 0.0});
  const auto aids = [&](RecordingPainter& p) {
    return coloured(p, Shape::Line, Rgba{66, 129, 77, 140}).size() +
           coloured(p, Shape::Line, Rgba{140, 44, 39, 140}).size() +
           coloured(p, Shape::Circle, Rgba::opaque(120, 235, 140)).size() +
           coloured(p, Shape::Circle, Rgba::opaque(255, 80, 70)).size();
  };
  RecordingPainter p;
  drive_ui::draw_world(p, wide, view, d);
  EXPECT_FALSE(has_text(p, "Enemy casemate"));
  EXPECT_EQ(aids(p), 0u);
  // Seen: its outside, not its aim.
  d.world->vision->teams[0].seen = {2};
  p.clear();
  drive_ui::draw_world(p, wide, view, d);
  EXPECT_TRUE(has_text(p, "Enemy casemate"));
  EXPECT_EQ(aids(p), 0u);
  // As its own side saw it: its gun line and the cross.
  d.viewer = Viewer{Viewer::Team{enemy.team, 2, {}}};
  p.clear();
  drive_ui::draw_world(p, wide, view, d);
  EXPECT_GE(aids(p), 2u);
}

// Under fog a team sees another side's vehicle from outside: its hull and
// guns are drawn, its stores, engines and crew are not, which it could not
// see; live or in a replay alike. Without fog, as everything, or as its own
// side saw it, the same vehicle is drawn whole.
TEST(WorldView, ASeenEnemyUnderFogIsDrawnFromOutside) {
  fog_ui::reset_cache();
  DriveState d = DriveState::test_drive(casemate(), std::nullopt);
  const sim::Unit& enemy = d.world->units[2];
  ASSERT_FALSE(enemy.vehicle.racks.empty());
  // The primitives drawn within the enemy's footprint on the screen.
  const auto on_enemy = [&](const Viewer& viewer, bool fog) {
    d.viewer = viewer;
    d.world->vision.reset();
    if (fog) {
      d.world->vision = sim::Vision{};
      d.world->vision->teams.push_back(sim::TeamVision{0, {2}, {}});
    }
    RecordingPainter p;
    drive_ui::draw_world(p, wide, view, d);
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    for (const sim::Vec2& c : enemy.vehicle.outline) {
      const sim::Vec2 w = enemy.pose.to_world(c);
      const float x = static_cast<float>(view.origin.x + w.x * view.scale), y = static_cast<float>(view.origin.y - w.y * view.scale);
      x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
    }
    std::size_t n = 0;
    for (const Primitive& q : p.primitives) {
      if (q.shape == Shape::Text || q.points.empty()) continue;
      bool in = true;
      for (const painter::Point& c : q.points) in = in && c.x >= x0 - 2 && c.x <= x1 + 2 && c.y >= y0 - 2 && c.y <= y1 + 2;
      n += in ? 1 : 0;
    }
    return n;
  };
  const Viewer team0{Viewer::Team{std::uint8_t{0}, 0, {}}};
  const std::size_t outside = on_enemy(team0, true);
  const std::size_t whole = on_enemy(team0, false);
  EXPECT_GT(outside, 0u);
  EXPECT_LT(outside, whole);
  // A live match's view, following the player's own vehicle, by the same rule.
  EXPECT_EQ(on_enemy(Viewer{Viewer::Follow{0}}, true), outside);
  EXPECT_EQ(on_enemy(Viewer{Viewer::Team{std::nullopt, 0, {}}}, true), whole);
  EXPECT_EQ(on_enemy(Viewer{Viewer::Team{enemy.team, 2, {}}}, true), whole);
}

TEST(WorldView, RememberedEnemiesFade) {
  fog_ui::reset_cache();
  DriveState d = DriveState::test_drive(casemate(), std::nullopt);
  d.world->vision = sim::Vision{};
  d.world->vision->settings.memory = 30.0;
  d.world->time = 20.0;
  sim::TeamVision team{0, {}, {}};
  team.last_seen.push_back({2, d.world->units[2].pose, 5.0});   // f = 0.5: no label
  team.last_seen.push_back({1, d.world->units[1].pose, 5.3});   // just above: a label
  team.last_seen.push_back({7, d.world->units[1].pose, 20.0});  // no such unit
  d.world->vision->teams.push_back(team);
  RecordingPainter p;
  drive_ui::draw_world(p, screen, view, d);
  const std::vector<std::string> texts = p.texts();
  EXPECT_EQ(std::count(texts.begin(), texts.end(), "?"), 2);
  EXPECT_TRUE(has_text(p, "Target hulk (last seen 15 s ago)"));
  for (const std::string& t : texts) EXPECT_EQ(t.find("Enemy casemate"), std::string::npos) << t;
}

// Drawn: the name of a unit at the view's right edge stands whole inside
// it, and the player's own name keeps off a plate drawn over the world.
TEST(WorldView, UnitNamesKeepInsideTheViewAndOffTheDisplay) {
  DriveState d = DriveState::test_drive(casemate(), std::nullopt);
  const sim::Vec2 you = d.world->units[0].pose.pos;
  // The player just inside the right edge (its name, centred, would cross
  // it), then under a plate over its name's place.
  const drive_ui::WorldToScreen edge{{995 - 8.0 * you.x, 350 + 8.0 * you.y}, 8.0};
  RecordingPainter p;
  drive_ui::draw_world(p, screen, edge, d);
  const auto named = [&]() -> const Primitive* {
    for (const Primitive* t : p.of(Shape::Text))
      if (t->text == "You") return t;
    return nullptr;
  };
  ASSERT_TRUE(named());
  EXPECT_LE(named()->points[0].x + p.text_size(13, "You").x, 1000.0f);
  const drive_ui::WorldToScreen middle{{500 - 8.0 * you.x, 350 + 8.0 * you.y}, 8.0};
  p.clear();
  drive_ui::draw_world(p, screen, middle, d);
  ASSERT_TRUE(named());
  const painter::Point above = named()->points[0];
  // A plate of the display over the name's place, kept clear on the board
  // the drive view gathers the world's labels on.
  labels::Board board({screen.left, screen.top, screen.right, screen.bottom});
  board.keep_clear({above.x - 30, above.y - 10, above.x + 60, above.y + 20});
  p.clear();
  p.set_board(&board);
  drive_ui::draw_world(p, screen, middle, d);
  board.paint(p, std::nullopt);
  p.set_board(nullptr);
  ASSERT_TRUE(named());
  const painter::Point moved = named()->points[0];
  EXPECT_TRUE(moved.x > above.x + 60 || moved.x + p.text_size(13, "You").x < above.x - 30 || moved.y > above.y + 20 ||
              moved.y + 13 < above.y - 10)
      << moved.x << ", " << moved.y;
}

}  // namespace world_view_test
}  // namespace client

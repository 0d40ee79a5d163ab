// What lies off the world view is pointed at from its edge: the second
// career mission's zone from its spawn, only the enemies the team sees, the
// boss first; each pointer stands off the plates, the units and the
// pointers before it, and the objective plate words the zone's way as its
// pointer does.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "client/drive/drive_state.hpp"
#include "client/drive/pointers.hpp"
#include "client/drive/world_view.hpp"
#include "client/hud/hud_frame.hpp"
#include "client/platform/labels.hpp"
#include "client/platform/recording_painter.hpp"
#include "sim/rules/boss.hpp"
#include "sim/design/samples.hpp"
#include "sim/maps/builtin.hpp"
#include "sim/rules/scenario.hpp"
#include "sim/vision/vision.hpp"
#include "sim/world/world.hpp"

namespace client {
namespace pointers_test {

using drive_ui::Target;
using painter::RecordingPainter;

const sim::Vehicle& casemate() {
  static const sim::Vehicle v = sim::samples::casemate_tank().compile_vehicle();
  return v;
}

bool has_text(const std::vector<std::string>& texts, const std::string& text) {
  return std::find(texts.begin(), texts.end(), text) != texts.end();
}

// The view of a 1024 x 640 match panel centred on the followed vehicle.
drive_ui::WorldToScreen centred_on(const DriveState& drive, const drive_ui::ScreenRect& rect, double scale) {
  const sim::Vec2 c = drive.shown()->com();
  return {{(rect.left + rect.right) / 2 - scale * c.x, (rect.top + rect.bottom) / 2 + scale * c.y}, scale};
}

// The second career mission: a casemate at the first blue spawn of Rihour,
// the square's zone to take.
DriveState mission_two(sim::Vec2 at) {
  const std::optional<sim::Map> map = sim::maps::by_name("Rihour");
  EXPECT_TRUE(map);
  sim::World w = sim::World::from_map(*map, 3);
  w.add_unit(sim::Unit("You", 0, sim::Brain{sim::Brain::Player{}}, casemate(), sim::Pose{at, 0.6674}));
  sim::Scenario sc;
  sim::AttackDefence rules;
  rules.settings.attackers = 0;
  rules.settings.time_limit = 480;
  sc.rules.value = sim::Rules::AttackDefence{rules};
  sc.zone.pos = map->objectives.front().centre;
  sc.zone.radius = map->objectives.front().radius;
  w.scenario = sc;
  w.step();
  return DriveState::remote(std::move(w), 0);
}

const drive_ui::ScreenRect panel{0, 0, 1024, 640};

// From the spawn at (-149.875, -139.875) the zone's centre (20, -6) lies
// 169.875 m east and 133.875 m north: 216.3 m, at 38 degrees, north-east.
TEST(Pointers, TheSecondMissionsZoneIsPointedAtFromItsSpawn) {
  const DriveState drive = mission_two({-149.875, -139.875});
  const drive_ui::WorldToScreen view = centred_on(drive, panel, 22.0);
  const std::vector<Target> targets = drive_ui::off_view(drive, panel, view);
  ASSERT_EQ(targets.size(), 1u);
  EXPECT_EQ(targets[0].kind, Target::Kind::Zone);
  EXPECT_NEAR(targets[0].metres, 216.3, 1.0);  // the hull's body centre lies near its origin
  EXPECT_EQ(targets[0].compass, "north-east");
  EXPECT_EQ(targets[0].text, "zone " + targets[0].distance);

  // The world view draws it, and the objective plate says the same.
  RecordingPainter world;
  drive_ui::draw_world(world, panel, view, drive);
  EXPECT_TRUE(has_text(world.texts(), targets[0].text));
  const auto plate_lines = [&](const drive_ui::WorldToScreen& v) {
    RecordingPainter p;
    std::vector<hud::Piece> pieces = hud::objective_pieces(p, drive, panel, &v);
    const hud_layout::Size full = *pieces.at(0).want.option(hud_layout::Form::Full);
    pieces[0].paint(p, {0, 0, full.w, full.h}, hud_layout::Form::Full);
    return p.texts();
  };
  const std::vector<std::string> lines = plate_lines(view);
  EXPECT_TRUE(has_text(lines, "Zone " + targets[0].distance + " north-east"));
  EXPECT_EQ(lines.back(), "Zone " + targets[0].distance + " north-east");  // under the zone's own line

  // Zoomed out until the zone is on the view: nothing to point at, nothing said.
  const drive_ui::WorldToScreen far = centred_on(drive, panel, 2.0);
  EXPECT_TRUE(drive_ui::off_view(drive, panel, far).empty());
  for (const std::string& l : plate_lines(far)) EXPECT_EQ(l.find(" m "), std::string::npos) << l;

  // Inside the zone, 20 m south of its centre, which is off the view at this
  // zoom (440 points below the vehicle): the player is where it asks.
  const DriveState inside = mission_two({20, -26});
  EXPECT_TRUE(drive_ui::off_view(inside, panel, centred_on(inside, panel, 22.0)).empty());
}

// The zone is pointed at where it decides the battle; a boss battle is won
// or lost on the boss alone, and its zone, off the view as far as the
// second mission's, gets no pointer and no words on the plate.
TEST(Pointers, OnlyAZoneThatDecidesTheBattleIsPointedAt) {
  DriveState drive = mission_two({-149.875, -139.875});
  const drive_ui::WorldToScreen view = centred_on(drive, panel, 22.0);
  sim::BossBattle boss;
  boss.settings.name = "Behemoth";
  boss.phase.value = sim::BossPhase::Fight{0.0};
  boss.lives = 3;
  struct Case {
    const char* rules;
    sim::Rules value;
    bool pointed;
  };
  const Case cases[] = {
      {"attack and defence", drive.world->scenario->rules, true},
      {"wave defence", sim::Rules{sim::Rules::WaveDefence{}}, true},
      {"boss battle", sim::Rules{sim::Rules::BossBattle{boss}}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rules);
    drive.world->scenario->rules = c.value;
    const std::vector<Target> targets = drive_ui::off_view(drive, panel, view);
    const bool zone = std::any_of(targets.begin(), targets.end(), [](const Target& t) { return t.kind == Target::Kind::Zone; });
    EXPECT_EQ(zone, c.pointed);
    RecordingPainter p;
    std::vector<hud::Piece> pieces = hud::objective_pieces(p, drive, panel, &view);
    ASSERT_FALSE(pieces.empty());
    const hud_layout::Size full = *pieces.at(0).want.option(hud_layout::Form::Full);
    pieces[0].paint(p, {0, 0, full.w, full.h}, hud_layout::Form::Full);
    const std::vector<std::string> lines = p.texts();
    const bool said = std::any_of(lines.begin(), lines.end(), [](const std::string& l) { return l.starts_with("Zone ") && l.ends_with("north-east"); });
    EXPECT_EQ(said, c.pointed);
    RecordingPainter world;
    drive_ui::draw_world(world, panel, view, drive);
    const std::vector<std::string> drawn = world.texts();
    EXPECT_EQ(std::any_of(drawn.begin(), drawn.end(), [](const std::string& t) { return t.starts_with("zone "); }), c.pointed);
  }
}

// The first career mission has no rules in its world: its plate names the
// goal, counts the enemies in the fight and words the way to the nearest
// one the team sees while it is off the view, as its pointer reads it.
TEST(Pointers, TheFirstMissionsPlateNamesItsGoalAndTheEnemysWay) {
  const std::optional<sim::Map> map = sim::maps::by_name("Trafalgar Square");
  ASSERT_TRUE(map);
  sim::World w = sim::World::from_map(*map, 3);
  w.add_unit(sim::Unit("You", 0, sim::Brain{sim::Brain::Player{}}, casemate(), sim::Pose{{0, 0}, 0}));
  w.add_unit(sim::Unit("Scout", 1, sim::Brain{sim::Brain::Dummy{}}, casemate(), sim::Pose{{150, 0}, 0}));
  w.step();
  DriveState drive = DriveState::remote(std::move(w), 0);
  const auto plate_lines = [&](const drive_ui::WorldToScreen& v) {
    RecordingPainter p;
    std::vector<hud::Piece> pieces = hud::objective_pieces(p, drive, panel, &v);
    if (pieces.empty()) return std::vector<std::string>{};
    const hud_layout::Size full = *pieces.at(0).want.option(hud_layout::Form::Full);
    pieces[0].paint(p, {0, 0, full.w, full.h}, hud_layout::Form::Full);
    return p.texts();
  };
  const drive_ui::WorldToScreen close = centred_on(drive, panel, 22.0);
  EXPECT_TRUE(plate_lines(close).empty());  // a team battle of no mission: no plate
  drive.goal = DriveState::Goal{"First contact", "Destroy the enemy force"};
  const std::vector<Target> targets = drive_ui::off_view(drive, panel, close);
  ASSERT_EQ(targets.size(), 1u);
  EXPECT_EQ(targets[0].compass, "east");
  EXPECT_EQ(plate_lines(close), (std::vector<std::string>{"First contact", "Destroy the enemy force", "Enemies left: 1",
                                                          "Enemy " + targets[0].distance + " east"}));
  // On the view, the enemy needs no words.
  EXPECT_EQ(plate_lines(centred_on(drive, panel, 2.0)),
            (std::vector<std::string>{"First contact", "Destroy the enemy force", "Enemies left: 1"}));
  drive.world->units[1].cleared = true;
  EXPECT_EQ(plate_lines(close), (std::vector<std::string>{"First contact", "Destroy the enemy force", "Enemies left: 0"}));
}

TEST(Pointers, CompassPoints) {
  struct Case {
    sim::Vec2 way;
    std::string_view point;
  };
  for (const Case& c : {Case{{1, 0}, "east"}, Case{{1, 1}, "north-east"}, Case{{0, 1}, "north"},
                        Case{{-1, 1}, "north-west"}, Case{{-1, 0}, "west"}, Case{{-1, -1}, "south-west"},
                        Case{{0, -1}, "south"}, Case{{1, -1}, "south-east"},
                        // tan 22.5 degrees = 0.4142: the sectors' edge
                        Case{{1, 0.41}, "east"}, Case{{1, 0.42}, "north-east"}, Case{{-1, -0.41}, "west"}})
    EXPECT_EQ(drive_ui::compass_point(c.way), c.point) << c.way.x << ", " << c.way.y;
}

// The proving ground's player at (0, 0) in the middle of a 1000 x 700 view
// at 8 points a metre (62.5 m to each side): its hulk at (45, -14) on the
// view, the casemate at (120, 18) past its right edge, and more enemies and
// a friend placed off it.
TEST(Pointers, OnlyTheEnemiesTheTeamSeesArePointedAtNearestFirst) {
  DriveState drive = DriveState::test_drive(casemate(), std::nullopt);
  sim::World& w = *drive.world;
  const auto add = [&](std::string name, std::uint8_t team, sim::Vec2 at) {
    w.units.emplace_back(std::move(name), team, sim::Brain{sim::Brain::Dummy{}}, casemate(), sim::Pose{at, 0.0});
    return w.units.size() - 1;
  };
  const std::size_t west = add("West", 1, {-100, 0});
  const std::size_t north = add("North", 1, {0, 200});
  add("Mate", 0, {-90, 10});
  const std::size_t wreck = add("Wreck", 1, {0, -150});
  w.units[wreck].stores.burnt_out = true;
  const drive_ui::ScreenRect screen{0, 0, 1000, 700};
  const drive_ui::WorldToScreen view{{500, 350}, 8.0};
  const auto pointed = [&] {
    std::vector<std::size_t> out;
    for (const Target& t : drive_ui::off_view(drive, screen, view)) {
      EXPECT_EQ(t.kind, Target::Kind::Enemy);
      for (std::size_t i = 0; i < w.units.size(); ++i)
        if (t.at == w.units[i].com()) out.push_back(i);
    }
    return out;
  };
  // Everyone seen (no fog): the west one (100 m), the casemate (121 m), the
  // north one (200 m); not the hulk on the view, the friend or the wreck.
  EXPECT_EQ(pointed(), (std::vector<std::size_t>{west, 2, north}));
  // The team sees the casemate and the west one only.
  w.vision = sim::Vision{};
  w.vision->teams.push_back(sim::TeamVision{0, {2, static_cast<std::uint32_t>(west)}, {}});
  EXPECT_EQ(pointed(), (std::vector<std::size_t>{west, 2}));
  // Seen from the other side (a replay as Team 2 saw it), nothing of team 1.
  drive.viewer = Viewer{Viewer::Team{std::uint8_t{1}, 2, {}}};
  w.vision->teams.push_back(sim::TeamVision{1, {0}, {}});
  EXPECT_TRUE(pointed().empty());  // its one enemy in sight, the player, is on the view

  // A boss battle's boss is pointed at first, as the boss.
  drive.viewer = Viewer{Viewer::Own{}};
  w.vision.reset();
  sim::BossBattle boss;
  boss.settings.name = "North";
  boss.phase.value = sim::BossPhase::Fight{0.0};
  boss.boss = north;
  sim::Scenario sc;
  sc.rules.value = sim::Rules::BossBattle{boss};
  sc.zone.pos = {10, 0};  // on the view
  sc.zone.radius = 20;
  w.scenario = sc;
  const std::vector<Target> targets = drive_ui::off_view(drive, screen, view);
  ASSERT_EQ(targets.size(), 3u);
  EXPECT_EQ(targets[0].kind, Target::Kind::Boss);
  EXPECT_EQ(targets[0].text, "boss " + targets[0].distance);
  EXPECT_NEAR(targets[0].metres, 200.0, 1.0);
  EXPECT_EQ(targets[0].compass, "north");
}

// A boss whose centre lies in the strip at the view's top edge, where the
// pointers stand, shows a sliver of its hull under the bar above the view:
// it is off the view, pointed at and its way said; a little further in it
// is on the view.
TEST(Pointers, ABossAtTheViewsEdgeIsPointedAt) {
  DriveState drive = DriveState::test_drive(casemate(), std::nullopt);
  sim::World& w = *drive.world;
  w.units.emplace_back("Boss", 1, sim::Brain{sim::Brain::Dummy{}}, casemate(), sim::Pose{{0, 40}, 0.0});
  const std::size_t boss_unit = w.units.size() - 1;
  sim::BossBattle boss;
  boss.settings.name = "Boss";
  boss.phase.value = sim::BossPhase::Fight{0.0};
  boss.boss = boss_unit;
  sim::Scenario sc;
  sc.rules.value = sim::Rules::BossBattle{boss};
  sc.zone.pos = {0, 0};
  sc.zone.radius = 20;
  w.scenario = sc;
  // The match panel below a 37-point bar; 4 points a metre.
  const drive_ui::ScreenRect screen{0, 37, 1024, 640};
  const auto plate_lines = [&](const drive_ui::WorldToScreen& v) {
    RecordingPainter p;
    std::vector<hud::Piece> pieces = hud::objective_pieces(p, drive, screen, &v);
    const hud_layout::Size full = *pieces.at(0).want.option(hud_layout::Form::Full);
    pieces[0].paint(p, {0, 0, full.w, full.h}, hud_layout::Form::Full);
    return p.texts();
  };
  struct Case {
    double below_top;  // points from the view's top edge to the boss's centre
    bool pointed;
  };
  for (const Case c : {Case{3.0, true}, Case{7.5, true}, Case{-5.0, true}, Case{9.0, false}, Case{30.0, false}}) {
    SCOPED_TRACE(fmt::format("{} points below the top", c.below_top));
    const double y = w.units[boss_unit].com().y;
    // The boss's centre that far below the top edge, the view centred across.
    const drive_ui::WorldToScreen view{{512.0, screen.top + c.below_top + 4.0 * y}, 4.0};
    ASSERT_NEAR(view.to_screen(w.units[boss_unit].com()).y, screen.top + c.below_top, 1e-3);
    const std::vector<Target> targets = drive_ui::off_view(drive, screen, view);
    const auto found = std::find_if(targets.begin(), targets.end(), [](const Target& t) { return t.kind == Target::Kind::Boss; });
    ASSERT_EQ(found != targets.end(), c.pointed);
    if (!c.pointed) continue;
    EXPECT_EQ(found->compass, "north");
    RecordingPainter world;
    drive_ui::draw_world(world, screen, view, drive);
    EXPECT_TRUE(has_text(world.texts(), found->text));
    EXPECT_TRUE(has_text(plate_lines(view), "Boss " + found->distance + " north"));
  }
}

// Pointers on a 1000 x 800 view (centre (500, 400); the middle kept clear
// runs from 370 to 630 across and 296 to 504 down). A label of "180 m" is
// 36 x 12 points in the recording painter, 42 x 18 with its plate; the
// arrow is 14 points long and 10 wide, the label 3 points inside its base.
TEST(Pointers, PointersStandOffThePlatesTheUnitsAndEachOther) {
  const drive_ui::ScreenRect screen{0, 0, 1000, 800};
  const drive_ui::WorldToScreen view{{500, 400}, 1.0};  // a world point (x, y) at (500 + x, 400 - y)
  const auto enemy = [](sim::Vec2 at) {
    Target t;
    t.at = at;
    t.distance = "180 m";
    t.text = "180 m";
    return t;
  };
  RecordingPainter p;
  struct Case {
    const char* what;
    std::vector<sim::Vec2> at;
    std::vector<labels::Box> keep_off;
    std::vector<std::optional<labels::Box>> boxes;
  };
  const Case cases[] = {
      {"east, at the edge", {{1500, 0}}, {}, {labels::Box{933, 391, 992, 409}}},
      // Along the edge past a plate that stands on its place, down first
      // (clockwise): its tip at (992, 460) 15 steps of 4 down, the first
      // whose label clears the plate, the arrow still on the target
      // (2000, 400), 3.4 degrees up.
      {"east, along the edge past a plate", {{1500, 0}}, {{900, 350, 1000, 450}}, {labels::Box{932.6f, 453.3f, 992, 471.3f}}},
      // North under the banners of the top centre (300 to 700 across, 150
      // down): at the top edge beside them, its tip 53 steps of 4 to the
      // right at (712, 8), not in under them toward the middle.
      {"north, beside the banners", {{0, 1000}}, {{300, 0, 700, 150}}, {labels::Box{701.7f, 8, 743.7f, 47.6f}}},
      // The right edge covered whole, the top and bottom edges farther
      // along the edge than half the view's width: still pointed at, where
      // the line leaves the view, over the plate.
      {"east, no room short of the middle", {{1500, 0}}, {{600, 0, 1000, 800}}, {labels::Box{933, 391, 992, 409}}},
      // 20 points apart across the view, 6.6 at its edge: one points for both.
      {"two close together", {{1500, 0}, {1500, -20}}, {}, {labels::Box{933, 391, 992, 409}, std::nullopt}},
      // 200 points apart across the view, 66 at its edge, where the second's
      // line runs 7.6 degrees down: its tip at (992, 465.6), its label's
      // centre 25 points in from the arrow's base, at (955.3, 460.4).
      {"two apart", {{1500, 0}, {1500, -200}}, {}, {labels::Box{933, 391, 992, 409}, labels::Box{932.3f, 451.4f, 992, 469.4f}}},
  };
  for (const Case& c : cases) {
    std::vector<Target> targets;
    for (const sim::Vec2& a : c.at) targets.push_back(enemy(a));
    const auto placed = drive_ui::place_pointers(p, screen, view, targets, c.keep_off);
    ASSERT_EQ(placed.size(), c.boxes.size()) << c.what;
    for (std::size_t i = 0; i < placed.size(); ++i) {
      ASSERT_EQ(placed[i].has_value(), c.boxes[i].has_value()) << c.what << " " << i;
      if (!placed[i]) continue;
      EXPECT_NEAR(placed[i]->box.x0, c.boxes[i]->x0, 0.1) << c.what;
      EXPECT_NEAR(placed[i]->box.y0, c.boxes[i]->y0, 0.1) << c.what;
      EXPECT_NEAR(placed[i]->box.x1, c.boxes[i]->x1, 0.1) << c.what;
      EXPECT_NEAR(placed[i]->box.y1, c.boxes[i]->y1, 0.1) << c.what;
    }
  }

  // Drawn over the world, the zone's pointer keeps off a plate that covers
  // the view's right edge where it would stand, and off the vehicle.
  const DriveState drive = mission_two({-149.875, -139.875});
  const drive_ui::WorldToScreen mission_view = centred_on(drive, panel, 22.0);
  const drive_ui::Target zone = drive_ui::off_view(drive, panel, mission_view).at(0);
  const auto pointer_box = [&](std::optional<labels::Box> plate) {
    RecordingPainter q;
    labels::Board board({panel.left, panel.top, panel.right, panel.bottom});
    if (plate) board.cover(*plate);
    q.set_board(&board);
    drive_ui::draw_world(q, panel, mission_view, drive);
    q.set_board(nullptr);
    std::optional<labels::Box> out;
    for (const auto* t : q.of(painter::Shape::Text))
      if (t->text == zone.text) out = labels::box_at(t->points[0], t->anchor, q.text_size(t->size, t->text));
    return out;
  };
  const std::optional<labels::Box> free = pointer_box(std::nullopt);
  ASSERT_TRUE(free);
  const labels::Box plate{free->x0 - 40, free->y0 - 40, 1024, free->y1 + 40};
  const std::optional<labels::Box> moved = pointer_box(plate);
  ASSERT_TRUE(moved);
  EXPECT_FALSE(moved->overlaps(plate));
  const drive_ui::ScreenRect own = drive_ui::unit_screen_box(*drive.shown(), mission_view);
  EXPECT_FALSE(moved->overlaps({own.left, own.top, own.right, own.bottom}));
  // Still at the view's edge, never in toward the middle under the plates.
  const float from_edge = std::min({moved->x0 - panel.left, moved->y0 - panel.top, panel.right - moved->x1,
                                    panel.bottom - moved->y1});
  EXPECT_LT(from_edge, 60.0f);
}

// The objective plate and the boss's pointer stand on the screen in every
// view, at both window sizes: the boss off the top edge under the top
// plates, the zone's ring filling the top of the view, the view inside the
// ring, the match's widest zoom. The plate, in the form it is given, says
// the time, the lives and the boss's way.
TEST(Pointers, TheObjectivePlateAndTheBossPointerAreAlwaysOnTheScreen) {
  DriveState drive = DriveState::test_drive(casemate(), std::nullopt);
  sim::World& w = *drive.world;
  ASSERT_EQ(drive.shown()->pose.pos, (sim::Vec2{0, 0}));
  w.units.emplace_back("Behemoth", 1, sim::Brain{sim::Brain::Dummy{}}, casemate(), sim::Pose{{12, 240}, 0.0});
  const std::size_t boss_unit = w.units.size() - 1;
  sim::BossBattle boss;
  boss.settings.name = "Behemoth";
  boss.settings.time_limit = 600;
  boss.phase.value = sim::BossPhase::Fight{0.0};
  boss.lives = 2;
  boss.boss = boss_unit;
  boss.status = sim::scenario::boss::status_of(w.units[boss_unit], 100.0);
  sim::Scenario sc;
  sc.rules.value = sim::Rules::BossBattle{boss};
  w.scenario = sc;
  w.time = 100.0;
  struct Case {
    const char* what;
    double scale;
    sim::Vec2 zone;
    double radius;
  };
  const Case cases[] = {
      {"the boss off the top edge", 8.0, {30, -10}, 15},
      {"the ring fills the top of the view", 8.0, {0, 35}, 45},
      {"the view inside the ring", 8.0, {0, 0}, 400},
      {"the widest zoom", 2.0, {0, 40}, 15},
      {"the widest zoom inside the ring", 2.0, {0, 0}, 900},
  };
  for (const drive_ui::ScreenRect screen : {drive_ui::ScreenRect{0, 0, 1360, 820}, drive_ui::ScreenRect{0, 0, 1024, 640}})
    for (const Case& c : cases)
      for (const hud::Density density : {hud::Density::Compact, hud::Density::Full, hud::Density::Off}) {
        const std::string what = fmt::format("{} at {}x{}, density {}", c.what, screen.right, screen.bottom,
                                             static_cast<int>(density));
        w.scenario->zone.pos = c.zone;
        w.scenario->zone.radius = c.radius;
        const drive_ui::WorldToScreen view = centred_on(drive, screen, c.scale);
        // As the drive's canvas, the match view and the replay draw a frame.
        RecordingPainter p;
        labels::Board board({screen.left, screen.top, screen.right, screen.bottom});
        p.set_board(&board);
        hud::LaidOut laid = hud::lay_out_hud(p, screen, drive, {std::nullopt, density}, {}, &view);
        for (const hud_layout::Placed& plate : laid.used)
          if (plate.form != hud_layout::Form::Hidden)
            board.cover({plate.rect.left, plate.rect.top, plate.rect.right, plate.rect.bottom});
        std::optional<std::size_t> objective;
        for (std::size_t i = 0; i < laid.used.size(); ++i)
          if (laid.used[i].name == "objective") objective = i;
        ASSERT_TRUE(objective) << what;
        const hud_layout::Placed plate = laid.used[*objective];
        ASSERT_NE(plate.form, hud_layout::Form::Hidden) << what;
        EXPECT_GE(plate.rect.left, screen.left) << what;
        EXPECT_GE(plate.rect.top, screen.top) << what;
        EXPECT_LE(plate.rect.right, screen.right) << what;
        EXPECT_LE(plate.rect.bottom, screen.bottom) << what;
        RecordingPainter on_plate;
        laid.pieces[*objective].paint(on_plate, plate.rect, plate.form);
        drive_ui::draw_world(p, screen, view, drive);
        hud::paint_hud(p, std::move(laid));
        board.paint(p, std::nullopt);
        p.set_board(nullptr);

        const std::vector<Target> targets = drive_ui::off_view(drive, screen, view);
        const auto boss_target = std::find_if(targets.begin(), targets.end(),
                                              [](const Target& t) { return t.kind == Target::Kind::Boss; });
        ASSERT_NE(boss_target, targets.end()) << what;
        // The pointer, whole or bare, in the boss's amber.
        bool pointed = false;
        for (const auto* t : p.of(painter::Shape::Text))
          pointed = pointed || ((t->text == boss_target->text || t->text == boss_target->distance) &&
                                t->colour == painter::Rgba::opaque(255, 200, 80) && t->size == drive_ui::pointer_text_size);
        EXPECT_TRUE(pointed) << what;
        const std::vector<std::string> lines = on_plate.texts();
        const auto says = [&](std::string_view part) {
          return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(part) != std::string::npos; });
        };
        EXPECT_TRUE(says("Time left ")) << what;
        EXPECT_TRUE(says("Lives left: 2")) << what;
        EXPECT_TRUE(says(fmt::format("Boss {} {}", boss_target->distance, boss_target->compass))) << what;
        EXPECT_EQ(boss_target->compass, "north") << what;
      }
  // The ring the view lies inside is no box to keep clear; the ring over
  // the top of the view still is.
  const drive_ui::ScreenRect small{0, 0, 1024, 640};
  const drive_ui::WorldToScreen near = centred_on(drive, small, 8.0);
  w.scenario->zone.pos = {0, 0};
  w.scenario->zone.radius = 400;
  EXPECT_FALSE(hud::zone_kept_clear(small, drive, near));
  w.scenario->zone.pos = {0, 35};
  w.scenario->zone.radius = 45;
  EXPECT_TRUE(hud::zone_kept_clear(small, drive, near));
}

// Where the edge has no room for the boss's or an enemy's whole pointer it
// stands bare, with its distance; where it has none for that either, over a
// lesser plate of the display; over no plate held for the player, and never
// left out.
TEST(Pointers, TheBossAndEnemyPointersAreNeverLeftOut) {
  const drive_ui::ScreenRect screen{0, 0, 1000, 800};
  const drive_ui::WorldToScreen view{{500, 400}, 1.0};
  Target boss;
  boss.kind = Target::Kind::Boss;
  boss.at = {0, 1000};  // straight north
  boss.distance = "163 m";
  boss.text = "boss 163 m";
  Target enemy = boss;
  enemy.kind = Target::Kind::Enemy;
  RecordingPainter p;
  const float bare_w = p.text_size(drive_ui::pointer_text_size, boss.distance).x + 6;
  const float whole_w = p.text_size(drive_ui::pointer_text_size, boss.text).x + 6;
  ASSERT_LT(bare_w + 2, whole_w);
  // Plates along the whole edge but a gap at the top, wide enough for the
  // bare label only.
  const float gap = (bare_w + whole_w) / 2;
  const std::vector<labels::Box> walls{{0, 0, 500 - gap / 2, 100},   {500 + gap / 2, 0, 1000, 100},
                                       {0, 100, 100, 800},           {900, 100, 1000, 800},
                                       {100, 700, 900, 800}};
  std::vector<labels::Box> shut = walls;
  shut.push_back({500 - gap / 2, 0, 500 + gap / 2, 100});
  struct Case {
    const char* what;
    Target target;
    std::vector<labels::Box> keep_off, yielding;
    bool bare, over;
  };
  const Case cases[] = {
      {"bare in the gap", boss, walls, {}, true, false},
      {"an enemy bare in the gap", enemy, walls, {}, true, false},
      {"over a lesser plate", boss, shut, shut, false, true},
      {"an enemy over a lesser plate", enemy, shut, shut, false, true},
      {"over everything, where the line leaves the view", boss, shut, {}, true, true},
      {"an enemy over everything, where the line leaves the view", enemy, shut, {}, true, true},
  };
  for (const Case& c : cases) {
    const std::vector<Target> targets{c.target};
    const auto placed = drive_ui::place_pointers(p, screen, view, targets, c.keep_off, c.yielding);
    ASSERT_EQ(placed.size(), 1u);
    ASSERT_TRUE(placed[0]) << c.what;
    EXPECT_EQ(placed[0]->bare, c.bare) << c.what;
    EXPECT_EQ(placed[0]->over, c.over) << c.what;
    EXPECT_TRUE((labels::Box{screen.left, screen.top, screen.right, screen.bottom}).holds(placed[0]->box)) << c.what;
    if (!c.over) {
      for (const labels::Box& b : c.keep_off) EXPECT_FALSE(placed[0]->box.overlaps(b)) << c.what;
    }
  }

  // Over the plates, where it covers least of them: a gap narrower than the
  // label 80 points to the right of the line north, under a banner from the
  // top edge, with the rest of the edge walled as above. Standing in the
  // gap it hides no more than a strip either side, not the banner's middle.
  const float narrow = bare_w - 8;
  const float gap_x = 580;
  std::vector<labels::Box> banner = walls;
  banner.erase(banner.begin(), banner.begin() + 2);
  banner.push_back({0, 0, gap_x - narrow / 2, 100});
  banner.push_back({gap_x + narrow / 2, 0, 1000, 100});
  const std::vector<Target> targets{enemy};
  const auto placed = drive_ui::place_pointers(p, screen, view, targets, banner, banner);
  ASSERT_TRUE(placed[0]);
  EXPECT_TRUE(placed[0]->over);
  EXPECT_LE(placed[0]->label.x0, gap_x - narrow / 2);
  EXPECT_GE(placed[0]->label.x1, gap_x + narrow / 2);
}

// Under fog the rules still count an enemy the team does not see in the
// zone: the plate says the zone is contested by an enemy not seen, and
// where the team last saw one by the zone, from its own memory, is pointed
// at and worded as its pointer reads; with no such memory the zone's own
// way stands (here the player is inside it: nothing to point at). An enemy
// in sight there, or no fog, keeps the plain "Zone contested".
TEST(Pointers, AZoneContestedByAnEnemyNotSeenSaysSoAndPointsAtItsLastSighting) {
  DriveState drive = mission_two({20, -26});
  sim::World& w = *drive.world;
  const sim::Vec2 zone = w.scenario->zone.pos;
  const double radius = w.scenario->zone.radius;
  w.add_unit(sim::Unit("Raider", 1, sim::Brain{sim::Brain::Dummy{}}, casemate(), sim::Pose{zone, 0.0}));
  drive.art.push_back(UnitArt::of(casemate()));
  w.scenario->zone.present = {{0, 1}, {1, 1}};
  w.vision = sim::Vision{};
  w.vision->teams.push_back(sim::TeamVision{0, {0}, {}});
  const drive_ui::WorldToScreen view = centred_on(drive, panel, 22.0);
  const auto plate_lines = [&] {
    RecordingPainter p;
    std::vector<hud::Piece> pieces = hud::objective_pieces(p, drive, panel, &view);
    const hud_layout::Size full = *pieces.at(0).want.option(hud_layout::Form::Full);
    pieces[0].paint(p, {0, 0, full.w, full.h}, hud_layout::Form::Full);
    return p.texts();
  };
  const auto sighting = [&]() -> std::optional<Target> {
    for (const Target& t : drive_ui::off_view(drive, panel, view))
      if (t.kind == Target::Kind::Sighting) return t;
    return std::nullopt;
  };
  EXPECT_TRUE(has_text(plate_lines(), "Zone contested by an enemy not seen"));
  EXPECT_FALSE(sighting());

  // Seen 20 m past the ring's north edge 5 s ago: 20 m north of the zone's
  // centre by the ring, off this view (14.5 m above the vehicle at most).
  const sim::Vec2 was{zone.x, zone.y + radius + 20.0};
  w.vision->teams[0].last_seen.push_back(sim::Sighting{1, sim::Pose{was, 0.0}, w.time - 5.0});
  const std::optional<Target> t = sighting();
  ASSERT_TRUE(t);
  EXPECT_EQ(t->compass, "north");
  EXPECT_NEAR(t->metres, std::hypot(was.x - drive.shown()->com().x, was.y - drive.shown()->com().y), 1.0);
  EXPECT_EQ(t->text, "last seen " + t->distance);
  const std::vector<std::string> lines = plate_lines();
  EXPECT_TRUE(has_text(lines, "Zone contested by an enemy not seen"));
  EXPECT_TRUE(has_text(lines, "Enemy last seen " + t->distance + " north"));
  RecordingPainter world;
  drive_ui::draw_world(world, panel, view, drive);
  EXPECT_TRUE(has_text(world.texts(), t->text) || has_text(world.texts(), t->distance));

  // Forgotten (older than the team's memory), or farther than 30 m past the ring: not pointed at.
  w.vision->teams[0].last_seen[0].time = w.time - w.vision->settings.memory - 1.0;
  EXPECT_FALSE(sighting());
  w.vision->teams[0].last_seen[0] = sim::Sighting{1, sim::Pose{{zone.x, zone.y + radius + 31.0}, 0.0}, w.time};
  EXPECT_FALSE(sighting());
  w.vision->teams[0].last_seen[0] = sim::Sighting{1, sim::Pose{was, 0.0}, w.time - 5.0};
  ASSERT_TRUE(sighting());

  // The raider in sight: the plain line, and its own pointer or its hull on the map.
  w.vision->teams[0].seen = {0, 1};
  EXPECT_TRUE(has_text(plate_lines(), "Zone contested"));
  EXPECT_FALSE(sighting());
  // No fog: every side sees all.
  w.vision.reset();
  EXPECT_TRUE(has_text(plate_lines(), "Zone contested"));
  EXPECT_FALSE(drive_ui::unseen_contest(drive));
}

}  // namespace pointers_test
}  // namespace client

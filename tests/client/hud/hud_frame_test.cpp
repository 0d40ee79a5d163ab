// The heads-up display of a drive: the pieces in every density, the gauges,
// the alarms, and every text inside its piece's rectangle.
#include "client/hud/hud_frame.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "client/drawings/crew_priorities_ui.hpp"
#include "client/drawings/crew_ui.hpp"
#include "client/drawings/moving_off.hpp"
#include "client/platform/controls.hpp"
#include "client/drawings/draw.hpp"
#include "client/drawings/stores_ui.hpp"
#include "client/drawings/wheels_ui.hpp"
#include "client/hud/hit_scenes.hpp"
#include "client/drive/drive_state.hpp"
#include "client/drive/world_view.hpp"
#include "client/platform/recording_painter.hpp"
#include "client/hud/hit_piece.hpp"
#include "client/range/hit_preview.hpp"
#include "client/ui/perf.hpp"
#include "sim/core/format.hpp"
#include "sim/core/utf8.hpp"
#include "sim/automation/automation.hpp"
#include "sim/career/starter.hpp"
#include "sim/crew/sample_vehicles.hpp"
#include "sim/design/samples.hpp"
#include "sim/fittings/drivetrain.hpp"
#include "sim/fittings/rack.hpp"
#include "sim/fittings/stores.hpp"
#include "sim/vehicle/running.hpp"
#include "sim/rules/scenario.hpp"
#include "sim/unit/unit.hpp"
#include "sim/world/unit_status.hpp"
#include "sim/unit/tracks.hpp"
#include "sim/world/world.hpp"

namespace client::hud_frame_test {
namespace {

using namespace client::hud;
using painter::RecordingPainter;
using painter::Shape;

const sim::Vehicle& casemate_vehicle() {
  static const sim::Vehicle v = sim::samples::casemate_tank().compile_vehicle();
  return v;
}

const Rect screen{0, 0, 1280, 760};

std::vector<std::string> names(const std::vector<Piece>& pieces) {
  std::vector<std::string> out;
  for (const Piece& p : pieces) out.push_back(p.want.name);
  return out;
}

bool has(const std::vector<std::string>& v, std::string_view s) { return std::find(v.begin(), v.end(), s) != v.end(); }

// Every text painted by a piece lies within the rectangle it was given.
void expect_texts_inside(const DriveState& drive, Density density) {
  RecordingPainter measure;
  std::vector<Piece> pieces = hud_pieces(measure, screen, drive, density);
  std::stable_sort(pieces.begin(), pieces.end(), [](const Piece& a, const Piece& b) { return a.order < b.order; });
  std::vector<Want> wants;
  for (const Piece& p : pieces) wants.push_back(p.want);
  const auto placed = hud_layout::layout(screen, wants);
  for (std::size_t i = 0; i < placed.size(); ++i) {
    if (placed[i].form == Form::Hidden) continue;
    RecordingPainter p;
    pieces[i].paint(p, placed[i].rect, placed[i].form);
    const Rect& r = placed[i].rect;
    for (const auto* t : p.of(Shape::Text)) {
      const painter::Point size = p.text_size(t->size, t->text);
      const painter::Point at = painter::anchored(t->points[0], t->anchor, size);
      EXPECT_GE(at.x, r.left - 0.5f) << placed[i].name << ": " << t->text;
      EXPECT_LE(at.x + size.x, r.right + 0.5f) << placed[i].name << ": " << t->text;
      EXPECT_GE(at.y, r.top - 0.5f) << placed[i].name << ": " << t->text;
      EXPECT_LE(at.y + size.y, r.bottom + 0.5f) << placed[i].name << ": " << t->text;
    }
  }
}

std::vector<std::string> painted_texts(const DriveState& drive, Density density) {
  RecordingPainter p;
  draw_hud_with(p, screen, drive, {std::nullopt, density});
  return p.texts();
}

bool any_contains(const std::vector<std::string>& texts, std::string_view s) {
  return std::any_of(texts.begin(), texts.end(), [&](const std::string& t) { return t.find(s) != std::string::npos; });
}

TEST(HudFrame, ACasemateDriveUnderFireShowsItsPlatesAndAlarmsInEveryDensity) {
  DriveState drive = DriveState::test_drive(casemate_vehicle(), std::nullopt);
  drive.stage_damage();
  sim::Unit& u = drive.world->units[drive.shown_unit()];
  // The driver is hit while the player drives on.
  for (std::size_t k = 0; k < u.crew_members.size(); ++k)
    if (std::holds_alternative<sim::CrewRole::Driver>(u.crew_members[k].role.value)) u.hurt_member(k, 2.0);
  drive.forward = true;
  drive.tick();

  RecordingPainter m;
  const auto compact = names(hud_pieces(m, screen, drive, Density::Compact));
  for (const char* n : {"alarms", "scale", "vehicle", "guns", "crew", "parts", "stores", "legend"})
    EXPECT_TRUE(has(compact, n)) << n;
  const std::vector<hud_plate::Alarm> alarms = collect_alarms(drive);
  // Another member leaves his post for the controls, or nobody can.
  EXPECT_TRUE(std::any_of(alarms.begin(), alarms.end(), [](const auto& a) {
    return a.title == "NO DRIVER AT THE CONTROLS" || a.title == "The driver is on his way to the controls";
  }));
  EXPECT_TRUE(std::any_of(alarms.begin(), alarms.end(), [](const auto& a) { return a.title == "TRACK 2 BROKEN"; }));

  const auto full = names(hud_pieces(m, screen, drive, Density::Full));
  EXPECT_TRUE(has(full, "repairs"));
  const auto off = names(hud_pieces(m, screen, drive, Density::Off));
  EXPECT_TRUE(has(off, "alarms"));
  EXPECT_TRUE(has(off, "off-hint"));
  EXPECT_FALSE(has(off, "vehicle"));

  Density d = Density::Compact;
  for (int i = 0; i < 3; ++i) {
    expect_texts_inside(drive, d);
    d = next_density(d);
  }
  EXPECT_EQ(d, Density::Compact);
}

TEST(HudFrame, AGunAtHalfConditionOnTheGunsAndPartsPlates) {
  DriveState drive = DriveState::test_drive(casemate_vehicle(), std::nullopt);
  drive.world->units[drive.shown_unit()].guns[0].health = 0.5;
  const auto texts = painted_texts(drive, Density::Full);
  EXPECT_TRUE(any_contains(texts, "health 50%, reload x1.33"));
  GunStatus gun = drive.guns()[0];
  PartStatus part{"gun", gun.health, gun.effect, std::nullopt, false, PartStatus::Gun};
  const Row row = part_row(part);
  const auto* bar = std::get_if<Row::Bar>(&row.value);
  ASSERT_TRUE(bar);
  EXPECT_EQ(bar->text, "health 50%, reload x1.33");
  EXPECT_EQ(bar->colour, hud_plate::amber);
}

TEST(HudFrame, GunBars) {
  GunStatus g;
  g.round = "AP";
  g.main = true;
  g.working = true;
  g.health = 1.0;
  g.clip = 5;
  g.rounds = 3;
  g.reload_left_s = 2.46;
  auto text = [](const Row& r) { return std::get<Row::Bar>(r.value).text; };
  EXPECT_EQ(text(gun_bar(g, std::nullopt, 92, true)), "3/5  2.5 s");
  EXPECT_EQ(std::get<Row::Bar>(gun_bar(g, std::nullopt, 92, true).value).label, "L AP");
  g.clip = 1, g.reload_left_s = 0, g.health = 0.5;
  EXPECT_EQ(text(gun_bar(g, std::nullopt, 92, true)), "ready");
  EXPECT_EQ(std::get<Row::Bar>(gun_bar(g, std::nullopt, 92, true).value).colour, hud_plate::amber);
  const stores_ui::GunRounds limited{"AP", 4, 9};
  EXPECT_EQ(text(gun_bar(g, limited, 92, true)), "4 left (9 in all)   ready");
  EXPECT_EQ(text(gun_bar(g, limited, 92, false)), "4 left   ready");
  g.working = false;
  const auto broken = std::get<Row::Bar>(gun_bar(g, limited, 92, true).value);
  EXPECT_EQ(broken.text, "BROKEN");
  EXPECT_EQ(broken.fraction, 0.0);
}

TEST(HudFrame, DialAndLegend) {
  EXPECT_EQ(dial_arc(1.0, 96, {0, 0}, 10).size(), 97u);
  EXPECT_NEAR(dial_arc(1.0, 4, {0, 0}, 10)[0].y, -10.0f, 1e-4);  // starts at the top
  RecordingPainter p;
  const Piece clock = dial_piece(p, "2:05", "Mending holes: 1.0 L left", 0.0, hud_plate::green);
  clock.paint(p, {0, 0, 200, 118}, Form::Full);
  EXPECT_EQ(p.count(Shape::Polyline), 0u);  // no arc at 0
  const std::vector<std::string> clock_texts = p.texts();
  EXPECT_FALSE(std::any_of(clock_texts.begin(), clock_texts.end(), [](const std::string& t) { return t == "s"; }));
  const Piece seconds = dial_piece(p, "8", "crew fighting the fire", 0.3, hud_plate::orange);
  p.clear();
  const hud_layout::Size small = *seconds.want.option(Form::Small);
  seconds.paint(p, {0, 0, small.w, small.h}, Form::Small);
  EXPECT_EQ(p.texts()[0], "8 s  crew fighting the fire");
  const Piece legend = legend_piece(p, "a   b   c   d   e", "short");
  p.clear();
  legend.paint(p, {0, 0, 400, 36}, Form::Medium);
  EXPECT_EQ(p.texts(), (std::vector<std::string>{"a   b   c", "d   e"}));
}

// A scenario whose zone, the unit's own team's, holds the unit alone.
void stand_alone_in_own_zone(DriveState& drive, const sim::Unit& u) {
  sim::Scenario sc;
  sc.zone.pos = u.com();
  sc.zone.radius = 30;
  sc.zone.owner = u.team;
  sc.zone.present = {{u.team, 1}};
  drive.world->scenario = sc;
}

// The dial's texts: its value, then its caption.
std::vector<std::string> dial_texts(const DriveState& drive) {
  RecordingPainter p;
  for (Piece& piece : hud_pieces(p, screen, drive, Density::Full))
    if (piece.want.name == "dial") {
      p.clear();
      piece.paint(p, {0, 0, 300, 118}, Form::Full);
      return p.texts();
    }
  return {};
}

// The crew stop repairing where the scrap runs out: a repair that needs more
// scrap than the unit holds shows no time to its end, and says why.
TEST(HudFrame, TheRepairDialCountsDownOnlyARepairTheScrapCanFinish) {
  DriveState drive = DriveState::test_drive(casemate_vehicle(), std::nullopt);
  drive.stage_repair(1.0);
  sim::Unit& u = drive.world->units[drive.shown_unit()];
  const double need = u.repair_scrap_needed();
  ASSERT_GT(need, 10.0);
  u.set_scrap(need + 1.0);
  ASSERT_GE(u.available_scrap(), need);
  std::vector<std::string> texts = dial_texts(drive);
  ASSERT_FALSE(texts.empty());
  EXPECT_NE(texts.front(), "-");
  EXPECT_TRUE(any_contains(texts, "Repairing 2 parts")) << fmt::format("{}", fmt::join(texts, " | "));
  EXPECT_FALSE(any_contains(texts, "not enough scrap"));
  u.set_scrap(0.8 * need);
  texts = dial_texts(drive);
  ASSERT_FALSE(texts.empty());
  EXPECT_EQ(texts.front(), "-");
  // 20 % of the need short, to the kilogram above it.
  const std::string short_by = fmt::format("Repairing 2 parts: {:.0f} kg short", std::ceil(0.2 * need));
  EXPECT_TRUE(any_contains(texts, short_by)) << fmt::format("{}", fmt::join(texts, " | "));
}

// A replay watched as one side saw it, following a unit of another side:
// while that side does not see it, the display tells nothing of it either
// (its speed, rounds, crew, fuel, its fire), only that it is not seen; seen,
// it tells no more than the outside the map shows, never its stores, crew
// or aim. Every other view of it shows its plates: a replay of everything,
// a live match following a unit of the viewer's own side.
TEST(HudFrame, AFollowedUnitOfAnotherSideShowsNoPlates) {
  struct Case {
    Viewer viewer;
    bool seen_by_team_0;
    bool plates;
    const char* by = "Team 1";  // who the plate says does not see it, or sees its outside
  };
  const Case cases[] = {
      {Viewer{Viewer::Team{std::uint8_t{0}, 2, {}}}, false, false},
      {Viewer{Viewer::Team{std::uint8_t{0}, 2, {}}}, true, false},
      {Viewer{Viewer::Team{std::nullopt, 2, {}}}, false, true},
      {Viewer{Viewer::Follow{2}}, false, true},
      // A free-for-all's team is its player, named as the view chooser names it.
      {Viewer{Viewer::Team{std::uint8_t{0}, 2, "Irena"}}, false, false, "Irena"},
      {Viewer{Viewer::Team{std::uint8_t{0}, 2, "Irena"}}, true, false, "Irena"},
  };
  for (const Case& c : cases) {
    DriveState drive = DriveState::test_drive(casemate_vehicle(), std::nullopt);
    drive.world->vision = sim::Vision{};
    drive.world->vision->teams.push_back(sim::TeamVision{0, {}, {}});
    if (c.seen_by_team_0) drive.world->vision->teams[0].seen = {2};
    drive.viewer = c.viewer;
    sim::Unit& enemy = drive.world->units[2];
    ASSERT_NE(enemy.team, 0);
    ASSERT_FALSE(enemy.vehicle.racks.empty());
    enemy.ignite(sim::Store{sim::Store::Rack{0}}, 0.5);
    const std::string what = fmt::format("viewer {}, seen {}", c.viewer.value.index(), c.seen_by_team_0);
    EXPECT_EQ(drive.known(2), !c.plates ? (c.seen_by_team_0 ? DriveState::Known::Outside : DriveState::Known::Nothing)
                                        : DriveState::Known::Whole) << what;
    for (const Density d : {Density::Compact, Density::Full}) {
      RecordingPainter m;
      const auto pieces = names(hud_pieces(m, screen, drive, d));
      for (const char* n : {"alarms", "guns", "stores", "dial", "crew"}) EXPECT_EQ(has(pieces, n), c.plates) << what << ": " << n;
      EXPECT_TRUE(has(pieces, "vehicle")) << what;
      const std::vector<std::string> texts = painted_texts(drive, d);
      const std::string plate = c.seen_by_team_0 ? fmt::format("Enemy casemate: an enemy, seen from outside by {}", c.by)
                                                 : fmt::format("Enemy casemate: not seen by {}", c.by);
      EXPECT_EQ(any_contains(texts, plate), !c.plates) << what;
      EXPECT_EQ(any_contains(texts, "km/h"), c.plates) << what;
    }
  }
}


// Under fog the units plate tells of an enemy only what the player's side
// knows: unseen, nothing of its state; seen, its name, never that it is
// out of fuel. An enemy stuck for good is shown to every side, by its
// outside only. Without fog the whole list is known.
TEST(HudFrame, TheUnitsPlateTellsOfAnEnemyOnlyWhatIsSeen) {
  struct Case {
    bool fog, dry;
    const char* row;      // the enemy's row on the plate
    const char* summary;  // the plate's count
  };
  const Case cases[] = {
      {false, true, "Enemy casemate: disabled", "Others: 1 in the fight, 1 out"},
      {true, false, "Enemy casemate: not seen", "Others: 0 in the fight, 2 not seen"},
      {true, true, "Enemy casemate", "Others: 0 in the fight, 1 enemy seen, 1 not seen"},
  };
  for (const Case& c : cases) {
    DriveState drive = DriveState::test_drive(casemate_vehicle(), std::nullopt);
    ASSERT_EQ(drive.world->units.size(), 3u);
    sim::Unit& enemy = drive.world->units[2];
    ASSERT_NE(enemy.team, drive.world->units[0].team);
    if (c.dry) {
      enemy.stores.fuel_limited = true;
      for (double& l : enemy.stores.fuel) l = 0.0;
    }
    if (c.fog) {
      drive.world->vision = sim::Vision{};
      drive.world->vision->teams.push_back(sim::TeamVision{0, {}, {}});
    }
    const std::string what = fmt::format("fog {}, dry {}", c.fog, c.dry);
    RecordingPainter m;
    for (const Piece& piece : hud_pieces(m, screen, drive, Density::Full)) {
      if (piece.want.name != "units") continue;
      RecordingPainter p;
      piece.paint(p, Rect{0, 0, 400, 300}, Form::Full);
      const std::vector<std::string> texts = p.texts();
      EXPECT_TRUE(has(texts, c.row)) << what << ": " << fmt::format("{}", fmt::join(texts, " | "));
      EXPECT_TRUE(has(texts, c.summary)) << what;
      if (c.fog) {
        EXPECT_FALSE(any_contains(texts, "disabled")) << what;
      }
    }
    EXPECT_TRUE(has(names(hud_pieces(m, screen, drive, Density::Full)), "units")) << what;
  }
}

// The speed and the throttle are signed readings: at rest, or with both
// keys held, they read "+0", never a bare "0".
// A tank driven into a wall with W held, the world stepped as the drive
// steps it and the display built every frame: once it has stood against the
// wall a second, every form of its plate says why it does not move and what
// to press, and the line goes when the key is let go.
TEST(HudFrame, ATankHeldAgainstAWallSaysWhatBlocksIt) {
  DriveState drive = DriveState::test_drive(casemate_vehicle(), std::nullopt);
  drive.quieten();
  drive.world->obstacles.push_back(sim::Obstacle::block({9, 0}, 1, 12, 0.0, sim::MaterialId{3}));
  const std::string ahead = moving_off::blocked_line(moving_off::Blocked::Ahead);
  EXPECT_EQ(ahead, controls::shown("Blocked ahead: back off ({back}) or turn ({left}/{right})"));
  // The vehicle plate's texts in each form it offers.
  const auto plate_forms = [&] {
    RecordingPainter p;
    std::vector<std::vector<std::string>> out;
    for (const Piece& piece : hud_pieces(p, screen, drive, Density::Full)) {
      if (piece.want.name != "vehicle") continue;
      for (const auto& [form, size] : piece.want.options) {
        RecordingPainter q;
        piece.paint(q, {0, 0, size.w, size.h}, form);
        out.push_back(q.texts());
      }
    }
    return out;
  };
  const auto says = [&](const std::vector<std::string>& texts) { return has(texts, ahead); };
  drive.forward = true;
  std::optional<double> pressed, told;
  for (int frame = 0; frame < 8 * 60 && !told; ++frame) {
    drive.advance(DriveState::tick_s);
    const std::vector<std::vector<std::string>> forms = plate_forms();
    ASSERT_EQ(forms.size(), 3u);  // full, medium, small
    if (!pressed && moving_off::blocked(*drive.world, drive.shown_unit())) pressed = drive.world->time;
    if (says(forms[0])) {
      told = drive.world->time;
      for (const auto& texts : forms) EXPECT_TRUE(says(texts)) << fmt::format("{}", fmt::join(texts, " | "));
    }
  }
  ASSERT_TRUE(pressed) << "the tank never stood against the wall";
  ASSERT_TRUE(told) << "the plate never said what blocks it";
  EXPECT_GE(*told - *pressed, DriveState::blocked_after_s - 1e-9);
  EXPECT_LT(drive.shown()->pose.pos.x, 9.0);
  EXPECT_LT(std::hypot(drive.shown()->velocity.x, drive.shown()->velocity.y) * 3.6, 1.0);
  // Let go, nothing is said.
  drive.forward = false;
  drive.advance(DriveState::tick_s);
  for (const auto& texts : plate_forms()) EXPECT_FALSE(says(texts));
  // Backing off moves it: nothing blocks it behind.
  drive.back = true;
  for (int frame = 0; frame < 3 * 60; ++frame) {
    drive.advance(DriveState::tick_s);
    for (const auto& texts : plate_forms())
      for (const std::string& t : texts) EXPECT_EQ(t.find("Blocked"), std::string::npos) << t;
  }
}

// The stores plate's fuel line against the same wall: with W held the
// tracks draw next to nothing and the fuel would last for hours, so it says
// the tracks are blocked, where it said "engines idle" beside "throttle
// +100%"; driving free it counts the minutes; let go, the engines idle.
TEST(HudFrame, TheFuelLineOfATankHeldAgainstAWall) {
  DriveState drive = DriveState::test_drive(casemate_vehicle(), std::nullopt);
  drive.quieten();
  drive.world->obstacles.push_back(sim::Obstacle::block({9, 0}, 1, 12, 0.0, sim::MaterialId{3}));
  ASSERT_TRUE(drive.shown()->stores.fuel_limited);
  const auto stores = [&] {
    RecordingPainter p;
    for (const Piece& piece : hud_pieces(p, screen, drive, Density::Full)) {
      if (piece.want.name != "stores") continue;
      const hud_layout::Size full = *piece.want.option(Form::Full);
      RecordingPainter q;
      piece.paint(q, {0, 0, full.w, full.h}, Form::Full);
      return q.texts();
    }
    return std::vector<std::string>{};
  };
  const auto says = [](const std::vector<std::string>& texts, std::string_view part) {
    return std::any_of(texts.begin(), texts.end(), [&](const std::string& t) { return t.find(part) != std::string::npos; });
  };
  drive.forward = true;
  bool counted = false;
  for (int frame = 0; frame < 8 * 60 && !drive.blocked(); ++frame) {
    drive.advance(DriveState::tick_s);
    if (!moving_off::blocked(*drive.world, drive.shown_unit())) counted = counted || says(stores(), " min at this rate");
  }
  ASSERT_TRUE(drive.blocked()) << "the tank never stood against the wall";
  EXPECT_TRUE(counted) << "driving free, the fuel's minutes were never counted";
  std::vector<std::string> texts = stores();
  EXPECT_TRUE(says(texts, "blocked: hardly any fuel used")) << fmt::format("{}", fmt::join(texts, " | "));
  EXPECT_FALSE(says(texts, "engines idle"));
  drive.forward = false;
  for (int frame = 0; frame < 60; ++frame) drive.advance(DriveState::tick_s);
  texts = stores();
  EXPECT_TRUE(says(texts, "engines idle")) << fmt::format("{}", fmt::join(texts, " | "));
}

// The lives are the spares: a boss battle's player with none left while
// his vehicle still fights reads that it is his last, in amber; a wave
// defence's, that a lost vehicle waits for the wave's end; out of the
// fight, none left in red. Spares left read as they are.
TEST(HudFrame, NoLivesLeftWhileTheVehicleFightsIsTheLastVehicle) {
  struct Case {
    bool boss;
    std::uint32_t lives;
    bool fighting;
    const char* line;
    painter::Rgba colour;
    bool team_mate = false;  // another defender fights on
  };
  using hud_plate::amber, hud_plate::red, hud_plate::light;
  const Case cases[] = {
      {true, 0, true, "Last vehicle: no lives after this one", amber},
      {true, 0, false, "Lives left: 0", red},
      {true, 2, true, "Lives left: 2", light},
      {false, 0, true, "No lives left: a lost vehicle waits for the wave's end", amber, true},
      // The last defender lost ends the wave defence at once.
      {false, 0, true, "Last defender, no lives left: losing it ends the battle", amber},
      {false, 0, false, "Lives left: 0", red},
  };
  for (const Case& c : cases) {
    DriveState drive = DriveState::test_drive(casemate_vehicle(), std::nullopt);
    sim::Scenario sc;
    if (c.boss) {
      sim::BossBattle rules;
      rules.settings.name = "Behemoth";
      rules.phase.value = sim::BossPhase::Fight{0.0};
      rules.lives = c.lives;
      sc.rules.value = sim::Rules::BossBattle{rules};
    } else {
      sim::WaveDefence rules;
      rules.phase.value = sim::WavePhase::Wave{0.0};
      rules.lives = c.lives;
      sc.rules.value = sim::Rules::WaveDefence{rules};
    }
    sim::Tracked me;
    me.team = 0;
    me.known = true;
    me.human = true;
    me.in_fight = c.fighting;
    sc.units.assign(drive.world->units.size(), sim::Tracked{});
    sc.units[drive.shown_unit()] = me;
    if (c.team_mate) {
      sim::Tracked mate = me;
      mate.human = false;
      sc.units.push_back(mate);
    }
    drive.world->scenario = sc;
    drive.world->time = 20.0;
    RecordingPainter p;
    const std::vector<Piece> pieces = objective_pieces(p, drive);
    ASSERT_FALSE(pieces.empty());
    const hud_layout::Size full = *pieces[0].want.option(Form::Full);
    pieces[0].paint(p, {0, 0, full.w, full.h}, Form::Full);
    bool found = false;
    for (const auto* t : p.of(Shape::Text))
      if (t->text == c.line) {
        found = true;
        EXPECT_EQ(t->colour, c.colour) << c.line;
      }
    EXPECT_TRUE(found) << c.line << " not among: " << fmt::format("{}", fmt::join(p.texts(), " | "));
  }
}

// Against the same wall with W held, a broken track holds the tank
// whatever lies ahead: the alarms say so, and the plate no longer sends the
// player to the keys as if backing off would help.
TEST(HudFrame, ATankHeldByABrokenTrackIsNotToldItIsBlocked) {
  DriveState drive = DriveState::test_drive(casemate_vehicle(), std::nullopt);
  drive.quieten();
  drive.world->obstacles.push_back(sim::Obstacle::block({9, 0}, 1, 12, 0.0, sim::MaterialId{3}));
  const std::string ahead = moving_off::blocked_line(moving_off::Blocked::Ahead);
  drive.forward = true;
  for (int frame = 0; frame < 8 * 60 && !drive.blocked(); ++frame) drive.advance(DriveState::tick_s);
  ASSERT_TRUE(drive.blocked()) << "the tank never stood against the wall";
  sim::Unit& u = drive.world->units[drive.shown_unit()];
  // Every track on the left, and no scrap to mend one with: the crew hold
  // it where it stands.
  u.scrap = 0.0;
  for (double& bin : u.stores.scrap) bin = 0.0;
  for (std::size_t k = 0; k < u.tracks.size(); ++k)
    if (sim::ai::track_offset(u.vehicle, k) > 0.0) u.tracks[k].broken = true;
  ASSERT_FALSE(sim::ai::tracks_ready(u));
  int held = 0;
  for (; held < 2 * 60; ++held) {
    drive.advance(DriveState::tick_s);
    ASSERT_FALSE(sim::ai::tracks_ready(*drive.shown())) << "mended without scrap";
    ASSERT_FALSE(moving_off::blocked(*drive.world, drive.shown_unit())) << "frame " << held;
    RecordingPainter p;
    std::size_t forms = 0;
    for (const Piece& piece : hud_pieces(p, screen, drive, Density::Full)) {
      if (piece.want.name != "vehicle") continue;
      for (const auto& [form, size] : piece.want.options) {
        RecordingPainter q;
        piece.paint(q, {0, 0, size.w, size.h}, form);
        EXPECT_FALSE(has(q.texts(), ahead)) << fmt::format("{}", fmt::join(q.texts(), " | "));
        ++forms;
      }
    }
    EXPECT_EQ(forms, 3u);
  }
}

// A tank pivoting on a turn key alone with a block at its front corner
// that way: once it has stood in the turn a second, its plate says it is
// blocked and what to press; turned the other way it swings free and
// nothing is said.
TEST(HudFrame, ATankPivotingIntoABlockSaysWhatBlocksIt) {
  const std::string turning = moving_off::blocked_line(moving_off::Blocked::Turning);
  EXPECT_EQ(turning, controls::shown("Blocked: back off ({back}) or drive on ({forward})"));
  for (const bool left : {true, false}) {
    DriveState drive = DriveState::test_drive(casemate_vehicle(), std::nullopt);
    drive.quieten();
    const sim::Unit& u = *drive.shown();
    // The hull's front end and its left side, in the world.
    const sim::Vec2 ahead{std::cos(u.pose.angle), std::sin(u.pose.angle)};
    const sim::Vec2 to_left{-ahead.y, ahead.x};
    double front = 0.0, side = 0.0;
    for (const sim::Vec2& c : u.quad()) {
      const sim::Vec2 d = c - u.com();
      front = std::max(front, d.x * ahead.x + d.y * ahead.y);
      side = std::max(side, d.x * to_left.x + d.y * to_left.y);
    }
    // Beside the front of the left side, 10 cm off it: a left pivot swings
    // the front into it, a right one away.
    const sim::Vec2 at = u.com() + ahead * (front - 0.6) + to_left * (side + 0.1 + 0.4);
    drive.world->obstacles.push_back(sim::Obstacle::block(at, 1.2, 0.8, u.pose.angle, sim::MaterialId{3}));
    const double start = u.pose.angle;
    (left ? drive.left : drive.right) = true;
    std::optional<double> told;
    for (int frame = 0; frame < 4 * 60 && !told; ++frame) {
      drive.advance(DriveState::tick_s);
      RecordingPainter p;
      for (const Piece& piece : hud_pieces(p, screen, drive, Density::Full)) {
        if (piece.want.name != "vehicle") continue;
        for (const auto& [form, size] : piece.want.options) {
          RecordingPainter q;
          piece.paint(q, {0, 0, size.w, size.h}, form);
          if (has(q.texts(), turning)) told = drive.world->time;
        }
      }
    }
    const double turned = std::fabs(drive.shown()->pose.angle - start);
    if (left) {
      ASSERT_TRUE(told) << "the plate never said the turn is blocked; turned " << turned;
      EXPECT_LT(turned, 0.3);
    } else {
      EXPECT_FALSE(told);
      EXPECT_GT(turned, 0.5);
    }
  }
}

TEST(HudFrame, TheThrottleReadsWithItsSignAtRestToo) {
  struct Case {
    bool forward, back;
    const char* row;
  };
  const Case cases[] = {
      {false, false, "Speed +0 km/h     throttle +0%"},
      {true, true, "Speed +0 km/h     throttle +0%"},
      {true, false, "Speed +0 km/h     throttle +100%"},
      {false, true, "Speed +0 km/h     throttle -100%"},
  };
  for (const Case& c : cases) {
    DriveState drive = DriveState::test_drive(casemate_vehicle(), std::nullopt);
    drive.forward = c.forward;
    drive.back = c.back;
    EXPECT_TRUE(any_contains(painted_texts(drive, Density::Full), c.row)) << c.row;
  }
}

// A repair with no time to count down reads "-" and says why, and a "-"
// never stands without its reason: plenty of scrap, but the one man left
// drives, or cannot get to the parts; or none, and the parts the crew can
// get to wait for the scrap coming in its own zone while the damaged bin,
// stowed behind the hull, is out of reach. While nobody is on them the
// parts are counted as damaged, not as being patched up.
TEST(HudFrame, TheRepairDialsDashComesWithItsReason) {
  static const sim::Vehicle stowed_behind = [] {
    sim::Blueprint d = sim::samples::casemate_tank();
    d.scrap_bins[0].pos.x = -4.5;
    return d.compile_vehicle();
  }();
  struct Case {
    const char* what;
    bool one_man, drives, thrown_clear, resupplied;
    std::string caption;
    std::string reason;  // empty: a time
  };
  const Case cases[] = {
      {"the crew at the repairs", false, false, false, false, "Patching up 3 parts", ""},
      {"the one man left drives", true, true, false, false, "3 parts damaged", "nobody free to repair"},
      {"the one man left is thrown clear", true, false, true, false, "3 parts damaged", "out of the crew's reach"},
      {"no scrap but scrap coming", false, false, false, true, "4 parts damaged", "waiting for scrap"},
  };
  for (const Case& c : cases) {
    DriveState drive = DriveState::test_drive(c.resupplied ? stowed_behind : casemate_vehicle(), std::nullopt);
    drive.quieten();
    sim::Unit& u = drive.world->units[drive.shown_unit()];
    u.guns[0].health = 0.9;
    u.engines[0].health = 0.95;
    u.tracks[0].health = 0.97;
    u.set_scrap(199);
    for (std::size_t k = 0; k < u.crew_members.size(); ++k)
      if (c.one_man && !std::holds_alternative<sim::CrewRole::Driver>(u.crew_members[k].role.value))
        u.hurt_member(k, 2.0);
      else if (c.thrown_clear)
        u.crew_members[k].pos = {40, 40};
    drive.forward = c.drives;
    drive.tick();
    if (c.resupplied) {
      u.set_scrap(0);
      u.stores.scrap_bins[0].health = 0.5;
      stand_alone_in_own_zone(drive, u);
    }
    const std::vector<std::string> texts = dial_texts(drive);
    ASSERT_GE(texts.size(), 2u) << c.what;
    const std::string& caption = texts.back();
    EXPECT_TRUE(caption.starts_with(c.caption)) << c.what << ": " << caption;
    EXPECT_EQ(texts.front() == "-", !c.reason.empty()) << c.what << ": " << texts.front();
    EXPECT_EQ(caption.ends_with(": " + c.reason), !c.reason.empty()) << c.what << ": " << caption;
    EXPECT_EQ(caption.find(':') != std::string::npos, !c.reason.empty()) << c.what << ": " << caption;
    expect_texts_inside(drive, Density::Compact);
  }
}

// The texts of the repairs plate in one of its forms, painted at its own
// size: the smaller form, which a replay's display may show alone, or the
// full one.
std::vector<std::string> repairs_texts(const DriveState& drive, Form form) {
  RecordingPainter p;
  for (Piece& piece : hud_pieces(p, screen, drive, Density::Full))
    if (piece.want.name == "repairs") {
      const hud_layout::Size size = *piece.want.option(form);
      p.clear();
      piece.paint(p, {0, 0, size.w, size.h}, form);
      return p.texts();
    }
  return {};
}
std::vector<std::string> repairs_small(const DriveState& drive) { return repairs_texts(drive, Form::Small); }
std::vector<std::string> repairs_full(const DriveState& drive) { return repairs_texts(drive, Form::Full); }

// Kilograms a shortfall reads: rounded up, to 0.1 kg below 10 kg, else to
// the kilogram.
std::string kg_up(double kg) {
  return kg >= 10.0 ? fmt::format("{:.0f}", std::ceil(kg)) : fmt::format("{:.1f}", std::ceil(kg * 10.0) / 10.0);
}

// The alarm of that title's text, or none.
std::optional<std::string> alarm_text(const DriveState& drive, std::string_view title) {
  for (const hud_plate::Alarm& a : collect_alarms(drive))
    if (a.title == title) return a.text;
  return std::nullopt;
}

// A broken track and holes on a vehicle standing still: the dial, the
// repairs plate and its small form, the track's alarm and the scrap alarm
// read one account of the repairs. Each says who is on the track or what
// stops it, the crew mend it once the player stops driving only where a
// stop frees a hand for it, and the mending is short of scrap exactly when
// the parts and the holes together need more than there is. The track
// takes the scrap first: the mending's line says what is short, for the
// track and so for every hole, or for the holes the track leaves unpaid.
TEST(HudFrame, EveryReadingOfTheRepairsTellsOneAccount) {
  enum Left { Everyone, TheLoader, TheDriverAndTheLoader };
  struct Case {
    const char* what;
    Left left;
    bool driving;      // the player drives on, the driver kept at the controls by a threat
    double scrap;      // kg: below the holes' need (0), between it and the need of all (1), above all (2)
    bool dash;         // the dial has no time to count down
    std::string dial;  // its caption
    std::string small, track;
    bool short_of_scrap;
  };
  // (The recording painter's letters are wider than the game's: a row that
  // does not fit takes its smaller form.)
  const Case cases[] = {
      {"the one man left loads", TheLoader, false, 1, true, "1 part broken: nobody free to repair",
       "Repairs: 1 part broken, nobody free", "nobody free to repair", true},
      {"the crew at the track", Everyone, false, 2, false, "Repairing 1 part", "Repairs: repairing 1 part",
       "the crew are repairing it", false},
      {"the driver kept at the controls", TheDriverAndTheLoader, true, 2, true,
       "1 part broken: mended once you stop driving", "Repairs: 1 part, stop to mend",
       "the crew mend it once you stop driving", false},
      {"the driver stands, short of scrap", TheDriverAndTheLoader, false, 0, true,
       "Repairing 1 part: {} kg short", "Repairs: repairing 1 part",
       "the crew are repairing it: not enough scrap", true},
  };
  for (const Case& c : cases) {
    DriveState drive = DriveState::test_drive(casemate_vehicle(), std::nullopt);
    drive.stage_mending();
    sim::Unit& u = drive.world->units[drive.shown_unit()];
    for (std::size_t k = 0; k < u.crew_members.size(); ++k) {
      const auto& role = u.crew_members[k].role.value;
      const bool stays = std::holds_alternative<sim::CrewRole::Loader>(role) ||
                         (c.left == TheDriverAndTheLoader && std::holds_alternative<sim::CrewRole::Driver>(role));
      if (c.left != Everyone && !stays) u.hurt_member(k, 2.0);
    }
    u.gun_service[0].breech = sim::Breech{sim::Breech::Empty{}};
    u.tracks[0].broken = true;
    u.tracks[0].health = 0.0;
    const sim::RepairAccount before = u.repair_account();
    ASSERT_TRUE(before.mend) << c.what;
    const double holes = before.mend->scrap_needed, all = holes + 30.0;
    ASSERT_DOUBLE_EQ(before.parts_scrap, 30.0) << c.what;
    const double have = c.scrap == 0 ? 0.5 * holes : c.scrap == 1 ? 0.5 * (holes + all) : all + 5.0;
    u.set_scrap(have);
    if (c.driving) {
      u.controls.throttle = 1.0;
      u.threat_flags.assign(u.vehicle.mounts.size(), 1);
      u.driver_stays = true;
    }
    // Who is on the track is the crew's next choice; the readings show it
    // as it stands, without a step between.
    const sim::RepairAccount a = u.repair_account();
    ASSERT_EQ(a.jobs.size(), 1u) << c.what;
    EXPECT_EQ(a.mend->short_of_scrap, c.short_of_scrap) << c.what;

    // Worked by hand: the track's 30 kg first, then the holes.
    const double parts_short = std::max(30.0 - have, 0.0);
    const double holes_short = parts_short > 0.0 ? holes : std::max(all - have, 0.0);
    const std::vector<std::string> dial = dial_texts(drive);
    ASSERT_GE(dial.size(), 2u) << c.what;
    EXPECT_EQ(dial.back(), fmt::format(fmt::runtime(c.dial), kg_up(parts_short))) << c.what;
    EXPECT_EQ(dial.front() == "-", c.dash) << c.what << ": " << dial.front();
    EXPECT_EQ(repairs_small(drive), std::vector<std::string>{c.small}) << c.what;
    EXPECT_EQ(alarm_text(drive, "TRACK 1 BROKEN"), c.track) << c.what;
    EXPECT_FALSE(alarm_text(drive, "OUT OF SCRAP")) << c.what;
    const std::optional<MendReport> report = drive.mend_report();
    ASSERT_TRUE(report) << c.what;
    EXPECT_EQ(report->short_of_scrap, c.short_of_scrap) << c.what;
    const std::string needs =
        parts_short > 0.0
            ? fmt::format("not enough scrap: {} kg short for the parts, none left for the holes", kg_up(parts_short))
            : fmt::format("not enough scrap: {} kg short for the holes", kg_up(holes_short));
    EXPECT_EQ(report->detail() == needs, c.short_of_scrap) << c.what << ": " << report->detail();
    // The plate's row wraps: its words are all there, none cut.
    const std::string plate = fmt::format("{}", fmt::join(repairs_full(drive), " "));
    EXPECT_EQ(plate.find(report->detail()) != std::string::npos, true) << c.what << ": " << plate;
    EXPECT_EQ(plate.find("not enough scrap") != std::string::npos, c.short_of_scrap) << c.what;
    expect_texts_inside(drive, Density::Full);
    expect_texts_inside(drive, Density::Compact);
  }
}

// A vehicle whose engines are all broken, too badly to run within a
// minute, reads DISABLED: the alarm says who is on the engine and how long
// it takes, as the engine-out alarm counts it, or why nobody is, never that
// the crew are repairing it while nobody is.
TEST(HudFrame, TheDisabledAlarmSaysWhoIsOnTheEngine) {
  const sim::Task on_engine{sim::Task::Repair{sim::Part{sim::Part::Engine{0}}}};
  const sim::Task at_fire{sim::Task::FightFire{sim::Store{sim::Store::Tank{0}}}};
  struct Case {
    const char* what;
    std::size_t on_it, at_the_fire;  // members from the first on the engine, then at a fire
    bool treated;                    // every member is being treated
    std::string text;
  };
  // One member left: the broken engine takes him 100 s, too long for the
  // engine-out alarm's minute.
  const Case cases[] = {
      {"on it", 1, 0, false, "1 crew repairing, about 100 s"},
      {"at a fire", 0, 1, false, "1 crew left: about 100 s once the fire is out"},
      {"busy with nothing", 0, 0, false, "1 crew left: about 100 s once the crew are free"},
      {"being treated", 0, 0, true, "no crew left able to repair it"},
  };
  for (const Case& c : cases) {
    DriveState drive = DriveState::test_drive(casemate_vehicle(), std::nullopt);
    sim::Unit& u = drive.world->units[drive.shown_unit()];
    ASSERT_EQ(u.crew_members.size(), 4u);
    for (std::size_t k = 1; k < u.crew_members.size(); ++k) u.hurt_member(k, 2.0);
    ASSERT_EQ(u.crew, 1u);
    for (sim::CrewMember& m : u.crew_members) m.task = sim::Task{};
    for (std::size_t k = 0; k < c.on_it; ++k) u.crew_members[k].task = on_engine;
    for (std::size_t k = c.on_it; k < c.on_it + c.at_the_fire; ++k) u.crew_members[k].task = at_fire;
    if (c.treated) u.crew_members[0].state = sim::MemberState::being_treated;
    u.set_scrap(500.0);
    for (sim::Component& e : u.engines) {
      e.broken = true;
      e.health = 0.0;
    }
    ASSERT_FALSE(alarm_text(drive, "ENGINE OUT")) << c.what;
    EXPECT_EQ(alarm_text(drive, "DISABLED"), c.text) << c.what;
  }
}

// The engine out and holes to mend, with scrap for the engine but not for
// all the holes: the engine's alarm counts down its repair, and every
// reading of the holes says what the scrap leaves unpaid, not that nothing
// can be done; the mending dial, once the engine runs, has no time for
// holes it cannot finish. A member mending while nobody is free for a part
// is told beside that part: the scrap he spends is in the account.
TEST(HudFrame, TheScrapPaysTheEngineFirstAndEveryReadingSaysWhatItLeaves) {
  DriveState drive = DriveState::test_drive(casemate_vehicle(), std::nullopt);
  drive.stage_mending();
  sim::Unit& u = drive.world->units[drive.shown_unit()];
  u.engines[0] = {0.3, true};  // 0.7 x 60 = 42 kg of scrap to run again
  const double holes = u.repair_account().mend->scrap_needed;
  ASSERT_GT(holes, 2.0);
  const double have = 42.0 + holes / 2.0;
  u.set_scrap(have);
  const std::optional<std::string> engine = alarm_text(drive, "ENGINE OUT");
  ASSERT_TRUE(engine);
  // No member has taken the job yet in this staged state: the alarm says
  // how long once they come.
  EXPECT_NE(engine->find(" crew left: about "), std::string::npos) << *engine;
  const std::string short_by = fmt::format("{} kg short for the holes", kg_up(holes / 2.0));  // half their need
  ASSERT_TRUE(drive.mend_report());
  EXPECT_EQ(drive.mend_report()->detail(), "not enough scrap: " + short_by);
  for (const Density d : {Density::Compact, Density::Full}) {
    // Its rows wrapped, read as one text.
    const std::string texts = fmt::format("{}", fmt::join(painted_texts(drive, d), " "));
    EXPECT_NE(texts.find(short_by), std::string::npos) << static_cast<int>(d) << ": " << texts;
    EXPECT_EQ(texts.find("kg, have"), std::string::npos) << static_cast<int>(d) << ": " << texts;
    expect_texts_inside(drive, d);
  }
  const std::string plate = fmt::format("{}", fmt::join(repairs_full(drive), " "));
  EXPECT_NE(plate.find("not enough scrap: " + short_by), std::string::npos) << plate;
  const std::vector<std::string> dial = dial_texts(drive);
  ASSERT_GE(dial.size(), 2u);
  EXPECT_NE(dial.front(), "-");  // the engine's repair, which the scrap pays for

  // The engine mended: the holes alone, the dial shows no time to a mend the
  // scrap cannot finish, and the same shortfall.
  u.engines[0] = {1.0, false};
  u.set_scrap(holes / 2.0);
  drive.tick();
  ASSERT_TRUE(u.repair_account().mending());
  const std::vector<std::string> mend_dial = dial_texts(drive);
  ASSERT_GE(mend_dial.size(), 2u);
  EXPECT_EQ(mend_dial.front(), "-");
  EXPECT_TRUE(mend_dial.back().starts_with("Mending holes: ")) << mend_dial.back();
  EXPECT_TRUE(mend_dial.back().ends_with(" kg short")) << mend_dial.back();

  // A part nobody is free for while a member mends: the repairs' readings
  // say the mending beside the part.
  sim::RepairAccount account = u.repair_account();
  account.jobs.push_back({sim::Part{sim::Part::Track{0}}, true, 40.0, 30.0, 0, sim::RepairHold::NobodyFree});
  const std::vector<std::string> forms = drive::repair_activity(account, false, "", false);
  ASSERT_FALSE(forms.empty());
  EXPECT_EQ(forms.front(), "1 part broken, nobody free to repair; mending holes");
  EXPECT_EQ(forms.back(), "1 part, nobody free");
}

// The Recruit carries no scrap, as a career starts it: nothing it shows
// promises a mend. Whole, its repairs plate says so in the full display
// and nothing in the compact one; with a track broken, standing still with
// its whole crew, the track's alarm, the scrap alarm and the plate say that
// nothing can be repaired, and no dial counts a repair.
TEST(HudFrame, TheRecruitWithoutScrapPromisesNoMend) {
  static const sim::Vehicle recruit = sim::starter::recruit().compile_vehicle();
  DriveState drive = DriveState::test_drive(recruit, std::nullopt);
  drive.quieten();
  sim::Unit& u = drive.world->units[drive.shown_unit()];
  ASSERT_EQ(u.available_scrap(), 0.0);
  ASSERT_EQ(u.scrap_capacity(), 0.0);
  EXPECT_EQ(repairs_small(drive), std::vector<std::string>{"Repairs: no scrap aboard"});
  RecordingPainter m;
  EXPECT_FALSE(has(names(hud_pieces(m, screen, drive, Density::Compact)), "repairs"));
  u.tracks[0].broken = true;
  u.tracks[0].health = 0.0;
  EXPECT_EQ(alarm_text(drive, "TRACK 1 BROKEN"), "no scrap aboard: cannot repair");
  EXPECT_EQ(alarm_text(drive, "OUT OF SCRAP"), "no scrap aboard: cannot repair");
  EXPECT_TRUE(dial_texts(drive).empty());
  for (const Density d : {Density::Compact, Density::Full}) {
    const std::vector<std::string> texts = painted_texts(drive, d);
    EXPECT_TRUE(any_contains(texts, "Repairs: no scrap aboard")) << static_cast<int>(d);
    EXPECT_FALSE(any_contains(texts, "mend it")) << static_cast<int>(d);
    expect_texts_inside(drive, d);
  }
  // A vehicle that carries scrap and has used it all: the repairs have stopped.
  DriveState spent = DriveState::test_drive(casemate_vehicle(), std::nullopt);
  spent.quieten();
  sim::Unit& c = spent.world->units[spent.shown_unit()];
  c.set_scrap(0.0);
  c.tracks[0].broken = true;
  c.tracks[0].health = 0.0;
  EXPECT_EQ(alarm_text(spent, "TRACK 1 BROKEN"), "no scrap aboard: cannot repair");
  EXPECT_EQ(alarm_text(spent, "OUT OF SCRAP"), "repairs have stopped");
}

// A fire nobody is at, beside damaged parts: the repairs plate tells the
// repairs, not "fighting 1 fire" beside the alarm's "nobody fighting the
// fire"; once the crew go to the fire both say so in the same words. The
// parts the repairs count are all on the parts plate, a damaged gun and
// rack among them, and the scrap meter's shortfall has its unit.
TEST(HudFrame, TheFireThePartsAndTheScrapReadAlikeOnEveryPlate) {
  DriveState drive = DriveState::test_drive(casemate_vehicle(), std::nullopt);
  drive.quieten();
  sim::Unit& u = drive.world->units[drive.shown_unit()];
  u.guns[0].health = 0.5;
  u.stores.racks[0].health = 0.6;
  u.set_scrap(1.0);
  u.ignite(sim::Store{sim::Store::Tank{0}}, 1.0);
  const std::string texts = fmt::format("{}", fmt::join(painted_texts(drive, Density::Full), " | "));
  EXPECT_NE(texts.find("nobody fighting the fire"), std::string::npos) << texts;
  EXPECT_EQ(texts.find("Repairs: fighting"), std::string::npos) << texts;
  EXPECT_EQ(texts.find("Repairs: nobody fighting"), std::string::npos) << texts;
  const sim::RepairAccount a = u.repair_account();
  ASSERT_EQ(a.jobs.size(), 2u);
  EXPECT_NE(texts.find(u.vehicle.gun_name(0)), std::string::npos) << texts;
  EXPECT_NE(texts.find(crew_ui::part_words(u.vehicle, sim::Part{sim::Part::Rack{0}})), std::string::npos) << texts;
  const std::string short_by = drive::scrap_need_text(a, false);
  ASSERT_TRUE(short_by.ends_with(" kg short")) << short_by;
  EXPECT_NE(texts.find(fmt::format("1 kg, {}", short_by)), std::string::npos) << texts;    // the meter
  EXPECT_NE(texts.find(fmt::format("scrap 1 kg, {}", short_by)), std::string::npos) << texts;  // the plate
  EXPECT_EQ(texts.find("needs "), std::string::npos) << texts;
  // The crew set off for the fire: the plate and the alarm read alike.
  drive.tick();
  const std::optional<stores_ui::FireReport> fire = stores_ui::fire_report(u);
  ASSERT_TRUE(fire && fire->crew_at_fires());
  // Joined by spaces: the row may wrap on the plate.
  const std::string after = fmt::format("{}", fmt::join(painted_texts(drive, Density::Full), " "));
  EXPECT_NE(after.find("Repairs: " + fire->crew_words()), std::string::npos) << after;
  expect_texts_inside(drive, Density::Full);
}

// The fire's time counts the crew at the fire: none while nobody fights it
// nor while they walk to it, then down, second by second, as they put it
// out.
TEST(HudFrame, TheFireDialCountsDownWhileTheCrewFightTheFire) {
  DriveState drive = DriveState::test_drive(casemate_vehicle(), std::nullopt);
  drive.quieten();
  sim::Unit& u = drive.world->units[drive.shown_unit()];
  u.ignite(sim::Store{sim::Store::Tank{0}}, 1.0);
  const auto fire_alarm = [&] {
    for (const hud_plate::Alarm& a : collect_alarms(drive))
      if (a.title == "FIRE") return a.text;
    return std::string();
  };
  std::vector<std::string> texts = dial_texts(drive);
  ASSERT_GE(texts.size(), 2u);
  EXPECT_EQ(texts.front(), "-");
  EXPECT_EQ(texts.back(), "nobody fighting the fire");
  EXPECT_TRUE(fire_alarm().ends_with(" - nobody fighting the fire")) << fire_alarm();
  expect_texts_inside(drive, Density::Compact);
  // The next tick sends crew to the tank; they put nothing out on the way.
  drive.tick();
  texts = dial_texts(drive);
  ASSERT_GE(texts.size(), 2u);
  EXPECT_EQ(texts.front(), "-");
  EXPECT_EQ(texts.back(), "crew on the way to the fire");
  EXPECT_TRUE(fire_alarm().ends_with(" - crew on the way to the fire")) << fire_alarm();
  expect_texts_inside(drive, Density::Compact);
  // In 3 s the crew have reached the tank and set to work; 2 s later the
  // time is 2 s shorter, give or take its rounding up.
  for (int t = 0; t < 179; ++t) drive.tick();
  texts = dial_texts(drive);
  ASSERT_GE(texts.size(), 2u);
  EXPECT_TRUE(texts.back().starts_with("crew fighting the fire")) << texts.back();
  const int before = std::stoi(texts.front());
  for (int t = 0; t < 120; ++t) drive.tick();
  texts = dial_texts(drive);
  ASSERT_GE(texts.size(), 2u);
  const int after = std::stoi(texts.front());
  EXPECT_GE(before - after, 1) << before << " then " << after;
  EXPECT_LE(before - after, 3) << before << " then " << after;
}

TEST(HudFrame, WarningsAndNotices) {
  const hud_plate::Alarm a = warning_alarm("no fuel: the tanks are dry");
  EXPECT_EQ(a.title, "NO FUEL");
  EXPECT_EQ(a.text, "the tanks are dry");
  EXPECT_EQ(warning_alarm("stuck").title, "STUCK");
  EXPECT_EQ(warning_alarm("stuck").text, "");
  std::vector<hud_plate::Alarm> five;
  for (int i = 0; i < 5; ++i) five.push_back({"Loader down", i == 0 ? "" : "busy", hud_plate::AlarmLevel::Notice});
  RecordingPainter p;
  const std::vector<Piece> pieces = alarm_pieces(five, p, screen, Density::Compact, 0.0);
  ASSERT_EQ(pieces.size(), 1u);
  EXPECT_EQ(pieces[0].want.name, "notices");
  EXPECT_FALSE(pieces[0].want.option(Form::Medium));
  pieces[0].paint(p, {0, 0, 600, 100}, Form::Full);
  EXPECT_EQ(p.texts(), (std::vector<std::string>{"Loader down", "Loader down - busy", "Loader down - busy", "+2 more"}));
  p.clear();
  pieces[0].paint(p, {0, 0, 600, 17}, Form::Small);
  EXPECT_EQ(p.texts(), (std::vector<std::string>{"Loader down (+4 more)"}));
  // The urgent piece never opens to its full form outside the Full density.
  const std::vector<hud_plate::Alarm> fire{{"FIRE", "rack 'A'", hud_plate::AlarmLevel::Fire}};
  EXPECT_EQ(alarm_pieces(fire, p, screen, Density::Compact, 0.0)[0].want.max, Form::Medium);
  EXPECT_EQ(alarm_pieces(fire, p, screen, Density::Full, 0.0)[0].want.max, Form::Full);
}

// On the smallest window a notice wider than the piece may be, and a
// battle log line wider than its column, go on to a second line: every
// word shows, none is cut.
TEST(HudFrame, LongNoticesAndLogLinesBreakIntoLinesRatherThanLoseTheirEnds) {
  const Rect small{0, 0, 1024, 560};
  RecordingPainter p;
  const std::string title = "Loader down: the gunner of 'main gun' is loading the 'main gun'";
  const std::string text = "the gun is not laid while he loads";
  const std::vector<hud_plate::Alarm> notice{{title, text, hud_plate::AlarmLevel::Notice}};
  const std::vector<Piece> pieces = alarm_pieces(notice, p, small, Density::Compact, 0.0);
  ASSERT_EQ(pieces.size(), 1u);
  const hud_layout::Size full = *pieces[0].want.option(Form::Full);
  EXPECT_LE(full.w, 0.58f * 1024);
  EXPECT_GT(full.h, 17) << "more than one line";
  const auto joined = [&](const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& l : lines) out += (out.empty() ? "" : " ") + l;
    return out;
  };
  p.clear();
  pieces[0].paint(p, {0, 0, full.w, full.h}, Form::Full);
  EXPECT_EQ(joined(p.texts()), title + " - " + text);
  const hud_layout::Size compact = *pieces[0].want.option(Form::Small);
  p.clear();
  pieces[0].paint(p, {0, 0, compact.w, compact.h}, Form::Small);
  EXPECT_EQ(joined(p.texts()), title);

  DriveState drive = DriveState::test_drive(casemate_vehicle(), std::nullopt);
  const std::string line = "Bot 2: a scattering of splinters from the hit on the 'magazine' rack set the propellant burning";
  drive.world->log.push_back({drive.world->time, line});
  const LaidOut laid = lay_out_hud(p, small, drive, {std::nullopt, Density::Compact});
  bool shown = false;
  for (std::size_t i = 0; i < laid.used.size(); ++i) {
    if (laid.used[i].name != "log") continue;
    shown = laid.used[i].form != Form::Hidden;
    if (!shown) break;
    EXPECT_LE(laid.used[i].rect.width(), 0.4f * 1024 + 0.01f);
    RecordingPainter q;
    laid.pieces[i].paint(q, laid.used[i].rect, laid.used[i].form);
    EXPECT_EQ(joined(q.texts()), line);
    EXPECT_GT(q.texts().size(), 1u);
  }
  EXPECT_TRUE(shown);
}

TEST(HudFrame, ABrokenArmOfTheLoadingChainIsAnAlarm) {
  static const sim::Vehicle rail = sim::samples::rail_casemate().compile_vehicle();
  DriveState drive = DriveState::test_drive(rail, std::nullopt);
  drive.quieten();
  for (int i = 0; i < 30; ++i) drive.tick();
  sim::Unit& u = drive.world->units[drive.shown_unit()];
  ASSERT_GE(u.automation.arms.size(), 2u);
  u.automation.arms[1].part = {0.0, true};
  drive.tick();
  const std::vector<hud_plate::Alarm> alarms = collect_alarms(drive);
  const auto arm = std::find_if(alarms.begin(), alarms.end(), [](const auto& a) {
    return a.title == "Arm 'rammer' broken" || a.title == "ARM 'RAMMER' BROKEN";
  });
  ASSERT_NE(arm, alarms.end());
  EXPECT_EQ(arm->level == hud_plate::AlarmLevel::Critical, arm->title == "ARM 'RAMMER' BROKEN");
  // The guns plate says the round now goes by hand, in amber, each line
  // at most 40 characters and every later one led by an arrow.
  RecordingPainter p;
  draw_hud_with(p, screen, drive, {std::nullopt, Density::Full});
  std::vector<const painter::Primitive*> chain;
  for (const auto* t : p.of(Shape::Text))
    if (t->text.starts_with("by hand: ") || (!chain.empty() && t->text.starts_with("→ "))) chain.push_back(t);
  ASSERT_FALSE(chain.empty());
  EXPECT_EQ(chain[0]->colour, hud_plate::amber);
  for (const auto* t : chain) EXPECT_LE(sim::utf8::count(t->text), 40u) << t->text;
}

// The rail casemate's gun is fed by the lift, the rail and the rammer: the
// rammer standing for want of power stops the loading, though the lift
// before it in the chain works.
TEST(HudFrame, AnyArmOfTheChainStandingForWantOfPowerIsAnAlarm) {
  static const sim::Vehicle rail = sim::samples::rail_casemate().compile_vehicle();
  DriveState drive = DriveState::test_drive(rail, std::nullopt);
  drive.quieten();
  for (int i = 0; i < 30; ++i) drive.tick();
  sim::Unit& u = drive.world->units[drive.shown_unit()];
  ASSERT_FALSE(u.automation.chains.empty());
  ASSERT_TRUE(u.automation.chains[0]);
  std::vector<std::size_t> arms;
  for (const sim::Link& l : u.automation.chains[0]->links)
    if (const auto* a = std::get_if<sim::Link::Arm>(&l.value)) arms.push_back(a->arm);
  ASSERT_EQ(arms, (std::vector<std::size_t>{0, 1}));
  const auto no_power = [&] {
    const std::vector<hud_plate::Alarm> alarms = collect_alarms(drive);
    return std::count_if(alarms.begin(), alarms.end(), [&](const hud_plate::Alarm& a) {
      return a.title == "NO POWER" &&
             a.text == "the loader arms have stopped: nothing loads the " + rail.gun_name(0) &&
             a.level == hud_plate::AlarmLevel::Critical;
    });
  };
  EXPECT_EQ(no_power(), 0);
  u.automation.arms[0].phase = sim::ArmPhase::picking;
  u.automation.arms[1].phase = sim::ArmPhase::stalled;
  EXPECT_EQ(no_power(), 1);
}

TEST(HudFrame, ObjectivePiecesOfABattleWithRules) {
  DriveState drive = DriveState::test_drive(casemate_vehicle(), std::nullopt);
  RecordingPainter p;
  EXPECT_TRUE(objective_pieces(p, drive).empty());  // the proving ground has no rules
  sim::Scenario sc;
  sim::AttackDefence rules;
  rules.settings.attackers = 0;
  rules.settings.time_limit = 480;
  sc.rules.value = sim::Rules::AttackDefence{rules};
  drive.world->scenario = sc;
  drive.world->time = 30.5;
  std::vector<Piece> pieces = objective_pieces(p, drive);
  ASSERT_EQ(pieces.size(), 1u);
  EXPECT_EQ(pieces[0].want.name, "objective");
  const hud_layout::Size full = *pieces[0].want.option(Form::Full);
  pieces[0].paint(p, {0, 0, full.w, full.h}, Form::Full);
  const auto texts = p.texts();
  ASSERT_GE(texts.size(), 3u);
  EXPECT_EQ(texts[0], "Attack and defence");
  EXPECT_EQ(texts[1], "Attack: take the zone");
  EXPECT_EQ(texts[2], "Time left 7:30");
  drive.world->scenario->outcome = sim::Outcome{std::nullopt, "Time ran out", "time ran out", 0};
  pieces = objective_pieces(p, drive);
  ASSERT_EQ(pieces.size(), 2u);
  p.clear();
  pieces[1].paint(p, {0, 0, 420, 96}, Form::Full);
  EXPECT_EQ(p.texts()[0], "DEFEAT");  // nobody won: a defeat for everyone
}

double ticks_summed(int ticks) {
  double t = 0.0;
  for (int i = 0; i < ticks; ++i) t += 1.0 / 60.0;
  return t;
}

// The outcome is said in one place: the result plate, its line left out of
// the battle log beside it; where the view's banner tells it, not the plate
// either.
TEST(HudFrame, TheOutcomeIsSaidOnce) {
  DriveState drive = DriveState::test_drive(casemate_vehicle(), std::nullopt);
  sim::Scenario sc;
  sim::AttackDefence rules;
  sc.rules.value = sim::Rules::AttackDefence{rules};
  const std::string summary = "The attackers took the zone";
  sc.outcome = sim::Outcome{1, summary, "zone taken", 0};
  drive.world->scenario = sc;
  drive.world->log.push_back({drive.world->time, "Bot 2 is knocked out"});
  drive.world->log.push_back({drive.world->time, summary});
  const auto said = [&] {
    RecordingPainter p;
    std::vector<std::string> out;
    for (const Piece& piece : hud_pieces(p, screen, drive, Density::Full)) {
      if (piece.want.name != "log" && piece.want.name != "result") continue;
      const hud_layout::Size full = *piece.want.option(Form::Full);
      RecordingPainter q;
      piece.paint(q, {0, 0, full.w, full.h}, Form::Full);
      for (const std::string& t : q.texts()) out.push_back(piece.want.name + ": " + t);
    }
    return out;
  };
  std::vector<std::string> texts = said();
  EXPECT_TRUE(has(texts, "result: DEFEAT")) << fmt::format("{}", fmt::join(texts, " | "));
  EXPECT_EQ(std::count(texts.begin(), texts.end(), "result: " + summary), 1);
  EXPECT_TRUE(has(texts, "log: Bot 2 is knocked out"));
  EXPECT_FALSE(has(texts, "log: " + summary));
  drive.outcome_told = true;
  texts = said();
  EXPECT_FALSE(has(texts, "result: DEFEAT"));
  EXPECT_FALSE(has(texts, "log: " + summary));
}

// The objective's clocks read minutes and seconds under a minute too.
TEST(HudFrame, TheObjectivesTimesReadMinutesAndSeconds) {
  struct Case {
    bool boss;
    double limit, started, now;
    std::string line;
  };
  for (const Case& c : {Case{false, 480, 0, 439.5, "Time left 0:41"}, Case{false, 480, 0, 30.5, "Time left 7:30"},
                        Case{false, 480, 0, 600, "Time left 0:00"}, Case{true, 100, 10, 69.5, "Time left 0:41"},
                        Case{true, 0, 10, 50.5, "Time 0:41"}, Case{true, 0, 10, 10, "Time 0:00"},
                        Case{true, 0, 10, 85.2, "Time 1:16"},
                        // 7200 ticks of 1/60 s summed, as the world's clock sums
                        // them, land a hair under 120 s: the limit is reached.
                        Case{false, 120, 0, ticks_summed(7200), "Time left 0:00"}}) {
    DriveState drive = DriveState::test_drive(casemate_vehicle(), std::nullopt);
    sim::Scenario sc;
    if (c.boss) {
      sim::BossBattle rules;
      rules.settings.name = "Behemoth";
      rules.settings.time_limit = c.limit;
      rules.phase.value = sim::BossPhase::Fight{c.started};
      sc.rules.value = sim::Rules::BossBattle{rules};
    } else {
      sim::AttackDefence rules;
      rules.settings.time_limit = c.limit;
      sc.rules.value = sim::Rules::AttackDefence{rules};
      sc.started = c.started;
    }
    drive.world->scenario = sc;
    drive.world->time = c.now;
    RecordingPainter p;
    const std::vector<Piece> pieces = objective_pieces(p, drive);
    ASSERT_FALSE(pieces.empty());
    const hud_layout::Size full = *pieces[0].want.option(Form::Full);
    pieces[0].paint(p, {0, 0, full.w, full.h}, Form::Full);
    const auto texts = p.texts();
    EXPECT_TRUE(std::find(texts.begin(), texts.end(), c.line) != texts.end())
        << c.line << " not among: " << fmt::format("{}", fmt::join(texts, " | "));
  }
}

// The Scrap meter of the stores plate says the unit is resupplied while it
// stands alone in its own team's zone, short of scrap and able to move.
TEST(HudFrame, TheScrapMeterSaysResupplyingOnlyAloneInTheOwnZone) {
  using Change = void (*)(sim::World&, sim::Unit&);
  struct Case {
    const char* what;
    Change change;
    bool note;
  };
  const Case cases[] = {
      {"alone in its own zone", [](sim::World&, sim::Unit&) {}, true},
      {"another team there too", [](sim::World& w, sim::Unit&) { w.scenario->zone.present.push_back({1, 2}); }, false},
      {"its scrap full", [](sim::World&, sim::Unit& u) { u.set_scrap(u.scrap_capacity()); }, false},
      {"its scrap used up", [](sim::World&, sim::Unit& u) { u.set_scrap(0); }, true},
      {"its scrap nearly full", [](sim::World&, sim::Unit& u) { u.set_scrap(u.scrap_capacity() - 0.4); }, true},
      {"the other team's zone", [](sim::World& w, sim::Unit&) { w.scenario->zone.owner = 1; }, false},
      {"a zone nobody holds", [](sim::World& w, sim::Unit&) { w.scenario->zone.owner.reset(); }, false},
      {"outside the zone", [](sim::World& w, sim::Unit& u) { w.scenario->zone.pos = u.com() + sim::Vec2{30.5, 0}; },
       false},
      {"at its edge", [](sim::World& w, sim::Unit& u) { w.scenario->zone.pos = u.com() + sim::Vec2{29.5, 0}; }, true},
      {"knocked out", [](sim::World&, sim::Unit& u) { u.stores.burnt_out = true; }, false},
      {"no rules at all", [](sim::World& w, sim::Unit&) { w.scenario.reset(); }, false},
  };
  for (const Case& c : cases) {
    DriveState drive = DriveState::test_drive(casemate_vehicle(), std::nullopt);
    sim::Unit& u = drive.world->units[drive.shown_unit()];
    ASSERT_GT(u.scrap_capacity(), 0.0);
    u.set_scrap(u.scrap_capacity() / 2);
    stand_alone_in_own_zone(drive, u);
    c.change(*drive.world, u);
    RecordingPainter p;
    std::vector<Piece> pieces = hud_pieces(p, screen, drive, Density::Compact);
    const auto stores = std::find_if(pieces.begin(), pieces.end(), [](const Piece& x) { return x.want.name == "stores"; });
    ASSERT_NE(stores, pieces.end()) << c.what;
    const hud_layout::Size medium = *stores->want.option(Form::Medium);
    p.clear();
    stores->paint(p, {0, 0, medium.w, medium.h}, Form::Medium);
    const auto texts = p.texts();
    // The meter's label, then its value.
    const auto label = std::find(texts.begin(), texts.end(), "Scrap");
    ASSERT_NE(label, texts.end()) << c.what;
    const auto scrap = label + 1;
    ASSERT_NE(scrap, texts.end()) << c.what;
    EXPECT_EQ(scrap->ends_with(", resupplying"), c.note) << c.what << ": " << *scrap;
    // The load and the room beside it, the load never read as much as a
    // room it falls short of.
    const double have = std::max(u.available_scrap(), 0.0), cap = u.scrap_capacity();
    if (have > 0) {
      const std::size_t slash = scrap->find(" / "), kg = scrap->find(" kg");
      ASSERT_TRUE(slash != std::string::npos && kg != std::string::npos) << c.what << ": " << *scrap;
      const double read_have = std::stod(scrap->substr(0, slash));
      const double read_cap = std::stod(scrap->substr(slash + 3, kg - slash - 3));
      EXPECT_LE(read_have, have) << c.what << ": " << *scrap;
      EXPECT_LE(read_cap, cap) << c.what << ": " << *scrap;
      EXPECT_EQ(read_have < read_cap, have < cap - 1e-9) << c.what << ": " << *scrap;
    }
  }
}

// What the display says of the fuel, the rounds, the guns and the scrap
// agrees with itself: no leak of "0.0 L/s", no "every round has been fired"
// while rounds are aboard, no "ready" gun that nobody lays, one scrap need.
// After a spawn with no enemy near, the player aiming at empty ground: the
// gun parks after 3 s with its gunner still on it, and the crew button
// marks no "!" for it (it does for a gun with no round left); the crew
// window still lists why. The gun parked and
// its gunner gone to a track: the alarm, the gun's bar say so, and what he
// does, not NOBODY ON THE GUN; with no round left, nothing but a round
// brings him back.
TEST(HudFrame, AParkedGunReadsWhatItsGunnerIsAbout) {
  DriveState drive = DriveState::test_drive(casemate_vehicle(), std::nullopt);
  drive.quieten();
  sim::Unit& u = drive.world->units[drive.shown_unit()];
  for (sim::Unit& o : drive.world->units) o.team = u.team;  // nobody to fight
  drive.aim = u.com() + sim::Vec2{40, 0};
  for (int i = 0; i < 4 * 60; ++i) drive.tick();
  ASSERT_FALSE(u.gun_idle.empty());
  ASSERT_EQ(u.gun_idle[0].away, sim::priorities::Idle::NoTarget);
  const std::vector<sim::priorities::Demotion> demotions = u.job_demotions();
  EXPECT_TRUE(std::any_of(demotions.begin(), demotions.end(),
                          [](const sim::priorities::Demotion& d) { return d.reason == "no target in arc"; }));
  EXPECT_FALSE(crew_priorities_ui::any_demoted(&u));
  const std::string mount = fmt::format("'{}'", u.vehicle.mounts[0].name);
  EXPECT_FALSE(alarm_text(drive, mount + " parked: no target in arc"));  // the gunner is on it
  u.gun_idle[0].away = sim::priorities::Idle::NoAmmunition;
  EXPECT_TRUE(crew_priorities_ui::any_demoted(&u));

  struct Case {
    const char* what;
    sim::priorities::Idle cause;
    std::string title, text;
  };
  const Case cases[] = {
      {"no target", sim::priorities::Idle::NoTarget, mount + " parked: no target in arc",
       "gunner repairing track 1: back when you fire"},
      {"no round", sim::priorities::Idle::NoAmmunition, mount + " parked: no ammunition left",
       "gunner repairing track 1"},
  };
  for (const Case& c : cases) {
    u.gun_idle[0].away = c.cause;
    u.tracks[0].broken = true;
    u.tracks[0].health = 0.0;
    for (sim::CrewMember& m : u.crew_members)
      if (std::holds_alternative<sim::CrewRole::Gunner>(m.role.value)) {
        m.task = sim::Task{sim::Task::Repair{sim::Part{sim::Part::Track{0}}}};
        m.path.clear();
        m.legs.clear();
        m.goal.reset();
        m.state = sim::MemberState::repairing;
      }
    EXPECT_EQ(alarm_text(drive, c.title), c.text) << c.what;
    EXPECT_FALSE(alarm_text(drive, "NOBODY ON THE GUN")) << c.what;
    const GunStatus gun = drive.guns()[0];
    EXPECT_TRUE(gun.parked && !gun.unmanned) << c.what;
    if (gun.reload_left_s <= 0) {
      const auto bar = std::get<Row::Bar>(gun_bar(gun, std::nullopt, 92, true).value);
      EXPECT_EQ(bar.text, "parked") << c.what;
      EXPECT_EQ(bar.colour, hud_plate::amber) << c.what;
    }
    expect_texts_inside(drive, Density::Compact);
  }
}

TEST(HudFrame, TheStoresGunsAndScrapTextsAgreeWithEachOther) {
  const auto fresh = [] {
    DriveState drive = DriveState::test_drive(casemate_vehicle(), std::nullopt);
    drive.quieten();
    for (int i = 0; i < 5 * 60; ++i) drive.tick();
    return drive;
  };
  {
    DriveState drive = fresh();
    sim::Unit& u = drive.world->units[drive.shown_unit()];
    ASSERT_TRUE(u.stores.fuel_limited);
    u.stores.leak_rate = 0.02;
    for (const Density d : {Density::Full, Density::Compact}) {
      const auto texts = painted_texts(drive, d);
      EXPECT_TRUE(any_contains(texts, "leaking under 0.1 L/s"));
      EXPECT_FALSE(any_contains(texts, "0.0 L/s"));
    }
    EXPECT_TRUE(any_contains(painted_texts(drive, Density::Full), "Fuel leaking under 0.1 L/s"));
  }
  {
    // Racks the design left empty: nothing was ever stowed, so nothing was
    // fired either.
    sim::Blueprint unloaded = sim::samples::casemate_tank();
    for (sim::AmmoRack& r : unloaded.racks) r.load.clear();
    DriveState drive = DriveState::test_drive(unloaded.compile_vehicle(), std::nullopt);
    drive.quieten();
    for (int i = 0; i < 60; ++i) drive.tick();
    EXPECT_EQ(alarm_text(drive, "OUT OF AMMUNITION"), "no rounds were stowed in the racks");
    const auto texts = painted_texts(drive, Density::Full);
    EXPECT_FALSE(any_contains(texts, "every round has been fired"));
    const auto compact = painted_texts(drive, Density::Compact);
    EXPECT_TRUE(any_contains(compact, "none stowed"));
    EXPECT_FALSE(any_contains(compact, "none left"));
    for (const Density d : {Density::Full, Density::Compact}) expect_texts_inside(drive, d);
  }
  {
    // Racks stocked for another calibre than the gun's.
    DriveState drive = fresh();
    sim::Unit& u = drive.world->units[drive.shown_unit()];
    for (sim::CompiledGun& g : u.vehicle.guns) g.gun.caliber += 0.01;
    const auto texts = painted_texts(drive, Density::Full);
    EXPECT_TRUE(any_contains(texts, "the rounds aboard fit none of the guns"));
    EXPECT_FALSE(any_contains(texts, "every round has been fired"));
  }
  {
    // The racks empty, the last round at the gun: it still has a round to
    // fire, and its count of the round never exceeds its count in all.
    DriveState drive = fresh();
    sim::Unit& u = drive.world->units[drive.shown_unit()];
    // The first round (the one every gun starts with) fired, and the next
    // one taken from a rack into the breech.
    drive.aim = u.com() + sim::Vec2{40, 0};
    drive.fire = true;
    for (int i = 0; i < 10 * 60 && drive.world->shots_fired == 0; ++i) drive.tick();
    drive.fire = false;
    ASSERT_GT(drive.world->shots_fired, 0u);
    for (int i = 0; i < 30 * 60 && !std::holds_alternative<sim::Breech::Round>(u.gun_service[0].breech.value); ++i)
      drive.tick();
    for (auto& rack : u.stores.rounds)
      for (std::uint32_t& n : rack) n = 0;
    const auto rounds = stores_ui::gun_rounds(u, 0);
    ASSERT_TRUE(rounds);
    ASSERT_GT(rounds->of_name, 0u) << "the gun was not loaded from a rack";
    EXPECT_EQ(rounds->of_calibre, rounds->of_name);
    EXPECT_FALSE(any_contains(painted_texts(drive, Density::Full), "OUT OF AMMUNITION"));
  }
  {
    // The gunner dead while the player aims: the gun is not "ready".
    DriveState drive = fresh();
    sim::Unit& u = drive.world->units[drive.shown_unit()];
    // Aiming with the gunner at his post: ready.
    drive.aim = u.com() + sim::Vec2{40, 0};
    for (int i = 0; i < 3 * 60; ++i) drive.tick();
    ASSERT_FALSE(drive.guns()[0].unmanned);
    EXPECT_TRUE(std::get<Row::Bar>(gun_bar(drive.guns()[0], stores_ui::gun_rounds(u, 0), 92, true).value)
                    .text.ends_with("ready"));
    for (std::size_t k = 0; k < u.crew_members.size(); ++k)
      if (std::holds_alternative<sim::CrewRole::Gunner>(u.crew_members[k].role.value)) u.hurt_member(k, 2.0);
    const GunStatus gun = drive.guns()[0];
    EXPECT_TRUE(gun.unmanned);
    const auto bar = std::get<Row::Bar>(gun_bar(gun, stores_ui::gun_rounds(u, 0), 92, true).value);
    EXPECT_TRUE(bar.text.ends_with("no gunner")) << bar.text;
    EXPECT_EQ(bar.colour, hud_plate::red);
    const auto texts = painted_texts(drive, Density::Full);
    EXPECT_TRUE(any_contains(texts, "NOBODY ON THE GUN"));
    EXPECT_FALSE(any_contains(texts, "ready"));
    // The commander down too, the loader lays the gun and loads it by hand:
    // loading it, it is not laid, and that is no alarm; walking to lay it,
    // it is he who is on his way, not the gunner.
    for (std::size_t k = 0; k < u.crew_members.size(); ++k)
      if (std::holds_alternative<sim::CrewRole::Commander>(u.crew_members[k].role.value)) u.hurt_member(k, 2.0);
    drive.fire = true;
    bool loading = false, laying = false, on_his_way = false;
    for (int i = 0; i < 60 * 60 && !(loading && laying && on_his_way); ++i) {
      drive.tick();
      const std::vector<hud_plate::Alarm> alarms = collect_alarms(drive);
      const auto title = [&](std::string_view t) {
        return std::any_of(alarms.begin(), alarms.end(), [&](const hud_plate::Alarm& a) { return a.title == t; });
      };
      const auto load = [](const sim::CrewMember& m) {
        return std::holds_alternative<sim::CrewRole::Loader>(m.role.value) &&
               std::holds_alternative<sim::Task::Load>(m.task.value);
      };
      if (std::any_of(u.crew_members.begin(), u.crew_members.end(), load)) {
        loading = true;
        EXPECT_TRUE(title("Gunner down: the loader is loading the " + u.vehicle.gun_name(0))) << i;
        EXPECT_FALSE(title("NOBODY ON THE GUN")) << i;
      }
      laying = laying || std::any_of(u.crew_members.begin(), u.crew_members.end(), [](const sim::CrewMember& m) {
                 return std::holds_alternative<sim::CrewRole::Loader>(m.role.value) &&
                        m.task == sim::Task{sim::Task::Lay{0}};
               });
      const std::string mount = fmt::format("'{}'", u.vehicle.mounts[0].name);
      EXPECT_FALSE(title("The gunner is on his way to " + mount)) << i;
      on_his_way = on_his_way || title("The loader is on his way to " + mount);
    }
    EXPECT_TRUE(loading && laying && on_his_way);
  }
  {
    // A damaged engine and holes to mend, short of scrap: the mending's
    // line, the repairs plate and the scrap meter name one need.
    DriveState drive = DriveState::test_drive(casemate_vehicle(), std::nullopt);
    drive.stage_mending();
    sim::Unit& u = drive.world->units[drive.shown_unit()];
    ASSERT_FALSE(u.engines.empty());
    u.engines[0].health = 0.3;
    u.set_scrap(0.5);
    const auto mend = u.mend_status();
    ASSERT_TRUE(mend && mend->short_of_scrap);
    ASSERT_GE(u.repair_scrap_needed(), 0.5);
    const double need = mend->scrap_needed + u.repair_scrap_needed();
    const auto report = drive.mend_report();
    ASSERT_TRUE(report);
    // The engine's 0.7 x 60 kg first: 41.5 kg short of it, none for the holes.
    EXPECT_EQ(report->detail(), "not enough scrap: 42 kg short for the parts, none left for the holes");
    // The meter says the same need as what is short, with its unit.
    const std::string short_by = drive::scrap_need_text(u.repair_account(), false);
    EXPECT_EQ(short_by, fmt::format("{} kg short", kg_up(need - 0.5)));
    EXPECT_TRUE(any_contains(painted_texts(drive, Density::Compact), short_by));
  }
}

TEST(HudFrame, TheHitPreviewKeepsItsTextsInsideItsPieceInEveryDensity) {
  DriveState drive = DriveState::test_drive(casemate_vehicle(), std::nullopt);
  drive.quieten();
  drive.world->units[drive.shown_unit()].pose = {{0, 0}, 0};
  for (sim::Unit& u : drive.world->units)
    if (u.name == "Target hulk") u.pose = {{22, 0}, std::numbers::pi / 2 + 0.15};
  for (const double y : {0.3, -0.6, 0.8}) hit_scenes::fire_until_hit(drive, "75 mm AP", y);
  ASSERT_TRUE(drive.preview->current);
  hit_preview::PLAYHEAD = 1'000'000.0;
  hit_preview::INPUT = hit_preview::PanelInput{};
  RecordingPainter m;
  EXPECT_TRUE(has(names(hud_pieces(m, screen, drive, Density::Compact)), "hit-preview"));
  EXPECT_FALSE(has(names(hud_pieces(m, screen, drive, Density::Off)), "hit-preview"));
  for (const Density d : {Density::Compact, Density::Full}) expect_texts_inside(drive, d);
  hit_preview::PLAYHEAD.reset();
  hit_preview::INPUT.reset();
}

TEST(HudFrame, TheBossPlateDrawsTheBossAndWhatOfItWorks) {
  DriveState drive = DriveState::test_drive(casemate_vehicle(), std::nullopt);
  RecordingPainter p;
  EXPECT_FALSE(boss_piece(p, drive));
  // The casemate tank stands in for the boss.
  const std::size_t boss = drive.shown_unit();
  const sim::Vehicle& v = drive.world->units[boss].vehicle;
  ASSERT_EQ(v.tracks.size(), 2u);
  ASSERT_EQ(v.engines.size(), 1u);
  const auto gun_mounts = std::count_if(v.mounts.begin(), v.mounts.end(), [](const auto& m) { return !m.guns.empty(); });
  ASSERT_EQ(gun_mounts, 1);
  sim::BossBattle rules;
  rules.settings.name = "Behemoth";
  rules.phase.value = sim::BossPhase::Fight{10.0};
  sim::Scenario sc;
  sc.rules.value = sim::Rules::BossBattle{rules};
  drive.world->scenario = sc;
  drive.world->time = 30.0;
  // Not recognised yet: no plate.
  EXPECT_FALSE(boss_piece(p, drive));
  sim::BossBattle& b = *drive.world->scenario->rules.boss_battle();
  b.boss = boss;
  {
    // Never seen: every part drawn grey, "not seen".
    const std::optional<Piece> piece = boss_piece(p, drive);
    ASSERT_TRUE(piece);
    EXPECT_EQ(piece->want.name, "boss");
    EXPECT_EQ(piece->want.anchor, Anchor::TopRight);
    EXPECT_EQ(piece->want.priority, 75);
    EXPECT_EQ(*piece->want.option(Form::Full), (hud_layout::Size{210, 116}));
    p.clear();
    piece->paint(p, {0, 0, 210, 116}, Form::Full);
    const auto texts = p.texts();
    EXPECT_EQ(texts, (std::vector<std::string>{"Behemoth", "not seen", "guns 0/1"}));
    const auto fills = p.of(Shape::FillConvex);  // hull, two tracks, the engine
    ASSERT_EQ(fills.size(), 4u);
    EXPECT_EQ(fills[1]->colour, (painter::Rgba{50, 51, 55, 115}));
    EXPECT_EQ(fills[2]->colour, (painter::Rgba{50, 51, 55, 115}));
    EXPECT_EQ(fills[3]->colour, (painter::Rgba{110, 114, 122, 255}));
  }
  // Seen 2.5 s ago: one track broken, the gun working, standing still.
  b.status.seen_at = 27.5;
  b.status.mounts = {{"main gun", true}};
  b.status.tracks = {true, false};
  b.status.engines = {true};
  b.status.crew = {3, 4};
  b.status.moving = false;
  const std::optional<Piece> piece = boss_piece(p, drive);
  ASSERT_TRUE(piece);
  const std::string small = "Behemoth: 1 of 1 guns";
  EXPECT_FLOAT_EQ(piece->want.option(Form::Small)->w, p.text_size(14, small).x + 16);
  p.clear();
  piece->paint(p, {0, 0, 210, 116}, Form::Full);
  EXPECT_EQ(p.texts(), (std::vector<std::string>{"Behemoth", "crew 3/4", "guns 1/1", "cannot move", "last seen 2 s ago"}));
  std::vector<painter::Rgba> fills;
  for (const auto* f : p.of(Shape::FillConvex)) fills.push_back(f->colour);
  ASSERT_GE(fills.size(), 4u);  // hull, two tracks, the engine
  EXPECT_EQ(fills[1], (painter::Rgba{50, 99, 59, 115}));
  EXPECT_EQ(fills[2], (painter::Rgba{106, 41, 36, 115}));
  // The drawing keeps to its area left of the column.
  for (const auto* f : p.of(Shape::FillConvex))
    for (const painter::Point& q : f->points) {
      EXPECT_GE(q.x, 8 - 1e-3f);
      EXPECT_LE(q.x, 210 - 78 + 1e-3f);
      EXPECT_GE(q.y, 26 - 1e-3f);
      EXPECT_LE(q.y, 116 - 22 + 1e-3f);
    }
  // At exactly 2 s there is no stale note; in the objective pieces the plate follows the objective.
  b.status.seen_at = 28.0;
  p.clear();
  boss_piece(p, drive)->paint(p, {0, 0, 210, 116}, Form::Full);
  EXPECT_EQ(p.texts().back(), "cannot move");
  const std::vector<Piece> pieces = objective_pieces(p, drive);
  ASSERT_EQ(pieces.size(), 2u);
  EXPECT_EQ(pieces[1].want.name, "boss");
  p.clear();
  pieces[1].paint(p, {0, 0, 200, 26}, Form::Small);
  EXPECT_EQ(p.texts(), std::vector<std::string>{small});
}

// In a boss battle the plates at the corners keep off the boss on the map
// and off the vehicle followed: the boss under the top right corner, where
// the boss and stores plates stand, sends them down past it; the boss plate
// still shows whole. Zoomed in until the vehicle fills the view, they keep
// off its middle only.
TEST(HudFrame, ThePlatesKeepOffTheBossAndTheFollowedVehicle) {
  DriveState drive = DriveState::test_drive(casemate_vehicle(), std::nullopt);
  const std::size_t own = drive.shown_unit();
  const sim::Vec2 at = drive.world->units[own].pose.pos;
  sim::Unit boss("Behemoth", 1, sim::Brain{sim::Brain::Dummy{}}, casemate_vehicle(), sim::Pose{{at.x + 64, at.y + 38}, 0.3});
  drive.world->units.push_back(std::move(boss));
  const std::size_t b = drive.world->units.size() - 1;
  sim::BossBattle rules;
  rules.settings.name = "Behemoth";
  rules.phase.value = sim::BossPhase::Fight{10.0};
  rules.boss = b;
  sim::Scenario sc;
  sc.rules.value = sim::Rules::BossBattle{rules};
  drive.world->scenario = sc;
  drive.world->time = 30.0;
  const draw::ScreenMap map{{640 - 8 * at.x, 380 + 8 * at.y}, 8};
  // The hull's box on the screen, worked out here from its corners.
  const auto hull = [&](std::size_t i) {
    const sim::Unit& u = drive.world->units[i];
    Rect r{1e9f, 1e9f, -1e9f, -1e9f};
    for (const sim::Vec2& c : u.vehicle.outline) {
      const sim::Vec2 w = u.pose.to_world(c);
      const float x = static_cast<float>(map.origin.x + 8 * w.x), y = static_cast<float>(map.origin.y - 8 * w.y);
      r = {std::min(r.left, x), std::min(r.top, y), std::max(r.right, x), std::max(r.bottom, y)};
    }
    return r;
  };
  const Rect boss_box = hull(b), own_box = hull(own);
  ASSERT_GT(boss_box.left, 1000);
  ASSERT_LT(boss_box.top, 120);
  const auto covering = [&](const LaidOut& laid, const Rect& box) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < laid.used.size(); ++i) {
      const auto& e = laid.used[i];
      const Anchor a = laid.pieces[i].want.anchor;
      const bool corner = a == Anchor::TopLeft || a == Anchor::TopRight || a == Anchor::BottomLeft ||
                          a == Anchor::BottomRight;
      if (e.form == Form::Hidden || !corner || laid.pieces[i].want.fixed) continue;
      if (e.rect.left < box.right && box.left < e.rect.right && e.rect.top < box.bottom && box.top < e.rect.bottom)
        out.push_back(e.name);
    }
    return out;
  };
  RecordingPainter p;
  const Hover hover{std::nullopt, Density::Full};
  const LaidOut unaware = lay_out_hud(p, screen, drive, hover);
  ASSERT_FALSE(covering(unaware, boss_box).empty()) << "the plates stand over the boss when they do not know of it";
  const LaidOut laid = lay_out_hud(p, screen, drive, hover, {}, &map);
  EXPECT_EQ(covering(laid, boss_box), std::vector<std::string>{});
  EXPECT_EQ(covering(laid, own_box), std::vector<std::string>{});
  for (std::size_t i = 0; i < laid.used.size(); ++i)
    if (laid.used[i].name == "boss") {
      EXPECT_EQ(laid.used[i].form, Form::Full);
    }
  // The boxes kept clear: each unit's, a margin round it, no larger than the
  // middle of the screen the display keeps clear: the followed vehicle, then
  // the enemies in sight (the proving ground's hulk and casemate, the boss).
  const std::vector<Rect> clear = units_kept_clear(screen, drive, map);
  ASSERT_EQ(clear.size(), 4u);
  EXPECT_LE(clear[3].left, boss_box.left);
  EXPECT_GE(clear[3].bottom, boss_box.bottom);
  const draw::ScreenMap close{{640 - 120 * at.x, 380 + 120 * at.y}, 120};
  const Rect near = units_kept_clear(screen, drive, close)[0];
  EXPECT_NEAR(near.width(), 0.26f * 1280, 0.01f);
  EXPECT_NEAR(near.height(), 0.26f * 760, 0.01f);
}

// Every piece, the top column's objective plate among them, keeps off the
// followed vehicle and every enemy its team sees, in every density, the
// display off too; an enemy hidden by the fog is not kept clear. The
// player is in the middle of the screen at 8 points a metre: the casemate
// stands under the top centre, a second enemy under the top-left corner,
// a third (unseen) under the bottom centre.
TEST(HudFrame, EveryPieceKeepsOffTheEnemiesInSightInEveryDensity) {
  DriveState drive = DriveState::test_drive(casemate_vehicle(), std::nullopt);
  sim::World& w = *drive.world;
  const std::size_t own = drive.shown_unit();
  ASSERT_EQ(w.units[own].pose.pos, (sim::Vec2{0, 0}));
  w.units[2].pose = sim::Pose{{0, 41}, 0.0};
  w.units.emplace_back("Flank", 1, sim::Brain{sim::Brain::Dummy{}}, casemate_vehicle(), sim::Pose{{-61, 40}, 0.0});
  w.units.emplace_back("Unseen", 1, sim::Brain{sim::Brain::Dummy{}}, casemate_vehicle(), sim::Pose{{0, -40}, 0.0});
  w.vision = sim::Vision{};
  w.vision->teams.push_back(sim::TeamVision{0, {1, 2, 3}, {}});
  sim::Scenario sc;
  sim::AttackDefence rules;
  rules.settings.attackers = 0;
  rules.settings.time_limit = 480;
  sc.rules.value = sim::Rules::AttackDefence{rules};
  sc.zone.pos = {20, 0};
  sc.zone.radius = 15;
  w.scenario = sc;
  const draw::ScreenMap map{{640, 380}, 8};
  // Each hull's box on the screen, from its corners.
  const auto hull = [&](std::size_t i) {
    const sim::Unit& u = w.units[i];
    Rect r{1e9f, 1e9f, -1e9f, -1e9f};
    for (const sim::Vec2& c : u.vehicle.outline) {
      const sim::Vec2 at = u.pose.to_world(c);
      const float x = static_cast<float>(640 + 8 * at.x), y = static_cast<float>(380 - 8 * at.y);
      r = {std::min(r.left, x), std::min(r.top, y), std::max(r.right, x), std::max(r.bottom, y)};
    }
    return r;
  };
  const auto on = [](const Rect& a, const Rect& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
  };
  RecordingPainter p;
  const LaidOut unaware = lay_out_hud(p, screen, drive, {std::nullopt, Density::Off});
  const auto objective = [](const LaidOut& laid) {
    for (const auto& e : laid.used)
      if (e.name == "objective") return e;
    return hud_layout::Placed{};
  };
  ASSERT_TRUE(on(objective(unaware).rect, hull(2))) << "the plate stands on the casemate when it does not know of it";
  for (const Density d : {Density::Compact, Density::Full, Density::Off}) {
    const LaidOut laid = lay_out_hud(p, screen, drive, {std::nullopt, d}, {}, &map);
    EXPECT_EQ(objective(laid).form, Form::Full) << static_cast<int>(d);
    for (std::size_t i = 0; i < laid.used.size(); ++i) {
      const auto& e = laid.used[i];
      if (e.form == Form::Hidden || laid.pieces[i].want.fixed) continue;
      for (const std::size_t u : {own, std::size_t{1}, std::size_t{2}, std::size_t{3}})
        EXPECT_FALSE(on(e.rect, hull(u))) << e.name << " on " << w.units[u].name << ", density " << static_cast<int>(d);
    }
  }
  const Rect unseen = hull(4);
  for (const Rect& kept : units_kept_clear(screen, drive, map)) EXPECT_FALSE(on(kept, unseen));
  EXPECT_EQ(units_kept_clear(screen, drive, map).size(), 4u);  // the player, the hulk, the casemate, the flank
}

// Who the display leaves in sight is one rule for the live view and the
// playback: the followed vehicle and the enemies its side sees. A replay
// watched as everything has no side, so no vehicle is a friend to cover: a
// wingman under the top centre is kept clear there, and the objective plate
// moves off him, where the live view and the replay watched as his team saw
// it may cover him. The player is in the middle of the screen at 8 points
// a metre; the wingman 41 m north, under the top centre.
TEST(HudFrame, AReplayWatchedAsEverythingKeepsEveryVehicleInSight) {
  DriveState drive = DriveState::test_drive(casemate_vehicle(), std::nullopt);
  sim::World& w = *drive.world;
  const std::size_t own = drive.shown_unit();
  w.units.emplace_back("Wingman", w.units[own].team, sim::Brain{sim::Brain::Dummy{}}, casemate_vehicle(),
                       sim::Pose{{0, 41}, 0.0});
  const std::size_t wingman = w.units.size() - 1;
  sim::Scenario sc;
  sim::AttackDefence rules;
  rules.settings.attackers = 0;
  rules.settings.time_limit = 480;
  sc.rules.value = sim::Rules::AttackDefence{rules};
  sc.zone.pos = {60, 0};
  sc.zone.radius = 15;
  w.scenario = sc;
  const draw::ScreenMap map{{640, 380}, 8};
  const Rect hull = drive_ui::unit_screen_box(w.units[wingman], map);
  const auto on = [](const Rect& a, const Rect& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
  };
  struct Case {
    const char* what;
    Viewer viewer;
    bool kept;
  };
  const Case cases[] = {
      {"the live view", Viewer{Viewer::Own{}}, false},
      {"a replay as his team saw it", Viewer{Viewer::Team{w.units[own].team, own, {}}}, false},
      {"a replay watched as everything", Viewer{Viewer::Team{std::nullopt, own, {}}}, true},
  };
  RecordingPainter p;
  for (const Case& c : cases) {
    drive.viewer = c.viewer;
    EXPECT_EQ(drive.kept_in_sight(wingman), c.kept) << c.what;
    EXPECT_TRUE(drive.kept_in_sight(own)) << c.what;
    const std::vector<Rect> clear = units_kept_clear(screen, drive, map);
    EXPECT_EQ(std::any_of(clear.begin(), clear.end(), [&](const Rect& r) { return on(r, hull); }), c.kept) << c.what;
    const LaidOut laid = lay_out_hud(p, screen, drive, {std::nullopt, Density::Full}, {}, &map);
    for (std::size_t i = 0; i < laid.used.size(); ++i) {
      const auto& e = laid.used[i];
      if (e.name != "objective") continue;
      ASSERT_NE(e.form, Form::Hidden) << c.what;
      EXPECT_EQ(on(e.rect, hull), !c.kept) << c.what;
    }
  }
}

// The zone's ring counts among what the pieces keep off: a ring 5 m across
// under the top centre moves the objective plate (a wave defence's wave
// plate) off it; of a ring wider than the middle of the screen, a box that
// large round its centre.
TEST(HudFrame, ThePiecesKeepOffTheZonesRing) {
  DriveState drive = DriveState::test_drive(casemate_vehicle(), std::nullopt);
  sim::World& w = *drive.world;
  sim::Scenario sc;
  sim::WaveDefence rules;
  sc.rules.value = sim::Rules::WaveDefence{rules};
  sc.zone.pos = {0, 41};
  w.scenario = sc;
  const draw::ScreenMap map{{640, 380}, 8};
  const auto on = [](const Rect& a, const Rect& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
  };
  // Radius 5 m: 40 points round (640, 52).
  w.scenario->zone.radius = 5;
  const Rect ring{600, 12, 680, 92};
  const std::optional<Rect> kept = zone_kept_clear(screen, drive, map);
  ASSERT_TRUE(kept);
  EXPECT_EQ(*kept, (Rect{594, 6, 686, 98}));
  RecordingPainter p;
  const LaidOut unaware = lay_out_hud(p, screen, drive, {std::nullopt, Density::Full});
  const LaidOut laid = lay_out_hud(p, screen, drive, {std::nullopt, Density::Full}, {}, &map);
  const auto objective = [](const LaidOut& l) {
    for (const auto& e : l.used)
      if (e.name == "objective") return e;
    return hud_layout::Placed{};
  };
  ASSERT_TRUE(on(objective(unaware).rect, ring)) << "the plate stands on the ring when it does not know of it";
  EXPECT_NE(objective(laid).form, Form::Hidden);
  EXPECT_FALSE(on(objective(laid).rect, ring));
  // 30 m: 240 points round (640, 52), 480 across; the box round its centre
  // 332.8 x 197.6, the middle's size.
  w.scenario->zone.radius = 30;
  const std::optional<Rect> wide = zone_kept_clear(screen, drive, map);
  ASSERT_TRUE(wide);
  EXPECT_NEAR(wide->left, 640 - 166.4f, 0.01f);
  EXPECT_NEAR(wide->top, 52 - 98.8f, 0.01f);
  EXPECT_NEAR(wide->right, 640 + 166.4f, 0.01f);
  EXPECT_NEAR(wide->bottom, 52 + 98.8f, 0.01f);
}

TEST(HudFrame, RunningGearAlarmWeighsTheLoadAgainstWhatTheWheelsBear) {
  const sim::Vehicle car = sim::samples::armoured_car().compile_vehicle();
  ASSERT_FALSE(car.wheels.empty());
  DriveState drive = DriveState::test_drive(car, std::nullopt);
  sim::Unit& u = drive.world->units[drive.shown_unit()];
  const auto gear_alarm = [&]() -> std::optional<hud_plate::Alarm> {
    for (const hud_plate::Alarm& a : collect_alarms(drive))
      if (a.title.find("TYRE") != std::string::npos || a.title.find("tyre") != std::string::npos ||
          a.title.find("OVERLOADED") != std::string::npos)
        return a;
    return std::nullopt;
  };
  // A repaired tyre refilling while the engine runs: refilling, not "no
  // power", and no serious matter ("inflating" holds "flat").
  u.wheels[0].pressure = 0.5;
  const auto refilling = gear_alarm();
  ASSERT_TRUE(refilling);
  EXPECT_EQ(refilling->title, "left front tyre: repaired, inflating (50 %)");
  EXPECT_EQ(refilling->level, hud_plate::AlarmLevel::Notice);
  // Every tyre flat: on their rims the wheels bear less than the car weighs.
  for (sim::WheelState& w : u.wheels) {
    w.pressure = 0.0;
    w.holes = 0.01;
    w.punctures = 1;
  }
  const std::vector<sim::WheelStatus> wheels = wheels_ui::live_statuses(u);
  double load = 0, limit = 0;
  for (const sim::WheelStatus& w : wheels) {
    load += w.load_kg;
    limit += w.stiffness;
  }
  ASSERT_GT(load, limit);
  const auto flat = gear_alarm();
  ASSERT_TRUE(flat);
  EXPECT_EQ(flat->level, hud_plate::AlarmLevel::Critical);
  // The two figures as they read, to as many decimals as set them apart.
  constexpr std::string_view said = "the wheels are overloaded: ";
  const std::size_t at = flat->text.find(said);
  ASSERT_NE(at, std::string::npos) << flat->text;
  const std::string rest = flat->text.substr(at + said.size());
  const std::size_t on = rest.find(" t on "), end = rest.find(" t", on + 6);
  ASSERT_TRUE(on != std::string::npos && end != std::string::npos) << flat->text;
  const std::string read_load = rest.substr(0, on), read_limit = rest.substr(on + 6, end - on - 6);
  EXPECT_NE(read_load, read_limit) << flat->text;
  const std::size_t places = read_load.size() - read_load.find('.') - 1;
  EXPECT_EQ(read_load, sim::fixed(load / 1000, static_cast<int>(places))) << flat->text;
  EXPECT_EQ(read_limit, sim::fixed(limit / 1000, static_cast<int>(places))) << flat->text;
  EXPECT_EQ(places == 1, sim::fixed(load / 1000, 1) != sim::fixed(limit / 1000, 1)) << flat->text;
}

// A wheel's row works as far as its tyre holds air: a flat tyre on a whole
// wheel reads by its air and is damage, so the Compact display lists it.
TEST(HudFrame, AFlatTyreOnAWholeWheelIsDamage) {
  const sim::Vehicle car = sim::samples::armoured_car().compile_vehicle();
  DriveState drive = DriveState::test_drive(car, std::nullopt);
  sim::Unit& u = drive.world->units[drive.shown_unit()];
  EXPECT_FALSE(any_contains(painted_texts(drive, Density::Compact), "Damage"));
  u.wheels[0].pressure = 0.0;
  u.wheels[0].holes = 0.01;
  u.wheels[0].punctures = 1;
  ASSERT_EQ(u.wheels[0].part.health, 1.0);
  const std::vector<std::string> texts = painted_texts(drive, Density::Compact);
  EXPECT_TRUE(any_contains(texts, "Damage"));
  EXPECT_TRUE(any_contains(texts, "health 100%, 0% air"));
}

TEST(HudFrame, HolesOutOfTheCrewsReach) {
  DriveState drive = DriveState::test_drive(casemate_vehicle(), std::nullopt);
  drive.stage_holed();
  // One man left, thrown clear of the hull: no hole is within his reach.
  sim::Unit& u = drive.world->units[drive.shown_unit()];
  for (std::size_t k = 1; k < u.crew_members.size(); ++k) u.crew_members[k].health = 0;
  u.crew_members[0].pos = {40, 40};
  const auto mend = drive.shown()->mend_status();
  ASSERT_TRUE(mend);
  ASSERT_GT(mend->unreachable, 0u);
  const std::vector<hud_plate::Alarm> alarms = collect_alarms(drive);
  const auto holes = std::find_if(alarms.begin(), alarms.end(),
                                  [](const auto& a) { return a.title == "3 holes are out of the crew's reach"; });
  ASSERT_NE(holes, alarms.end());
  EXPECT_EQ(holes->text, "in the 75 mm gun of 'main gun', in the engine 'diesel', in track 1: they stay open");
  EXPECT_EQ(holes->level, hud_plate::AlarmLevel::Notice);
}

// Texts sized to their very width (a line list's box, a compact alarm's
// plate) stand whole wherever the layout puts their piece: at a right edge
// the float rounding of left = right - width leaves the room a hair short.
TEST(HudFrame, LinesAndCompactAlarmsMadeToMeasureShowWholeAtAnyEdge) {
  RecordingPainter m;
  const std::string line = "Bot 1 knocked out Bot 2";
  const std::vector<hud_plate::Alarm> alarm{
      {"NOBODY ON THE GUN", "'right turret' can neither turn nor fire", hud_plate::AlarmLevel::Critical}};
  int lines_cut = 0, alarms_cut = 0;
  for (float right = 1000.0f; right < 1100.0f; right += 0.7f) {
    const Rect wide{0, 0, right, 760};
    const float size = 13.0f + (right - 1000.0f) / 50.0f;
    Piece feed = Piece::lines("feed", Anchor::TopRight, 35, m, hud_plate::Lines{{{line, hud_plate::light, 1}}, size, 2},
                              2, 0.3f * wide.width());
    std::vector<Piece> pieces = alarm_pieces(alarm, m, wide, Density::Compact, 0.0);
    pieces.push_back(std::move(feed));
    std::vector<Want> wants;
    for (const Piece& p : pieces) wants.push_back(p.want);
    const auto placed = hud_layout::layout(wide, wants);
    for (std::size_t i = 0; i < placed.size(); ++i) {
      ASSERT_NE(placed[i].form, Form::Hidden) << placed[i].name;
      RecordingPainter p;
      pieces[i].paint(p, placed[i].rect, placed[i].form);
      for (const std::string& t : p.texts())
        if (t.ends_with("…")) ++(placed[i].name == "feed" ? lines_cut : alarms_cut);
    }
  }
  EXPECT_EQ(lines_cut, 0);
  EXPECT_EQ(alarms_cut, 0);
}

// A rack's long name widens the label column of the stores plate, and a
// crew roster whose texts are long is as wide as its column lets it and
// wraps the rest: every text whole.
TEST(HudFrame, RackNamesAndTheCrewRosterAreShownWholeInFullDensity) {
  static const sim::Vehicle twin = sim::samples::twin_gun_carrier().compile_vehicle();
  DriveState drive = DriveState::test_drive(twin, std::nullopt);
  sim::Unit& u = drive.world->units[drive.shown_unit()];
  ASSERT_GE(u.vehicle.racks.size(), 1u);
  u.vehicle.racks[0].rack.name = "right front 37 mm rack";
  RecordingPainter m;
  std::vector<Piece> pieces = hud_pieces(m, screen, drive, Density::Full);
  std::stable_sort(pieces.begin(), pieces.end(), [](const Piece& a, const Piece& b) { return a.order < b.order; });
  std::vector<Want> wants;
  for (const Piece& p : pieces) wants.push_back(p.want);
  const auto placed = hud_layout::layout(screen, wants);
  bool rack = false, roster = false;
  for (std::size_t i = 0; i < placed.size(); ++i) {
    if (placed[i].name != "stores" && placed[i].name != "crew") continue;
    ASSERT_EQ(placed[i].form, Form::Full) << placed[i].name;
    RecordingPainter p;
    pieces[i].paint(p, placed[i].rect, placed[i].form);
    for (const std::string& t : p.texts()) {
      EXPECT_FALSE(t.ends_with("…")) << placed[i].name << ": " << t;
      rack = rack || t == "right front 37 mm rack";
      roster = roster || t.starts_with("Loader, 37 mm gun of");
    }
  }
  EXPECT_TRUE(rack);
  EXPECT_TRUE(roster);
  expect_texts_inside(drive, Density::Full);
}

// On a vehicle whose guns stand on several mounts, the guns plate sets each
// mount's guns under its name, whole, in either window's view (the drive's
// at 1360 x 820 and at 1024 x 640 beside its panel) and in the forms with
// rows (at 1024 x 640 the full display's plate may stand in its medium
// form); a vehicle whose guns share one mount names none.
TEST(HudFrame, TheGunsPlateNamesTheMountOfEachGun) {
  static const sim::Vehicle twin = sim::samples::twin_gun_carrier().compile_vehicle();
  const DriveState carrier = DriveState::test_drive(twin, std::nullopt);
  const DriveState casemate = DriveState::test_drive(casemate_vehicle(), std::nullopt);
  const auto guns_texts = [](const DriveState& drive, const Rect& view, Density density) {
    RecordingPainter m;
    std::vector<Piece> pieces = hud_pieces(m, view, drive, density);
    std::stable_sort(pieces.begin(), pieces.end(), [](const Piece& a, const Piece& b) { return a.order < b.order; });
    std::vector<Want> wants;
    for (const Piece& p : pieces) wants.push_back(p.want);
    const auto placed = hud_layout::layout(view, wants);
    std::vector<std::string> out;
    for (std::size_t i = 0; i < placed.size(); ++i) {
      if (placed[i].name != "guns") continue;
      EXPECT_GE(placed[i].form, Form::Medium);
      RecordingPainter p;
      pieces[i].paint(p, placed[i].rect, placed[i].form);
      out = p.texts();
    }
    return out;
  };
  for (const Rect view : {Rect{0, 0, 1070, 720}, Rect{0, 0, 734, 544}})
    for (const Density density : {Density::Compact, Density::Full}) {
      const std::string what = fmt::format("{} wide, density {}", view.right, static_cast<int>(density));
      const std::vector<std::string> texts = guns_texts(carrier, view, density);
      // Each name stands whole before its mount's two guns and after the
      // other's.
      std::vector<std::string> order;
      for (const std::string& t : texts)
        if (t == "left turret" || t == "right turret" || t == "L 37 mm AP" || t == "R 7.92 mm ball") order.push_back(t);
      const std::vector<std::string> expected{"left turret",  "L 37 mm AP", "R 7.92 mm ball",
                                              "right turret", "L 37 mm AP", "R 7.92 mm ball"};
      EXPECT_EQ(order, expected) << what;
      const std::vector<std::string> one_mount = guns_texts(casemate, view, density);
      ASSERT_FALSE(one_mount.empty()) << what;
      for (const sim::CompiledMount& mount : casemate_vehicle().mounts)
        EXPECT_FALSE(has(one_mount, mount.name)) << what << ": " << mount.name;
    }
}

TEST(HudFrame, ThePointerOpensAShrunkPieceAndLeavingClosesIt) {
  DriveState drive = DriveState::test_drive(casemate_vehicle(), std::nullopt);
  RecordingPainter p;
  const auto plain = draw_hud_with(p, screen, drive, {std::nullopt, Density::Compact});
  const auto guns = std::find_if(plain.begin(), plain.end(), [](const auto& e) { return e.name == "guns"; });
  ASSERT_NE(guns, plain.end());
  ASSERT_EQ(guns->form, Form::Medium);
  const painter::Point inside{guns->rect.left + 2, guns->rect.top + 2};
  const auto opened = draw_hud_with(p, screen, drive, {inside, Density::Compact});
  const auto g2 = std::find_if(opened.begin(), opened.end(), [](const auto& e) { return e.name == "guns"; });
  EXPECT_EQ(g2->form, Form::Full);
  EXPECT_EQ(OPENED, std::optional<std::string>("guns"));
  draw_hud_with(p, screen, drive, {inside, Density::Compact});
  EXPECT_EQ(OPENED, std::optional<std::string>("guns"));  // stays open under the pointer
  draw_hud_with(p, screen, drive, {std::nullopt, Density::Compact});
  EXPECT_FALSE(OPENED);
}

// The performance read-out keeps its corner: the zone's ring or a unit at
// the bottom right, which the other corner pieces step past, leaves it
// where it stands; stepping past the attack's zone it floated up the screen.
TEST(HudFrame, ThePerfPieceKeepsItsCornerPastWhatIsKeptClear) {
  DriveState drive = DriveState::test_drive(casemate_vehicle(), std::nullopt);
  const perf::PerfMode mode = perf::MODE;
  perf::MODE = perf::PerfMode::Fps;
  RecordingPainter measure;
  std::vector<Piece> pieces = hud_pieces(measure, screen, drive, Density::Full);
  perf::MODE = mode;
  std::stable_sort(pieces.begin(), pieces.end(), [](const Piece& a, const Piece& b) { return a.order < b.order; });
  std::vector<hud_layout::Want> wants;
  for (const Piece& p : pieces) wants.push_back(p.want);
  const auto perf_at = [&](std::span<const Rect> clear) {
    for (const hud_layout::Placed& placed : hud_layout::layout(screen, wants, clear))
      if (placed.name == "perf") return placed.rect;
    return hud_layout::empty_rect();
  };
  const Rect alone = perf_at({});
  ASSERT_LT(alone.left, alone.right);
  EXPECT_NEAR(alone.bottom, screen.bottom, 40.0f);
  EXPECT_NEAR(alone.right, screen.right, 40.0f);
  for (const Rect& kept : {Rect{alone.left - 30, alone.top - 30, alone.right - 20, alone.bottom + 5},  // a unit
                           Rect{screen.right - 500, screen.bottom - 400, screen.right, screen.bottom}}) {  // the ring
    SCOPED_TRACE(kept.left);
    const std::array<Rect, 1> clear{kept};
    EXPECT_EQ(perf_at(clear), alone);
  }
}

// The performance read-out as a piece of the display: in its two-line form
// each line on a plate of its own, the upper and the lower half, both
// rounded by 5 and dark, the texts centred on them; in its one-line form
// one such plate.
TEST(HudFrame, ThePerfPieceDrawsAPlateForEachLine) {
  DriveState drive = DriveState::test_drive(casemate_vehicle(), std::nullopt);
  const perf::PerfMode mode = perf::MODE;
  perf::MODE = perf::PerfMode::Detailed;
  RecordingPainter measure;
  std::vector<Piece> pieces = hud_pieces(measure, screen, drive, Density::Full);
  perf::MODE = mode;
  const auto perf_piece = std::ranges::find_if(pieces, [](const Piece& p) { return p.want.name == "perf"; });
  ASSERT_NE(perf_piece, pieces.end());
  const Rect r{1000, 700, 1240, 744};
  const float middle = (r.top + r.bottom) / 2;
  {
    RecordingPainter p;
    perf_piece->paint(p, r, Form::Full);
    const auto plates = p.of(Shape::FillRect);
    ASSERT_EQ(plates.size(), 2u);
    const auto texts = p.of(Shape::Text);
    ASSERT_EQ(texts.size(), 2u);
    const float halves[2][2] = {{r.top, middle}, {middle, r.bottom}};
    for (std::size_t i = 0; i < 2; ++i) {
      SCOPED_TRACE(texts[i]->text);
      EXPECT_EQ(plates[i]->points[0], (painter::Point{r.left, halves[i][0]}));
      EXPECT_EQ(plates[i]->points[1], (painter::Point{r.right, halves[i][1]}));
      EXPECT_EQ(plates[i]->radius, 5.0f);
      EXPECT_EQ(plates[i]->colour, (painter::Rgba{0, 0, 0, 225}));
      EXPECT_EQ(texts[i]->anchor, (painter::Anchor{painter::Across::Centre, painter::Down::Centre}));
      EXPECT_EQ(texts[i]->points[0], (painter::Point{(r.left + r.right) / 2, (halves[i][0] + halves[i][1]) / 2}));
      EXPECT_EQ(texts[i]->size, 11.0f);
    }
    EXPECT_EQ(texts[1]->colour, hud_plate::muted);
    EXPECT_TRUE(texts[1]->text.starts_with("world ")) << texts[1]->text;
  }
  {
    RecordingPainter p;
    const Rect small{1000, 700, 1240, 721};
    perf_piece->paint(p, small, Form::Small);
    const auto plates = p.of(Shape::FillRect);
    ASSERT_EQ(plates.size(), 1u);
    EXPECT_EQ(plates[0]->points[0], (painter::Point{small.left, small.top}));
    EXPECT_EQ(plates[0]->points[1], (painter::Point{small.right, small.bottom}));
    EXPECT_EQ(plates[0]->radius, 5.0f);
    ASSERT_EQ(p.of(Shape::Text).size(), 1u);
    EXPECT_EQ(p.of(Shape::Text)[0]->points[0], (painter::Point{1120, 710.5f}));
  }
}



// The texts of one piece of the drive in one of its forms, painted at its
// own size.
std::vector<std::string> piece_texts(const DriveState& drive, std::string_view name, Form form) {
  RecordingPainter p;
  for (Piece& piece : hud_pieces(p, screen, drive, Density::Full))
    if (piece.want.name == name) {
      const hud_layout::Size* size = piece.want.option(form);
      if (!size) return {};
      p.clear();
      piece.paint(p, {0, 0, size->w, size->h}, form);
      return p.texts();
    }
  return {};
}

// A gun on a vehicle whose crew are all dead, or that is out of the fight,
// is not "ready" on any form of the guns plate, and the crew row draws a
// mark for every member the vehicle had, the dead ones crossed.
TEST(HudFrame, AGunWithNobodyAliveAboardOrOutOfTheFightIsNotReady) {
  static const sim::Vehicle recruit = sim::starter::recruit().compile_vehicle();
  struct Case {
    const char* what;
    bool kill_crew;
    bool abandon;
    const char* says;
  };
  for (const Case& c : {Case{"crew all dead", true, false, "no crew"},
                        Case{"abandoned", false, true, "out of the fight"}}) {
    DriveState drive = DriveState::test_drive(recruit, std::nullopt);
    drive.quieten();
    sim::Unit& u = drive.world->units[drive.shown_unit()];
    ASSERT_TRUE(any_contains(piece_texts(drive, "guns", Form::Full), "ready")) << c.what;
    if (c.kill_crew)
      for (std::size_t k = 0; k < u.crew_members.size(); ++k) u.lose_member(k);
    if (c.abandon) {
      for (sim::Component& e : u.engines) e = sim::Component{0.0, true};
      u.brain = sim::Brain{sim::Brain::Dummy{}};
    }
    for (const Form f : {Form::Full, Form::Medium, Form::Small}) {
      const std::vector<std::string> texts = piece_texts(drive, "guns", f);
      EXPECT_FALSE(texts.empty()) << c.what;
      EXPECT_FALSE(any_contains(texts, "ready")) << c.what << " form " << static_cast<int>(f);
      const std::string all = fmt::format("{}", fmt::join(texts, " | "));
      if (f != Form::Small) {
        EXPECT_TRUE(any_contains(texts, c.says)) << c.what << ": " << all;
      } else {
        EXPECT_TRUE(any_contains(texts, "out of action")) << c.what << ": " << all;
      }
      if (f == Form::Medium) {
        EXPECT_FALSE(any_contains(texts, "…")) << c.what << ": " << all;
      }
    }
  }
  DriveState drive = DriveState::test_drive(recruit, std::nullopt);
  drive.quieten();
  sim::Unit& u = drive.world->units[drive.shown_unit()];
  for (std::size_t k = 0; k < u.crew_members.size(); ++k) u.lose_member(k);
  RecordingPainter m;
  for (Piece& piece : hud_pieces(m, screen, drive, Density::Full))
    if (piece.want.name == "crew") {
      const hud_layout::Size size = *piece.want.option(Form::Medium);
      RecordingPainter p;
      piece.paint(p, {0, 0, size.w, size.h}, Form::Medium);
      EXPECT_TRUE(any_contains(p.texts(), fmt::format("0 of {}", recruit.crew)));
      EXPECT_EQ(p.of(Shape::Disc).size(), recruit.crew);
    }
}


// A driver who leaves the controls for want of anything to drive: the
// alarm's title says why the vehicle does not move, while every member is
// alive, never that nobody drives.
TEST(HudFrame, TheDriversAlarmIsTitledByWhyItDoesNotMove) {
  DriveState drive = DriveState::test_drive(casemate_vehicle(), std::nullopt);
  drive.quieten();
  sim::Unit& u = drive.world->units[drive.shown_unit()];
  for (sim::Component& t : u.tracks) t = sim::Component{0.0, true};
  drive.forward = true;
  for (int i = 0; i < 120; ++i) drive.tick();
  ASSERT_EQ(crew_ui::crew_count(u).alive, casemate_vehicle().crew);
  ASSERT_EQ(u.drive_demotion(), std::optional<std::string_view>("no tracks or wheels left"));
  const std::vector<hud_plate::Alarm> alarms = collect_alarms(drive);
  EXPECT_FALSE(std::any_of(alarms.begin(), alarms.end(), [](const auto& a) { return a.title == "NO DRIVER AT THE CONTROLS"; }));
  EXPECT_EQ(alarm_text(drive, "CANNOT MOVE: NO TRACKS OR WHEELS LEFT"),
            std::optional<std::string>("the driver has left the controls to help the crew"));
}


// The located raiders are counted as the battle log counts them: one is
// "the last raider", hunted as "it".
TEST(HudFrame, TheHuntLineCountsTheRaidersLeft) {
  for (const std::uint32_t raiders : {1u, 2u}) {
    DriveState drive = DriveState::test_drive(casemate_vehicle(), std::nullopt);
    sim::WaveDefence rules;
    rules.phase.value = sim::WavePhase::Wave{0.0};
    rules.wave = 1;
    rules.wave_size = 4;
    rules.hunting = true;
    sim::Scenario sc;
    sc.rules.value = sim::Rules::WaveDefence{rules};
    sc.units.assign(drive.world->units.size(), sim::Tracked{});
    const auto fighting = [](std::uint8_t team, bool human) {
      sim::Tracked t;
      t.team = team;
      t.known = true;
      t.human = human;
      t.in_fight = true;
      return t;
    };
    sc.units[drive.shown_unit()] = fighting(0, true);
    for (std::uint32_t k = 0; k < raiders; ++k) sc.units.push_back(fighting(1, false));
    drive.world->scenario = sc;
    drive.world->time = 20.0;
    RecordingPainter p;
    const std::vector<Piece> pieces = objective_pieces(p, drive);
    ASSERT_FALSE(pieces.empty());
    const hud_layout::Size full = *pieces[0].want.option(Form::Full);
    pieces[0].paint(p, {0, 0, full.w, full.h}, Form::Full);
    const std::vector<std::string> texts = p.texts();
    EXPECT_TRUE(any_contains(texts, fmt::format("Raiders left: {}", raiders))) << raiders;
    EXPECT_TRUE(any_contains(texts, raiders == 1 ? "The last raider located: hunt it down"
                                                 : "The last raiders located: hunt them down"))
        << fmt::format("{}", fmt::join(texts, " | "));
  }
}


// The stores plate reads one fact one way: the tanks' litres add up to the
// fuel total it gives, and the rounds by type to the racks' rounds and
// those it says are out of the racks (the round in the breech among them).
TEST(HudFrame, TheStoresPartsAddUpToTheirTotals) {
  DriveState drive = DriveState::test_drive(casemate_vehicle(), std::nullopt);
  drive.quieten();
  sim::Unit& u = drive.world->units[drive.shown_unit()];
  ASSERT_GE(u.stores.fuel.size(), 2u);
  for (double& l : u.stores.fuel) l = 204.6;
  // One round fired: the loader takes the next out of a rack to the breech.
  const auto out_of_racks = [&] {
    const sim::StoreStatus st = u.store_status();
    long typed = 0, racked = 0;
    for (const sim::RoundCount& c : st.rounds) typed += c.usable;
    for (const sim::RackStatus& r : st.racks)
      for (const sim::RoundCount& c : r.loads) racked += r.broken ? 0 : c.total;
    return typed - racked;
  };
  drive.aim = u.pose.to_world({60.0, 0.0});
  drive.fire = true;
  for (int i = 0; i < 3; ++i) drive.tick();
  drive.fire = false;
  for (int i = 0; i < 1200 && out_of_racks() == 0; ++i) drive.tick();
  ASSERT_GT(out_of_racks(), 0);
  for (double& l : u.stores.fuel) l = 204.6;
  const std::vector<std::string> texts = piece_texts(drive, "stores", Form::Full);
  const std::string all = fmt::format("{}", fmt::join(texts, " | "));
  const auto number_after = [&](std::string_view label) -> std::optional<long> {
    const auto at = std::find(texts.begin(), texts.end(), label);
    if (at == texts.end() || at + 1 == texts.end()) return std::nullopt;
    return std::stol(*(at + 1));
  };
  const std::optional<long> total = number_after("Tanks");
  ASSERT_TRUE(total) << all;
  long tanks = 0;
  for (const sim::FuelTank& t : u.vehicle.tanks) {
    const std::optional<long> l = number_after(t.name);
    ASSERT_TRUE(l) << t.name << ": " << all;
    tanks += *l;
  }
  EXPECT_EQ(tanks, *total) << all;
  EXPECT_EQ(*total, static_cast<long>(std::floor(u.fuel_held() + 1e-6))) << all;

  const sim::StoreStatus st = u.store_status();
  long by_type = 0, in_racks = 0;
  // The type's cells, in the order of the status, each name then its count
  // (a long name cut short on the plate).
  const auto first_cell = std::find(texts.begin(), texts.end(), "Ammunition");
  ASSERT_NE(first_cell, texts.end()) << all;
  for (std::size_t k = 0; k < st.rounds.size(); ++k) {
    const auto name = first_cell + 1 + static_cast<std::ptrdiff_t>(2 * k);
    ASSERT_LT(name + 1 - texts.begin(), static_cast<std::ptrdiff_t>(texts.size())) << all;
    EXPECT_TRUE(st.rounds[k].name.starts_with(name->substr(0, name->find("…")))) << *name;
    by_type += std::stol(*(name + 1));
  }
  for (const sim::RackStatus& r : st.racks) {
    const std::optional<long> n = number_after(r.name);
    ASSERT_TRUE(n) << r.name << ": " << all;
    in_racks += *n;
  }
  ASSERT_GT(by_type, in_racks) << "no round out of the racks: " << all;
  const auto more = std::find_if(texts.begin(), texts.end(),
                                 [](const std::string& t) { return t.find(" more out of the racks") != std::string::npos; });
  ASSERT_NE(more, texts.end()) << all;
  EXPECT_EQ(in_racks + std::stol(*more), by_type) << all;
}

// The key line's short form names only keys its view has: in a test drive
// Esc does nothing, so the line offers the pause key, not a menu.
TEST(HudFrame, TheTestDrivesShortKeyLinePromisesNoMenu) {
  DriveState drive = DriveState::test_drive(casemate_vehicle(), std::nullopt);
  const std::vector<std::string> texts = piece_texts(drive, "legend", Form::Small);
  const std::string all = fmt::format("{}", fmt::join(texts, " | "));
  EXPECT_FALSE(any_contains(texts, "Esc")) << all;
  EXPECT_TRUE(any_contains(texts, "pause")) << all;
}

}  // namespace
}  // namespace client::hud_frame_test

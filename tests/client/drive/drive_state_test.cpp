// The drive's stepping, controls, operations and restart, without a window.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include <fmt/format.h>

#include "client/drive/drive_state.hpp"
#include "net/ops/ops.hpp"
#include "sim/design/samples.hpp"
#include "sim/fittings/rack.hpp"
#include "sim/world/unit_status.hpp"
#include "sim/world/world.hpp"

namespace client {
namespace drive_state_test {

const sim::Vehicle& casemate() {
  static const sim::Vehicle v = sim::samples::casemate_tank().compile_vehicle();
  return v;
}

DriveState drive() { return DriveState::test_drive(casemate(), std::nullopt); }

TEST(DriveState, AFrameStepsWholeTicksAndDropsALongBacklog) {
  DriveState d = drive();
  EXPECT_EQ(d.advance(0.25), 6);  // a quarter second counts as the cap, a tenth: six ticks
  EXPECT_EQ(d.accumulator, 0.0);
  EXPECT_EQ(d.world->tick, 6u);
  EXPECT_EQ(d.advance(0.01), 0);
  EXPECT_DOUBLE_EQ(d.accumulator, 0.01);
  EXPECT_EQ(d.advance(0.01), 1);
  EXPECT_NEAR(d.accumulator, 0.02 - 1.0 / 60.0, 1e-12);
  // An exact tick leaves nothing behind.
  d.accumulator = 0.0;
  EXPECT_EQ(d.advance(1.0 / 60.0), 1);
  EXPECT_EQ(d.accumulator, 0.0);
  // Seven ticks waiting: six run, the rest is dropped.
  d.accumulator = 0.02;
  EXPECT_EQ(d.advance(0.1), 6);
  EXPECT_EQ(d.accumulator, 0.0);
  // Not a number: nothing; a negative time counts as none.
  d.accumulator = 0.005;
  EXPECT_EQ(d.advance(std::numeric_limits<double>::quiet_NaN()), 0);
  EXPECT_EQ(d.advance(std::numeric_limits<double>::infinity()), 0);
  EXPECT_EQ(d.advance(-1.0), 0);
  EXPECT_EQ(d.accumulator, 0.005);
  d.paused = true;
  EXPECT_EQ(d.advance(0.1), 0);
  EXPECT_EQ(d.world->tick, 14u);
}

TEST(DriveState, ControlsAreQuantised) {
  struct Case {
    std::optional<sim::Vec2> aim;
    bool forward, back, left, right;
    std::optional<sim::Vec2> sent;
    double throttle, steer;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const Case cases[] = {
      {sim::Vec2{99999.9995, 1.23456}, true, false, false, false, sim::Vec2{100000.0, 1.235}, 1, 0},
      {sim::Vec2{100000.0, 0.0}, true, true, false, false, std::nullopt, 0, 0},
      {sim::Vec2{0.0, -100000.0}, false, true, true, false, std::nullopt, -1, 1},
      {sim::Vec2{nan, 0.0}, false, false, false, true, std::nullopt, 0, -1},
      {std::nullopt, false, false, true, true, std::nullopt, 0, 0},
  };
  for (const Case& c : cases) {
    DriveState d = drive();
    d.aim = c.aim;
    d.forward = c.forward;
    d.back = c.back;
    d.left = c.left;
    d.right = c.right;
    d.fire = true;
    d.tick();
    const sim::Controls& got = d.world->units[0].controls;
    EXPECT_EQ(got.aim, c.sent);
    EXPECT_EQ(got.throttle, c.throttle);
    EXPECT_EQ(got.steer, c.steer);
    EXPECT_TRUE(got.fire);
    EXPECT_FALSE(got.fire_secondary);
  }
}

TEST(DriveState, ViewsAreNeverPlayedHere) {
  sim::World w = sim::World::proving_ground(casemate(), 11);
  DriveState v = DriveState::remote(std::move(w), 2);
  EXPECT_EQ(v.seed, 11u);
  EXPECT_EQ(v.shown_unit(), 2u);
  EXPECT_EQ(v.art.size(), 3u);
  EXPECT_FALSE(v.tape);
  EXPECT_EQ(v.advance(0.1), 0);
  const auto refused = v.act(net::Op{net::Op::CycleShell{0}});
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error(), "not a world played here");
  v.restart();
  EXPECT_EQ(v.world->seed, 11u);
  EXPECT_EQ(v.turret_view().kind, turret_modes::ViewKind::Match);
  EXPECT_EQ(v.turret_view().fixed_unit, 2u);
  // A followed index past a newly set world's units: no unit, no status, team 0.
  v.viewer = Viewer{Viewer::Follow{9}};
  EXPECT_EQ(v.shown(), nullptr);
  EXPECT_TRUE(v.guns().empty());
  EXPECT_TRUE(v.part_bars().empty());
  EXPECT_EQ(v.viewing_team(), 0);
  EXPECT_EQ(armour_headline(v), "holes: none");
  v.viewer = Viewer{Viewer::Team{std::nullopt, 1, {}}};
  EXPECT_EQ(v.viewing_team(), std::nullopt);
  v.viewer = Viewer{Viewer::Team{std::uint8_t{1}, 0, {}}};
  EXPECT_EQ(v.own_side(), 1);
}

TEST(DriveState, OperationsAndTheNextRound) {
  DriveState d = drive();
  const auto refused = d.act(net::Op{net::Op::CycleShell{7}});
  ASSERT_FALSE(refused.has_value());
  EXPECT_NE(refused.error().find("7"), std::string::npos) << refused.error();
  const std::vector<sim::Shell> choices = d.world->units[0].shell_choices(0);
  ASSERT_GE(choices.size(), 2u);
  const auto first = d.cycle_shell();
  ASSERT_TRUE(first);
  EXPECT_EQ(d.world->units[0].shells[0]->name, *first);
  EXPECT_EQ(d.guns()[0].round, *first);
  // Round the list and back.
  for (std::size_t k = 0; k < choices.size(); ++k) ASSERT_TRUE(d.cycle_shell());
  EXPECT_EQ(d.guns()[0].round, *first);

  // A main gun left with a single kind gives that kind again.
  DriveState single = drive();
  sim::Unit& u = single.world->units[0];
  const std::string keep = choices[0].name;
  for (std::size_t r = 0; r < u.vehicle.racks.size(); ++r)
    for (std::size_t e = 0; e < u.vehicle.racks[r].rounds.size(); ++e)
      if (u.vehicle.racks[r].rounds[e].first.name != keep) u.stores.rounds[r][e] = 0;
  ASSERT_EQ(u.shell_choices(0).size(), 1u);
  EXPECT_EQ(single.cycle_shell(), keep);
  // No main gun at all: nothing.
  DriveState none = DriveState::test_drive(sim::samples::box_hull(6.0, 3.0, 0.05).compile_vehicle(), std::nullopt);
  EXPECT_EQ(none.cycle_shell(), std::nullopt);
}

TEST(DriveState, WithoutAPlayerTheWorldStillSteps) {
  DriveState d = drive();
  d.world->units[0].brain = sim::Brain{sim::Brain::Dummy{}};
  d.forward = true;
  for (int t = 0; t < 5; ++t) d.tick();
  EXPECT_EQ(d.world->tick, 5u);
  EXPECT_EQ(d.world->units[0].controls.throttle, 0.0);
}

TEST(DriveState, TheCrewOrdersGoToThePlayersUnitOrAViewsFollowedOne) {
  DriveState d = drive();
  EXPECT_EQ(d.ordered_unit(), std::optional<std::size_t>(0));
  const std::size_t last = d.world->units.size() - 1;
  const DriveState view = DriveState::remote(*d.world, last);
  EXPECT_EQ(view.ordered_unit(), std::optional<std::size_t>(last));
  // Without a unit of the player's there is no one to order, though unit 0 is shown.
  d.world->units[0].brain = sim::Brain{sim::Brain::Dummy{}};
  EXPECT_EQ(d.shown_unit(), 0u);
  EXPECT_EQ(d.ordered_unit(), std::nullopt);
}

TEST(DriveState, CameraAndScripts) {
  DriveState d = drive();
  EXPECT_EQ(d.camera_focus(), d.world->units[0].com());
  d.camera_unit = 1;
  EXPECT_EQ(d.camera_focus(), d.world->units[1].com());
  d.camera_unit = 42;
  EXPECT_EQ(d.camera_focus(), d.world->units[0].com());

  // Too short a frame for a scripted tick, but the keys and aim are set.
  d.run_script(0.008);
  EXPECT_EQ(d.world->tick, 0u);
  EXPECT_EQ(d.aim, d.world->units[1].com());
  EXPECT_TRUE(d.forward);
  EXPECT_FALSE(d.fire);
  d.run_script(0.1);
  EXPECT_EQ(d.world->tick, 6u);
  EXPECT_GT(d.world->units[0].pose.pos.x, 0.0);
}

TEST(DriveState, Stagings) {
  {
    DriveState d = drive();
    d.stage_repair(8.0);
    EXPECT_EQ(d.world->tick, 480u);
    EXPECT_FALSE(d.world->units[2].brain.is<sim::Brain::Gunner>());
  }
  {
    DriveState d = drive();
    d.stage_mending();
    EXPECT_EQ(d.world->tick, 2400u);
    ASSERT_TRUE(d.mend_report());
  }
  {
    DriveState d = drive();
    d.stage_holed();
    EXPECT_EQ(d.world->tick, 360u);
    EXPECT_NE(armour_headline(d), "holes: none");
  }
  {
    DriveState d = drive();
    d.stage_damage();
    const auto bars = d.part_bars();
    ASSERT_FALSE(bars.empty());
    EXPECT_EQ(bars[0].health, d.world->units[0].guns[0].health);
    EXPECT_TRUE(d.world->units[0].tracks[1].broken);
  }
  {
    DriveState d = drive();
    d.stage_shield_hits();
    EXPECT_EQ(d.camera_unit, 2u);
    std::size_t own = 0;
    for (const sim::Shot& s : d.world->shots) own += s.shooter == 0;
    EXPECT_GE(own, 2u);
  }
}

double hole_litres(const sim::Unit& u) {
  double l = 0.0;
  for (const auto& part : u.wound_litres)
    for (double x : part) l += x;
  return l;
}

// The mending's time left, the world stepped as the drive steps it: it
// counts down at the pace the holes shrank over the last ten seconds,
// measured here from the litres the hull lost (its holes are all in the
// armour, so the work goes with the litres). A loader called away to load
// makes it slower a little at a time, never at once, and the mending line
// says why; the hands at the holes this instant would have doubled it.
TEST(DriveState, TheMendingCountsDownAtThePaceOfTheLastSeconds) {
  DriveState d = drive();
  d.stage_mending();
  const sim::Unit& u = d.world->units[d.shown_unit()];
  std::vector<std::pair<double, double>> seen;  // world time, litres
  const auto step = [&](int ticks) {
    for (int t = 0; t < ticks; ++t) {
      d.tick();
      seen.emplace_back(d.world->time, hole_litres(u));
    }
  };
  const auto litres_at = [&](double time) {
    const auto at = std::min_element(seen.begin(), seen.end(), [&](const auto& a, const auto& b) {
      return std::fabs(a.first - time) < std::fabs(b.first - time);
    });
    return at->second;
  };
  step(12 * 60);
  std::optional<MendReport> report = d.mend_report();
  ASSERT_TRUE(report);
  ASSERT_FALSE(report->waiting);
  const double now = hole_litres(u), then = litres_at(d.world->time - MendPace::window_s);
  ASSERT_GT(then, now) << "nothing was mended";
  const double expected = now / ((then - now) / MendPace::window_s);
  EXPECT_NEAR(report->work_left_s, expected, 0.03 * expected);
  EXPECT_TRUE(report->slowed.empty()) << report->slowed;

  // Pull the trigger at a target: the gunner and the loader leave the
  // holes for the gun.
  std::optional<sim::Vec2> target;
  for (const sim::Unit& other : d.world->units)
    if (other.team != u.team) target = other.com();
  ASSERT_TRUE(target);
  const auto menders = [&] {
    std::size_t n = 0;
    for (const sim::CrewMember& m : u.crew_members)
      n += m.health > 0.0 && std::holds_alternative<sim::Task::Mend>(m.task.value) ? 1 : 0;
    return n;
  };
  const std::size_t before = menders();
  double last = report->work_left_s, last_status = u.mend_status()->eta, most_rise = 0.0, most_status_rise = 0.0;
  d.aim = target;
  d.fire = true;
  step(2);
  d.fire = false;
  bool said = false;
  for (int second = 0; second < 6; ++second) {
    step(60);
    report = d.mend_report();
    ASSERT_TRUE(report);
    if (report->waiting) break;
    most_rise = std::max(most_rise, report->work_left_s / last);
    most_status_rise = std::max(most_status_rise, u.mend_status()->eta / last_status);
    last = report->work_left_s;
    last_status = u.mend_status()->eta;
    const std::size_t now_mending = menders();
    if (now_mending < before) said = said || report->slowed.starts_with(fmt::format("{} crew mending: ", now_mending));
  }
  EXPECT_TRUE(said) << "the mending line never said why it went slower";
  EXPECT_GE(most_status_rise, 1.9) << "the menders never left the holes";
  EXPECT_LT(most_rise, 1.15);
}

}  // namespace drive_state_test
}  // namespace client

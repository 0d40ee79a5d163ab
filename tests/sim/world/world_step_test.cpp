// The world step: phase order, the built-in brains, threat flags, wreck
// clearing, the clock and the pruning of records.

#include <gtest/gtest.h>

#include <algorithm>
#include <numbers>
#include <vector>

#include "sim/core/checksum.hpp"
#include "tests/sim/world/world_fixtures.hpp"

namespace sim {
namespace {

using test::casemate;
using test::light_tank;

TEST(WorldStep, EmptyWorldChangesOnlyIndexClockAndTick) {
  World w = test::square();
  EXPECT_FALSE(w.obstacle_index);
  w.step();
  ASSERT_TRUE(w.obstacle_index);
  EXPECT_EQ(w.tick, 1u);
  EXPECT_EQ(w.time, 1.0 / 60.0);
  EXPECT_TRUE(w.units.empty() && w.flying.empty() && w.shots.empty() && w.log.empty());
  // The index is rebuilt only when the obstacles change.
  const std::uint64_t key = w.obstacle_index->key;
  w.step();
  EXPECT_EQ(w.obstacle_index->key, key);
  w.obstacles.push_back(Obstacle::block({5, 5}, 2, 2, 0, MaterialId{3}));
  w.step();
  EXPECT_NE(w.obstacle_index->key, key);
  EXPECT_EQ(w.obstacle_index->outlines.size(), 1u);
}

TEST(WorldStep, LogAndShotsArePrunedByAge) {
  World w = test::square();
  w.log.push_back({0.0, "old"});
  w.shots.push_back(Shot{});
  // A record written at t survives every step whose new time is at most
  // t + 12 (t + 8 for shots) and is gone after the first that passes it.
  double shots_gone_at = -1.0, log_gone_at = -1.0, last = 0.0;
  while (log_gone_at < 0.0) {
    last = w.time;
    w.step();
    if (w.shots.empty() && shots_gone_at < 0.0) {
      shots_gone_at = w.time;
      EXPECT_LE(last, 8.0);
    }
    if (w.log.empty()) log_gone_at = w.time;
  }
  EXPECT_GT(shots_gone_at, 8.0);
  EXPECT_GT(log_gone_at, 12.0);
  EXPECT_LE(last, 12.0);
}

TEST(WorldStep, DummyControlsAreZeroAfterEveryStep) {
  World w = test::square();
  w.add_unit(Unit("dummy", 0, Brain{Brain::Dummy{}}, light_tank(), Pose{}));
  for (int i = 0; i < 3; ++i) {
    w.units[0].controls = Controls{1.0, -1.0, Vec2{3, 4}, true, true};
    w.step();
    EXPECT_EQ(w.units[0].controls, Controls{});
  }
}

// A gunner at the origin facing +x and a target straight ahead at a distance.
World duel(double distance, Brain target_brain, std::uint8_t target_team = 1) {
  World w = test::square();
  w.add_unit(Unit("gunner", 0, Brain{Brain::Gunner{}}, casemate(), Pose{{0, 0}, 0.0}));
  Unit target("target", target_team, target_brain, light_tank(), Pose{{0, 0}, 0.0});
  // Place the target's centre of mass the given distance from the gunner's.
  const Vec2 from = w.units[0].com();
  target.pose.pos = target.pose.pos + (from + Vec2{distance, 0.0} - target.com());
  w.add_unit(std::move(target));
  return w;
}

TEST(WorldStep, GunnerEngagesWithinSeventyMetres) {
  World at = duel(70.0, Brain{Brain::Player{}});
  ASSERT_NEAR(geom::length(at.units[1].com() - at.units[0].com()), 70.0, 1e-12);
  at.step();
  EXPECT_TRUE(at.units[0].controls.aim.has_value());

  World beyond = duel(70.001, Brain{Brain::Player{}});
  beyond.step();
  EXPECT_EQ(beyond.units[0].controls, Controls{});

  // Never a dummy, and never a friend.
  World dummy = duel(30.0, Brain{Brain::Dummy{}});
  dummy.step();
  EXPECT_FALSE(dummy.units[0].controls.aim);
  World friendly = duel(30.0, Brain{Brain::Player{}}, 0);
  friendly.step();
  EXPECT_FALSE(friendly.units[0].controls.aim);
}

TEST(WorldStep, GunnerLeadsItsTargetAndNeverDrives) {
  World w = duel(50.0, Brain{Brain::Player{}});
  w.units[1].velocity = {0.0, 10.0};
  const Vec2 target = w.units[1].com();
  const Vec2 from = w.units[0].com();
  w.run_brains();
  const Controls& c = w.units[0].controls;
  ASSERT_TRUE(c.aim);
  double v = 100.0;
  for (const auto& s : w.units[0].shells)
    if (s) v = std::max(v, s->muzzle_velocity);
  const double d = geom::length(target - from);
  EXPECT_EQ(*c.aim, target + Vec2(Vec2{0.0, 10.0} * (d / v)));
  EXPECT_EQ(c.throttle, 0.0);
  EXPECT_EQ(c.fire, c.fire_secondary);
}

TEST(WorldStep, GunnerTurnsTheHullOnlyWhenNoMountBears) {
  // The casemate's gun turns a few degrees either way: a target behind it
  // makes it steer, one ahead does not; it fires only when laid and loaded.
  World behind = duel(-40.0, Brain{Brain::Player{}});
  behind.run_brains();
  const Controls& c = behind.units[0].controls;
  EXPECT_NE(c.steer, 0.0);
  EXPECT_LE(std::abs(c.steer), 1.0);
  EXPECT_FALSE(c.fire);

  World ahead = duel(40.0, Brain{Brain::Player{}});
  ahead.run_brains();
  EXPECT_EQ(ahead.units[0].controls.steer, 0.0);
  const Unit& g = ahead.units[0];
  const double b = g.bearing_from_mount(0, *g.controls.aim);
  EXPECT_EQ(g.controls.fire, std::abs(mount::wrap(b - g.mounts[0].angle)) < 0.01);
}

TEST(WorldStep, KnockedOutUnitIsClearedSixtySecondsLater) {
  World w = test::square();
  w.add_unit(Unit("wreck", 0, Brain{Brain::Player{}}, light_tank(), Pose{}));
  w.units[0].stores.burnt_out = true;
  w.units[0].velocity = {1.0, 0.0};
  w.step();
  ASSERT_TRUE(w.units[0].clears_at);
  const double due = *w.units[0].clears_at;
  EXPECT_EQ(due, 0.0 + 60.0);
  while (w.time < due - 1e-9) {
    w.step();
    EXPECT_FALSE(w.units[0].cleared) << w.time;
  }
  w.units[0].velocity = {1.0, 0.0};
  w.step();
  EXPECT_TRUE(w.units[0].cleared);
  EXPECT_EQ(w.units[0].velocity, Vec2{});
  // Cleared, it is no longer advanced nor moved.
  const Pose before = w.units[0].pose;
  w.units[0].velocity = {1.0, 0.0};
  w.step();
  EXPECT_EQ(w.units[0].pose, before);
}

TEST(WorldStep, RestoredUnitLosesItsClearingTime) {
  World w = test::square();
  w.add_unit(Unit("wreck", 0, Brain{Brain::Player{}}, light_tank(), Pose{}));
  w.units[0].stores.casualties = 1;
  w.units[0].crew = 0;
  w.step();
  ASSERT_TRUE(w.units[0].clears_at);
  w.units[0].crew = 2;
  w.step();
  EXPECT_FALSE(w.units[0].clears_at);
}

// ---- Threat flags ----

World threat_pair(Vec2 enemy_at) {
  World w = test::square();
  w.add_unit(Unit("us", 0, Brain{Brain::Player{}}, light_tank(), Pose{}));
  w.add_unit(Unit("them", 1, Brain{Brain::Player{}}, light_tank(), Pose{enemy_at, 0.0}));
  return w;
}

TEST(WorldStep, ThreatFlagsFollowReachMobilityAndSight) {
  World w = threat_pair({100, 0});
  w.update_threat_flags();
  ASSERT_EQ(w.units[0].threat_flags.size(), 1u);
  EXPECT_EQ(w.units[0].threat_flags[0], 1);  // the 37 mm turret turns full circle and reaches 420 m

  World far = threat_pair({500, 0});
  far.update_threat_flags();
  EXPECT_EQ(far.units[0].threat_flags[0], 0);

  // An enemy whose last engine broke for good is no threat; one whose engine
  // comes back within a minute still is.
  World stuck = threat_pair({100, 0});
  for (Component& e : stuck.units[1].engines) e = {0.0, true};
  stuck.units[1].scrap = 0.0;
  for (double& s : stuck.units[1].stores.scrap) s = 0.0;
  stuck.update_threat_flags();
  EXPECT_EQ(stuck.units[0].threat_flags[0], 0);
  for (double& s : stuck.units[1].stores.scrap) s = 100.0;
  stuck.update_threat_flags();
  ASSERT_TRUE(stuck.units[1].engine_back_in());
  EXPECT_EQ(stuck.units[0].threat_flags[0], 1);
}

// Each team's threats are gathered once; every unit must still get its own
// team's: the other teams' units, never its own team's or itself.
TEST(WorldStep, ThreatFlagsAreEachTeamsOwnWithThreeTeams) {
  World w = test::square();
  for (const auto& [team, at] : {std::pair<std::uint8_t, Vec2>{0, {0, 0}}, {1, {-1000, 0}}, {2, {1000, 0}}, {0, {1000, 80}},
                                 {1, {-1000, 60}}})
    w.add_unit(Unit("u", team, Brain{Brain::Player{}}, light_tank(), Pose{at, 0.0}));
  w.update_threat_flags();
  std::vector<std::uint8_t> flags;
  for (const Unit& u : w.units) flags.push_back(u.threat_flags.at(0));
  EXPECT_EQ(flags, (std::vector<std::uint8_t>{0, 0, 1, 1, 0}));
}

TEST(WorldStep, UnderFogAThreatCountsWhileSeenOrRememberedForTenSeconds) {
  World w = threat_pair({100, 0});
  w.time = 50.0;
  w.vision = Vision{};
  w.update_threat_flags();
  EXPECT_EQ(w.units[0].threat_flags[0], 0);  // a team without an entry sees no threat
  w.vision->teams.push_back(TeamVision{0, {1}, {}});
  w.update_threat_flags();
  EXPECT_EQ(w.units[0].threat_flags[0], 1);
  w.vision->teams[0].seen.clear();
  w.vision->teams[0].last_seen.push_back(Sighting{1, Pose{{100, 0}, 0}, 40.0});
  w.update_threat_flags();
  EXPECT_EQ(w.units[0].threat_flags[0], 1);
  w.vision->teams[0].last_seen[0].time = 40.0 - 0.001;
  w.update_threat_flags();
  EXPECT_EQ(w.units[0].threat_flags[0], 0);
}

// A player's aim on an enemy the team sees, or remembers where it saw it,
// wants every mount that bears on it however far it stands; only on it:
// within 5 m of its hull's box, taken here from the design's outline.
TEST(WorldStep, APlayersAimOnASeenEnemyIsAThreatBeyondTheReach) {
  const Vec2 enemy{500, 0};  // beyond the 37 mm turret's 420 m
  const Vec2 front = test::light_tank().outline[2];  // the hull's greatest corner, in its frame
  struct Case {
    const char* what;
    Vec2 aim;
    Brain brain;
    bool fog, seen;          // under fog: whether the team sees the enemy now
    double remembered_ago;   // s since it was last seen where it stood (fog, not seen)
    bool stuck;              // the enemy can no longer drive
    std::uint8_t flag;
  };
  const Case cases[] = {
      {"on its centre", enemy, Brain{Brain::Player{}}, false, true, 0, false, 1},
      {"4.9 m ahead of its bow", enemy + Vec2{front.x + 4.9, 0}, Brain{Brain::Player{}}, false, true, 0, false, 1},
      {"5.1 m ahead of its bow", enemy + Vec2{front.x + 5.1, 0}, Brain{Brain::Player{}}, false, true, 0, false, 0},
      {"4.9 m off its side", enemy + Vec2{0, front.y + 4.9}, Brain{Brain::Player{}}, false, true, 0, false, 1},
      {"a computer's aim", enemy, Brain{Brain::Dummy{}}, false, true, 0, false, 0},
      {"seen under fog", enemy, Brain{Brain::Player{}}, true, true, 0, false, 1},
      {"remembered 9 s", enemy, Brain{Brain::Player{}}, true, false, 9, false, 1},
      {"forgotten after 11 s", enemy, Brain{Brain::Player{}}, true, false, 11, false, 0},
      {"stuck for good, still shooting", enemy, Brain{Brain::Player{}}, false, true, 0, true, 1},
  };
  for (const Case& c : cases) {
    World w = threat_pair(enemy);
    w.half_size = 600.0;
    w.time = 50.0;
    w.units[0].brain = c.brain;
    w.units[0].controls.aim = c.aim;
    if (c.fog) {
      w.vision = Vision{};
      TeamVision team{0, {}, {}};
      if (c.seen) team.seen.push_back(1);
      else team.last_seen.push_back(Sighting{1, Pose{enemy, 0.0}, w.time - c.remembered_ago});
      w.vision->teams.push_back(team);
      // Unseen, it has driven on since: the aim counts where it was seen.
      if (!c.seen) w.units[1].pose.pos = enemy + Vec2{0, 60};
    }
    if (c.stuck) {
      for (Component& e : w.units[1].engines) e = {0.0, true};
      w.units[1].set_scrap(30.0);  // less than the 60 kg a wrecked engine needs
      ASSERT_TRUE(w.units[1].stuck_for_good()) << c.what;
      ASSERT_FALSE(w.units[1].is_knocked_out()) << c.what;
    }
    w.update_threat_flags();
    ASSERT_EQ(w.units[0].threat_flags.size(), 1u) << c.what;
    EXPECT_EQ(w.units[0].threat_flags[0], c.flag) << c.what;
  }
  // A mount that does not bear on it is not wanted: the casemate's gun
  // aimed at an enemy 140 m behind it.
  World behind = test::square();
  behind.add_unit(Unit("us", 0, Brain{Brain::Player{}}, test::casemate(), Pose{}));
  behind.add_unit(Unit("them", 1, Brain{Brain::Player{}}, test::light_tank(), Pose{{-140, 0}, 0.0}));
  behind.units[0].controls.aim = Vec2{-140, 0};
  behind.update_threat_flags();
  ASSERT_FALSE(behind.units[0].threat_flags.empty());
  std::size_t limited = 0;
  for (std::size_t m = 0; m < behind.units[0].vehicle.mounts.size(); ++m)
    if (!behind.units[0].vehicle.mounts[m].traverse.full_circle) {
      ++limited;
      EXPECT_EQ(behind.units[0].threat_flags[m], 0) << m;
    }
  EXPECT_GT(limited, 0u);
  // Aimed ahead of it, 500 m off, the same gun is wanted.
  behind.half_size = 600.0;
  behind.units[1].pose.pos = {500, 0};
  behind.units[0].controls.aim = Vec2{500, 0};
  behind.update_threat_flags();
  EXPECT_EQ(behind.units[0].threat_flags[0], 1);
}

// The player's gun, stepped headless: aimed at an enemy 500 m off, beyond
// the reach the crew count threats in, the gun is never parked and its
// gunner stays on it; aimed 40 m beside it, the gun parks after 3 s with
// the trigger up and the Gunner job reads why.
TEST(WorldStep, APlayersGunAimedAtASeenEnemyKeepsItsGunner) {
  for (const bool on_it : {true, false}) {
    World w = threat_pair({500, 0});
    w.half_size = 600.0;
    w.units[1].brain = Brain{Brain::Dummy{}};
    Unit& u = w.units[0];
    u.controls.aim = on_it ? Vec2{500, 0} : Vec2{500, 40};
    int parked_at = -1;
    for (int t = 1; t <= 10 * 60; ++t) {
      w.step();
      if (parked_at < 0 && !u.gun_idle.empty() && u.gun_idle[0].away) parked_at = t;
    }
    if (on_it) {
      EXPECT_EQ(parked_at, -1);
      EXPECT_TRUE(std::any_of(u.crew_members.begin(), u.crew_members.end(),
                              [](const CrewMember& m) { return m.task == Task{Task::Lay{0}}; }));
      for (const priorities::Demotion& d : u.job_demotions()) EXPECT_NE(d.job, priorities::Job::Gun) << d.reason;
    } else {
      EXPECT_EQ(parked_at, 180);  // 180 ticks without a use, counted from the first step
      ASSERT_TRUE(u.gun_idle[0].away);
      EXPECT_EQ(*u.gun_idle[0].away, priorities::Idle::NoTarget);
      const std::vector<priorities::Demotion> demotions = u.job_demotions();
      EXPECT_TRUE(std::any_of(demotions.begin(), demotions.end(), [](const priorities::Demotion& d) {
        return d.job == priorities::Job::Gun && d.reason == "no target in arc";
      }));
    }
  }
}

// Under fog, stepped headless: an enemy out of fuel for good is in no
// team's sight list (the sight lists keep only units in play) yet every
// team sees it; a player's gun aimed at it is never parked, and one aimed
// 40 m beside it parks after 3 s as anywhere.
TEST(WorldStep, UnderFogAGunAimedAtAnEnemyOutOfFuelKeepsItsGunner) {
  for (const bool on_it : {true, false}) {
    World w = threat_pair({300, 0});
    w.half_size = 600.0;
    w.units[1].brain = Brain{Brain::Dummy{}};
    Unit& them = w.units[1];
    them.stores.fuel_limited = true;
    for (double& f : them.stores.fuel) f = 0.0;
    ASSERT_TRUE(them.stuck_for_good());
    ASSERT_FALSE(them.is_knocked_out());
    w.enable_fog(FogSettings{});
    Unit& u = w.units[0];
    u.controls.aim = on_it ? Vec2{300, 0} : Vec2{300, 40};
    int parked_at = -1;
    for (int t = 1; t <= 10 * 60; ++t) {
      w.step();
      if (parked_at < 0 && !u.gun_idle.empty() && u.gun_idle[0].away) parked_at = t;
    }
    const TeamVision* sight = w.vision->team(0);
    ASSERT_NE(sight, nullptr);
    EXPECT_FALSE(sight->sees(1)) << "a unit stuck for good is out of the sight lists";
    EXPECT_TRUE(w.sees(0, 1));
    if (on_it) EXPECT_EQ(parked_at, -1);
    else EXPECT_EQ(parked_at, 180);
  }
}

// ---- Owners ----

TEST(WorldStep, GroupsAndBarrelsFollowTheOwners) {
  World w = test::square();
  for (int i = 0; i < 5; ++i) w.add_unit(Unit("u", 0, Brain{}, light_tank(), Pose{{10.0 * i, 0}, 0}));
  const std::vector<Owner> owners = {
      Owner{Owner::Unit{3, Part{Part::Hull{}}}}, Owner{Owner::Unit{3, Part{Part::Gun{1}}}},
      Owner{Owner::Obstacle{2}}, Owner{Owner::Unit{1, Part{Part::Gun{9}}}}, Owner{Owner::Unit{2, Part{Part::Gun{0}}}}};
  EXPECT_EQ(w.groups(owners), (std::vector<std::uint32_t>{3, 3, 7, 1, 2}));
  const std::vector<Barrel> barrels = w.barrels(owners);
  ASSERT_EQ(barrels.size(), 2u);
  EXPECT_EQ(barrels[0].target, 1u);
  EXPECT_EQ(barrels[0].seed, (std::uint64_t{3} << 32) | 1);
  EXPECT_EQ(barrels[0].outer_diameter, 1.6 * light_tank().guns[1].gun.caliber);
  EXPECT_EQ(barrels[1].target, 4u);
}

TEST(WorldStep, HitTargetsLeaveOutTheShooterClearedUnitsAndWater) {
  World w = test::square();
  for (int i = 0; i < 3; ++i) w.add_unit(Unit("u", 0, Brain{}, light_tank(), Pose{{10.0 * i, 0}, 0}));
  w.units[2].cleared = true;
  w.obstacles.push_back(Obstacle::block({50, 0}, 2, 2, 0, MaterialId{3}));
  const std::vector<Vec2> pond = {{60, 0}, {64, 0}, {64, 4}, {60, 4}};
  w.obstacles.push_back(Obstacle::water_(pond));
  const HitTargets t = w.targets_among(std::size_t{0});
  const std::size_t parts = light_tank().parts.size();
  ASSERT_EQ(t.targets.size(), parts + 1);
  EXPECT_EQ(t.owners.size(), t.targets.size());
  EXPECT_EQ(t.wounds.size(), t.targets.size());
  EXPECT_EQ(t.owners[0], (Owner{Owner::Unit{1, Part{Part::Hull{}}}}));
  EXPECT_EQ(t.owners.back(), (Owner{Owner::Obstacle{0}}));
}

TEST(WorldStep, ShotPointsMoveWithTheirUnit) {
  World w = test::square();
  w.add_unit(Unit("u", 0, Brain{}, light_tank(), Pose{{10, 0}, 0.0}));
  Shot s;
  s.unit_poses = {w.units[0].pose};
  const Vec2 mark{12, 1};
  EXPECT_EQ(s.carried(std::nullopt, mark, w.units), mark);
  EXPECT_EQ(s.carried(std::uint64_t{3}, mark, w.units), mark);
  // The unit has since gone 2 m forward and turned a quarter.
  w.units[0].pose = Pose{{12, 0}, std::numbers::pi / 2};
  const Vec2 moved = s.carried(std::uint64_t{0}, mark, w.units);
  EXPECT_NEAR(moved.x, 11.0, 1e-12);
  EXPECT_NEAR(moved.y, 2.0, 1e-12);
}

}  // namespace
}  // namespace sim

// Guns fire: triggers and their shares, the gun layer at his post, readiness,
// the seeds and errors of the shells, reloads and clips, fuses set by aim,
// recoil strikes and the barrel check.

#include <gtest/gtest.h>

#include <numbers>

#include "sim/crew/layout.hpp"
#include "sim/nav/turret_floor.hpp"
#include "tests/sim/world/weapons_fixtures.hpp"

namespace sim {
namespace {

// A manned light tank at the origin, aiming east, its triggers pulled.
World armed(Brain brain = Brain{Brain::Player{}}) {
  World w = test::square();
  Unit u = test::manned("gun", 0, brain, test::light_tank(), Pose{{0, 0}, 0.0});
  // Both triggers are held, so the tank's two guns, mounts 0 and 1, fire in the same call; a test
  // that wants a single shot clears fire_secondary.
  u.controls.fire = u.controls.fire_secondary = true;
  u.controls.aim = Vec2{100, 0};
  w.add_unit(std::move(u));
  return w;
}

// Gives the mount of each shell in flight, in the order they were fired. The shooter is left out,
// so the list tells guns apart only while one unit is firing.
std::vector<std::uint64_t> guns_fired(const World& w) {
  std::vector<std::uint64_t> out;
  for (const Flying& f : w.flying) out.push_back(f.mount);
  return out;
}

TEST(Firing, TriggeredCrewedReadyGunsFireAndAreAccounted) {
  World w = armed();
  // Counted before firing, since the shot itself takes the round. Two guns fire below but this
  // count falls by just one, because the second gun's round goes by another name.
  const std::uint32_t rounds = w.units[0].count_rounds(w.units[0].shells[0]->name, false);
  w.fire_guns();
  ASSERT_EQ(guns_fired(w), (std::vector<std::uint64_t>{0, 1}));
  const Flying& f = w.flying[0];
  EXPECT_EQ(f.shooter, 0u);
  EXPECT_EQ(f.shell.name, w.units[0].shells[0]->name);
  EXPECT_EQ(f.speed, f.shell.muzzle_velocity);
  EXPECT_EQ(f.pos, f.origin);
  EXPECT_NEAR(geom::length(f.dir), 1.0, 1e-12);
  EXPECT_EQ(w.shots_fired, 2u);
  EXPECT_GT(w.units[0].reload[0], 0.0);
  EXPECT_EQ(w.units[0].count_rounds(f.shell.name, false), rounds - 1);
  // Reloading: nothing more fires.
  w.flying.clear();
  // Both triggers are still held and the list was emptied, so a shell here could only come from a
  // gun that ignored its reload.
  w.fire_guns();
  EXPECT_TRUE(w.flying.empty());
}

TEST(Firing, NoTriggerNoLayerNoRoundNoShot) {
  World w = armed();
  w.units[0].controls.fire = w.units[0].controls.fire_secondary = false;
  w.fire_guns();
  EXPECT_TRUE(w.flying.empty());

  World walking = armed();
  // A path still to walk is enough to take the layer off his gun, even though he has not moved
  // yet.
  for (CrewMember& m : walking.units[0].crew_members)
    if (std::holds_alternative<Task::Lay>(m.task.value)) m.path = {Vec2{1, 1}};
  walking.fire_guns();
  EXPECT_TRUE(walking.flying.empty());

  World broken = armed();
  // One broken gun drops out alone; mount 1 keeps firing on the same triggers.
  broken.units[0].guns[0].broken = true;
  broken.fire_guns();
  EXPECT_EQ(guns_fired(broken), (std::vector<std::uint64_t>{1}));

  World out = armed();
  // The member list stays as it was; the unit's own counts are what silence the guns here.
  out.units[0].stores.casualties = 1;
  out.units[0].crew = 0;
  out.fire_guns();
  EXPECT_TRUE(out.flying.empty());
}

TEST(Firing, ALesserGunAnswersItsGunnerOnlyWithLesser) {
  World w = armed(Brain{Brain::Hunter{AiSkill::Normal}});
  TurretGunner t;
  t.mount = 0;
  t.fire = true;
  // One order for mount 0 covers both guns. With lesser unset, a gun must reach 0.6 × 37 = 22.2 mm
  // to answer it.
  w.units[0].ai.turrets = {t};
  w.fire_guns();
  EXPECT_EQ(guns_fired(w), (std::vector<std::uint64_t>{0}));  // 7.92 mm is under 0.6 of 37 mm

  World both = armed(Brain{Brain::Hunter{AiSkill::Normal}});
  t.lesser = true;
  both.units[0].ai.turrets = {t};
  both.fire_guns();
  EXPECT_EQ(guns_fired(both), (std::vector<std::uint64_t>{0, 1}));

  World none = armed(Brain{Brain::Hunter{AiSkill::Normal}});
  // The unit's own triggers are still pulled from armed(), so this shows that a Hunter's guns
  // follow the turret's order and not those controls.
  t.fire = false;
  none.units[0].ai.turrets = {t};
  none.fire_guns();
  EXPECT_TRUE(none.flying.empty());
}

TEST(Firing, WithoutScatterTwinsFireTheSameShellsButTheirSeeds) {
  World w = armed();
  // A full copy, taken before anything fires, so both tanks start with the same loaded guns, aim
  // and rounds.
  Unit twin = w.units[0];
  twin.name = "twin";
  twin.pose.pos = twin.pose.pos + Vec2{0.0, 20.0};  // clear of the other's barrels
  w.add_unit(std::move(twin));
  w.no_scatter = true;
  w.fire_guns();
  // Shells are listed unit by unit: 0 and 1 belong to the first tank, 2 and 3 to its twin, so 0
  // and 2 come from the same gun.
  ASSERT_EQ(w.flying.size(), 4u);
  EXPECT_EQ(w.flying[0].dir, w.flying[2].dir);
  EXPECT_EQ(w.flying[0].dir, (Vec2{1.0, 0.0}));
  EXPECT_NE(w.flying[0].seed, w.flying[2].seed);
  EXPECT_NE(w.flying[0].seed, w.flying[1].seed);
  // With scatter the error is small and the seeds are the same draws.
  World s = armed();
  s.fire_guns();
  EXPECT_NE(s.flying[0].dir, (Vec2{1.0, 0.0}));
  EXPECT_LT(std::fabs(s.flying[0].dir.y), 0.05);
  // This world has no twin and has scatter on, yet the seed matches: neither changes the draw for
  // the first tank's first gun.
  EXPECT_EQ(s.flying[0].seed, w.flying[0].seed);
}

TEST(Firing, ClipsAndDamagedGunsReload) {
  World w = armed();
  Unit& u = w.units[0];
  u.stores.ammo_limited = false;
  u.vehicle.guns[0].gun.feed = Feed{Feed::Clip{5}};
  // Three rounds in the clip: the shot leaves two, so the gun waits just the short interval
  // between rounds.
  u.clip[0] = 3;
  w.fire_guns();
  EXPECT_EQ(u.clip[0], 2u);
  EXPECT_EQ(u.reload[0], u.cycle(0).interval);
  EXPECT_EQ(u.gun_service[0].ram, 0.0);
  // The reload is cleared by hand in place of waiting, or the gun would not be ready to fire
  // again.
  u.reload[0] = 0.0;
  // The last round of the clip: the count goes back to 5 at once while the whole reload is still
  // to run, so a full count does not mean a ready gun.
  u.clip[0] = 1;
  w.fire_guns();
  EXPECT_EQ(u.clip[0], 5u);
  EXPECT_EQ(u.reload[0], u.cycle(0).time);

  World d = armed();
  Unit& v = d.units[0];
  v.stores.ammo_limited = false;
  v.guns[0].health = 0.5;
  d.fire_guns();
  // Health 0.5 gives working order (2 - 0.5) × 0.5 = 0.75, so the reload takes a third longer.
  EXPECT_DOUBLE_EQ(v.reload[0], v.cycle(0).time / 0.75);
}

TEST(Firing, FusesSetByAimAreSetForTheFlight) {
  World w = armed();
  Unit& u = w.units[0];
  Shell timed = *u.shells[0];
  timed.fuse = Fuse{Fuse::Timed{5.0, true, 0.0}};
  timed.muzzle_velocity = 1.0;  // too slow to step: range / speed
  u.shells[0] = timed;
  u.controls.aim = Vec2{50, 0};
  w.fire_guns();
  const auto* fuse = std::get_if<Fuse::Timed>(&w.flying.at(0).shell.fuse.value);
  ASSERT_TRUE(fuse);
  const Vec2 muzzle = u.vehicle.muzzle(0, u.pose, u.mounts[0].angle)->first;
  // The 5 s the fuse started with is replaced by the flight time to the aim point, measured from
  // the muzzle and not from the tank's centre.
  EXPECT_DOUBLE_EQ(fuse->time_s, geom::length(Vec2{50, 0} - muzzle) / 1.0);

  World far = armed();
  Unit& f = far.units[0];
  timed.muzzle_velocity = 600.0;
  timed.diameter = 0.0;  // no drag: 600 m in a second
  f.shells[0] = timed;
  f.controls.aim = Vec2{5000, 0};
  far.fire_guns();
  // Without drag, 5000 m at 600 m/s would take about 8.3 s. The fuse gets 1 s, or 600 m of flight,
  // so an aim point that far off does not set the time in full.
  EXPECT_NEAR(std::get<Fuse::Timed>(far.flying.at(0).shell.fuse.value).time_s, 1.0, 1e-9);
}

TEST(Firing, ABarrelReachingIntoAVehicleStrikesAtOnce) {
  World w = armed();
  // A hulk against the muzzle.
  const Unit& u = w.units[0];
  // Muzzle and barrel length are copied out before the hulk is added; u is not used after that, as
  // adding a unit may move the others in memory.
  const Vec2 muzzle = u.vehicle.muzzle(0, u.pose, u.mounts[0].angle)->first;
  const double barrel = u.vehicle.guns[0].gun.barrel_length;
  w.add_unit(Unit("hulk", 1, Brain{Brain::Dummy{}}, test::light_tank(), Pose{muzzle + Vec2{2.3, 0.0}, 0.0}));
  w.units[0].controls.fire_secondary = false;
  w.fire_guns();
  // The shell never enters flight: its strike is worked out within fire_guns and goes straight to
  // the shots.
  EXPECT_TRUE(w.flying.empty());
  ASSERT_EQ(w.shots.size(), 1u);
  EXPECT_EQ(w.shots[0].shooter, 0u);
  ASSERT_FALSE(w.shots[0].result.segments.empty());
  // The hulk's rear lies 0.19 m short of the muzzle: the shell meets it
  // inside the barrel's reach, the search having started behind its rear end.
  const double start = w.shots[0].result.segments[0].a.x;
  EXPECT_LT(start, muzzle.x - 0.15);
  EXPECT_GT(start, muzzle.x - barrel);
}

TEST(Recoil, TheBreechStrikesWhoeverStandsBehindIt) {
  World w = armed();
  Unit& u = w.units[0];
  // Two members into the recoil zone, the hull frame at rest.
  const auto zone = nav::recoil_path(u.vehicle, 0);
  ASSERT_TRUE(zone);
  const Vec2 mid = geom::box_centre(*zone);
  const CrewLayout* layout = u.vehicle.crew_layout_cache->ready();
  const bool turret_floor = layout && layout->crewed_floor(0);
  for (std::size_t k : {1u, 3u}) {
    u.crew_members[k].pos = mid;
    // A member on a turret floor is also placed in the turret's own frame: offset from the pivot,
    // turned back by the mount's angle. It has to describe the same spot as pos.
    if (turret_floor) u.crew_members[k].aboard = Aboard{0, (mid - u.vehicle.mounts[0].pivot).rotated(-u.mounts[0].angle)};
    else u.crew_members[k].aboard.reset();
  }
  // The blow takes 0.5, as the other member's fall from full health shows, so 0.2 is too little to
  // survive it.
  u.crew_members[3].health = 0.2;
  w.recoil_strikes(0, 0);
  ASSERT_GE(w.log.size(), 2u);
  EXPECT_EQ(w.log[0].text, "gun: " + crew::describe(u.crew_members[1].role, u.vehicle) +
                               " struck by the recoil of the " + u.vehicle.gun_name(0));
  EXPECT_EQ(w.log[1].text, "gun: " + crew::describe(u.crew_members[3].role, u.vehicle) +
                               " killed by the recoil of the " + u.vehicle.gun_name(0));
  EXPECT_DOUBLE_EQ(u.crew_members[1].health, 0.5);
  // The dead are not struck again.
  const std::size_t lines = w.log.size();
  u.crew_members[1].health = 0.0;
  // Health and state are set together so that he is dead by either measure; member 3 already died
  // in the first strike.
  u.crew_members[1].state = MemberState::dead;
  w.recoil_strikes(0, 0);
  EXPECT_EQ(w.log.size(), lines);
}

}  // namespace
}  // namespace sim

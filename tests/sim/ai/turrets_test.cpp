// The turret queries and the commander's gunners: manned mounts, fighting
// guns, threat weights, the order of assignment, the heading that brings
// the mounts to bear, and a gunner laying and firing.

#include <gtest/gtest.h>

#include <numbers>

#include "sim/ai/driver.hpp"
#include "sim/ai/gunnery.hpp"
#include "sim/ai/turrets.hpp"
#include "sim/fittings/drivetrain.hpp"
#include "tests/sim/ai/ai_fixtures.hpp"

namespace sim {
namespace {

using test::light_tank;

using test::gun_of;

// Walks the light tank's one mount through three calibre set-ups. The mount's main gun counts in
// each of them; the second gun is added only when it is large enough and a man serves the mount.
TEST(Turrets, MannedMountsAndFightingGuns) {
  Vehicle v = light_tank();
  const std::size_t main = gun_of(v, 0.037);
  const std::size_t mg = gun_of(v, 0.00792);
  Unit u("u", 0, Brain{}, v, Pose{});
  EXPECT_EQ(turrets::manned_mounts(u), (std::vector<std::size_t>{0}));
  EXPECT_EQ(turrets::fighting_guns(u), (std::vector<std::size_t>{main}));

  // A 25 mm secondary gun beside the 37 mm one counts while the mount is manned.
  v.guns[mg].gun.caliber = 0.025;
  Unit big("u", 0, Brain{}, v, Pose{});
  auto fighting = turrets::fighting_guns(big);
  // The test fixes no order for the guns in the result, so both lists are sorted before they are
  // compared.
  std::sort(fighting.begin(), fighting.end());
  std::vector<std::size_t> both{main, mg};
  std::sort(both.begin(), both.end());
  EXPECT_EQ(fighting, both);
  // Handing the mount to automatic fire leaves it unmanned. The 25 mm gun then drops out although
  // it is above the secondary limit, while the 37 mm gun stays.
  big.auto_ = AutoTurrets::with_modes(std::vector<MountMode>{MountMode::Automatic});
  EXPECT_TRUE(turrets::manned_mounts(big).empty());
  EXPECT_EQ(turrets::fighting_guns(big), (std::vector<std::size_t>{main}));

  // 15 mm is below the 19.5 mm a secondary gun needs, even as the larger of its mount.
  v.guns[mg].gun.caliber = 0.015;
  // Now neither gun is larger than the other, and the mount still yields one. The limit therefore
  // screens a further gun, not the mount's first.
  v.guns[main].gun.caliber = 0.015;
  EXPECT_EQ(turrets::fighting_guns(Unit("u", 0, Brain{}, v, Pose{})), (std::vector<std::size_t>{main}));
}

TEST(Turrets, ThreatsWeighNearnessArmourGotThroughAndAGunLaidOnTheUnit) {
  World w = test::square();
  w.add_unit(Unit("me", 0, Brain{}, light_tank(), Pose{{0, 0}, 0.0}));
  w.add_unit(Unit("near", 1, Brain{}, light_tank(), Pose{{4, 30}, 0.0}));
  w.add_unit(Unit("far", 1, Brain{}, light_tank(), Pose{{140, 0}, 0.0}));
  w.add_unit(Unit("far, facing", 1, Brain{}, light_tank(), Pose{{140, -5}, std::numbers::pi}));
  // With every gun empty no round adds to a weight, which leaves the flat 0.2 used in the expected
  // value below.
  for (Unit& u : w.units)
    for (auto& s : u.shells) s.reset();
  const Vec2 c = w.units[0].com();
  const auto enemies = ai::visible_enemies(w, 0, c);
  const auto list = turrets::threats(w, 0, enemies);
  ASSERT_EQ(list.size(), 3u);
  const auto weight_of = [&](std::size_t unit) {
    for (const turrets::Threat& t : list)
      if (t.unit == unit) return t.weight;
    // No expected weight is negative, so a unit missing from the list fails the comparison.
    return -1.0;
  };
  // Nearness times menace. The first enemy stands 30.3 m off: (40 / 30.3 + 1) * 0.2 is about 0.46.
  // At 140 m the same sum gives about 0.26. Below 10 m the distance counts as 10, which caps the
  // first factor at 5.
  const auto expected = [&](std::size_t j, double aimed) {
    const double d = geom::length(w.units[j].com() - c);
    return (40.0 / std::max(d, 10.0) + 1.0) * (0.2 * aimed);
  };
  EXPECT_DOUBLE_EQ(weight_of(1), expected(1, 1.0));
  EXPECT_DOUBLE_EQ(weight_of(2), expected(2, 1.0));
  // This enemy is turned by pi and so points its gun back at the unit, which brings the factor
  // 1.5; the other two point along +x, away from it.
  EXPECT_DOUBLE_EQ(weight_of(3), expected(3, 1.5));
  // A loaded gun adds every 5 cm of steel it gets through.
  w.units[2].shells[gun_of(light_tank(), 0.037)] = light_tank().guns[gun_of(light_tank(), 0.037)].rounds.front();
  // The right-hand side still reads the list made while the guns were empty, so it is the weight
  // before loading. Index 1 relies on the threats coming in unit order, without unit 0.
  EXPECT_GT(turrets::threats(w, 0, enemies)[1].weight, weight_of(2) * 1.5);
}

// The two healths lie on either side of the one-minute limit: an engine at 0.4 is back soon enough
// to keep its vehicle on the list, one at 0.39 is not.
TEST(Turrets, AnEnemyThatWillNotDriveWithinAMinuteIsNoThreat) {
  const struct {
    double health;
    bool kept;
  } cases[] = {{0.4, true}, {0.39, false}};
  for (const auto& c : cases) {
    World w = test::square();
    w.add_unit(Unit("me", 0, Brain{}, light_tank(), Pose{}));
    Unit e("engine hit", 1, Brain{}, light_tank(), Pose{{50, 0}, 0.0});
    e.engines[0] = Component{c.health, true};
    e.crew = 1;
    for (double& kg : e.stores.scrap) kg = 100.0;
    // The engine must have a repair time at all, so that the case turns on how long it takes. The
    // failure message below also dereferences this value.
    ASSERT_TRUE(e.engine_back_in());
    w.add_unit(std::move(e));
    const auto list = turrets::threats(w, 0, ai::visible_enemies(w, 0, w.units[0].com()));
    EXPECT_EQ(list.size(), c.kept ? 1u : 0u) << "back in " << *w.units[1].engine_back_in() << " s";
  }
  // A vehicle without engines always stays.
  World w = test::square();
  w.add_unit(Unit("me", 0, Brain{}, light_tank(), Pose{}));
  Vehicle pillbox = light_tank();
  pillbox.engines.clear();
  w.add_unit(Unit("pillbox", 1, Brain{}, pillbox, Pose{{50, 0}, 0.0}));
  EXPECT_EQ(turrets::threats(w, 0, ai::visible_enemies(w, 0, w.units[0].com())).size(), 1u);
}

TEST(Turrets, GunnersChooseInOrderOfTheirLargestCalibre) {
  Vehicle v = light_tank();
  v.mounts.resize(3, v.mounts[0]);
  v.guns.resize(3, v.guns[0]);
  const double calibres[3] = {0.075, 0.075, 0.105};
  for (std::size_t k = 0; k < 3; ++k) {
    // The copied mounts still carry the first one's gun list. Mount and gun must name each other,
    // or the three gunners would not get calibres of their own.
    v.mounts[k].guns = {k};
    v.guns[k].mount = k;
    v.guns[k].gun.caliber = calibres[k];
  }
  Unit u;
  u.vehicle = v;
  std::vector<TurretGunner> gunners(3);
  for (std::size_t k = 0; k < 3; ++k) gunners[k].mount = k;
  // The result holds places in the gunner list, not mount numbers: the 105 mm gunner at place 2
  // first, then the two 75 mm ones as they stand.
  EXPECT_EQ(turrets::assign_order(u, gunners), (std::vector<std::size_t>{2, 0, 1}));
  std::swap(gunners[0], gunners[2]);
  // After the swap place 1 holds mount 1 and place 2 holds mount 0, both of 75 mm. The tie goes by
  // place in the list, not by mount number.
  EXPECT_EQ(turrets::assign_order(u, gunners), (std::vector<std::size_t>{0, 1, 2}));
}

TEST(Turrets, HeadingIsNoneWithoutEnemiesOrWithATurretThatTurnsAllRound) {
  World w = test::square();
  w.add_unit(Unit("me", 0, Brain{}, light_tank(), Pose{}));
  EXPECT_FALSE(turrets::heading(w, 0, std::nullopt));
  w.add_unit(Unit("enemy", 1, Brain{}, light_tank(), Pose{{-60, 20}, 0.0}));
  // The enemy is behind the hull, at about 162 degrees, yet a mount with full traverse reaches it
  // without any turn of the hull.
  w.units[0].vehicle.mounts[0].traverse = Traverse{0.0, std::numbers::pi, std::numbers::pi, true, false};
  EXPECT_FALSE(turrets::heading(w, 0, std::nullopt));
  // A casemate-like arc of ±20 degrees: the hull is turned to bring it to bear.
  w.units[0].vehicle.mounts[0].traverse = Traverse{0.0, 0.35, 0.35, false, false};
  const auto turned = turrets::heading(w, 0, std::nullopt);
  ASSERT_TRUE(turned);
  const Vec2 to = w.units[1].com() - w.units[0].com();
  // Wrapping makes angles a full turn apart compare as equal. The 0.2 rad allowed is less than the
  // arc's 0.35, so a heading that passes does bring the mount to bear.
  EXPECT_NEAR(mount::wrap(*turned - std::atan2(to.y, to.x)), 0.0, 0.2);
}

// A Hunter facing a still enemy in the open.
World duel(double distance) {
  // The order of adding fixes the indices the tests below rely on: the hunter is unit 0, the
  // target unit 1.
  World w = test::square();
  w.add_unit(test::hunter("hunter", 0, AiSkill::Normal, light_tank(), Pose{{0, 0}, 0.0}));
  w.add_unit(test::manned("target", 1, Brain{Brain::Dummy{}}, light_tank(), Pose{{distance, 0}, 0.0}));
  return w;
}

TEST(Turrets, AGunnerFiresOnlyOnceItsReactionTimeHasPassed) {
  World w = duel(60.0);
  std::optional<double> first_fire;
  // 240 steps of 1/60 s give the gunner four seconds to fire.
  for (int k = 0; k < 240 && !first_fire; ++k) {
    w.step();
    const AiState& s = w.units[0].ai;
    ASSERT_EQ(s.turrets.size(), 1u);
    // The clock has already moved on when the step returns, so one step is taken off to get the
    // time at which the gunner decided.
    if (s.turrets[0].fire) first_fire = w.time - 1.0 / 60.0;
  }
  ASSERT_TRUE(first_fire);
  const TurretGunner& g = w.units[0].ai.turrets[0];
  EXPECT_EQ(g.target, std::optional<std::uint64_t>{1});
  EXPECT_GE(*first_fire - g.seen_since, ai::reaction_time(AiSkill::Normal));
  EXPECT_FALSE(g.lesser) << "60 m is beyond the lesser guns' 45 m";
  EXPECT_EQ(g.draws, 2u) << "one error for the new target, one after the shot";
  // The mount is laid on the gunner's point; the driver's own triggers stay off.
  EXPECT_FALSE(w.units[0].controls.fire);
}

TEST(Turrets, AGunnerWithoutACrewMemberAtTheMountNeverFires) {
  // The next test shows that this same duel at 40 m brings a shot within 240 steps, so the silence
  // here comes from the missing layer and not from range or time.
  World w = duel(40.0);
  for (int k = 0; k < 240; ++k) {
    // The crew tick gives the gun a layer again in every step; the gunner
    // decides before it, so taking him off before each step leaves the
    // mount unmanned when the gunner looks.
    for (CrewMember& m : w.units[0].crew_members)
      if (std::holds_alternative<Task::Lay>(m.task.value)) m.task = Task{};
    w.step();
    ASSERT_FALSE(w.units[0].ai.turrets[0].fire);
  }
  EXPECT_TRUE(w.units[0].ai.turrets[0].aim) << "it still lays the mount";
}

TEST(Turrets, WithinFortyFiveMetresTheLesserGunsFireToo) {
  World w = duel(40.0);
  for (int k = 0; k < 240; ++k) {
    w.step();
    const TurretGunner& g = w.units[0].ai.turrets[0];
    // The flag is checked in the first step that fires; a run without a shot falls through to the
    // failure below.
    if (g.fire) {
      EXPECT_TRUE(g.lesser);
      return;
    }
  }
  FAIL() << "never fired";
}

TEST(Turrets, AGunnerDropsATargetThatCanNoLongerFight) {
  World w = duel(60.0);
  for (int k = 0; k < 30; ++k) w.step();
  ASSERT_EQ(w.units[0].ai.turrets[0].target, std::optional<std::uint64_t>{1});
  w.units[1].stores.burnt_out = true;
  // One step must be enough to clear target, aim and trigger together.
  w.step();
  const TurretGunner& g = w.units[0].ai.turrets[0];
  EXPECT_FALSE(g.target);
  EXPECT_FALSE(g.aim);
  EXPECT_FALSE(g.fire);
}

// Moves unit j along the line from `from` so that its centre of mass lies
// exactly that far away.
void place_at(World& w, std::size_t j, Vec2 from, Vec2 dir, double distance) {
  Unit& u = w.units[j];
  // Shifts the pose by what the centre of mass lacks, without turning the unit. If the centre
  // should be at x = 100 and lies at 0.3, the pose moves by 99.7. The direction must have unit
  // length, or the distance is scaled with it.
  u.pose.pos = u.pose.pos + (from + dir * distance - u.com());
}

// With the present target at 100 m the other must come within 80 m. 85 m keeps the target and 79 m
// changes it; at exactly 80 m the two are level and the unit earlier in the world wins, hence the
// two cases that differ only in order.
TEST(Turrets, AnEasyGunnerSwitchesOnlyToATargetAFifthNearer) {
  for (const auto& [present_at, other_at, other_first, switches] :
       {std::tuple{100.0, 85.0, false, false}, {100.0, 79.0, false, true}, {100.0, 80.0, true, true},
        {100.0, 80.0, false, false}}) {
    World w = test::square();
    w.add_unit(test::hunter("me", 0, AiSkill::Easy, light_tank(), Pose{}));
    w.add_unit(Unit("first", 1, Brain{}, light_tank(), Pose{}));
    w.add_unit(Unit("second", 1, Brain{}, light_tank(), Pose{}));
    const std::size_t other = other_first ? 1 : 2;
    const std::size_t present = other_first ? 2 : 1;
    // Distances are laid out from the mount, not from the centre of mass, since a shift between
    // the two would blur the case at exactly 80 m.
    const Vec2 at = w.units[0].mount_world(0);
    place_at(w, present, at, Vec2{1, 0}, present_at);
    place_at(w, other, at, Vec2::from_angle(0.1), other_at);
    AiState s;
    s.turrets.resize(1);
    // The present target is set by hand in a separate state, so a single call shows the choice
    // without stepping the world.
    s.turrets[0].target = present;
    turrets::assign(w, 0, AiSkill::Easy, s);
    EXPECT_EQ(s.turrets[0].target, switches ? other : present) << other_at;
    EXPECT_FALSE(s.turrets[0].choice) << "Easy gunners choose no aim points";
  }
}

TEST(Turrets, AGunOfTwentyMillimetresEngagesWithinFortyFiveMetresOneOfTwentyFiveWithin360) {
  for (const auto& [calibre, distance, engages] :
       {std::tuple{0.020, 44.0, true}, {0.020, 50.0, false}, {0.025, 50.0, true}, {0.025, 355.0, true}}) {
    Vehicle v = light_tank();
    v.guns[test::gun_of(v, 0.037)].gun.caliber = calibre;
    World w = test::square();
    // Leaves room for the enemy at 355 m inside the square.
    w.half_size = 400.0;
    w.add_unit(test::hunter("me", 0, AiSkill::Normal, v, Pose{}));
    w.add_unit(Unit("enemy", 1, Brain{}, light_tank(), Pose{}));
    place_at(w, 1, w.units[0].mount_world(0), Vec2{1, 0}, distance);
    AiState s;
    s.turrets.resize(1);
    turrets::assign(w, 0, AiSkill::Normal, s);
    EXPECT_EQ(s.turrets[0].target.has_value(), engages) << calibre << " at " << distance;
  }
}

TEST(Turrets, MountRoundIsTheLargestWholeLoadedGunsRound) {
  Vehicle v = light_tank();
  const std::size_t main = test::gun_of(v, 0.037);
  const std::size_t mg = test::gun_of(v, 0.00792);
  v.guns[mg].gun.caliber = 0.075;
  Unit u("u", 0, Brain{}, v, Pose{});
  u.stores.ammo_limited = false;
  // The larger gun borrows the 37 mm round. It only has to be loaded, as the choice goes by the
  // calibre of the gun.
  u.shells[mg] = u.shells[main];
  EXPECT_EQ(turrets::mount_round(u, 0)->first, mg) << "75 mm before 37 mm";
  u.guns[mg].broken = true;
  EXPECT_EQ(turrets::mount_round(u, 0)->first, main);
  // Made whole again so that the empty breech is the one reason left to pass it over.
  u.guns[mg].broken = false;
  u.shells[mg].reset();
  EXPECT_EQ(turrets::mount_round(u, 0)->first, main) << "the 75 mm has no round";
  u.shells[main].reset();
  EXPECT_FALSE(turrets::mount_round(u, 0));
  // Two of 50 mm: the lower index first.
  v.guns[mg].gun.caliber = 0.05;
  v.guns[main].gun.caliber = 0.05;
  Unit even("u", 0, Brain{}, v, Pose{});
  even.stores.ammo_limited = false;
  // Both guns hold the same round, so nothing but the index can settle the tie.
  even.shells[main] = even.shells[mg] = test::stock_round("37 mm AP");
  EXPECT_EQ(turrets::mount_round(even, 0)->first, std::min(main, mg));
}

TEST(Turrets, TheChanceOfGettingThroughHasAFloorWhileTheRunningGearIsWhole) {
  const Unit target("t", 1, Brain{}, test::casemate(), Pose{});
  const Vec2 from = target.com() + Vec2{100, 0};
  const Shell weak = test::stock_round("7.92 mm ball");
  const Shell strong = test::stock_round("105 mm HEAT");
  // The floor needs a round: with none the chance is 0, while even a rifle-calibre ball gets 0.3.
  EXPECT_EQ(turrets::defeat_chance(target, from, nullptr), 0.0);
  EXPECT_EQ(turrets::defeat_chance(target, from, &weak), 0.3);
  EXPECT_EQ(turrets::defeat_chance(target, from, &strong), 1.0);
  Unit tracked_off = target;
  // With the tracks gone the floor goes too, and the weak round's own chance of 0 shows.
  for (Component& t : tracked_off.tracks) t.broken = true;
  EXPECT_EQ(turrets::defeat_chance(tracked_off, from, &weak), 0.0);
}

TEST(Turrets, TwoGunnersShareOutTwoEnemiesAlike) {
  // A second turret like the first, with a smaller gun.
  Vehicle v = light_tank();
  const std::size_t main = test::gun_of(v, 0.037);
  CompiledMount second = v.mounts[0];
  CompiledGun gun = v.guns[main];
  // Both indices are read before the additions, when the list sizes equal the places the new mount
  // and gun will take.
  gun.mount = v.mounts.size();
  gun.gun.caliber = 0.030;
  second.guns = {v.guns.size()};
  second.pivot.x -= 1.0;
  v.mounts.push_back(second);
  v.guns.push_back(gun);
  // Called after both additions, so that it works on the complete lists.
  v.list_parts();
  World w = test::square();
  w.add_unit(test::hunter("me", 0, AiSkill::Hard, v, Pose{}));
  w.add_unit(Unit("a", 1, Brain{}, light_tank(), Pose{}));
  w.add_unit(Unit("b", 1, Brain{}, light_tank(), Pose{}));
  const Vec2 c = w.units[0].com();
  // The enemies mirror each other about the axis, some 5.6 m to either side at 70 m. Neither is
  // nearer, so different targets come from sharing out and not from distance.
  place_at(w, 1, c, Vec2::from_angle(0.08), 70.0);
  place_at(w, 2, c, Vec2::from_angle(-0.08), 70.0);
  AiState s;
  s.turrets.resize(2);
  s.turrets[0].mount = 0;
  s.turrets[1].mount = 1;
  turrets::assign(w, 0, AiSkill::Hard, s);
  ASSERT_TRUE(s.turrets[0].target);
  ASSERT_TRUE(s.turrets[1].target);
  EXPECT_NE(s.turrets[0].target, s.turrets[1].target);
  // Each has an aim point on its own target.
  for (const TurretGunner& g : s.turrets) {
    ASSERT_TRUE(g.choice);
    // An aim point is stored with the unit it belongs to, which must be the gunner's own target
    // after the sharing out.
    EXPECT_EQ(g.choice->target, *g.target);
  }
}

}  // namespace
}  // namespace sim

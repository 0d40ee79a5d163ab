// A unit made from a compiled vehicle: its lists, its crew, its stores, the
// rounds staged at creation, the knock-out rule and its small queries.

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <numbers>

#include "sim/crew/layout.hpp"
#include "sim/fittings/drivetrain.hpp"
#include "sim/fittings/rack.hpp"
#include "sim/fittings/stores.hpp"
#include "tests/sim/world/world_fixtures.hpp"

namespace sim {
namespace {

using test::light_tank;

std::size_t gun_named(const Vehicle& v, double caliber) {
  for (std::size_t g = 0; g < v.guns.size(); ++g)
    if (std::abs(v.guns[g].gun.caliber - caliber) < 1e-9) return g;
  ADD_FAILURE() << "no such gun";
  return 0;
}

TEST(Unit, ListsRunParallelToTheVehicle) {
  const Vehicle& v = light_tank();
  const Unit u("Alpha", 2, Brain{Brain::Hunter{AiSkill::Hard}}, v, Pose{{1, 2}, 0.5});
  EXPECT_EQ(u.mounts.size(), v.mounts.size());
  for (std::size_t m = 0; m < v.mounts.size(); ++m) EXPECT_EQ(u.mounts[m].angle, v.mounts[m].traverse.centre);
  for (const auto* list : {&u.reload}) EXPECT_EQ(list->size(), v.guns.size());
  EXPECT_EQ(u.shells.size(), v.guns.size());
  EXPECT_EQ(u.clip.size(), v.guns.size());
  EXPECT_EQ(u.guns.size(), v.guns.size());
  EXPECT_EQ(u.gun_service.size(), v.guns.size());
  EXPECT_EQ(u.engines.size(), v.engines.size());
  EXPECT_EQ(u.tracks.size(), v.tracks.size());
  EXPECT_EQ(u.wounds.size(), v.parts.size());
  EXPECT_EQ(u.wound_litres.size(), v.parts.size());
  EXPECT_EQ(u.crew, v.crew);
  EXPECT_EQ(u.crew_members.size(), v.crew);
  EXPECT_EQ(u.automation.chains.size(), v.guns.size());
  EXPECT_EQ(u.stores.fuel.size(), v.tanks.size());
  EXPECT_TRUE(u.stores.fuel_limited);
  EXPECT_TRUE(u.stores.ammo_limited);
  EXPECT_EQ(u.ai, AiState{});
  EXPECT_TRUE(u.crew_priorities.is_default());
  EXPECT_TRUE(u.threat_flags.empty());
  // Every gun gets the first round it may switch to.
  for (std::size_t g = 0; g < v.guns.size(); ++g) {
    const auto choices = u.shell_choices(g);
    ASSERT_FALSE(choices.empty());
    EXPECT_EQ(u.shells[g]->name, choices.front().name);
  }
}

TEST(Unit, CrewTakeTheSeatOrderThenSpareSpots) {
  const Vehicle& v = light_tank();
  const Unit u("Alpha", 0, Brain{}, v, Pose{});
  const CrewLayout& layout = crew::layout(v);
  for (std::uint32_t k = 0; k < u.crew_members.size(); ++k) {
    const CrewMember& m = u.crew_members[k];
    EXPECT_EQ(m.id, k);
    EXPECT_EQ(m.health, 1.0);
    EXPECT_EQ(m.state, MemberState::at_station);
    ASSERT_LT(k, layout.order.size());
    const LayoutStation& seat = layout.stations[layout.order[k]];
    EXPECT_EQ(m.station, layout.order[k]);
    EXPECT_EQ(m.role, seat.role);
    EXPECT_EQ(m.pos, seat.pos);
    if (seat.turret) {
      ASSERT_TRUE(m.aboard);
      EXPECT_EQ(m.goal, crew::Goal{*m.aboard});
    } else {
      EXPECT_EQ(m.goal, crew::Goal{crew::Goal::Point{seat.pos}});
    }
  }
}

TEST(Unit, ExtraCrewWithoutSpareSpotsStandAtTheFirstSeat) {
  // A crew count beyond the seats, and a layout with no spare spot: the
  // rule of the spare spots would divide by zero.
  Vehicle v = light_tank();
  v.crew = 9;
  v.crew_layout_cache = std::make_shared<OnceCache<CrewLayout>>();
  CrewLayout layout = crew::layout(light_tank());
  layout.spare_spots.clear();
  (void)v.crew_layout(
      [&](const Vehicle&) { return layout; });
  const Unit u("crowded", 0, Brain{}, v, Pose{});
  ASSERT_EQ(u.crew_members.size(), 9u);
  const Vec2 first = layout.stations[layout.order.front()].pos;
  for (std::size_t k = layout.order.size(); k < 9; ++k) {
    EXPECT_EQ(u.crew_members[k].role, CrewRole{CrewRole::Spare{}});
    EXPECT_FALSE(u.crew_members[k].station);
    EXPECT_FALSE(u.crew_members[k].goal);
    EXPECT_EQ(u.crew_members[k].pos, first);
  }
}

TEST(Unit, ClipEntriesAreCappedAtSixtyAndNeverZero) {
  const struct {
    std::uint32_t rounds;
    std::uint32_t clip;
  } cases[] = {{80, 60}, {0, 1}, {5, 5}, {60, 60}};
  for (const auto& c : cases) {
    Vehicle v = light_tank();
    const std::size_t g = gun_named(v, 0.037);
    v.guns[g].gun.feed = Feed{Feed::Clip{c.rounds}};
    const Unit u("clip", 0, Brain{}, v, Pose{});
    EXPECT_EQ(u.clip[g], c.clip) << c.rounds;
  }
  const Unit u("manual", 0, Brain{}, light_tank(), Pose{});
  EXPECT_EQ(u.clip[gun_named(light_tank(), 0.037)], 1u);
}

// The light tank with its machine gun's round given this stowed mass.
Vehicle machine_gun_round_of(double kg) {
  Vehicle v = light_tank();
  const std::size_t g = gun_named(v, 0.00792);
  for (Shell& s : v.guns[g].rounds) s.round.stowed.mass = kg;
  for (CompiledRack& r : v.racks)
    for (RackRound& e : r.rounds)
      if (e.first.diameter < 0.01) e.first.round.stowed.mass = kg;
  return v;
}

TEST(Unit, LightGunsStageABundleOfRoundsAtCreation) {
  const struct {
    double kg;
    std::uint32_t staged;
  } cases[] = {{0.04, 250}, {0.1, 150}, {5.0, 1}, {6.0, 1}};
  for (const auto& c : cases) {
    const Vehicle v = machine_gun_round_of(c.kg);
    const std::size_t g = gun_named(v, 0.00792);
    const Unit u("mg", 0, Brain{}, v, Pose{});
    ASSERT_TRUE(u.gun_service[g].staged_from) << c.kg;
    EXPECT_EQ(u.gun_service[g].staged, c.staged) << c.kg;
    const auto [rack, entry] = *u.gun_service[g].staged_from;
    EXPECT_EQ(u.stores.rounds[rack][entry], v.racks[rack].rounds[entry].second - c.staged);
    // Staged rounds still count as the unit's, and weigh.
    EXPECT_EQ(u.count_rounds(u.shells[g]->name, true), v.racks[rack].rounds[entry].second);
  }
  // The 37 mm gun takes longer than half a second to load by hand: nothing staged.
  const Unit u("Alpha", 0, Brain{}, light_tank(), Pose{});
  EXPECT_EQ(u.gun_service[gun_named(light_tank(), 0.037)].staged, 0u);
  EXPECT_FALSE(u.gun_service[gun_named(light_tank(), 0.037)].staged_from);
}

TEST(Unit, WithoutRacksAmmunitionIsUnlimitedAndNothingIsStaged) {
  Vehicle v = light_tank();
  v.racks.clear();
  v.tanks.clear();
  const Unit u("free", 0, Brain{}, v, Pose{});
  EXPECT_FALSE(u.stores.ammo_limited);
  EXPECT_FALSE(u.stores.fuel_limited);
  for (const GunService& s : u.gun_service) EXPECT_EQ(s.staged, 0u);
  EXPECT_TRUE(u.engine_can_run());
}

TEST(Unit, ScrapGoesIntoTheBinsOrRidesLoose) {
  const Vehicle& v = light_tank();
  ASSERT_FALSE(v.scrap_bins.empty());
  const Unit binned("bins", 0, Brain{}, v, Pose{});
  EXPECT_EQ(binned.scrap, 0.0);
  double held = 0.0;
  for (double s : binned.stores.scrap) held += s;
  EXPECT_NEAR(held, v.scrap, 1e-9);

  Vehicle loose = v;
  loose.scrap_bins.clear();
  const Unit without("loose", 0, Brain{}, loose, Pose{});
  EXPECT_EQ(without.scrap, v.scrap);
  EXPECT_TRUE(without.stores.scrap.empty());
}

TEST(Unit, KnockOutRule) {
  const Unit fresh("Alpha", 0, Brain{}, light_tank(), Pose{});
  ASSERT_EQ(fresh.engines.size(), 1u);
  EXPECT_FALSE(fresh.is_knocked_out());

  // The only engine broken, crew able, no scrap anywhere, bins intact: out.
  Unit u = fresh;
  u.engines[0] = {0.0, true};
  u.scrap = 0.0;
  for (double& s : u.stores.scrap) s = 0.0;
  EXPECT_TRUE(u.is_knocked_out());
  // One kilogram of scrap to repair it with, and it is not.
  Unit scrap = u;
  scrap.stores.scrap[0] = 1.0;
  EXPECT_FALSE(scrap.is_knocked_out());
  // Nor with a damaged bin.
  Unit bin = u;
  bin.stores.scrap_bins[0].health = 0.5;
  EXPECT_FALSE(bin.is_knocked_out());
  // Out of fuel counts as no engine running.
  Unit dry = fresh;
  for (double& f : dry.stores.fuel) f = 0.0;
  for (double& s : dry.stores.scrap) s = 0.0;
  EXPECT_TRUE(dry.is_knocked_out());
  // Burnt out whatever else holds; casualties with nobody able left.
  Unit burnt = fresh;
  burnt.stores.burnt_out = true;
  EXPECT_TRUE(burnt.is_knocked_out());
  Unit lost = fresh;
  lost.stores.casualties = 2;
  lost.crew = 0;
  EXPECT_TRUE(lost.is_knocked_out());
  // A vehicle without engines and with able crew is never out by immobility.
  Vehicle bare = light_tank();
  bare.engines.clear();
  Unit still("still", 0, Brain{}, bare, Pose{});
  EXPECT_FALSE(still.is_knocked_out());
  EXPECT_FALSE(still.immobile());
}

TEST(Unit, EngineBackInCountsDamageScrapAndCrew) {
  Unit u("Alpha", 0, Brain{}, light_tank(), Pose{});
  EXPECT_FALSE(u.engine_back_in());  // nothing broken
  u.engines[0] = {0.25, true};
  u.crew = 2;
  for (double& s : u.stores.scrap) s = 0.0;
  u.stores.scrap[0] = 50.0;
  ASSERT_TRUE(u.engine_back_in());
  EXPECT_EQ(*u.engine_back_in(), 0.75 * 100.0 / 2.0);
  u.stores.scrap[0] = 40.0;  // 45 kg needed
  EXPECT_FALSE(u.engine_back_in());
}

TEST(Unit, DoorsStartOpenOnlyWhenKeptOpen) {
  Vehicle v = light_tank();
  CompiledDoor d;
  d.travel_time = 1.0;
  d.mode = DoorMode::KeepOpen;
  v.doors = {d, d, d};
  v.doors[1].mode = DoorMode::Auto;
  v.doors[2].mode = DoorMode::KeepClosed;
  const Unit u("doors", 0, Brain{}, v, Pose{});
  ASSERT_EQ(u.doors.size(), 3u);
  EXPECT_EQ(u.doors[0].open, 1.0);
  EXPECT_TRUE(u.doors[0].opening);
  EXPECT_EQ(u.doors[1].open, 0.0);
  EXPECT_EQ(u.doors[2].open, 0.0);
  EXPECT_FALSE(u.doors[2].opening);
}

TEST(Unit, AutomaticTurretsOnlyForMountsWithGuns) {
  EXPECT_FALSE(Unit("manual", 0, Brain{}, light_tank(), Pose{}).auto_);
  Vehicle v = light_tank();
  v.mounts[0].mode = MountMode::Automatic;
  CompiledMount bare = v.mounts[0];
  bare.guns.clear();
  v.mounts.push_back(bare);
  const Unit u("auto", 0, Brain{}, v, Pose{});
  ASSERT_TRUE(u.auto_);
  EXPECT_EQ(u.auto_->modes, (std::vector<MountMode>{MountMode::Automatic, MountMode::Player}));
  EXPECT_EQ(u.auto_->gunners.size(), 2u);
  EXPECT_FALSE(u.auto_->hold_fire);
  // The automatic gunner's aim, not the player's, lays that mount.
  Unit aimed = u;
  aimed.auto_->gunners[0].aim = Vec2{5, 5};
  EXPECT_EQ(aimed.mount_aim(0, Vec2{1, 1}), (Vec2{5, 5}));
  EXPECT_EQ(aimed.mount_aim(1, Vec2{1, 1}), (Vec2{1, 1}));
}

TEST(Unit, ForwardSpeedAndBearings) {
  Unit u("Alpha", 0, Brain{}, light_tank(), Pose{{10, 0}, std::numbers::pi / 2});
  u.velocity = {0.0, 3.0};
  EXPECT_NEAR(u.forward_speed(), 3.0, 1e-12);
  u.velocity = {0.0, -3.0};
  EXPECT_NEAR(u.forward_speed(), -3.0, 1e-12);
  // A point straight ahead of the hull lies at bearing 0 from a pivot on the axis.
  const Vec2 pivot = u.mount_world(0);
  const Vec2 ahead = pivot + Vec2{0.0, 50.0};
  EXPECT_NEAR(u.bearing_from_mount(0, ahead), 0.0, 1e-12);
}

// The hull corners in the world are each corner placed by the pose, to the
// bit, whatever the heading.
TEST(Unit, QuadIsTheOutlinePlacedByThePose) {
  Unit u("Alpha", 0, Brain{}, light_tank(), Pose{});
  for (const Pose& pose : {Pose{{0, 0}, 0.0}, Pose{{12.5, -7.25}, 0.7}, Pose{{-300.1, 44.0}, -2.9},
                           Pose{{1e4, 1e-3}, 31.4159}, Pose{{0.1, 0.2}, -0.0}, Pose{{5, 5}, 1e-300}}) {
    u.pose = pose;
    const geom::Box q = u.quad();
    for (std::size_t i = 0; i < 4; ++i) {
      const Vec2 w = pose.to_world(u.vehicle.outline[i]);
      EXPECT_EQ(std::bit_cast<std::uint64_t>(q[i].x), std::bit_cast<std::uint64_t>(w.x)) << pose.angle << " " << i;
      EXPECT_EQ(std::bit_cast<std::uint64_t>(q[i].y), std::bit_cast<std::uint64_t>(w.y)) << pose.angle << " " << i;
    }
  }
}

TEST(Unit, BodyCountsFuelAndRounds) {
  const Unit full("Alpha", 0, Brain{}, light_tank(), Pose{});
  Unit empty = full;
  double litres = 0.0;
  for (double& f : empty.stores.fuel) {
    litres += f;
    f = 0.0;
  }
  double rounds = 0.0;
  for (std::size_t r = 0; r < empty.stores.rounds.size(); ++r)
    for (std::size_t e = 0; e < empty.stores.rounds[r].size(); ++e) {
      rounds += empty.stores.rounds[r][e] * empty.round_mass(r, e);
      empty.stores.rounds[r][e] = 0;
    }
  const BodyMass a = full.body();
  const BodyMass b = empty.body();
  // Staged rounds still weigh: only the fuel and the racked rounds are gone.
  EXPECT_NEAR(a.mass - b.mass, litres * 0.84 + rounds, 1e-6);
  EXPECT_GT(a.inertia, 0.0);
  // Without tanks or racks the vehicle's own mass properties stand.
  Vehicle bare = light_tank();
  bare.tanks.clear();
  bare.racks.clear();
  EXPECT_EQ(Unit("bare", 0, Brain{}, bare, Pose{}).body(), bare.full_mass);
}

TEST(Unit, BodyOfAVehicleEditedAfterItsCopiesFirstWeighedIsTheEditedOnes) {
  const Unit before("Alpha", 0, Brain{}, light_tank(), Pose{});
  (void)before.body();  // the vehicle's copies now share where its loads sit
  Vehicle edited = light_tank();
  ASSERT_FALSE(edited.tanks.empty());
  ASSERT_FALSE(edited.guns.empty());
  edited.tanks[0].pos.x += 0.25;
  edited.tanks[0].angle += 0.1;
  edited.guns[0].gun.breech_length += 0.05;
  Vehicle fresh = edited;
  fresh.mass_shape_cache = std::make_shared<OnceCache<MassShape>>();
  const Unit shared("Alpha", 0, Brain{}, edited, Pose{});
  const Unit own("Alpha", 0, Brain{}, fresh, Pose{});
  EXPECT_EQ(shared.body(), own.body());
  EXPECT_EQ(shared.breech_point(0), own.breech_point(0));
  EXPECT_NE(shared.body(), before.body());
}

}  // namespace
}  // namespace sim

// Harm to crew: pieces flying past members, blasts with their shielding and
// confinement, deaths, and the casualty lines.

#include <gtest/gtest.h>

#include "tests/sim/world/weapons_fixtures.hpp"

namespace sim {
namespace {

using test::open_segment;

// A segment passing member k of unit 1 at `offset` metres, across the x axis.
TraceSegment past(const Unit& u, std::size_t k, double offset, ProjectileKind kind, double speed, double mass,
                  std::uint32_t projectile = 1) {
  const Vec2 at = u.pose.to_world(u.crew_members[k].pos) + Vec2{0.0, offset};
  return open_segment(projectile, kind, at - Vec2{0.1, 0}, at + Vec2{0.1, 0}, speed, mass);
}

TEST(CrewHarm, PassingPiecesHarmByTheirEnergy) {
  test::Range r;
  Unit& u = r.unit();
  // 0.02 kg at 283 m/s is about 800 J: (800 - 80) / 800 of a life.
  const TraceSegment hard = past(u, 0, 0.1, ProjectileKind::Shell, 283.0, 0.02);
  r.world.harm_crew(std::span(&hard, 1), {}, 1);
  EXPECT_NEAR(u.crew_members[0].health, 1.0 - (0.5 * 0.02 * 283.0 * 283.0 - 80.0) / 800.0, 1e-12);
  EXPECT_EQ(r.world.log.back().text, "target: 1 crew wounded");
  // 89 m/s is below 80 J: nothing.
  const TraceSegment soft = past(u, 1, 0.1, ProjectileKind::Shell, 89.0, 0.02);
  r.world.harm_crew(std::span(&soft, 1), {}, 1);
  EXPECT_EQ(u.crew_members[1].health, 1.0);
  // A jet within 0.25 m always kills; at 0.25 m it does not touch.
  const TraceSegment jets[] = {past(u, 2, 0.25, ProjectileKind::Jet, 10.0, 0.001, 2),
                               past(u, 1, 0.2, ProjectileKind::Jet, 10.0, 0.001, 3)};
  r.world.harm_crew(jets, {}, 1);
  EXPECT_EQ(u.crew_members[2].health, 1.0);
  EXPECT_EQ(u.crew_members[1].health, 0.0);
  EXPECT_EQ(u.crew_members[1].state, MemberState::dead);
  EXPECT_EQ(u.stores.casualties, 1u);
  EXPECT_EQ(u.crew, u.vehicle.crew - 1);
  // A piece in armour (not the open) passes no one.
  TraceSegment inside = past(u, 3, 0.0, ProjectileKind::Shell, 1000.0, 1.0);
  inside.medium = MaterialId{1};
  r.world.harm_crew(std::span(&inside, 1), {}, 1);
  EXPECT_EQ(u.crew_members[3].health, 1.0);
}

TEST(CrewHarm, AFragmentHitsThreeTimesInTen) {
  int hit = 0;
  const int trials = 400;
  test::Range r;
  for (int t = 0; t < trials; ++t) {
    r.unit().crew_members[0].health = 1.0;
    const TraceSegment once = past(r.unit(), 0, 0.2, ProjectileKind::Fragment, 300.0, 0.01);
    r.world.harm_crew(std::span(&once, 1), {}, static_cast<std::uint64_t>(t) * 7919);
    hit += r.unit().crew_members[0].health < 1.0 ? 1 : 0;
  }
  EXPECT_NEAR(hit / static_cast<double>(trials), 0.3, 0.07);
}

TEST(CrewHarm, ALaterSegmentOfTheSamePieceOnlyRaisesItsHarm) {
  // After a ricochet the same fragment passes again: no second draw, and the
  // entry (a miss included) takes the larger harm.
  test::Range r;
  for (std::uint64_t seed = 0; seed < 20; ++seed) {
    r.unit().crew_members[0].health = 1.0;
    const TraceSegment twice[] = {past(r.unit(), 0, 0.2, ProjectileKind::Fragment, 300.0, 0.01),
                                  past(r.unit(), 0, 0.2, ProjectileKind::Fragment, 400.0, 0.01)};
    r.world.harm_crew(twice, {}, seed);
    EXPECT_NEAR(r.unit().crew_members[0].health, 1.0 - (0.5 * 0.01 * 400.0 * 400.0 - 80.0) / 800.0, 1e-12);
  }
}

TEST(CrewHarm, ABlastHarmsByDistanceUnlessArmourShields) {
  test::Range r;
  Unit& u = r.unit();
  // A member outside the hull behind it and a 1 kg charge 0.5 m further out:
  // a clear line, reach 1 m, harm 2 (1 - 0.5).
  u.crew_members[0].health = 1.5;
  u.crew_members[0].pos = {-2.9, 0.0};
  const crew::Burst outside{u.pose.to_world({-3.4, 0.0}), 1.0};
  r.world.harm_crew({}, std::span(&outside, 1), 3);
  EXPECT_NEAR(u.crew_members[0].health, 0.5, 1e-12);
  // A member inside behind the 3 cm rear wall is shielded.
  u.crew_members[1].pos = {-2.3, 0.0};
  const crew::Burst behind{u.pose.to_world({-2.8, 0.0}), 1.0};
  r.world.harm_crew({}, std::span(&behind, 1), 3);
  EXPECT_EQ(u.crew_members[1].health, 1.0);
}

TEST(CrewHarm, AChargeInAClosedHullKillsByConfinementAtAnyDistance) {
  // The light tank's hull is one closed space: a 1 kg charge inside kills a
  // member far from it with chance 1 - exp(-1 / (0.03 × 2 × area)).
  test::Range r;
  const Vehicle& v = r.unit().vehicle;
  const FaceId face = v.hull.arrangement.locate({0.0, 0.0});
  const double area = v.hull.arrangement.faces[face].net_area;
  const double chance = 1.0 - std::exp(-1.0 / (0.03 * std::max(2.0 * area, 1.0)));
  int killed = 0;
  const int trials = 300;
  const Vec2 far{-1.9, -0.7};
  for (int t = 0; t < trials; ++t) {
    test::Range fresh;
    Unit& u = fresh.unit();
    for (std::size_t k = 1; k < u.crew_members.size(); ++k) u.crew_members[k].health = 0.0;
    u.crew = 1;
    u.crew_members[0].pos = far;
    u.crew_members[0].aboard.reset();
    const crew::Burst inside{u.pose.to_world({2.0, 0.5}), 1.0};
    fresh.world.harm_crew({}, std::span(&inside, 1), static_cast<std::uint64_t>(t));
    if (u.crew_members[0].health <= 0.0) {
      ++killed;
      EXPECT_EQ(fresh.world.log.at(0).text, "target: the whole crew is dead");
    }
  }
  EXPECT_NEAR(killed / static_cast<double>(trials), chance, 0.08);
}

TEST(CrewHarm, CasualtyLinesCountKilledAndWounded) {
  test::Range r;
  Unit& u = r.unit();
  ASSERT_EQ(u.crew_members.size(), 4u);
  // Two killed (shells of great energy), one wounded.
  const TraceSegment shots[] = {past(u, 0, 0.0, ProjectileKind::Shell, 1000.0, 1.0, 1),
                                past(u, 1, 0.0, ProjectileKind::Shell, 1000.0, 1.0, 2),
                                past(u, 2, 0.0, ProjectileKind::Shell, 283.0, 0.02, 3)};
  // Far apart so that one segment passes one member only.
  r.world.harm_crew(shots, {}, 5);
  EXPECT_EQ(r.world.log.back().text, "target: 2 crew killed, 1 wounded");
  const TraceSegment last[] = {past(u, 2, 0.0, ProjectileKind::Shell, 1000.0, 1.0, 4),
                               past(u, 3, 0.0, ProjectileKind::Shell, 1000.0, 1.0, 5)};
  r.world.harm_crew(last, {}, 5);
  const std::vector<std::string> lines = r.log_texts();
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[lines.size() - 2], "target: the whole crew is dead");
  EXPECT_EQ(lines.back(), "target is knocked out");
}

TEST(CrewHarm, HurtMemberWithTheHardyUpgrade) {
  test::Range r;
  Unit& u = r.unit();
  u.upgrades.hardy = 1;
  u.crew_members[0].health = 0.4;
  EXPECT_TRUE(u.hurt_member(0, 0.5));  // 0.4 - 0.5 / 1.1 < 0
  EXPECT_EQ(u.crew_members[0].health, 0.0);
  EXPECT_FALSE(u.hurt_member(0, 0.5));  // already down
  EXPECT_FALSE(u.hurt_member(99, 0.5));
  EXPECT_FALSE(u.hurt_member(1, 0.0));
  u.crew_members[1].health = 1.0;
  EXPECT_FALSE(u.hurt_member(1, 0.11));
  EXPECT_DOUBLE_EQ(u.crew_members[1].health, 0.9);
}

// The crew fight on: a jet kills the gunner and the commander is down, and
// the loader, the one left beside the driver, lays the gun while it is
// loaded and loads it when it is empty, so it goes on firing at the point
// the player aims at. Once the gun is ready, it waits hardly at all for him
// (it waited most of the time while he fetched rounds nobody could fire).
TEST(CrewHarm, WithTheGunnerDeadTheLoaderLaysAndLoadsTheGun) {
  for (const Vehicle* v : {&test::casemate(), &test::light_tank()}) {
    World w = test::square();
    w.add_unit(Unit("crew", 0, Brain{Brain::Player{}}, *v, Pose{{0, 0}, 0.0}));
    w.add_unit(Unit("shooter", 1, Brain{Brain::Player{}}, test::light_tank(), Pose{{-60, 0}, 0.0}));
    Unit& u = w.units[0];
    u.controls.aim = Vec2{80.0, 10.0};
    for (int t = 0; t < 30; ++t) w.step();
    const auto member = [&](auto role) {
      for (std::size_t k = 0; k < u.crew_members.size(); ++k)
        if (std::holds_alternative<decltype(role)>(u.crew_members[k].role.value)) return k;
      ADD_FAILURE() << v->name << ": no such member";
      return std::size_t{0};
    };
    const std::size_t gunner = member(CrewRole::Gunner{}), loader = member(CrewRole::Loader{});
    const TraceSegment jet = past(u, gunner, 0.1, ProjectileKind::Jet, 10.0, 0.001);
    w.harm_crew(std::span(&jet, 1), {}, 1);
    ASSERT_EQ(u.crew_members[gunner].health, 0.0) << v->name;
    ASSERT_TRUE(u.hurt_member(member(CrewRole::Commander{}), 2.0)) << v->name;
    ASSERT_EQ(u.crew, 2u) << v->name;
    const auto rounds = [&] {
      std::uint64_t n = 0;
      for (const auto& rack : u.stores.rounds)
        for (std::uint32_t k : rack) n += k;
      return n;
    };
    const std::uint64_t before = rounds();
    u.controls.fire = true;
    bool laid = false, loaded = false;
    int waiting = 0;  // ticks the main gun stood ready while nobody laid it
    for (int t = 0; t < 90 * 60; ++t) {
      w.step();
      const Task& task = u.crew_members[loader].task;
      laid = laid || task == Task{Task::Lay{0}};
      loaded = loaded || task == Task{Task::Load{0}};
      const bool ready = !std::holds_alternative<Breech::Empty>(u.gun_service[0].breech.value) && u.reload[0] <= 0.0;
      waiting += ready && !(task == Task{Task::Lay{0}}) ? 1 : 0;
    }
    EXPECT_TRUE(laid) << v->name;
    EXPECT_TRUE(loaded) << v->name;
    EXPECT_GE(before - rounds(), 3u) << v->name << ": rounds fired in 90 s";
    EXPECT_LE(waiting, 120) << v->name;
  }
}

TEST(CrewHarm, AClearedWreckIsFarAway) {
  test::Range r;
  r.unit().cleared = true;
  for (const Vec2& c : r.unit().solid_outline()) EXPECT_EQ(c, (Vec2{1e15, 1e15}));
}

}  // namespace
}  // namespace sim

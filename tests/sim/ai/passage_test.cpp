// The gunners' quick model of a shot: the stretches a ray crosses through a
// target, the chances of getting through them, and the mounts laid on a point.

#include <gtest/gtest.h>

#include <algorithm>
#include <numbers>

#include "sim/ai/passage.hpp"
#include "tests/sim/ai/ai_fixtures.hpp"
#include "tests/sim/numbers.hpp"

namespace sim {
namespace {


Shell solid(double diameter, double overmatch = 1.0, double ricochet_deg = 70.0) {
  Shell s = test::stock_round("37 mm AP");
  s.diameter = diameter;
  s.overmatch_ratio = overmatch;
  s.ricochet_angle_deg = ricochet_deg;
  return s;
}

aim::Crossing plate(double entry, double length, double capacity, Part part = Part{}) {
  aim::Crossing x;
  x.part = part;
  x.entry = entry;
  x.exit = entry + length;
  x.thickness = length;
  x.capacity = capacity;
  x.ricochet_factor = 1.0;
  return x;
}

const aim::PassGoal any{aim::PassGoal::Any{}};

TEST(Passage, AnEmptyLineOrAFullyHoledPlateCostsNothing) {
  EXPECT_EQ(aim::passage({}, any, solid(0.037), true), (std::pair{1.0, 1.0}));
  EXPECT_EQ(aim::passage({}, any, solid(0.037), false), (std::pair{1.0, 1.0}));
  aim::Crossing holed = plate(1.0, 0.2, 0.001);
  holed.holed = 1.0;
  holed.obliquity = 85.0 * deg;  // would glance off if it counted
  for (const bool gear : {true, false}) EXPECT_EQ(aim::passage(std::vector{holed}, any, solid(0.037), gear), (std::pair{1.0, 1.0}));
}

TEST(Passage, GrazingHitsRicochetUnlessTheRoundOvermatchesThePlate) {
  aim::Crossing x = plate(1.0, 0.02, 10.0);
  x.obliquity = 80.0 * deg;
  // 80 degrees on a plate of factor 1 against a 70 degree round glances
  // off, unless the round is wider than the plate times its overmatch ratio.
  for (const auto& [diameter, ratio, firm] :
       {std::tuple{0.037, 2.0, 0.05}, {0.029, 1.5, 0.05}, {0.031, 1.5, 1.0}, {0.037, 1.5, 1.0}}) {
    EXPECT_NEAR(aim::passage(std::vector{x}, any, solid(diameter, ratio), true).first, firm, 1e-12) << diameter;
  }
  // A material that never deflects still lets a hit beyond 89 degrees glance off.
  x.ricochet_factor = 0.0;
  for (const auto& [angle, firm] : {std::pair{88.9, 1.0}, {89.1, 0.05}}) {
    x.obliquity = angle * deg;
    EXPECT_EQ(aim::passage(std::vector{x}, any, solid(0.037, 0.0), false).first, firm) << angle;
  }
}

TEST(Passage, WithoutGearTheFirstPlateDecides) {
  const Part track{Part::Track{0}};
  const std::vector<aim::Crossing> behind = {plate(1.0, 0.01, 10.0), plate(2.0, 0.4, 10.0, track)};
  const aim::PassGoal reach{aim::PassGoal::Reach{track}};
  EXPECT_EQ(aim::passage(behind, reach, solid(0.037), false), (std::pair{0.0, 0.0}));
  EXPECT_EQ(aim::passage(std::vector{behind[1], behind[0]}, reach, solid(0.037), false), (std::pair{1.0, 1.0}));
}

TEST(Passage, KineticRoundsSpendTheirCapacityAlongTheRay) {
  // One plate whose path along the ray is 0.85, 1 and 1.2 of the capacity.
  for (const auto& [share, firm, soft] : {std::tuple{0.85, 1.0, 1.0}, {1.0, 0.5, 1.0}, {1.2, 0.0, 0.8}}) {
    const auto [f, s] = aim::passage(std::vector{plate(1.0, share * 0.1, 0.1)}, any, solid(0.037), true);
    EXPECT_NEAR(f, firm, 1e-9) << share;
    EXPECT_NEAR(s, soft, 1e-9) << share;
  }
  // Behind the armour the first inner part is reached, whatever it costs.
  const std::vector<aim::Crossing> inside = {plate(1.0, 0.05, 0.1), plate(1.5, 5.0, 0.001, Part{Part::Engine{0}})};
  EXPECT_NEAR(aim::passage(inside, any, solid(0.037), true).first, 1.0, 1e-12);
}

TEST(Passage, AHighExplosiveRoundBurstsOnTheFirstPlate) {
  Shell he = test::stock_round("75 mm HE");
  ASSERT_TRUE(aim::high_explosive(he));
  const Part mount{Part::MountArmour{0}};
  aim::Crossing x = plate(1.0, 0.01, 0.0, mount);
  x.blast = 0.05;  // defeats the 10 mm with a wide margin
  EXPECT_NEAR(aim::passage(std::vector{x}, any, he, true).first, 0.6, 1e-12);
  EXPECT_NEAR(aim::passage(std::vector{x}, aim::PassGoal{aim::PassGoal::Mount{mount}}, he, true).first, 1.0, 1e-12);
}

TEST(Passage, CrossingsThroughALightTank) {
  const Unit u("t", 0, Brain{}, test::light_tank(), Pose{{10, 0}, 0.0});
  const std::vector<Target> targets = u.vehicle.targets_with_doors(u.pose, u.mount_angles(), {});
  const Shell round = solid(0.037);
  // A ray passing beside the tank crosses nothing.
  EXPECT_TRUE(aim::crossings(u, targets, {-20, 10}, {1, 0}, 60, round, 30, 0).empty());
  // One through its middle meets the hull first, in entry order.
  const auto xs = aim::crossings(u, targets, {-20, u.com().y}, {1, 0}, 60, round, 30, 0);
  ASSERT_FALSE(xs.empty());
  EXPECT_TRUE(aim::is_armour(xs.front().part));
  for (std::size_t k = 1; k < xs.size(); ++k) EXPECT_LE(xs[k - 1].entry, xs[k].entry);
  EXPECT_NEAR(xs.front().obliquity, 0.0, 1e-9);
  EXPECT_GT(xs.front().thickness, 0.0);
  // A ray ending inside the first plate leaves it open at its end.
  const double inside = xs.front().entry + xs.front().thickness / 2.0;
  const auto cut = aim::crossings(u, targets, {-20, u.com().y}, {1, 0}, inside, round, 30, 0);
  ASSERT_EQ(cut.size(), 1u);
  EXPECT_EQ(cut[0].exit, inside);
}

// The ray is turned into each part's frame once per run of parts of one
// heading: with the hull, a turret turned away from it and the hull again,
// the crossings must be those of each part on its own (every other part's
// shape left empty), merged by entry.
TEST(Passage, CrossingsThroughPartsOfDifferentHeadingsAreEachPartsOwn) {
  const Hull empty;
  const Shell round = solid(0.037);
  for (const auto& [heading, turret] : {std::pair{0.0, 0.0}, {0.4, 1.1}, {-2.5, 0.4}, {3.1, -3.1}}) {
    Unit u("t", 0, Brain{}, test::light_tank(), Pose{{10, 5}, heading});
    for (MountState& m : u.mounts) m.angle = turret;
    const std::vector<Target> targets = u.vehicle.targets_with_doors(u.pose, u.mount_angles(), {});
    for (const double bearing : {0.0, 0.3, 1.9, -2.2}) {
      const Vec2 dir = Vec2::from_angle(bearing);
      for (const double side : {-0.8, 0.0, 0.5}) {
        const Vec2 origin = u.com() - dir * 20.0 + Vec2{-dir.y, dir.x} * side;
        const std::vector<aim::Crossing> all = aim::crossings(u, targets, origin, dir, 40, round, 30, 0.2);
        std::vector<aim::Crossing> merged;
        for (std::size_t i = 0; i < targets.size(); ++i) {
          std::vector<Target> alone = targets;
          for (std::size_t k = 0; k < alone.size(); ++k)
            if (k != i) alone[k].hull = &empty;
          for (const aim::Crossing& x : aim::crossings(u, alone, origin, dir, 40, round, 30, 0.2)) merged.push_back(x);
        }
        std::stable_sort(merged.begin(), merged.end(),
                         [](const aim::Crossing& a, const aim::Crossing& b) { return a.entry < b.entry; });
        EXPECT_FALSE(side == 0.0 && all.empty()) << heading << " " << bearing;
        EXPECT_EQ(all, merged) << heading << " " << turret << " " << bearing << " " << side;
      }
    }
  }
}

// Crossings that leave unread plates unmeasured, and walks taken only as far
// as the passage reads, must give every passage the same two chances as
// crossings through every plate in full: rounds solid, grazing (a wide
// ricochet angle), explosive and shaped, with and without gear, for every
// goal, on a tank with wounds across some of the rays' entries.
TEST(Passage, PlatesMeasuredOrWalkedOnlyForThePassageGiveTheSameChances) {
  Shell grazing = solid(0.037, 1.5, 20.0);
  const Shell rounds[] = {solid(0.037), grazing, test::stock_round("75 mm HE"), test::stock_round("75 mm AP-cluster"),
                          test::stock_round("75 mm APHE")};
  Unit u("t", 0, Brain{}, test::light_tank(), Pose{{10, 5}, 0.4});
  for (MountState& m : u.mounts) m.angle = 1.1;
  u.wounds.assign(u.vehicle.parts.size(), {});
  // Wounds through the hull's and the turret's armour on a few of the rays.
  for (std::size_t i = 0; i < u.wounds.size() && i < 3; ++i)
    u.wounds[i] = {Wound{{-3.0, 0.2}, {3.0, 0.25}, 0.05}, Wound{{0.5, -3.0}, {0.6, 3.0}, 0.08}};
  const std::vector<Target> targets = u.vehicle.targets_with_doors(u.pose, u.mount_angles(), {});
  std::vector<aim::PassGoal> goals = {any};
  for (const Part& p : u.vehicle.parts) {
    goals.push_back(aim::PassGoal{aim::PassGoal::Reach{p}});
    if (std::holds_alternative<Part::MountArmour>(p.value)) goals.push_back(aim::PassGoal{aim::PassGoal::Mount{p}});
  }
  int unmeasured = 0;
  int holed = 0;
  for (const Shell& round : rounds)
    for (const double bearing : {0.0, 0.3, 1.2, 1.9, -2.2, 3.0})
      for (const double side : {-1.2, -0.6, -0.25, 0.0, 0.2, 0.45, 0.9}) {
        const Vec2 dir = Vec2::from_angle(bearing);
        const Vec2 origin = u.com() - dir * 20.0 + Vec2{-dir.y, dir.x} * side;
        const auto every = aim::crossings(u, targets, origin, dir, 40, round, 30, 0.2);
        for (const aim::Crossing& x : every) holed += x.holed > 0.0 ? 1 : 0;
        for (const bool gear : {true, false}) {
          const auto some = aim::crossings(u, targets, origin, dir, 40, round, 30, 0.2,
                                           gear ? aim::Measure::ForGear : aim::Measure::ForPlain);
          ASSERT_EQ(some.size(), every.size());
          for (std::size_t k = 0; k < some.size(); ++k) {
            aim::Crossing x = some[k];
            if (x.thickness == 0.0 && every[k].thickness != 0.0) {
              ++unmeasured;
              x.thickness = every[k].thickness;
            }
            EXPECT_EQ(x, every[k]) << round.name << " " << bearing << " " << side << " " << k;
          }
          for (const aim::PassGoal& goal : goals) {
            const auto want = aim::passage(every, goal, round, gear);
            EXPECT_EQ(aim::passage(some, goal, round, gear), want) << round.name << " " << gear << " " << bearing << " " << side;
            EXPECT_EQ(aim::passage_along(u, targets, origin, dir, 40, round, 30, 0.2, goal, gear), want)
                << round.name << " " << gear << " " << bearing << " " << side;
            // A ray ending inside the vehicle leaves stretches open at its end.
            EXPECT_EQ(aim::passage_along(u, targets, origin, dir, 21, round, 30, 0.2, goal, gear),
                      aim::passage(aim::crossings(u, targets, origin, dir, 21, round, 30, 0.2), goal, round, gear))
                << round.name << " " << gear << " " << bearing << " " << side;
          }
        }
      }
  EXPECT_GT(unmeasured, 0);
  EXPECT_GT(holed, 0);
}

TEST(Passage, ThreatMaskHasABitForEachMountLaidOnThePointUpToThirtyTwo) {
  Vehicle v = test::light_tank();
  const CompiledMount turret = v.mounts[0];
  while (v.mounts.size() < 34) v.mounts.push_back(turret);
  Unit u("t", 0, Brain{}, v, Pose{});
  for (MountState& m : u.mounts) m.angle = 0.0;
  const Vec2 ahead = u.pose.to_world(turret.pivot + Vec2{50, 0});
  EXPECT_EQ(aim::threat_mask(u, ahead), 0xFFFFFFFFu);
  u.mounts[3].angle = 0.2;
  EXPECT_EQ(aim::threat_mask(u, ahead), 0xFFFFFFF7u);
  for (Component& g : u.guns) g.broken = true;
  EXPECT_EQ(aim::threat_mask(u, ahead), 0u);
}

}  // namespace
}  // namespace sim

// Where a computer gunner aims on its target: keeping a choice while nothing
// that matters changes, the weak spots it weighs, the broken-parts key and
// the gun a commander plans with.

#include <gtest/gtest.h>

#include <algorithm>
#include <numbers>

#include "sim/ai/spread.hpp"
#include "sim/ai/weak_spot.hpp"
#include "sim/core/maths.hpp"
#include "sim/fittings/drivetrain.hpp"
#include "tests/sim/ai/ai_fixtures.hpp"

namespace sim {
namespace {

using std::numbers::pi;

// A Hard shooter 100 m west of a light tank facing north.
World duel() {
  World w = test::square();
  w.add_unit(Unit("shooter", 0, Brain{}, test::light_tank(), Pose{{-100, 0}, 0.0}));
  w.add_unit(Unit("target", 1, Brain{}, test::light_tank(), Pose{{0, 0}, pi / 2}));
  w.time = 10.0;
  return w;
}

aim::ShotPlan plan_of(const World& w, AiSkill skill) {
  const auto gun = aim::main_gun(w.units[0]);
  if (!gun) panic("the shooter has no main gun");
  return aim::ShotPlan{gun->second, 0, w.units[0].com(), 0.001, 0.0015, skill};
}

TEST(WeakSpot, AnEasyShooterOrAMissingTargetGetsNoChoice) {
  const World w = duel();
  EXPECT_FALSE(aim::choose_or_keep_by(w, plan_of(w, AiSkill::Easy), 1, AimMemory{}, std::nullopt, false));
  EXPECT_FALSE(aim::choose_or_keep_by(w, plan_of(w, AiSkill::Hard), 2, AimMemory{}, std::nullopt, false));
  EXPECT_TRUE(aim::choose_or_keep_by(w, plan_of(w, AiSkill::Normal), 1, AimMemory{}, std::nullopt, false));
}

TEST(WeakSpot, AChoiceIsKeptForUnderThreeSecondsWhileNothingChanges) {
  World w = duel();
  const aim::ShotPlan plan = plan_of(w, AiSkill::Hard);
  for (const bool spread : {false, true}) {
    w.time = 10.0;
    const auto made = aim::choose_or_keep_by(w, plan, 1, AimMemory{}, std::nullopt, spread);
    ASSERT_TRUE(made);
    EXPECT_EQ(made->at, 10.0);
    EXPECT_EQ(std::holds_alternative<aim_kind::Spread>(made->kind.value), spread);
    w.time = 12.9;
    EXPECT_EQ(aim::choose_or_keep_by(w, plan, 1, AimMemory{}, made, spread), made);
    // A changed lesson, broken part or round makes a fresh one.
    AimMemory taught;
    taught.lessons = 1;
    EXPECT_EQ(aim::choose_or_keep_by(w, plan, 1, taught, made, spread)->at, 12.9);
    aim::ShotPlan other = plan;
    other.round.name = "another round";
    EXPECT_EQ(aim::choose_or_keep_by(w, other, 1, AimMemory{}, made, spread)->at, 12.9);
    w.time = 13.0;
    EXPECT_EQ(aim::choose_or_keep_by(w, plan, 1, AimMemory{}, made, spread)->at, 13.0);
    // A choice of the other mode is no choice to keep.
    w.time = 10.5;
    EXPECT_EQ(std::holds_alternative<aim_kind::Spread>(
                  aim::choose_or_keep_by(w, plan, 1, AimMemory{}, made, !spread)->kind.value),
              !spread);
  }
}

TEST(WeakSpot, ASideShownNarrowerThanHalfAMetreIsNoCandidate) {
  // The tank faces east; its long sides run along x. Seen from nearly dead
  // ahead, a side shows only sin(angle) of its length.
  World w = duel();
  Unit& t = w.units[1];
  t.pose = Pose{{0, 0}, 0.0};
  const Vehicle& v = t.vehicle;
  const double length = v.outline[1].x - v.outline[0].x;
  // The long sides are sides 0 (corners 0 to 1, south) and 2 (north).
  const auto long_sides = [&](double angle) {
    w.units[0].pose.pos = t.com() + Vec2{maths::cos(angle), maths::sin(angle)} * 100.0;
    std::vector<int> out;
    for (const aim::AimCandidate& c : aim::weak_spots(w, plan_of(w, AiSkill::Normal), 1, AimMemory{}))
      if (const auto* f = std::get_if<aim_kind::Face>(&c.kind.value)) {
        EXPECT_GE(c.width, 0.5);
        if (f->side % 2 == 0) out.push_back(f->side);
      }
    return out;
  };
  EXPECT_TRUE(long_sides(std::asin(0.45 / length)).empty());
  const std::vector<int> seen = long_sides(std::asin(0.55 / length));
  EXPECT_NE(std::find(seen.begin(), seen.end(), 2), seen.end()) << "the north side, shown 0.55 m wide";
}

TEST(WeakSpot, CandidatesFollowThePartsThatAreStillWhole) {
  World w = duel();
  const auto count = [&](AiSkill skill, auto is_kind) {
    int n = 0;
    for (const aim::AimCandidate& c : aim::weak_spots(w, plan_of(w, skill), 1, AimMemory{})) n += is_kind(c.kind) ? 1 : 0;
    return n;
  };
  const auto track = [](const AimKind& k) { return std::holds_alternative<aim_kind::Track>(k.value); };
  const auto engine = [](const AimKind& k) { return std::holds_alternative<aim_kind::Engine>(k.value); };
  const auto mount = [](const AimKind& k) { return std::holds_alternative<aim_kind::Mount>(k.value); };
  EXPECT_EQ(count(AiSkill::Hard, track), static_cast<int>(w.units[1].vehicle.tracks.size()));
  EXPECT_GT(count(AiSkill::Hard, engine), 0);
  EXPECT_EQ(count(AiSkill::Normal, engine), 0) << "only Hard gunners aim at what is inside";
  EXPECT_EQ(count(AiSkill::Normal, mount), 1);
  w.units[1].tracks[0].broken = true;
  EXPECT_EQ(count(AiSkill::Hard, track), 0) << "one track broken: none of them";
  for (Component& g : w.units[1].guns) g.broken = true;
  EXPECT_EQ(count(AiSkill::Normal, mount), 0);
  // Pierced spots are candidates; spots that failed twice are not.
  AimMemory m;
  m.spots = {ai::Spot{1, Vec2{0.5, 0}, 0, true, 99}, ai::Spot{1, Vec2{-0.5, 0}, 2, true, 99}};
  int breaches = 0;
  for (const aim::AimCandidate& c : aim::weak_spots(w, plan_of(w, AiSkill::Normal), 1, m))
    breaches += std::holds_alternative<aim_kind::Breach>(c.kind.value) ? 1 : 0;
  EXPECT_EQ(breaches, 1);
}

TEST(WeakSpot, BehindAWallTheChoiceFallsBackOnTheCentre) {
  World w = duel();
  w.obstacles.push_back(test::wall({-50, 0}, 2, 40));
  const auto c = aim::choose_or_keep_by(w, plan_of(w, AiSkill::Hard), 1, AimMemory{}, std::nullopt, false);
  ASSERT_TRUE(c);
  EXPECT_TRUE(std::holds_alternative<aim_kind::Centre>(c->kind.value));
  EXPECT_EQ(c->half_width, 1.0);
  EXPECT_EQ(c->score, 0.0);
  EXPECT_NEAR(geom::length(w.units[1].pose.to_world(c->local) - w.units[1].com()), 0.0, 1e-9);
}

// Every spot's worth afresh from the public pieces: its rays' median
// (firm, soft) times its hit chance; the best firm score wins, and without
// one the best soft value. The ranking skips rays that cannot change this
// and casts some only when the soft values are needed; for rounds from
// hopeless to strong its choice must be this one.
TEST(WeakSpot, TheChoiceIsTheBestOfEverySpotsRays) {
  World w = duel();
  Unit& t = w.units[1];
  int fallbacks = 0;
  int tried = 0;
  for (const double bearing : {pi, 0.4, 2.0, -1.2, -2.8})
  for (const bool gear_broken : {false, true})
  for (const double mass : {0.001, 0.01, 0.03, 0.06, 0.1, 0.2, 0.4, 0.8, 1.6}) {
    ++tried;
    w.units[0].pose = Pose{Vec2::from_angle(bearing) * 100.0, bearing + pi};
    for (Component& c : t.tracks) c.broken = gear_broken;  // no running gear to aim at: armour alone decides
    for (WheelState& wheel : t.wheels) wheel.part.broken = gear_broken;
    aim::ShotPlan plan = plan_of(w, AiSkill::Hard);
    plan.round.mass = mass;
    const Vec2 com = t.com();
    const double range = geom::length(com - plan.from);
    const Vec2 h = (com - plan.from) * (1.0 / range);
    double reach = 0.0;
    for (const Vec2& c : t.quad()) reach = geom::max_num(reach, geom::length(c - com));
    reach += 2.0;
    const std::vector<Target> targets = t.vehicle.targets_with_doors(t.pose, t.mount_angles(), {});
    const double sigma = aim::spread_against(plan, t);
    struct Worth {
      AimKind kind;
      double firm_score, soft_value;
    };
    std::vector<Worth> worths;
    for (const aim::AimCandidate& c : aim::weak_spots(w, plan, 1, AimMemory{})) {
      const bool gear = std::holds_alternative<aim_kind::Track>(c.kind.value) ||
                        std::holds_alternative<aim_kind::Wheel>(c.kind.value);
      if (gear && geom::dot(c.point - com, h) > 0.0) continue;
      const double half = (plan.round.diameter + c.width) / 2.0;
      const double chance = std::sqrt(geom::max_num(1.0 - maths::exp(-2.0 * half * half / (pi * sigma * sigma)), 0.0));
      const double length = std::holds_alternative<aim::PassGoal::Any>(c.goal.value) ? reach : reach + c.width / 2.0 + 1.0;
      std::vector<std::pair<double, double>> rays;
      for (const double e : c.width > 0.4 ? std::vector{-0.25, 0.0, 0.25} : std::vector{0.0}) {
        const Vec2 origin = c.point + Vec2{-h.y, h.x} * (e * c.width) - h * reach;
        rays.push_back(aim::passage(aim::crossings(t, targets, origin, h, length, plan.round, range, sigma), c.goal,
                                    plan.round, true));
      }
      std::sort(rays.begin(), rays.end());
      worths.push_back({c.kind, chance * rays[rays.size() / 2].first * c.weight, chance * rays[rays.size() / 2].second});
    }
    const Worth* best = nullptr;
    for (const Worth& x : worths)
      if (x.firm_score > 0.0 && (!best || x.firm_score > best->firm_score)) best = &x;
    if (!best) {
      ++fallbacks;
      for (const Worth& x : worths)
        if (!best || x.soft_value > best->soft_value) best = &x;
    }
    const auto made = aim::choose_or_keep_by(w, plan, 1, AimMemory{}, std::nullopt, false);
    ASSERT_TRUE(made && best) << mass;
    EXPECT_EQ(made->kind, best->kind) << mass;
    EXPECT_NEAR(made->score, geom::max_num(best->firm_score, 0.0), 1e-12) << mass;
  }
  EXPECT_GT(fallbacks, 0);
  EXPECT_LT(fallbacks, tried);
}

TEST(WeakSpot, ThePartsKeyCountsBrokenPartsKindByKind) {
  Unit u("car", 0, Brain{}, test::armoured_car(), Pose{});
  ASSERT_GE(u.wheels.size(), 2u);
  EXPECT_EQ(aim::parts_key(u), 0u);
  u.guns[0].broken = true;
  u.wheels[0].part.broken = true;
  u.wheels[1].part.broken = true;
  EXPECT_EQ(aim::parts_key(u), 2097153u);
  if (!u.engines.empty()) {
    u.engines[0].broken = true;
    EXPECT_EQ(aim::parts_key(u), 2097169u);
  }
}

TEST(WeakSpot, TheMainGunIsTheFirstWholeMainGunWithARound) {
  Unit u("t", 0, Brain{}, test::light_tank(), Pose{});
  const std::size_t main = test::gun_of(u.vehicle, 0.037);
  auto gun = aim::main_gun(u);
  ASSERT_TRUE(gun);
  EXPECT_EQ(gun->first, main);
  u.guns[main].broken = true;
  EXPECT_FALSE(aim::main_gun(u)) << "the machine gun is no main gun";
  u.guns[main].broken = false;
  u.shells[main].reset();
  u.stores.ammo_limited = false;
  EXPECT_FALSE(aim::main_gun(u));
}

}  // namespace
}  // namespace sim

// The explosive effect: the charge a round bursts with, the half-the-tries
// rule of the stand-off distances, who counts as hurt in the open, and the
// measurement of a stock high-explosive round.

#include <gtest/gtest.h>

#include "sim/benchmark/blast.hpp"
#include "sim/benchmark/stand.hpp"
#include "sim/design/mount.hpp"
#include "sim/shell/shell_model.hpp"
#include "tests/sim/benchmark/munition_rounds.hpp"

namespace sim::benchmark::munition {
namespace blast_test {

using namespace munition_fixtures;


Shell with_warhead(Warhead w, double mass = 6.0) {
  Shell s;
  s.mass = mass;
  s.warhead = std::move(w);
  return s;
}

TraceSegment piece(std::uint32_t id, ProjectileKind kind, Vec2 a, Vec2 b, double speed, double mass) {
  TraceSegment s;
  s.projectile = id;
  s.kind = kind;
  s.a = a;
  s.b = b;
  s.speed0 = speed;
  s.speed1 = speed;
  s.mass = mass;
  return s;
}

}  // namespace blast_test

using namespace blast_test;

TEST(Blast, TheChargeOfARound) {
  EXPECT_FALSE(charge_of(with_warhead(Warhead{Warhead::Solid{}})));
  EXPECT_FALSE(charge_of(with_warhead(Warhead{Warhead::Explosive{0.0}})));
  EXPECT_FALSE(charge_of(with_warhead(Warhead{Warhead::Explosive{-1.0}})));
  const std::optional<Charge> he = charge_of(with_warhead(Warhead{Warhead::Explosive{0.7}}));
  ASSERT_TRUE(he);
  EXPECT_EQ(he->tnt, 0.7);
  EXPECT_DOUBLE_EQ(he->casing, 5.3);
  Shell heat = with_warhead(Warhead{Warhead::ShapedCharge{5.0}});
  heat.round.own_tnt_kg = 0.3;
  EXPECT_EQ(charge_of(heat)->tnt, 0.3);
  // A carrier whose load outweighs it has no casing left to burst.
  Submunition batch;
  batch.count = 4;
  batch.mirrored = true;
  batch.shell.mass = 1.0;
  Shell carrier = with_warhead(Warhead{Warhead::Cluster{{batch}}}, 5.0);
  carrier.round.own_tnt_kg = 0.1;
  const std::optional<Charge> c = charge_of(carrier);
  ASSERT_TRUE(c);
  EXPECT_EQ(c->casing, 0.0);
}

TEST(Blast, HalfTheTriesAndHarmInTheOpen) {
  std::vector<std::uint32_t> passed(16, 0);
  passed[0] = 2;  // 0.1 m
  passed[1] = 2;  // 0.25 m
  passed[4] = 1;  // 1.0 m: exactly half
  EXPECT_EQ(farthest_passing(passed, 2), 1.0);
  passed[4] = 0;
  EXPECT_EQ(farthest_passing(passed, 2), 0.25);
  EXPECT_FALSE(farthest_passing(std::vector<std::uint32_t>(16, 0), 2));
  EXPECT_FALSE(farthest_passing(std::vector<std::uint32_t>(16, 0), 0));

  const Vec2 p{2.0, 0.0};
  ShotResult burst;
  burst.projectiles = 6;
  // 80 J exactly at P does not count; a little more does.
  burst.segments.push_back(piece(1, ProjectileKind::Fragment, {0.0, 0.1}, {4.0, 0.1}, 16.0, 0.625));
  EXPECT_EQ(harm_chance(burst, p), 0.0);
  burst.segments.push_back(piece(2, ProjectileKind::Fragment, {0.0, -0.2}, {4.0, -0.2}, 16.1, 0.625));
  EXPECT_NEAR(harm_chance(burst, p), 0.3, 1e-12);
  // The same piece again, too far off, or in armour: nothing more.
  burst.segments.push_back(piece(2, ProjectileKind::Fragment, {4.0, -0.2}, {4.0, 0.2}, 32.0, 0.625));
  burst.segments.push_back(piece(3, ProjectileKind::Fragment, {0.0, 0.26}, {4.0, 0.26}, 1000.0, 0.01));
  TraceSegment steel_piece = piece(4, ProjectileKind::Fragment, {0.0, 0.0}, {4.0, 0.0}, 1000.0, 0.01);
  steel_piece.medium = MaterialId{1};
  burst.segments.push_back(steel_piece);
  EXPECT_NEAR(harm_chance(burst, p), 0.3, 1e-12);
  // A jet counts whatever its energy; a segment of no length is its start.
  burst.segments.push_back(piece(5, ProjectileKind::Jet, {2.0, 0.2}, {2.0, 0.2}, 1.0, 1e-6));
  EXPECT_NEAR(harm_chance(burst, p), 1.0 - 0.49, 1e-12);
}

TEST(Blast, WithoutACharge) {
  Ticker ticker;
  bool reported = false;
  ticker.callback = [&](double, std::string_view) { reported = true; };
  std::uint64_t fired = 0;
  const Shell ap = stock_shell("75 mm AP");
  const Cancellable<std::optional<Blast>> b = blast(ap, ap, 0.1, 3, 1, ticker, fired);
  ASSERT_TRUE(b);
  EXPECT_FALSE(*b);
  EXPECT_FALSE(reported);
  EXPECT_EQ(fired, 0u);
}

TEST(Blast, AHighExplosiveRound) {
  Shell he = stock_shell("75 mm HE");
  // One kilogram of TNT: a man within its cube root (1 m) is hurt whatever flies.
  std::get<Warhead::Explosive>(he.warhead.value).filler_kg = 1.0;
  Ticker ticker;
  double last = 0.0;
  ticker.callback = [&](double p, std::string_view label) {
    EXPECT_EQ(label, "explosive effect");
    EXPECT_GE(p, last);
    last = p;
  };
  std::uint64_t fired = 0;
  const Cancellable<std::optional<Blast>> b = blast(he, *arriving(he, 100.0), 0.02, 1, 1, ticker, fired);
  ASSERT_TRUE(b && *b);
  const Blast& x = **b;
  EXPECT_EQ(x.tnt_kg, 1.0);
  EXPECT_EQ(x.crater.n, 1u);
  EXPECT_GT(x.crater.mean, 0.0);
  EXPECT_GT(x.fragments.mean, 0.0);
  ASSERT_TRUE(x.crew);
  EXPECT_GE(*x.crew, 0.75);
  ASSERT_TRUE(x.thin);
  ASSERT_TRUE(x.track);
  EXPECT_EQ(fired, 1u + 16u + 1u + 16u);
  EXPECT_DOUBLE_EQ(last, 1.0);

  // No tries: nothing passes, nothing measured.
  const Cancellable<std::optional<Blast>> none = blast(he, he, 0.02, 0, 1, ticker, fired);
  ASSERT_TRUE(none && *none);
  EXPECT_EQ((*none)->crater.n, 0u);
  EXPECT_FALSE((*none)->crew);
  EXPECT_FALSE((*none)->track);
  EXPECT_FALSE((*none)->thin);
}

}  // namespace sim::benchmark::munition

// What bursts, carriers, jets and perforations throw: spall, fragments,
// casing pieces and sub-munitions with their counts and draws; craters and
// blast; the shaped-charge jet; fuses and the proximity trigger.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

#include "sim/core/maths.hpp"
#include "tests/sim/ballistics/ballistics_fixture.hpp"

namespace sim {
namespace {

using testing::ap_shot;
using testing::he_shell;
using testing::Scene;

constexpr double kPi = std::numbers::pi;

// Draws taken from the shot's generator since it started at `seed`.
std::uint64_t draws(const Sim& sim, std::uint64_t seed) {
  std::uint64_t k = 0;
  // SplitMix64 adds gamma to its state on each draw, so stepping from the seed until the states
  // match counts the draws. The limit ends the loop if the state is not met. Calls that pass 0
  // rely on the default seed being 0.
  for (std::uint64_t state = seed; state != sim.rng.state && k < 100000; state += SplitMix64::gamma) ++k;
  return k;
}

Projectile moving(double diameter, double speed, ProjectileKind kind = ProjectileKind::Shell) {
  Projectile p;
  p.diameter = diameter;
  p.speed = speed;
  p.dir = {1.0, 0.0};
  p.mass = 5.0;
  p.kind = kind;
  p.lanes = 1;
  return p;
}

template <class K>
const Event* last_event(const Sim& sim) {
  // Searches from the back, so the latest event of that kind wins. The pointer refers into the
  // simulation's own event list: it goes stale when events are added, and it is null when there is
  // no match.
  for (auto it = sim.result.events.rbegin(); it != sim.result.events.rend(); ++it)
    if (std::holds_alternative<K>(it->event.value)) return &*it;
  return nullptr;
}

TEST(Spall, PiecesPerPerforation) {
  const Material steel = MaterialTable::standard().materials[1];
  struct Case {
    double diameter;
    ProjectileKind kind;
    std::uint64_t pieces;
    const char* why;
  };
  // The counts fit round(3 + 60 d), d in metres, held between 3 and 10. 0.075 gives 7.5 and so 8,
  // 0.02 gives 4.2 and so 4, 0.12 gives 10.2 and so 10. The jet's 0.0075 is taken as 0.075.
  const std::vector<Case> cases{
      {0.075, ProjectileKind::Shell, 8, "round(7.5): the half rounds away from zero"},
      {0.02, ProjectileKind::Shell, 4, "round(4.2)"},
      {0.12, ProjectileKind::Shell, 10, "capped at 10"},
      {0.005, ProjectileKind::Fragment, 3, "at least 3"},
      {0.0075, ProjectileKind::Jet, 8, "a jet counts ten times its diameter"},
      {0.075, ProjectileKind::Spall, 0, "spall throws no spall"},
  };
  Scene s;
  const SimConfig config;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    // A new simulation for each case restarts the generator at the seed; a shared one would add up
    // the draws of earlier cases.
    Sim sim(s.targets, s.wounds, config);
    sim.spall(moving(c.diameter, 800.0, c.kind), steel, 0.05);
    // Three draws per piece. Counting draws instead of queued pieces also covers pieces that are
    // drawn but then not launched.
    EXPECT_EQ(draws(sim, config.seed), 3 * c.pieces);
  }
  Sim slow(s.targets, s.wounds, config);
  // Just under the threshold of 80 m/s nothing is drawn; exactly 80 m/s, tested next, still throws
  // the full 8 pieces, hence 24 draws.
  slow.spall(moving(0.075, 79.9), steel, 0.05);
  EXPECT_EQ(draws(slow, 0), 0u);
  Sim just(s.targets, s.wounds, config);
  just.spall(moving(0.075, 80.0), steel, 0.05);
  EXPECT_EQ(draws(just, 0), 24u);
  Material dull = steel;
  // A material that sheds no spall must leave the generator untouched, or later draws of the same
  // shot would shift.
  dull.spall_fraction = 0.0;
  Sim none(s.targets, s.wounds, config);
  none.spall(moving(0.075, 800.0), dull, 0.05);
  EXPECT_EQ(draws(none, 0), 0u);
  Projectile old = moving(0.075, 800.0);
  // Generation 4 is the last: it throws nothing further, which bounds the chain of pieces throwing
  // pieces.
  old.generation = 4;
  Sim last(s.targets, s.wounds, config);
  last.spall(old, steel, 0.05);
  EXPECT_EQ(draws(last, 0), 0u);
}

TEST(Spall, SpeedsMassesAndThePlugDepth) {
  const Material steel = MaterialTable::standard().materials[1];
  Scene s;
  const SimConfig config;
  Sim sim(s.targets, s.wounds, config);
  // A diameter of 0.03 gives 3 + 1.8 = 4.8, so 5 pieces, which is why the plug's mass is divided
  // by 5 below.
  sim.spall(moving(0.03, 2000.0), steel, 0.2);
  // The plug is at most two calibres deep: 0.06 m, not 0.2 m.
  const double plug = ((((0.03 * kPi) * 0.03) * 0.25) * steel.spall_fraction) * 0.06 * steel.density;
  ASSERT_FALSE(sim.queue.empty());
  for (const Projectile& piece : sim.queue) {
    EXPECT_GE(piece.speed, 375.0 - 1e-9);
    EXPECT_LT(piece.speed, 1050.0);
    // Each mass varies between 0.6 and 1.4 of an equal share. The lower end can be reached and so
    // gets a rounding allowance, while the upper end is excluded.
    EXPECT_GE(piece.mass, 0.6 * plug / 5 - 1e-15);
    EXPECT_LT(piece.mass, 1.4 * plug / 5);
    EXPECT_EQ(piece.kind, ProjectileKind::Spall);
    EXPECT_EQ(piece.generation, 1);
    // The piece is treated as a sphere: m = density × π d³ / 6, solved for d.
    EXPECT_NEAR(piece.diameter, std::cbrt(piece.mass * 6 / (steel.density * kPi)), 1e-12);
  }
}

TEST(Fragments, CountsAndDraws) {
  Scene s;
  const SimConfig config;
  struct Case {
    double filler, mass;
    std::uint64_t fragments;
  };
  // The counts fit 8 + 40 per kg of filler, held to 48: 0.1 kg gives 12, none gives 8, and 1.5 kg
  // would give 68.
  for (const Case c : {Case{0.1, 6.0, 12}, Case{0.0, 6.0, 8}, Case{1.5, 20.0, 48}}) {
    SCOPED_TRACE(c.filler);
    Sim sim(s.targets, s.wounds, config);
    Projectile p = moving(0.1, 300.0);
    p.mass = c.mass;
    const std::uint32_t launched = sim.throw_fragments(p, c.filler, 0.0);
    // One draw for the burst as a whole, then three per fragment; 12 fragments take 37.
    EXPECT_EQ(draws(sim, 0), 1 + 3 * c.fragments);
    // Without filler the draws are checked, but not how many fragments were launched.
    if (c.filler > 0) {
      EXPECT_EQ(launched, c.fragments);
    }
    for (const Projectile& f : sim.queue) {
      EXPECT_EQ(f.kind, ProjectileKind::Fragment);
      EXPECT_EQ(f.generation, 1);
      EXPECT_NEAR(f.diameter, std::cbrt(f.mass * 6 / (7850 * kPi)), 1e-12);
    }
  }
  // A shell no heavier than its filler breaks into fragments too light to fly.
  Sim light(s.targets, s.wounds, config);
  Projectile p = moving(0.1, 300.0);
  // Mass equal to the filler leaves nothing for the casing, so the fragments weigh nothing.
  p.mass = 0.1;
  EXPECT_EQ(light.throw_fragments(p, 0.1, 0.0), 0u);
  // The refused fragments still use up their draws, 1 + 3 × 12, so the random sequence does not
  // depend on which pieces fly.
  EXPECT_EQ(draws(light, 0), 37u);
  // At the last generation nothing is thrown or drawn.
  Sim last(s.targets, s.wounds, config);
  p.generation = 4;
  EXPECT_EQ(last.throw_fragments(p, 0.1, 0.0), 0u);
  EXPECT_EQ(draws(last, 0), 0u);
}

TEST(Craters, DirectAndBlast) {
  Scene s;
  s.wall(5.0, 0.05);                                                   // 0: struck
  s.add(testing::plate(0.0, -1.0, 0.05, 1.0), Pose{{4.4, 0.0}, 0.0});  // 1: in the open, 0.55 m away
  s.wall(5.3, 0.05);                                                   // 2: behind the struck plate
  const SimConfig config;
  Projectile p = moving(0.1, 0.0);
  p.pos = {5.0, 0.0};
  Sim surface(s.targets, s.wounds, config);
  surface.burst(p, 0, BurstSite::Surface, MaterialId{1}, 1.0);
  // Wall 2 is just 0.3 m from the burst, nearer than the open plate, but the struck plate shields
  // it and it gets no crater.
  ASSERT_EQ(surface.result.craters.size(), 2u);
  EXPECT_EQ(surface.result.craters[0].target, 0u);
  EXPECT_DOUBLE_EQ(surface.result.craters[0].radius, 0.025);
  EXPECT_EQ(surface.result.craters[1].target, 1u);
  // The blast of 1 kg reaches 1 m and its crater shrinks linearly with distance: 0.45 × 0.025 =
  // 0.01125 m.
  EXPECT_NEAR(surface.result.craters[1].radius, (1 - 0.55) * 0.025, 1e-12);
  // Crater centres are in the target's own frame: the plate's near face is at 4.45 in the world,
  // and its pose is at 4.4.
  EXPECT_NEAR(surface.result.craters[1].center.x, 0.05, 1e-12);
  const auto& det = std::get<EventKind::Detonation>(last_event<EventKind::Detonation>(surface)->event.value);
  EXPECT_EQ(det.site, BurstSite::Surface);
  EXPECT_DOUBLE_EQ(det.crater_radius, 0.025);

  Sim buried(s.targets, s.wounds, config);
  buried.burst(p, 0, BurstSite::Buried, MaterialId{1}, 1.0);
  // A buried burst doubles the direct crater to 0.05 m and leaves none on the open plate, which
  // the surface burst did reach.
  ASSERT_EQ(buried.result.craters.size(), 1u);
  EXPECT_DOUBLE_EQ(buried.result.craters[0].radius, 0.05);

  Sim air(s.targets, s.wounds, config);
  Projectile open = p;
  open.pos = {4.0, 0.0};
  // The nearest face is at x = 4.4, 0.4 m away, beyond the small charge's reach.
  air.burst(open, std::nullopt, BurstSite::Air, MaterialId{}, 0.001);
  // A 0.1 m blast reaches nothing; no direct crater in the air.
  EXPECT_TRUE(air.result.craters.empty());
  EXPECT_EQ(std::get<EventKind::Detonation>(last_event<EventKind::Detonation>(air)->event.value).crater_radius, 0.0);
}

TEST(Explode, StandAloneCharges) {
  Scene s;
  s.wall(5.0, 0.05);
  const SimConfig config;
  EXPECT_EQ(ballistics::explode(s.targets, s.wounds, {5.02, 0}, 0.0, 1.0, config), ShotResult{});
  EXPECT_EQ(ballistics::explode(s.targets, s.wounds, {5.02, 0}, -1.0, 1.0, config), ShotResult{});
  // NaN needs its own case because a plain "filler <= 0" test is false for it and would let it
  // through.
  EXPECT_EQ(ballistics::explode(s.targets, s.wounds, {5.02, 0}, std::numeric_limits<double>::quiet_NaN(), 1.0, config),
            ShotResult{});
  // Inside armour it bursts on the surface of that body.
  const ShotResult r = ballistics::explode(s.targets, s.wounds, {5.02, 0}, 2.0, -3.0, config);
  ASSERT_FALSE(r.events.empty());
  const Event& first = r.events.front();
  EXPECT_EQ(first.target, std::optional<std::size_t>(0));
  const auto& det = std::get<EventKind::Detonation>(first.event.value);
  EXPECT_EQ(det.site, BurstSite::Surface);
  // A casing of −3 kg counts as none: the charge is all filler, so its fragments are too light.
  EXPECT_EQ(det.fragments, 0u);
  // The charge itself counts as a projectile, so 1 means that nothing else was launched.
  EXPECT_EQ(r.projectiles, 1u);
  const ShotResult cased = ballistics::explode(s.targets, s.wounds, {3.0, 0}, 2.0, 8.0, config);
  EXPECT_GT(cased.projectiles, 1u);
  // Equal input must give an equal result, random draws included, since the generator starts from
  // the configured seed.
  EXPECT_EQ(cased, ballistics::explode(s.targets, s.wounds, {3.0, 0}, 2.0, 8.0, config));
}

TEST(Carrier, CasingPiecesAndBatches) {
  Scene s;
  const SimConfig config;
  // At speed 0 the carrier's own motion does not bend the throw directions, so the angles checked
  // below are those of the throw alone.
  Projectile carrier = moving(0.15, 0.0);
  carrier.mass = 40.0;
  Warhead empty_cluster;
  empty_cluster.value = Warhead::Cluster{};
  // The projectile holds a plain pointer to its warhead, so the warhead must outlive it. The copy
  // made below shares this pointer until it is given its own payload.
  carrier.warhead = &empty_cluster;
  carrier.casing = Casing{3.0, 30, 500.0};
  Sim sim(s.targets, s.wounds, config);
  sim.release(carrier, std::nullopt);
  const auto& rel = std::get<EventKind::Released>(last_event<EventKind::Released>(sim)->event.value);
  EXPECT_EQ(rel.fragments, 12u);
  EXPECT_NEAR(rel.fragment_kg, 3.0, 1e-12);
  // Three draws for each of the 12 casing pieces and, unlike throw_fragments, none for the burst
  // as a whole.
  EXPECT_EQ(draws(sim, 0), 36u);

  // A mirrored fan of three either side of the path, 60° wide about 90°.
  Projectile fan = carrier;
  // Without the casing, the queue and the draw count below reflect the sub-munitions alone.
  fan.casing.reset();
  Shell bomblet = ap_shot(0.02, 100.0);
  bomblet.mass = 0.2;
  Warhead fan_payload;
  fan_payload.value = Warhead::Cluster{{Submunition{3, bomblet, 60.0, 90.0, true}}};
  fan.warhead = &fan_payload;
  Sim fans(s.targets, s.wounds, config);
  fans.release(fan, 3);
  ASSERT_EQ(fans.queue.size(), 6u);
  // The 60° split into three slots of 20° puts their centres at 70°, 90° and 110°. Each is
  // followed in the queue by its mirror image, and the draw may shift it by up to 5°.
  const double expected[] = {70, -70, 90, -90, 110, -110};
  for (std::size_t i = 0; i < 6; ++i) {
    const Projectile& sub = fans.queue[i];
    EXPECT_EQ(sub.kind, ProjectileKind::Submunition);
    EXPECT_EQ(sub.lanes, 1u);
    EXPECT_NEAR(std::atan2(sub.dir.y, sub.dir.x) * 180 / kPi, expected[i], 5.0 + 1e-9);
  }
  const Event* released = last_event<EventKind::Released>(fans);
  // The target passed in is carried into the event as given; this scene has no body with index 3.
  EXPECT_EQ(released->target, std::optional<std::size_t>(3));
  EXPECT_EQ(std::get<EventKind::Released>(released->event.value).submunitions, 6u);

  // At the last generation nothing is released or drawn.
  Projectile old = fan;
  old.generation = 4;
  Sim last(s.targets, s.wounds, config);
  last.release(old, std::nullopt);
  // The event is still recorded at the last generation, with all its counts at zero.
  EXPECT_EQ(std::get<EventKind::Released>(last_event<EventKind::Released>(last)->event.value),
            (EventKind::Released{0, 0, 0.0}));
  EXPECT_EQ(draws(last, 0), 0u);

  // At the cap the rest are refused, yet every draw is still taken.
  SimConfig capped;
  capped.max_projectiles = 3;
  Sim full(s.targets, s.wounds, capped);
  full.release(fan, std::nullopt);
  // The shot itself takes one of the three places, which leaves room for two.
  EXPECT_EQ(full.queue.size(), 2u);
  EXPECT_TRUE(full.result.truncated);
  // Three draws for six sub-munitions: the two halves of a mirrored pair share one.
  EXPECT_EQ(draws(full, 0), 3u);
}

TEST(Carrier, ThrowRule) {
  // The result is relative to the carrier, so its 300 m/s along x does not show.
  EXPECT_EQ(ballistics::throw_(300.0, {0.0, 1.0}, 50.0, false), (Vec2{0.0, 50.0}));
  // Thrown backwards over the ground from a carrier faster than the throw:
  // the edge of the reachable cone, at √(v² − C²) over the ground.
  const Vec2 back = ballistics::throw_(100.0, {-1.0, 0.0}, 50.0, true);
  // Adding the carrier's 100 m/s gives the speed over the ground, √(100² − 50²) ≈ 86.6 m/s. A
  // throw of 50 m/s cannot turn it backwards.
  EXPECT_NEAR(geom::length(back + Vec2{100.0, 0.0}), std::sqrt(7500.0), 1e-9);
  // Sideways over the ground: the ground velocity points along the direction.
  const Vec2 side = ballistics::throw_(30.0, {0.0, 1.0}, 50.0, true);
  // The throw spends 30 of its 50 m/s cancelling the carrier's motion, leaving 40 m/s sideways
  // over the ground.
  EXPECT_NEAR(side.x + 30.0, 0.0, 1e-12);
  EXPECT_NEAR(geom::length(side), 50.0, 1e-9);
}

TEST(Jet, FormedFromAShapedCharge) {
  Scene s;
  const SimConfig config;
  Sim sim(s.targets, s.wounds, config);
  Projectile shell = moving(0.1, 600.0, ProjectileKind::Submunition);
  shell.generation = 1;
  sim.form_jet(shell, std::nullopt, 5.0);
  // Nominal penetration is the factor times the shell's diameter: 5 × 0.1 = 0.5 m.
  EXPECT_EQ(std::get<EventKind::JetFormed>(sim.result.events.back().event.value).nominal_penetration, 0.5);
  ASSERT_EQ(sim.queue.size(), 1u);
  const Projectile& jet = sim.queue.back();
  EXPECT_NEAR(jet.mass, 0.0141, 1e-4);
  // The energy is the jet's cross-section × 4.5e9 × the 0.5 m depth, about 177 kJ. The mass is the
  // one that carries it at 5000 m/s, whose square is 2.5e7.
  EXPECT_NEAR(jet.mass, 2 * (0.01 * 0.01 * 4.5e9 * kPi / 4 * 0.5) / 2.5e7, 1e-15);
  EXPECT_DOUBLE_EQ(jet.diameter, 0.01);
  // The jet keeps the shell's generation, whereas spall and fragments are one generation further
  // on.
  EXPECT_EQ(jet.generation, 1);
  EXPECT_EQ(jet.kind, ProjectileKind::Jet);
  // Too small to fly: the event stays, no jet.
  Sim tiny(s.targets, s.wounds, config);
  // By the same rule this jet would weigh about 3e-9 kg.
  tiny.form_jet(moving(0.001, 600.0), std::nullopt, 1.0);
  EXPECT_EQ(tiny.result.events.size(), 1u);
  EXPECT_TRUE(tiny.queue.empty());
  // At the cap: the event stays, the jet is refused.
  SimConfig one;
  // The shell fills the one place there is.
  one.max_projectiles = 1;
  Sim full(s.targets, s.wounds, one);
  full.form_jet(shell, std::nullopt, 5.0);
  EXPECT_TRUE(full.queue.empty());
  EXPECT_TRUE(full.result.truncated);
  EXPECT_EQ(full.result.events.size(), 1u);
}

TEST(Jet, DecaysInTheOpen) {
  Scene s;
  const SimConfig config;
  Sim sim(s.targets, s.wounds, config);
  sim.form_jet(moving(0.1, 600.0), std::nullopt, 5.0);
  // Taken as a copy, since clearing the queue would leave a reference dangling.
  Projectile jet = sim.queue.back();
  sim.queue.clear();
  sim.run_projectile(jet);
  const Event* spent = last_event<EventKind::Spent>(sim);
  ASSERT_NE(spent, nullptr);
  // The squared speed falls by a factor e every 2 m, so v = 5000 e^(−x/4). The jet is spent at 40
  // m/s: 2 ln 15625 ≈ 19.31 m.
  EXPECT_NEAR(spent->pos.x, 2 * std::log(5000.0 * 5000.0 / (40.0 * 40.0)), 1e-9);
  EXPECT_NEAR(spent->pos.x, 19.31, 0.005);
  EXPECT_NEAR(sim.result.segments.back().speed1, 40.0, 1e-9);
}

TEST(Jet, BoresItsNominalDepthOfSteel) {
  Scene s;
  // The plate is thicker than the nominal 0.5 m, so the jet stops inside it and leaves a depth to
  // measure.
  s.wall(5.0, 0.6);
  Shell heat = ap_shot(0.1, 600.0);
  heat.warhead.value = Warhead::ShapedCharge{5.0};
  heat.fuse.value = Fuse::Impact{};
  const ShotResult r = ballistics::fire_from(s.targets, s.wounds, {}, heat, {0, 0}, {1, 0}, {});
  const auto jet = std::find_if(r.events.begin(), r.events.end(), [](const Event& e) {
    // The kind is checked as well, so that a stop of some other projectile of the shot is not
    // mistaken for the jet's.
    return e.kind == ProjectileKind::Jet && std::holds_alternative<EventKind::Stopped>(e.event.value);
  });
  ASSERT_NE(jet, r.events.end());
  EXPECT_NEAR(std::get<EventKind::Stopped>(jet->event.value).depth, 0.5, 0.01);
}

TEST(Fuses, TimedFuseBurstsInTheAir) {
  Scene s;
  const Shell he = he_shell(0.5, Fuse{Fuse::Timed{0.05}});
  Shell slow = he;
  slow.muzzle_velocity = 500.0;
  const ShotResult r = ballistics::fire_from(s.targets, s.wounds, {}, slow, {0, 0}, {1, 0}, {});
  ASSERT_FALSE(r.events.empty());
  const auto det = std::find_if(r.events.begin(), r.events.end(), [](const Event& e) {
    // Projectile 0 is the shell as fired, which keeps bursts of anything it throws out of the
    // match.
    return e.projectile == 0 && std::holds_alternative<EventKind::Detonation>(e.event.value);
  });
  ASSERT_NE(det, r.events.end());
  // 500 m/s for 0.05 s is 25 m.
  EXPECT_NEAR(det->pos.x, 25.0, 1e-9);
  EXPECT_FALSE(det->target);
  EXPECT_EQ(std::get<EventKind::Detonation>(det->event.value).site, BurstSite::Air);
}

TEST(Fuses, ProximityTrigger) {
  Scene s;
  s.add(testing::plate(9.0, 3.0, 11.0, 3.1));   // 0: 3 m beside the path
  s.add(testing::plate(9.0, -3.1, 11.0, -3.0));  // 1: the other side, another group
  const std::vector<std::uint32_t> groups{0, 1};
  const std::vector<std::size_t> ignore_second{1};
  const auto closest =
      ballistics::proximity_trigger(s.targets, groups, ignore_second, {0, 0}, {2, 0}, 30.0, 5.0, false);
  ASSERT_TRUE(closest);
  // The closest approach is 3 m. The path is within 3.25 m over √(3.25² − 3²) = 1.25 m beyond
  // either end of the plate, from 7.75 to 12.25, with its middle at 10. The direction {2, 0} shows
  // that its length does not scale the result.
  EXPECT_NEAR(*closest, 10.0, 1e-6);  // the middle of the stretch within 3.25 m
  const auto entry = ballistics::proximity_trigger(s.targets, groups, ignore_second, {0, 0}, {1, 0}, 30.0, 5.0, true);
  ASSERT_TRUE(entry);
  // In entry mode the 5 m circle is met √(5² − 3²) = 4 m before the plate's edge at x = 9.
  EXPECT_NEAR(*entry, 5.0, 1e-6);  // first within 5 m
  // The closest approach beyond the step is not a trigger now.
  EXPECT_FALSE(ballistics::proximity_trigger(s.targets, groups, ignore_second, {0, 0}, {1, 0}, 8.0, 5.0, false));
  const std::vector<std::size_t> both{0, 1};
  EXPECT_FALSE(ballistics::proximity_trigger(s.targets, groups, both, {0, 0}, {1, 0}, 30.0, 5.0, true));
  // A trigger radius of zero and, next, a direction of zero length yield no trigger.
  EXPECT_FALSE(ballistics::proximity_trigger(s.targets, groups, {}, {0, 0}, {1, 0}, 30.0, 0.0, true));
  EXPECT_FALSE(ballistics::proximity_trigger(s.targets, groups, {}, {0, 0}, {0, 0}, 30.0, 5.0, true));
  // Stretches closer than 1e-6 merge; a wider gap ends the stretch.
  const std::vector<std::pair<Vec2, Vec2>> apart{{{4, 0.5}, {4, 0.5}}, {{2, 0.5}, {2, 0.5}}};
  // The points are listed far one first, so the nearer stretch is found by position and not by
  // list order. Each half-width is √(0.6² − 0.5²) = √0.11.
  const auto first = ballistics::within({0, 0}, {1, 0}, 20.0, apart, 0.6);
  ASSERT_TRUE(first);
  EXPECT_NEAR(first->first, 2.0 - std::sqrt(0.11), 1e-9);
  EXPECT_NEAR(first->second, 2.0 + std::sqrt(0.11), 1e-9);
  const std::vector<std::pair<Vec2, Vec2>> overlapping{{{2, 0.5}, {2, 0.5}}, {{3, 0.5}, {3, 0.5}}};
  // The stretches run from 1.134 to 2.866 and from 2.134 to 3.866; they overlap and count as one
  // of length 2.732.
  const auto merged = ballistics::within({0, 0}, {1, 0}, 20.0, overlapping, 1.0);
  ASSERT_TRUE(merged);
  EXPECT_NEAR(merged->second - merged->first, 1.0 + 2 * std::sqrt(0.75), 1e-6);
}

TEST(Fuses, BodiesOfOneGroupAreOneOutline) {
  Scene s;
  s.add(testing::plate(9.0, 3.0, 11.0, 3.1));
  s.add(testing::plate(11.0, 3.0, 13.0, 3.1));
  // One vehicle: the stretch within 3.25 m of both runs from 7.75 to 14.25.
  const std::vector<std::uint32_t> one{4, 4};
  const auto together = ballistics::proximity_trigger(s.targets, one, {}, {0, 0}, {1, 0}, 30.0, 5.0, false);
  ASSERT_TRUE(together);
  // The middle of 7.75 to 14.25 is 11, where the plates touch, although neither plate alone has
  // its middle there.
  EXPECT_NEAR(*together, 11.0, 1e-6);
  // Two vehicles: the earlier of their two middles.
  const std::vector<std::uint32_t> two{4, 5};
  const auto apart = ballistics::proximity_trigger(s.targets, two, {}, {0, 0}, {1, 0}, 30.0, 5.0, false);
  ASSERT_TRUE(apart);
  // Taken apart, the plates have their middles at 10 and 12.
  EXPECT_NEAR(*apart, 10.0, 1e-6);
  // A target with no group entry is a group of its own.
  const std::vector<std::uint32_t> none;
  EXPECT_NEAR(*ballistics::proximity_trigger(s.targets, none, {}, {0, 0}, {1, 0}, 30.0, 5.0, false), 10.0, 1e-6);
}

TEST(Fuses, ProximityShellBurstsBesideAPlate) {
  Scene s;
  s.add(testing::plate(9.0, 3.0, 11.0, 3.1));
  Shell shell = he_shell(0.5, Fuse{Fuse::Proximity{5.0, 2.0, false}});
  // The plate starts 3 m off the path, so the shell does not strike it and the burst must come
  // from the fuse.
  const ShotResult r = ballistics::fire_from(s.targets, s.wounds, {}, shell, {0, 0}, {1, 0}, {});
  const auto det = std::find_if(r.events.begin(), r.events.end(), [](const Event& e) {
    return e.projectile == 0 && std::holds_alternative<EventKind::Detonation>(e.event.value);
  });
  ASSERT_NE(det, r.events.end());
  EXPECT_NEAR(det->pos.x, 10.0, 1e-6);
  EXPECT_EQ(std::get<EventKind::Detonation>(det->event.value).site, BurstSite::Air);
  // Armed only past the plate: no burst beside it.
  Shell late = he_shell(0.5, Fuse{Fuse::Proximity{5.0, 20.0, false}});
  const ShotResult past = ballistics::fire_from(s.targets, s.wounds, {}, late, {0, 0}, {1, 0}, {});
  EXPECT_TRUE(std::none_of(past.events.begin(), past.events.end(), [](const Event& e) {
    return std::holds_alternative<EventKind::Detonation>(e.event.value);
  }));
}

}  // namespace
}  // namespace sim

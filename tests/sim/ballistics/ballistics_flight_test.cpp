// Firing a shell and its flight: shots that are not fired, free flight to
// the range's end, plates perforated or stopping the shell, ricochets,
// barrels, the contact queries, and the records staying readable.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

#include "sim/core/checksum.hpp"
#include "sim/core/json.hpp"
#include "sim/core/angles.hpp"
#include "tests/sim/ballistics/ballistics_fixture.hpp"

namespace sim {
namespace {

using ballistics::fire_from;
using testing::ap_shot;
using testing::he_shell;
using testing::Scene;

template <class K>
std::vector<const Event*> events_of(const ShotResult& r, std::uint32_t projectile = 0) {
  std::vector<const Event*> out;
  for (const Event& e : r.events)
    if (e.projectile == projectile && std::holds_alternative<K>(e.event.value)) out.push_back(&e);
  return out;
}

ShotResult fire(const Scene& s, const Shell& shell, Vec2 dir = {1, 0}, const SimConfig& config = {},
                Vec2 muzzle = {0, 0}) {
  return fire_from(s.targets, s.wounds, {}, shell, muzzle, dir, config);
}

TEST(FireFrom, ShotsThatAreNotFired) {
  Scene s;
  s.wall(5.0, 0.02);
  Shell no_size = ap_shot();
  no_size.diameter = 0.0;
  Shell steep = ap_shot();
  steep.ricochet_angle_deg = 91.0;
  Shell nan_overmatch = ap_shot();
  nan_overmatch.overmatch_ratio = std::numeric_limits<double>::quiet_NaN();
  EXPECT_EQ(fire(s, ap_shot(), {0, 0}), ShotResult{});
  EXPECT_EQ(fire(s, ap_shot(), {1e-13, 0}), ShotResult{});
  EXPECT_EQ(fire(s, no_size), ShotResult{});
  EXPECT_EQ(fire(s, steep), ShotResult{});
  EXPECT_EQ(fire(s, nan_overmatch), ShotResult{});
  EXPECT_EQ(fire(s, ap_shot(), {1, 0}, {}, {std::numeric_limits<double>::infinity(), 0}), ShotResult{});
}

// One material number that is not finite, on any body of a long list, keeps
// the shell and a charge from going off; the list is long enough that the
// bodies are read well ahead of the one checked.
TEST(FireFrom, ANonFiniteMaterialOnAnyBodyFiresNothing) {
  constexpr std::size_t bodies = 20;
  const auto scene = [] {
    Scene s;
    for (std::size_t i = 0; i < bodies; ++i) s.wall(5.0 + 2.0 * static_cast<double>(i), 0.02);
    return s;
  };
  {
    const Scene s = scene();
    ASSERT_NE(fire(s, ap_shot()), ShotResult{});
    ASSERT_NE(ballistics::explode(s.targets, s.wounds, {4.0, 0}, 1.0, 1.0, SimConfig{}), ShotResult{});
  }
  double Material::*const numbers[] = {&Material::density, &Material::specific_energy, &Material::ricochet_factor,
                                       &Material::spall_fraction};
  const double bad[] = {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                        -std::numeric_limits<double>::infinity()};
  const std::size_t where[] = {0, 3, 4, 8, 9, bodies - 5, bodies - 1};
  for (double Material::*const number : numbers)
    for (const double x : bad)
      for (const std::size_t body : where)
        for (const std::uint16_t row : {std::uint16_t{0}, std::uint16_t{1}}) {
          Scene s = scene();
          s.hulls[body]->table.materials.at(row).*number = x;
          EXPECT_EQ(fire(s, ap_shot()), ShotResult{}) << "body " << body << " row " << row;
          EXPECT_EQ(ballistics::explode(s.targets, s.wounds, {4.0, 0}, 1.0, 1.0, SimConfig{}), ShotResult{})
              << "body " << body << " row " << row;
        }
}

TEST(FireFrom, ShellWithoutVelocityIsSpentAtTheMuzzle) {
  Scene s;
  const ShotResult r = fire(s, ap_shot(0.075, 0.0));
  EXPECT_EQ(r.projectiles, 1u);
  ASSERT_EQ(r.events.size(), 1u);
  EXPECT_TRUE(std::holds_alternative<EventKind::Spent>(r.events[0].event.value));
  EXPECT_TRUE(r.segments.empty());
}

TEST(FireFrom, FreeFlightLeavesTheRange) {
  Scene s;
  const ShotResult r = fire(s, ap_shot());
  EXPECT_EQ(r.projectiles, 1u);
  ASSERT_EQ(r.segments.size(), 1u);
  EXPECT_EQ(r.segments[0].b, (Vec2{150.0, 0.0}));
  EXPECT_DOUBLE_EQ(r.segments[0].t1, 150.0 / 800.0);
  ASSERT_EQ(r.events.size(), 1u);
  EXPECT_TRUE(std::holds_alternative<EventKind::LeftRange>(r.events[0].event.value));
  EXPECT_EQ(r.events[0].pos, (Vec2{150.0, 0.0}));
  // A skip entry naming no target is dropped.
  const std::vector<std::size_t> skip{7};
  EXPECT_EQ(fire_from(s.targets, s.wounds, skip, ap_shot(), {0, 0}, {2, 0}, {}), r);
}

TEST(FireFrom, PerforatesAThinPlateAndThrowsSpall) {
  Scene s;
  s.wall(5.0, 0.02);
  const ShotResult r = fire(s, ap_shot());
  const auto impacts = events_of<EventKind::Impact>(r);
  ASSERT_EQ(impacts.size(), 1u);
  const auto& impact = std::get<EventKind::Impact>(impacts[0]->event.value);
  EXPECT_EQ(impact.material, MaterialId{1});
  EXPECT_NEAR(impact.angle_deg, 0.0, 1e-9);
  EXPECT_NEAR(impact.normal_thickness, 0.02, 1e-6);
  EXPECT_NEAR(impact.los_thickness, 0.02, 1e-6);
  EXPECT_EQ(impacts[0]->target, std::optional<std::size_t>(0));
  const auto perforations = events_of<EventKind::Perforation>(r);
  ASSERT_EQ(perforations.size(), 1u);
  const auto& perforation = std::get<EventKind::Perforation>(perforations[0]->event.value);
  EXPECT_NEAR(perforation.los_thickness, 0.02, 1e-5);
  EXPECT_LT(perforation.exit_speed, 800.0);
  EXPECT_GT(perforation.exit_speed, 600.0);
  ASSERT_GE(r.holes.size(), 1u);
  EXPECT_TRUE(r.holes[0].through);
  EXPECT_EQ(r.holes[0].projectile, 0u);
  EXPECT_NEAR(r.holes[0].entry.x, 0.0, 1e-5);
  EXPECT_NEAR(r.holes[0].exit.x, 0.02, 1e-4);
  // 0.075 m throws round(7.5) = 8 pieces of spall, each launched after the shell.
  EXPECT_EQ(r.projectiles, 9u);
  for (std::uint32_t id = 1; id < 9; ++id) {
    SCOPED_TRACE(id);
    const auto seg = std::find_if(r.segments.begin(), r.segments.end(),
                                  [&](const TraceSegment& x) { return x.projectile == id; });
    ASSERT_NE(seg, r.segments.end());
    EXPECT_EQ(seg->kind, ProjectileKind::Spall);
    EXPECT_EQ(seg->generation, 1);
  }
  // Segments are grouped by projectile, ascending.
  EXPECT_TRUE(std::is_sorted(r.segments.begin(), r.segments.end(),
                             [](const TraceSegment& a, const TraceSegment& b) { return a.projectile < b.projectile; }));
  // The shell crossed the plate as a segment through steel.
  EXPECT_TRUE(std::any_of(r.segments.begin(), r.segments.end(),
                          [](const TraceSegment& x) { return x.projectile == 0 && x.medium == MaterialId{1}; }));
  // A pure function of its inputs.
  EXPECT_EQ(fire(s, ap_shot()), r);
}

TEST(FireFrom, SpacedLayersCloserThanTheToleranceAreOnePassage) {
  // Square on, a five-lane shell's tolerance is min(d tan 0, 6d) + 0.001 = 1 mm.
  struct Case {
    double gap;
    std::size_t perforations;
  };
  for (const Case c : {Case{0.0005, 1}, Case{0.002, 2}}) {
    SCOPED_TRACE(c.gap);
    Scene s;
    s.wall(5.0, 0.01);
    s.wall(5.01 + c.gap, 0.01);
    const ShotResult r = fire(s, ap_shot());
    const auto perforations = events_of<EventKind::Perforation>(r);
    ASSERT_EQ(perforations.size(), c.perforations);
    if (c.perforations == 1) {
      EXPECT_NEAR(std::get<EventKind::Perforation>(perforations[0]->event.value).los_thickness, 0.02, 1e-5);
    }
  }
}

TEST(FireFrom, StopsInAThickPlate) {
  Scene s;
  s.wall(5.0, 0.3);
  const ShotResult r = fire(s, ap_shot());
  const auto stopped = events_of<EventKind::Stopped>(r);
  ASSERT_EQ(stopped.size(), 1u);
  const double depth = std::get<EventKind::Stopped>(stopped[0]->event.value).depth;
  // 2.176 MJ against 4.5e9 J/m³ over a 0.075 m disc: about 0.109 m.
  EXPECT_NEAR(depth, 2.176e6 / (4.5e9 * std::numbers::pi * 0.075 * 0.075 / 4), 1e-6);
  ASSERT_EQ(r.holes.size(), 1u);
  EXPECT_FALSE(r.holes[0].through);
  EXPECT_EQ(r.projectiles, 1u);
  EXPECT_EQ(r.segments.back().speed1, 0.0);
}

TEST(FireFrom, ImpactFusedShellStoppedInArmourBurstsBuried) {
  Scene s;
  s.wall(5.0, 0.3);
  Shell shell = ap_shot();
  shell.fuse.value = Fuse::Impact{};
  const ShotResult r = fire(s, shell);
  ASSERT_EQ(events_of<EventKind::Stopped>(r).size(), 1u);
  EXPECT_TRUE(events_of<EventKind::Detonation>(r).empty());  // a solid shot has nothing to burst
  Shell he = he_shell(0.7, Fuse{Fuse::Delayed{0.01, 0.0}});
  he.mass = 6.8;
  const ShotResult burst = fire(s, he);
  const auto det = events_of<EventKind::Detonation>(burst);
  ASSERT_EQ(det.size(), 1u);
  EXPECT_EQ(std::get<EventKind::Detonation>(det[0]->event.value).site, BurstSite::Buried);
  ASSERT_FALSE(burst.holes.empty());
  EXPECT_EQ(burst.holes[0].projectile, 0u);
  EXPECT_FALSE(burst.holes[0].through);
}

TEST(FireFrom, RicochetAndOvermatch) {
  // A plate turned so that the shell meets it 80° from its normal.
  Scene s;
  s.add(testing::plate(-1.0, 0.0, 1.0, 0.05), Pose{{5.0, 0.0}, 10.0 * sim::degree});
  Shell glancing = ap_shot(0.03);
  const ShotResult r = fire(s, glancing, {1, 0}, {}, {0, -0.05});
  const auto ricochets = events_of<EventKind::Ricochet>(r);
  ASSERT_EQ(ricochets.size(), 1u);
  const auto& ricochet = std::get<EventKind::Ricochet>(ricochets[0]->event.value);
  EXPECT_NEAR(ricochet.angle_deg, 80.0, 1e-6);
  // 0.85 sin²80° of the energy is kept.
  EXPECT_NEAR(ricochet.exit_speed * ricochet.exit_speed / (800.0 * 800.0), 0.85 * std::pow(std::sin(80.0 * M_PI / 180), 2),
              1e-9);
  EXPECT_TRUE(r.holes.empty());
  // An impact fuse does not go off on a plate it glances off.
  const ShotResult he = fire(s, he_shell(), {1, 0}, {}, {0, -0.05});
  EXPECT_EQ(events_of<EventKind::Ricochet>(he).size(), 1u);
  EXPECT_TRUE(events_of<EventKind::Detonation>(he).empty());
  // A 0.2 m shell overmatches 0.05 m (0.2 > 0.15) and cannot glance off.
  const ShotResult big = fire(s, ap_shot(0.2), {1, 0}, {}, {0, -0.05});
  EXPECT_TRUE(events_of<EventKind::Ricochet>(big).empty());
  EXPECT_EQ(events_of<EventKind::Impact>(big).size(), 1u);
}

TEST(FireFrom, DelayedFuseArmsOnlyOnAThickEnoughPlate) {
  Scene s;
  s.wall(5.0, 0.01);
  s.wall(8.0, 0.04);
  Shell he = he_shell(0.1, Fuse{Fuse::Delayed{0.002, 0.03}});
  const ShotResult r = fire(s, he);
  const auto armed = events_of<EventKind::FuseArmed>(r);
  ASSERT_EQ(armed.size(), 1u);
  EXPECT_EQ(armed[0]->target, std::optional<std::size_t>(1));
  const auto det = events_of<EventKind::Detonation>(r);
  ASSERT_EQ(det.size(), 1u);
  EXPECT_NEAR(det[0]->time, armed[0]->time + 0.002, 1e-12);
  // A running fuse ignores further plates: two thick plates, one arming.
  Scene two;
  two.wall(5.0, 0.04);
  two.wall(6.0, 0.04);
  const ShotResult late = fire(two, he_shell(0.1, Fuse{Fuse::Delayed{0.01, 0.03}}));
  ASSERT_EQ(events_of<EventKind::FuseArmed>(late).size(), 1u);
  EXPECT_EQ(events_of<EventKind::FuseArmed>(late)[0]->target, std::optional<std::size_t>(0));
  EXPECT_EQ(events_of<EventKind::Impact>(late).size(), 2u);
}

TEST(FireFrom, ImpactFusedHighExplosiveBurstsOnTheFace) {
  Scene s;
  s.wall(5.0, 0.05);
  const ShotResult r = fire(s, he_shell());
  const auto det = events_of<EventKind::Detonation>(r);
  ASSERT_EQ(det.size(), 1u);
  const auto& d = std::get<EventKind::Detonation>(det[0]->event.value);
  EXPECT_EQ(d.site, BurstSite::Surface);
  EXPECT_GT(d.fragments, 0u);
  EXPECT_NEAR(det[0]->pos.x, 5.0, 1e-5);
  EXPECT_TRUE(std::none_of(r.holes.begin(), r.holes.end(), [](const Hole& h) { return h.projectile == 0; }));
  ASSERT_FALSE(r.craters.empty());
  EXPECT_EQ(r.craters[0].target, 0u);
  // Only fragments follow the shell, all of generation 1.
  for (const TraceSegment& x : r.segments)
    if (x.projectile != 0) {
      EXPECT_TRUE(x.kind == ProjectileKind::Fragment || x.kind == ProjectileKind::Spall);
    }
}

TEST(FireFrom, ProjectileCapTruncates) {
  Scene s;
  s.wall(5.0, 0.02);
  SimConfig one;
  one.max_projectiles = 1;
  const ShotResult r = fire(s, ap_shot(), {1, 0}, one);
  EXPECT_EQ(r.projectiles, 1u);
  EXPECT_TRUE(r.truncated);
  EXPECT_FALSE(fire(s, ap_shot()).truncated);
}

TEST(PassesBarrel, ChanceOfStriking) {
  Scene s;
  s.add(testing::plate(0.0, -0.05, 2.0, 0.05), Pose{{5.0, 0.0}, 0.0});
  const Target& t = s.targets[0];
  struct Case {
    double diameter, outer, chance;
  };
  for (const Case c : {Case{0.075, 0.12, 0.13}, Case{0.0, 0.0, 0.02}, Case{1.0, 1.0, 1.0}}) {
    const Barrel b{0, 0.5, c.outer, 7};
    const auto [passed, chance] = Sim::passes_barrel(b, t, {5.0, 1.0}, {0, -1}, c.diameter, 0, 42);
    EXPECT_NEAR(chance, c.chance, 1e-15);
    if (c.chance == 1.0) {
      EXPECT_FALSE(passed);
    }
  }
  // Running back toward the root across the barrel strikes it.
  const Barrel b{0, 0.5, 0.12, 7};
  EXPECT_FALSE(Sim::passes_barrel(b, t, {6.0, 0.0}, {-1, 0}, 0.0, 0, 42).first);
  // The draw is a hash of the barrel, the projectile and the shot: some pass, some do not.
  int passed = 0;
  for (std::uint64_t seed = 0; seed < 200; ++seed)
    passed += Sim::passes_barrel(b, t, {5.0, 1.0}, {0, -1}, 0.075, 0, seed).first ? 1 : 0;
  EXPECT_GT(passed, 150);
  EXPECT_LT(passed, 200);
}

TEST(FireFrom, BarrelAtTheMuzzleIsPassedOrStartedIn) {
  Scene s;
  // A barrel body 1.1 m long along x, exposed beyond x = 0.5; the muzzle inside it.
  s.add(testing::plate(0.0, -0.05, 1.1, 0.05), Pose{{0.0, 0.0}, 0.0});
  SimConfig config;
  config.barrels = {Barrel{0, 0.5, 0.12, 1}};
  int passed = 0, started_in = 0;
  for (std::uint64_t seed = 0; seed < 40; ++seed) {
    config.seed = seed;
    const ShotResult r = fire(s, ap_shot(0.03, 800.0), {1, 0}, config, {1.0, 0.0});
    EXPECT_EQ(r, fire(s, ap_shot(0.03, 800.0), {1, 0}, config, {1.0, 0.0}));
    const auto barrel = events_of<EventKind::PassedBarrel>(r);
    if (!barrel.empty()) {
      ++passed;
      EXPECT_EQ(barrel[0]->time, 0.0);
      EXPECT_EQ(barrel[0]->pos, (Vec2{1.0, 0.0}));
      EXPECT_NEAR(std::get<EventKind::PassedBarrel>(barrel[0]->event.value).chance, (0.03 + 0.12) / 1.5, 1e-15);
      EXPECT_TRUE(events_of<EventKind::Perforation>(r).empty());
    } else {
      ++started_in;
      EXPECT_TRUE(events_of<EventKind::Impact>(r).empty());
      EXPECT_EQ(events_of<EventKind::Perforation>(r).size(), 1u);
    }
  }
  EXPECT_GT(passed, 0);
  EXPECT_GT(started_in, 0);
}

TEST(ContactQueries, RaysDepthsAndContacts) {
  Scene s;
  s.wall(2.0, 0.02, 1);   // 0
  s.wall(2.02, 0.03, 2);  // 1: touches the first
  s.wall(3.0, 0.05, 1);   // 2: behind an air gap
  s.wall(2.0, 0.01, 3);   // 3: coincides with 0's front face, later in the list
  const auto hit = ballistics::world_raycast(s.targets, {}, {0, 0}, {1, 0});
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->target, 0u);
  EXPECT_NEAR(hit->distance, 2.0, 1e-12);
  EXPECT_EQ(hit->material, MaterialId{1});
  EXPECT_EQ(hit->normal, (Vec2{-1, 0}));
  // Exactly on a face the face itself is not reported.
  const std::vector<std::size_t> skip3{3};
  const auto on_face = ballistics::world_raycast(s.targets, skip3, {2.0, 0.0}, {1, 0});
  ASSERT_TRUE(on_face);
  EXPECT_GT(on_face->distance, 1e-6);
  // Two plates that touch count together; the gap ends the depth.
  EXPECT_NEAR(ballistics::world_solid_depth(s.targets, skip3, {2.0, 0.0}, {1, 0}), 0.05, 1e-9);
  const std::vector<std::size_t> skip13{1, 3};
  EXPECT_NEAR(ballistics::world_solid_depth(s.targets, skip13, {2.0, 0.0}, {1, 0}), 0.02, 1e-9);

  const auto inside = ballistics::ray_contact(s.targets, nullptr, ballistics::first_contact, {2.01, 0}, {1, 0}, 10);
  EXPECT_EQ(inside, (std::pair{true, 0.0}));
  const auto short_ray = ballistics::ray_contact(s.targets, nullptr, ballistics::first_contact, {0.5, 0}, {1, 0}, 1.0);
  EXPECT_FALSE(short_ray.first);
  EXPECT_NEAR(short_ray.second, 1.5, 1e-12);
  EXPECT_TRUE(ballistics::first_contact_where(s.targets, nullptr, ballistics::first_contact, {0, 0}, {1, 0}, 0.1, 10));
  // With a zero direction all five rays start at the origin.
  EXPECT_FALSE(ballistics::first_contact_where(s.targets, nullptr, ballistics::first_contact, {0, 0}, {0, 0}, 0.1, 10));
  EXPECT_TRUE(
      ballistics::first_contact_where(s.targets, nullptr, ballistics::first_contact, {2.01, 0}, {0, 0}, 0.0, 10));
  // The exposed part of a listed barrel lets the ray through.
  const std::vector<Barrel> barrels{{0, -1.0, 0.1, 0}, {1, -1.0, 0.1, 0}, {3, -1.0, 0.1, 0}};
  const PastBarrels past{barrels, s.targets};
  const auto through = ballistics::ray_contact(s.targets, &past, ballistics::first_contact_past, {0, 0}, {1, 0}, 10);
  EXPECT_TRUE(through.first);
  EXPECT_NEAR(through.second, 3.0, 1e-12);
  // The outline: the four sides of a plate, in the world.
  EXPECT_EQ(ballistics::solid_outline(s.targets[2]).size(), 4u);
}

// Energy spent per metre of a step in armour, from the segment's speeds.
double loss_per_metre(const TraceSegment& x) {
  return 0.5 * x.mass * (x.speed0 * x.speed0 - x.speed1 * x.speed1) / geom::length(x.b - x.a);
}

TEST(FireFrom, EnergyLossIsAveragedOverTheLanes) {
  const double area = std::numbers::pi * 0.1 * 0.1 / 4;
  const auto first_in_armour = [](const ShotResult& r) {
    return *std::find_if(r.segments.begin(), r.segments.end(),
                         [](const TraceSegment& x) { return x.medium != MaterialId{}; });
  };
  Scene full;
  full.add(testing::plate(0.0, -1.0, 1.0, 1.0), Pose{{5.0, 0.0}, 0.0});
  const double all = loss_per_metre(first_in_armour(fire(full, ap_shot(0.1))));
  EXPECT_NEAR(all, 4.5e9 * area, 1.0);
  // Lanes at −0.04 and −0.02 m run in the plate, the other three beside it.
  Scene edge;
  edge.add(testing::plate(0.0, -1.0, 1.0, -0.01), Pose{{5.0, 0.0}, 0.0});
  EXPECT_NEAR(loss_per_metre(first_in_armour(fire(edge, ap_shot(0.1)))) / all, 2.0 / 5.0, 1e-9);
}

TEST(FireFrom, WoundsAreOpenSpace) {
  Scene s;
  s.wall(5.0, 0.3);
  // A channel through the whole plate along the shell's path.
  s.wounds[0] = {Wound{{-0.1, 0.0}, {0.4, 0.0}, 0.1}};
  const ShotResult r = fire(s, ap_shot());
  EXPECT_TRUE(events_of<EventKind::Impact>(r).empty());
  ASSERT_EQ(events_of<EventKind::LeftRange>(r).size(), 1u);
}

TEST(FireFrom, RecordsStayFinite) {
  Scene s;
  s.wall(5.0, 0.02);
  s.wall(6.0, 0.3);
  // Speeds whose energy overflows a double.
  Shell absurd = ap_shot(0.075, 1e200);
  absurd.mass = 1e200;
  for (const Shell& shell : {absurd, he_shell(1e300)}) {
    const ShotResult r = fire(s, shell);
    const auto back = json::from_str<ShotResult>(json::to_string(r));
    ASSERT_TRUE(back) << back.error();
    EXPECT_EQ(*back, r);
  }
}

TEST(FireFrom, ClusterBeyondTheSubmunitionCapIsNotFired) {
  Scene s;
  Shell carrier = he_shell(0.0, Fuse{Fuse::Timed{0.01}});
  carrier.warhead.value = Warhead::Cluster{{Submunition{600, ap_shot(0.01, 50.0), 90.0, 0.0, true}}};
  EXPECT_EQ(fire(s, carrier), ShotResult{});  // 1200 sub-munitions
  std::get<Warhead::Cluster>(carrier.warhead.value).payload[0].count = 500;
  const ShotResult r = fire(s, carrier);  // 1000: the most a shell may carry
  EXPECT_EQ(r.projectiles, 1001u);
  // A nested payload multiplies: 40 carriers of 40 each.
  Shell inner = carrier;
  std::get<Warhead::Cluster>(inner.warhead.value).payload[0] = Submunition{40, ap_shot(0.01, 50.0), 90.0};
  Shell outer = carrier;
  std::get<Warhead::Cluster>(outer.warhead.value).payload[0] = Submunition{40, inner, 90.0};
  EXPECT_EQ(fire(s, outer), ShotResult{});
}

// A thousand carriers each holding a payload of thousands of empty batches:
// the payload is borrowed from the fired shell, not copied into each carrier
// (that would take gigabytes), and the shot stays small.
TEST(FireFrom, LargePayloadsAreNotCopiedPerSubmunition) {
  Scene s;
  Shell inner = he_shell(0.0, Fuse{Fuse::Timed{0.001}});
  inner.diameter = 0.02;
  inner.mass = 0.3;
  inner.muzzle_velocity = 50.0;
  std::vector<Submunition> empty(5000, Submunition{0, ap_shot(0.01, 50.0), 10.0});
  inner.warhead.value = Warhead::Cluster{std::move(empty)};
  Shell carrier = he_shell(0.0, Fuse{Fuse::Timed{0.01}});
  carrier.warhead.value = Warhead::Cluster{{Submunition{500, inner, 90.0, 0.0, true}}};
  const ShotResult r = fire(s, carrier);
  EXPECT_EQ(r.projectiles, 1001u);
  EXPECT_EQ(std::count_if(r.events.begin(), r.events.end(),
                          [](const Event& e) { return std::holds_alternative<EventKind::Released>(e.event.value); }),
            1001);
}

}  // namespace
}  // namespace sim

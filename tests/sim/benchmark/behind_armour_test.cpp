// What flies on behind a test plate: which pieces count (once each, from
// the gap between plate and block), the cone nine in ten of them fill, how
// deep the round goes into the block, and the three rows of a round.

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

#include "sim/benchmark/behind_armour.hpp"
#include "sim/benchmark/stand.hpp"
#include "sim/design/mount.hpp"
#include "sim/shell/shell_model.hpp"

namespace sim::benchmark::munition {
namespace behind_armour_test {

TraceSegment air(std::uint32_t projectile, ProjectileKind kind, Vec2 a, Vec2 b, double speed, double mass) {
  TraceSegment s;
  s.projectile = projectile;
  s.kind = kind;
  s.a = a;
  s.b = b;
  s.speed0 = speed;
  s.mass = mass;
  return s;
}

Event event_of(std::uint32_t projectile, ProjectileKind kind, std::optional<std::size_t> target, EventKind what) {
  Event e;
  e.projectile = projectile;
  e.kind = kind;
  e.target = target;
  e.event = std::move(what);
  return e;
}

}  // namespace behind_armour_test

using namespace behind_armour_test;

TEST(BehindArmour, PiecesInTheGap) {
  const double t = 0.02;
  ShotResult shot;
  shot.projectiles = 8;
  // A piece crossing the gap in two steps counts once, with its first.
  shot.segments.push_back(air(1, ProjectileKind::Spall, {t, 0.0}, {t + 0.5, 0.5}, 200.0, 0.01));
  shot.segments.push_back(air(1, ProjectileKind::Spall, {t + 0.5, 0.5}, {t + 1.0, 0.5}, 100.0, 0.01));
  // The shot simulator leaves a plate a few micrometres short of its face.
  shot.segments.push_back(air(2, ProjectileKind::Fragment, {t - 3e-6, 0.0}, {t + 1.0, 0.0}, 100.0, 0.02));
  // Not in the gap: from the block's face, in front of the plate, in armour, the round itself.
  shot.segments.push_back(air(3, ProjectileKind::Spall, {t + 1.5 - 0.0005, 0.0}, {t + 1.2, 0.1}, 100.0, 0.01));
  shot.segments.push_back(air(4, ProjectileKind::Fragment, {-0.5, 0.0}, {-1.0, 0.0}, 100.0, 0.01));
  TraceSegment in_steel = air(5, ProjectileKind::Spall, {t + 0.1, 0.0}, {t + 0.2, 0.0}, 100.0, 0.01);
  in_steel.medium = MaterialId{1};
  shot.segments.push_back(in_steel);
  shot.segments.push_back(air(0, ProjectileKind::Shell, {t, 0.0}, {t + 1.5, 0.0}, 700.0, 6.8));

  const BehindShot b = read_behind(shot, t);
  ASSERT_EQ(b.energies.size(), 2u);
  EXPECT_DOUBLE_EQ(b.energies[0], 0.01 * 0.5 * 200.0 * 200.0 / 1000.0);
  EXPECT_NEAR(b.angles[0], 45.0, 1e-12);
  EXPECT_NEAR(b.angles[1], 0.0, 1e-12);
  EXPECT_EQ(b.depth, 0.0);
}

TEST(BehindArmour, TheConeAndTheDepth) {
  EXPECT_FALSE(cone_of({}));
  EXPECT_EQ(cone_of({30.0}), 30.0);
  EXPECT_EQ(cone_of({9, 1, 8, 2, 7, 3, 6, 4, 5, 10}), 9.0);
  EXPECT_EQ(cone_of({9, 1, 8, 2, 7, 3, 6, 4, 5, 10, 11}), 10.0);

  struct Case {
    const char* what;
    std::vector<Event> events;
    double depth;
  };
  const EventKind impact{EventKind::Impact{}};
  const EventKind stopped{EventKind::Stopped{0.3}};
  const EventKind through{EventKind::Perforation{1.0, 50.0}};
  const Case cases[] = {
      {"stopped in the block", {event_of(0, ProjectileKind::Shell, 1, impact), event_of(0, ProjectileKind::Shell, 1, stopped)}, 0.3},
      {"a jet through it", {event_of(3, ProjectileKind::Jet, 1, impact), event_of(3, ProjectileKind::Jet, 1, through)}, 1.0},
      {"stopped in the plate", {event_of(0, ProjectileKind::Shell, 0, impact), event_of(0, ProjectileKind::Shell, 0, stopped)}, 0.0},
      {"spall in the block", {event_of(4, ProjectileKind::Spall, 1, impact), event_of(4, ProjectileKind::Spall, 1, stopped)}, 0.0},
      {"never there", {}, 0.0},
  };
  for (const Case& c : cases) {
    ShotResult shot;
    shot.events = c.events;
    EXPECT_EQ(read_behind(shot, 0.02).depth, c.depth) << c.what;
  }
}

TEST(BehindArmour, ThreePlatesOfARound) {
  const ShellDesign d = *shell_model::stock_round("75 mm AP");
  const Shell ap = *arriving(d.to_shell_at(d.velocity(Gun::standard(d.caliber))), 100.0);
  Ticker ticker;
  std::uint64_t fired = 0;
  // A round that does not get through 0.5 mm: 5, 2 and 1 mm plates.
  const Cancellable<std::vector<Behind>> rows = behind(ap, 0.0, 2, 1, ticker, fired);
  ASSERT_TRUE(rows);
  ASSERT_EQ(rows->size(), 3u);
  EXPECT_EQ(fired, 6u);
  const char* const labels[] = {"thin", "half its limit", "near its limit"};
  const double plates[] = {0.005, 0.002, 0.001};
  for (std::size_t i = 0; i < 3; ++i) {
    const Behind& b = (*rows)[i];
    EXPECT_EQ(b.label, labels[i]);
    EXPECT_EQ(b.plate, plates[i]);
    EXPECT_EQ(b.perforated, (Share{2, 2}));
    EXPECT_EQ(b.fragments.n, 2u);
    EXPECT_GT(b.fragments.mean, 0.0);
    EXPECT_EQ(b.cone_deg.n, 2u);
    EXPECT_GT(b.depth.mean, 0.05);  // a 75 mm shot goes on into the block
  }

  // Halted during the second plate: no rows at all.
  auto flag = std::make_shared<std::atomic<bool>>(false);
  Ticker halting;
  halting.halt = Halt{flag};
  halting.callback = [&](double p, std::string_view) {
    if (p > 0.4) flag->store(true);
  };
  EXPECT_FALSE(behind(ap, 0.1, 2, 1, halting, fired));
}

}  // namespace sim::benchmark::munition

// Pinned records: a fixed set of shots, one of each kind of warhead and fuse,
// against a small fixture of bodies. Any change to the flight, the armour
// model or the order of the random draws changes a hash here.

#include <gtest/gtest.h>

#include <cstdint>
#include <thread>
#include <string>
#include <vector>

#include "sim/core/checksum.hpp"
#include "sim/core/json.hpp"
#include "tests/sim/ballistics/ballistics_fixture.hpp"

namespace sim {
namespace {

using testing::ap_shot;
using testing::he_shell;

struct Golden {
  std::string name;
  Shell shell;
  Vec2 muzzle;
  Vec2 direction;
  std::uint64_t hash;
};

// A hull of steel with an aluminium skirt, a turret turned on it, a gun
// barrel, and a wall of hardened steel behind them; the hull has one wound.
testing::Scene fixture() {
  testing::Scene s;
  s.add(testing::plate(-2.0, -1.2, 2.0, 1.2, 1), Pose{{20.0, 0.0}, 0.3});
  s.add(testing::plate(-0.8, -0.8, 0.8, 0.8, 2), Pose{{20.0, 0.0}, 1.1});
  s.add(testing::plate(0.0, -0.05, 2.5, 0.05, 1), Pose{{20.0, 0.0}, 2.9});
  s.add(testing::plate(-0.05, -3.0, 0.05, 3.0, 3), Pose{{17.0, 0.0}, 0.0});
  s.add(testing::plate(0.0, -4.0, 0.15, 4.0, 2), Pose{{30.0, 0.0}, 0.0});
  s.wounds[0] = {Wound{{-2.5, 0.3}, {0.0, 0.3}, 0.06}};
  return s;
}

SimConfig fixture_config(std::uint64_t seed) {
  SimConfig c;
  c.groups = {0, 0, 0, 1, 2};
  c.barrels = {Barrel{2, 0.6, 0.16, 1}};
  c.armour_factors = {1.1, 1.1, 1.1, 1.0, 1.0};
  c.seed = seed;
  return c;
}

std::vector<Golden> shots() {
  Shell heat = ap_shot(0.09, 700.0);
  heat.name = "HEAT";
  heat.mass = 4.0;
  heat.warhead.value = Warhead::ShapedCharge{4.5};
  heat.fuse.value = Fuse::Impact{};
  Shell bomblet = he_shell(0.03, Fuse{Fuse::Impact{}});
  bomblet.diameter = 0.04;
  bomblet.mass = 0.4;
  bomblet.muzzle_velocity = 60.0;
  Shell cluster = he_shell(0.0, Fuse{Fuse::Timed{0.01}});
  cluster.name = "cluster";
  cluster.diameter = 0.155;
  cluster.mass = 40.0;
  cluster.warhead.value = Warhead::Cluster{{Submunition{6, bomblet, 50.0, 0.0, true}}};
  cluster.round.casing = Casing{8.0, 20, 300.0};
  Shell apfsds = ap_shot(0.03, 1600.0);
  apfsds.mass = 4.5;
  apfsds.penetrator_quality = 1.6;
  return {
      {"solid, no fuse", ap_shot(), {0, 0.4}, {1, 0}, 0x191f01f913577a52},
      {"dart", apfsds, {0, -0.3}, {1, 0.01}, 0x277a307f6a235b68},
      {"explosive, impact", he_shell(0.7), {0, 0.2}, {1, 0}, 0xb88d9afa9568c539},
      {"explosive, delayed", he_shell(0.3, Fuse{Fuse::Delayed{0.003, 0.01}}), {0, -0.1}, {1, 0}, 0x23f71f241111468e},
      {"explosive, timed", he_shell(1.0, Fuse{Fuse::Timed{0.018}}), {0, 1.0}, {1, 0}, 0x10b2d358866eb214},
      {"explosive, proximity", he_shell(0.5, Fuse{Fuse::Proximity{2.0, 5.0, false}}), {0, 4.5}, {1, 0}, 0x2af614386dadaf72},
      {"explosive, proximity on entry", he_shell(0.5, Fuse{Fuse::Proximity{2.0, 5.0, true}}), {0, -4.8}, {1, 0}, 0x88ef9404f87c3942},
      {"shaped charge", heat, {0, 0.0}, {1, 0.02}, 0x9a517173e59a7cbd},
      {"cluster, timed", cluster, {0, 0.5}, {1, 0}, 0x19c42ca1eeb175ae},
  };
}

TEST(BallisticsGolden, PinnedRecords) {
  const testing::Scene s = fixture();
  std::uint64_t seed = 11;
  for (const Golden& g : shots()) {
    SCOPED_TRACE(g.name);
    const ShotResult r =
        ballistics::fire_from(s.targets, s.wounds, {}, g.shell, g.muzzle, g.direction, fixture_config(seed++));
    EXPECT_GT(r.projectiles, 0u);
    const std::uint64_t h = checksum::hash_of(r);
    EXPECT_EQ(h, g.hash) << g.name << " 0x" << std::hex << h << std::dec << " projectiles " << r.projectiles
                         << " segments " << r.segments.size() << " events " << r.events.size();
  }
  const ShotResult blast = ballistics::explode(s.targets, s.wounds, {18.5, 0.0}, 3.0, 9.0, fixture_config(99));
  EXPECT_EQ(checksum::hash_of(blast), 0x8c90adda68e5c5eu) << std::hex << checksum::hash_of(blast);
}

// The same shots and blast through bodies riddled with wounds (short and
// long, thin and wide, across and along the shots' paths, near them, far from
// them and behind the muzzle): a wound's boundaries ahead of a lane are found
// among many, most of which no lane comes near.
TEST(BallisticsGolden, PinnedRecordsThroughManyWounds) {
  testing::Scene s = fixture();
  for (const std::size_t body : {0u, 1u, 3u, 4u}) {
    std::vector<Wound>& list = s.wounds[body];
    for (int i = 0; i < 9; ++i)
      for (int j = 0; j < 7; ++j) {
        const Vec2 a{-2.0 + 0.5 * i, -1.2 + 0.4 * j};
        const double turn = 0.7 * i - 0.45 * j;
        const double length = 0.02 + 0.09 * ((i + 2 * j) % 5);
        list.push_back(Wound{a, a + Vec2::from_angle(turn) * length, 0.02 + 0.015 * ((3 * i + j) % 4)});
      }
  }
  std::uint64_t seed = 11;
  std::uint64_t all = 0xcbf29ce484222325ULL;
  for (const Golden& g : shots()) {
    const ShotResult r =
        ballistics::fire_from(s.targets, s.wounds, {}, g.shell, g.muzzle, g.direction, fixture_config(seed++));
    all = (all ^ checksum::hash_of(r)) * 0x100000001b3ULL;
  }
  all = (all ^ checksum::hash_of(ballistics::explode(s.targets, s.wounds, {18.5, 0.0}, 3.0, 9.0, fixture_config(99)))) *
        0x100000001b3ULL;
  EXPECT_EQ(all, 0x8ecedd5e13075b60ULL) << std::hex << " 0x" << all;
}

// Shots share nothing: the same set traced on four threads at once gives the
// same records.
TEST(BallisticsGolden, SameRecordsOnManyThreads) {
  const testing::Scene s = fixture();
  const std::vector<Golden> set = shots();
  std::vector<std::vector<std::uint64_t>> hashes(4, std::vector<std::uint64_t>(set.size()));
  {
    std::vector<std::jthread> workers;
    for (std::size_t w = 0; w < 4; ++w)
      workers.emplace_back([&, w] {
        for (std::size_t k = 0; k < set.size(); ++k) {
          const std::size_t i = (k + w) % set.size();
          const ShotResult r = ballistics::fire_from(s.targets, s.wounds, {}, set[i].shell, set[i].muzzle,
                                                     set[i].direction, fixture_config(11 + i));
          hashes[w][i] = checksum::hash_of(r);
        }
      });
  }
  for (std::size_t w = 0; w < 4; ++w)
    for (std::size_t i = 0; i < set.size(); ++i) EXPECT_EQ(hashes[w][i], set[i].hash) << set[i].name;
}

}  // namespace
}  // namespace sim

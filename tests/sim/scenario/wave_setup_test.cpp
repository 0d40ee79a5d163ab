// Setting up a wave defence on a map, the spawn points, the zone's line.

#include <gtest/gtest.h>

#include <numbers>

#include "sim/maps/builtin.hpp"
#include "sim/rules/scenario.hpp"

namespace sim {
namespace {

// Checks what Scenario::wave_defence derives from a map before a step is run: the zone from the
// first objective or a default, the clocks from the start time, and the raiders' entries from the
// spawn points. Small hand-made maps put spawns just inside and just outside each distance limit,
// while Crossroads gives the full-size case. The last two tests cover the merged spawn list and
// the zone's status line, the latter changing one Scenario step by step, so its checks depend on
// their order.
Map small_map(double half_size, std::vector<Vec2> team0, std::vector<Vec2> team1, std::vector<Vec2> ffa) {
  Map m;
  m.name = "Test";
  m.half_size = half_size;
  for (Vec2 p : team0) m.team_spawns[0].push_back({p, 0.0});
  for (Vec2 p : team1) m.team_spawns[1].push_back({p, 0.0});
  for (Vec2 p : ffa) m.ffa_spawns.push_back({p, 0.0});
  return m;
}

TEST(WaveSetup, AFreshWaveDefence) {
  const Map c = maps::crossroads();
  const Scenario s = Scenario::wave_defence(c, {3, Difficulty::Hard, 2}, 5.0);
  EXPECT_EQ(s.zone.pos, (Vec2{0, 0}));
  EXPECT_EQ(s.zone.radius, 28.0);
  EXPECT_EQ(s.zone.owner, std::optional<std::uint8_t>{0});
  EXPECT_EQ(s.zone.capture_time, 15.0);
  EXPECT_EQ(s.zone.decay_time, 30.0);
  EXPECT_EQ(s.started, 5.0);
  const WaveDefence* w = s.rules.wave_defence();
  ASSERT_NE(w, nullptr);
  // The build-up lasts 20 s from the start time: 5 + 20 = 25.
  EXPECT_EQ(std::get<WavePhase::BuildUp>(w->phase.value).until, 25.0);
  EXPECT_EQ(w->lives, 2u);
  EXPECT_EQ(w->last_progress, 5.0);
  EXPECT_EQ(w->seen_zone.first, std::optional<std::uint8_t>{0});
  EXPECT_FALSE(s.outcome);
  EXPECT_FALSE(s.single_life);
  // Team 1's four spawns and the four corner spawns: team 0's own are out.
  for (const Entry& e : w->entries) {
    EXPECT_GE(geom::length(e.pos), 0.55 * 180 + 28);
    for (const maps::Spawn& d : c.team_spawns[0]) EXPECT_GE(geom::length(e.pos - d.pos), 60.0);
  }
  EXPECT_EQ(w->entries.size(), 8u);
  EXPECT_EQ(w->entries[0].pos, (Vec2{150, -27}));
  // No objectives: a 20 m zone at the origin.
  const Scenario plain = Scenario::wave_defence(small_map(100, {{-80, 0}}, {{80, 0}}, {{0, 80}}), {}, 0.0);
  EXPECT_EQ(plain.zone.radius, 20.0);
  EXPECT_EQ(plain.zone.pos, (Vec2{0, 0}));
}

TEST(WaveSetup, EntryBounds) {
  // Half size 500, zone radius 22 at the origin: entries 122 m out at least.
  Map m = small_map(500, {{-400, 0}}, {{0, 121.9}, {122, 0}}, {{-400, 59.9}, {-400, -60}, {100, 400}});
  m.objectives.push_back({{0, 0}, 22});
  const Scenario s = Scenario::wave_defence(m, {}, 0.0);
  const WaveDefence* w = s.rules.wave_defence();
  ASSERT_EQ(w->entries.size(), 3u);
  EXPECT_EQ(w->entries[0].pos, (Vec2{122, 0}));
  // The spawn itself faces 0, but the entry is turned towards the zone: from (122, 0) the origin
  // lies at pi.
  EXPECT_EQ(w->entries[0].facing, std::numbers::pi);
  EXPECT_EQ(w->entries[1].pos, (Vec2{-400, -60}));
  EXPECT_EQ(w->entries[2].pos, (Vec2{100, 400}));
  // With half size 180 the bound is 0.55 * 180 + 22 = 121.
  m.half_size = 180;
  m.team_spawns[1] = {{{121.01, 0}, 0}, {{0, 120.99}, 0}};
  m.ffa_spawns.clear();
  EXPECT_EQ(Scenario::wave_defence(m, {}, 0.0).rules.wave_defence()->entries.size(), 1u);
}

TEST(WaveSetup, AllSpawnPointsDropRepeats) {
  const Map m = small_map(100, {{-80, 0}, {-80, 10}}, {{-80.5, 0.5}, {80, 0}}, {{80, 0.99}, {0, 80}});
  // Points less than 1 m from an earlier one go: (-80.5, 0.5) is about 0.71 m from (-80, 0), and
  // (80, 0.99) is 0.99 m from (80, 0). The first of each pair stays, with team 0 listed before
  // team 1 and the free-for-all spawns last.
  EXPECT_EQ(scenario::all_spawn_points(m), (std::vector<Vec2>{{-80, 0}, {-80, 10}, {80, 0}, {0, 80}}));
  EXPECT_EQ(scenario::all_spawn_points(maps::crossroads()).size(), 12u);
}

TEST(WaveSetup, ZoneLine) {
  Scenario s;
  using Line = std::pair<std::string, std::uint8_t>;
  EXPECT_EQ(s.zone_line(0), (Line{"Zone free", 0}));
  s.zone.owner = 0;
  EXPECT_EQ(s.zone_line(0), (Line{"Zone held", 1}));
  EXPECT_EQ(s.zone_line(1), (Line{"Zone held by the enemy", 3}));
  s.zone.capturing = 1;
  s.zone.progress = 0.376;
  // The percentage is cut, not rounded: 0.376 reads 37%.
  EXPECT_EQ(s.zone_line(0), (Line{"Enemy taking the zone: 37%", 3}));
  EXPECT_EQ(s.zone_line(1), (Line{"Taking the zone: 37%", 1}));
  // At zero progress the line falls back to the owner's, though capturing is still set.
  s.zone.progress = 0.0;
  EXPECT_EQ(s.zone_line(1), (Line{"Zone held by the enemy", 3}));
  // With both teams present, contested wins over the 90% progress.
  s.zone.present = {{0, 1}, {1, 2}};
  s.zone.progress = 0.9;
  EXPECT_EQ(s.zone_line(0), (Line{"Zone contested", 2}));
}

}  // namespace
}  // namespace sim

// The eight built-in maps, the search by name, worlds on maps and the
// sampled sight test.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <numbers>
#include <string>
#include <thread>
#include <vector>

#include "sim/core/json.hpp"
#include "sim/core/rng.hpp"
#include "sim/maps/builtin.hpp"
#include "sim/world/world.hpp"
#include "tests/sim/maps/plain_sight.hpp"

namespace sim {
namespace {

TEST(BuiltinMaps, TheEightInTheirOrderWithTheirFigures) {
  struct Figures {
    const char* name;
    const char* place;
    double half_size;
    std::size_t obstacles, ffa;
    Vec2 zone;
    double radius;
  };
  static constexpr std::array<Figures, 8> table{{
      {"Crossroads", "", 180, 33, 12, {0, 0}, 28},
      {"Steppe", "", 160, 25, 8, {0, 0}, 22},
      {"Brandenburg Gate", "Berlin", 200, 17, 8, {-4, 0}, 22},
      {"Rihour", "Lille", 180, 23, 8, {20, -6}, 22},
      {"Trafalgar Square", "London", 200, 40, 8, {0, -2}, 26},
      {"Flatiron", "New York", 200, 26, 8, {-12, 6}, 22},
      {"Arc de Triomphe", "Paris", 210, 42, 8, {0, 0}, 30},
      {"Eiffel Tower", "Paris", 200, 31, 8, {50, 0}, 24},
  }};
  const std::vector<Map> maps = maps::all();
  ASSERT_EQ(maps.size(), table.size());
  for (std::size_t i = 0; i < table.size(); ++i) {
    const Map& m = maps[i];
    const Figures& f = table[i];
    SCOPED_TRACE(f.name);
    EXPECT_EQ(m.name, f.name);
    EXPECT_EQ(m.place, f.place);
    EXPECT_EQ(m.half_size, f.half_size);
    EXPECT_EQ(m.obstacles.size(), f.obstacles);
    EXPECT_EQ(m.team_spawns[0].size(), 4u);
    EXPECT_EQ(m.team_spawns[1].size(), 4u);
    EXPECT_EQ(m.ffa_spawns.size(), f.ffa);
    ASSERT_EQ(m.objectives.size(), 1u);
    EXPECT_EQ(m.objectives[0].centre, f.zone);
    EXPECT_EQ(m.objectives[0].radius, f.radius);
    EXPECT_EQ(m.max_vehicle_width, 6.0);
    EXPECT_NE(m.description.find(" m across"), std::string::npos);
    // Vehicles start on open ground, and a stored map's zone centre is open.
    for (const auto* list : {&m.team_spawns[0], &m.team_spawns[1], &m.ffa_spawns})
      for (const maps::Spawn& s : *list)
        for (const Obstacle& o : m.obstacles) EXPECT_FALSE(o.contains(s.pos)) << s.pos.x << ", " << s.pos.y;
    if (i >= 2) {  // Crossroads keeps a steel block at its centre
      for (const Obstacle& o : m.obstacles) EXPECT_FALSE(o.contains(f.zone));
    }
  }
  // Two calls give equal lists of their own.
  EXPECT_EQ(maps::all(), maps);
}

TEST(BuiltinMaps, CrossroadsLayout) {
  const Map m = maps::crossroads();
  const auto centre = [](const Obstacle& o) {
    const Aabb b = Aabb::of(o.outline());
    return (b.min + b.max) * 0.5;
  };
  EXPECT_EQ(centre(m.obstacles[0]), (Vec2{-128, 0}));
  EXPECT_EQ(centre(m.obstacles[1]), (Vec2{128, 0}));
  const Obstacle& last = m.obstacles.back();
  EXPECT_EQ(last.material, (MaterialId{4}));
  EXPECT_TRUE(last.contains({0, 0}));
  for (std::size_t i = 0; i < 8; ++i)
    EXPECT_EQ(m.ffa_spawns[i], i < 4 ? m.team_spawns[0][i] : m.team_spawns[1][i - 4]);
  EXPECT_EQ(m.team_spawns[0][0].pos, (Vec2{-150, -27}));
  EXPECT_EQ(m.team_spawns[1][3].pos, (Vec2{150, 27}));
  EXPECT_EQ(m.team_spawns[1][3].facing, std::numbers::pi - 46 * std::numbers::pi / 180);
  EXPECT_EQ(m.ffa_spawns[11].facing, 1.1902899496825317);
}

// How far ahead of a spawn a vehicle driving straight off has room: the
// lane as wide as the widest vehicle allowed with a metre to spare each
// side, sampled every half metre, up to the first point in an obstacle of
// any kind or within a metre of the map's edge (at most `most`).
double open_lane(const Map& m, const maps::Spawn& s, double most) {
  const double half = 0.5 * m.max_vehicle_width + 1.0;
  const Vec2 ahead{std::cos(s.facing), std::sin(s.facing)}, left{-ahead.y, ahead.x};
  for (double f = 0; f <= most; f += 0.5)
    for (double q = -half; q <= half; q += 0.5) {
      const Vec2 p = s.pos + ahead * f + left * q;
      if (!(std::fabs(p.x) < m.half_size - 1 && std::fabs(p.y) < m.half_size - 1)) return f;
      for (const Obstacle& o : m.obstacles)
        if (o.contains(p)) return f;
    }
  return most;
}

// Every spawn of every map faces an open lane, 30 m of it at least: a
// player who holds W from the start drives off, not into a wall. On the
// two coded maps, where every spawn stands behind a wall 20 m ahead, the
// lane runs on past it.
TEST(BuiltinMaps, EverySpawnFacesAnOpenLane) {
  for (const Map& m : maps::all()) {
    const bool walled = m.name == "Crossroads" || m.name == "Steppe";
    for (const auto* list : {&m.team_spawns[0], &m.team_spawns[1], &m.ffa_spawns})
      for (const maps::Spawn& s : *list) {
        const double need = walled && list != &m.ffa_spawns ? 50.0 : 30.0;
        EXPECT_GE(open_lane(m, s, need), need) << m.name << " (" << s.pos.x << ", " << s.pos.y << ") facing " << s.facing;
      }
  }
  // The check finds a wall: Crossroads' spawns facing the centre meet theirs.
  const Map c = maps::crossroads();
  for (const maps::Spawn& s : c.team_spawns[0]) EXPECT_LT(open_lane(c, {s.pos, 0.0}, 50.0), 22.0);
}

TEST(BuiltinMaps, SteppeDividesItsRing) {
  const Map m = maps::steppe();
  const auto ring = [&](std::initializer_list<std::size_t> idx) {
    std::vector<maps::Spawn> out;
    for (std::size_t i : idx) out.push_back(m.ffa_spawns[i]);
    return out;
  };
  EXPECT_EQ(m.team_spawns[0], ring({3, 4, 5, 6}));
  EXPECT_EQ(m.team_spawns[1], ring({0, 1, 2, 7}));
  EXPECT_LT(std::fabs(m.ffa_spawns[2].pos.x), 1.0);
  EXPECT_NEAR(m.ffa_spawns[2].pos.y, 135.0, 1e-9);
}

TEST(BuiltinMaps, ByName) {
  EXPECT_EQ(maps::by_name("  crossroads ").value().name, "Crossroads");
  EXPECT_EQ(maps::by_name("\tEIFFEL TOWER\u00a0").value().name, "Eiffel Tower");
  for (const char* none : {"Eiffel  Tower", "Crossroadss", "", "Steppe!"}) EXPECT_FALSE(maps::by_name(none)) << none;
  for (const char* probe : {"  crossroads ", "\tEIFFEL TOWER\u00a0", "steppe", "Eiffel  Tower", "Crossroadss", ""}) {
    const auto map = maps::by_name(probe);
    EXPECT_EQ(maps::name_of(probe), map ? std::optional(map->name) : std::nullopt) << probe;
  }
  // Each map is found by its own name whole, as the list has it.
  for (const Map& m : maps::all()) {
    const auto found = maps::by_name(m.name);
    ASSERT_TRUE(found) << m.name;
    EXPECT_EQ(*found, m) << m.name;
  }
}

// The stored maps are read once, whichever thread asks first.
TEST(BuiltinMaps, ReadOnceFromAnyThread) {
  std::vector<std::size_t> counts(4);
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < counts.size(); ++i)
    threads.emplace_back([&counts, i] { counts[i] = maps::all().size(); });
  for (std::thread& t : threads) t.join();
  for (std::size_t c : counts) EXPECT_EQ(c, 8u);
}

TEST(BuiltinMaps, WorldFromMap) {
  const Map m = maps::by_name("Rihour").value();
  const World a = World::from_map(m, 1);
  World b = World::from_map(m, 2);
  EXPECT_EQ(a.obstacles, m.obstacles);
  EXPECT_EQ(a.half_size, 180.0);
  EXPECT_TRUE(a.units.empty());
  EXPECT_EQ(a.tick, 0u);
  EXPECT_FALSE(a.scenario.has_value());
  b.seed = 1;
  EXPECT_EQ(json::to_string(a), json::to_string(b));
}

// The indexed sight test answers as the plain walk over every obstacle.
TEST(BuiltinMaps, SightBlocked) {
  for (const Map& m : maps::all()) {
    SCOPED_TRACE(m.name);
    SplitMix64 rng{17};
    for (int k = 0; k < 300; ++k) {
      const auto draw = [&] { return (rng.unit() * 2.0 - 1.0) * m.half_size; };
      const Vec2 a{draw(), draw()};
      const Vec2 b{draw(), draw()};
      ASSERT_EQ(Map::sight_blocked(m.obstacles, a, b), test::plain_walk(m.obstacles, a, b)) << a.x << "," << a.y;
    }
  }
  const Map c = maps::crossroads();
  EXPECT_TRUE(Map::sight_blocked(c.obstacles, {-150, 0}, {150, 0}));
  EXPECT_TRUE(Map::sight_blocked(c.obstacles, {0, 0}, {0, 0}));
  EXPECT_FALSE(Map::sight_blocked(c.obstacles, {-150, -27}, {-140, -27}));
  // Water never blocks sight.
  const std::vector<Vec2> pond{{-5, -5}, {5, -5}, {5, 5}, {-5, 5}};
  const std::vector<Obstacle> water{Obstacle::water_(pond)};
  EXPECT_FALSE(Map::sight_blocked(water, {-20, 0}, {20, 0}));
  EXPECT_FALSE(Map::sight_blocked(water, {0, 0}, {std::nan(""), 0}));
}

}  // namespace
}  // namespace sim

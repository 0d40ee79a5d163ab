// Sending a wave: entry points the defenders do not watch, the slots the
// raiders take, the spawn requests, the phase and the announcement.

#include <gtest/gtest.h>

#include <numbers>

#include <fmt/format.h>

#include "sim/core/maths.hpp"
#include "tests/sim/scenario/battle_fixture.hpp"

namespace sim {
namespace {

constexpr double pi = std::numbers::pi;

// A wave defence on an empty 400 m square with the zone at the origin and
// the entry points given; the seed makes the first of them the start.
struct Release {
  World world = World::make(200, 7).value();  // 7: seed mod 7 is 0
  Scenario s;

  explicit Release(std::vector<Entry> entries, WaveSettings settings = {5, Difficulty::Normal, 0}) {
    s.zone.radius = 20;
    WaveDefence w;
    w.settings = settings;
    w.entries = std::move(entries);
    s.rules.value = Rules::WaveDefence{std::move(w)};
  }
  WaveDefence& wave() { return *s.rules.wave_defence(); }
  std::vector<BotSpawn> spawns() const {
    std::vector<BotSpawn> out;
    for (const Request& r : s.requests) out.push_back(std::get<Request::Spawn>(r.value).spawn);
    return out;
  }
  void defender(Vec2 at, bool human = true) {
    world.add_unit(Unit("defender", 0, human ? Brain{Brain::Player{}} : Brain{Brain::Hunter{AiSkill::Normal}},
                        test::stock_vehicle(StockDesign::LightTank), Pose{at, 0.0}));
    s.units.resize(world.units.size());
    s.units.back().known = true;
    s.units.back().human = human;
    s.units.back().in_fight = true;
  }
};

Entry facing_origin(Vec2 p) { return {p, maths::atan2(-p.y, -p.x)}; }

TEST(Release, TheFirstWaveOnNormal) {
  Release r({facing_origin({150, 0})});
  r.defender({0, 0});
  r.world.time = 20;
  r.s.release(r.world, r.wave());
  const std::vector<BotSpawn> spawns = r.spawns();
  ASSERT_EQ(spawns.size(), 2u);
  EXPECT_EQ(r.wave().wave, 1u);
  EXPECT_EQ(r.wave().wave_size, 2u);
  EXPECT_EQ(r.wave().raiders, 2u);
  // One scout car and one light tank, the first at slot 1, the second at
  // slot 2 10 m to its left, both facing the zone.
  EXPECT_NE(spawns[0].design, spawns[1].design);
  for (const BotSpawn& b : spawns) {
    EXPECT_EQ(roster::entry(b.design).tier, 1u);
    EXPECT_EQ(b.team, 1);
    EXPECT_FALSE(b.boss);
    EXPECT_EQ(b.pose.angle, r.wave().entries[0].facing);
  }
  EXPECT_EQ(spawns[0].name, fmt::format("Raider 1 ({})", roster::entry(spawns[0].design).class_name));
  EXPECT_EQ(spawns[0].pose.pos, (Vec2{150, 0}));
  EXPECT_NEAR(spawns[1].pose.pos.x, 150, 1e-9);
  EXPECT_NEAR(spawns[1].pose.pos.y, -10, 1e-9);  // 10 m to the left of a raider facing -x
  EXPECT_EQ(std::get<WavePhase::Wave>(r.wave().phase.value).started, 20.0);
  EXPECT_EQ(r.wave().last_progress, 20.0);
  ASSERT_EQ(r.world.log.size(), 1u);
  EXPECT_EQ(r.world.log[0].text, "Wave 1: 2 raiders coming");
}

TEST(Release, TheLastWaveOfThreeOnHardBringsAHeavyTank) {
  Release r({facing_origin({150, 0})}, {3, Difficulty::Hard, 0});
  r.defender({0, 0});
  r.defender({10, 0});
  r.wave().wave = 2;
  r.s.release(r.world, r.wave());
  const std::vector<BotSpawn> spawns = r.spawns();
  ASSERT_EQ(spawns.size(), 3u);
  EXPECT_EQ(spawns[0].design, StockDesign::HeavyTank);
  EXPECT_EQ(spawns[0].name, "Raider 1 (heavy tank)");
  EXPECT_EQ(r.world.log[0].text, "Wave 3 (the last, with a boss): 3 raiders coming");
}

TEST(Release, TheBattleshipKeepsItsDistance) {
  // Endless waves: the tenth begins with the battleship; the next raider
  // stands at slot 5, 14.1 m away, every nearer slot being too close.
  Release r({facing_origin({150, 0})}, {0, Difficulty::Hard, 0});
  for (int d = 0; d < 6; ++d) r.defender({d * 8.0, 0});
  r.wave().wave = 9;
  r.s.release(r.world, r.wave());
  const std::vector<BotSpawn> spawns = r.spawns();
  ASSERT_GE(spawns.size(), 2u);
  EXPECT_EQ(spawns[0].design, StockDesign::Battleship);
  EXPECT_NEAR(geom::length(spawns[1].pose.pos - spawns[0].pose.pos), 14.142135623730951, 1e-9);
  const std::uint32_t e = r.wave().wave_size - 1;
  EXPECT_EQ(r.world.log[0].text,
            fmt::format("Wave 10 (a boss wave): the Behemoth land battleship is coming with {} escort{}!", e,
                        e == 1 ? "" : "s"));
}

TEST(Release, CrowdedSlotsDropTheLastRaiders) {
  // Every slot but the first is walled off: one raider is placed, the rest dropped.
  Release r({facing_origin({150, 0})}, {3, Difficulty::Hard, 0});
  r.defender({0, 0});
  r.defender({10, 0});
  r.world.obstacles.push_back(Obstacle::block({150, 15}, 60, 14, 0, MaterialId{3}));
  r.world.obstacles.push_back(Obstacle::block({150, -15}, 60, 14, 0, MaterialId{3}));
  r.world.obstacles.push_back(Obstacle::block({167, 0}, 20, 20, 0, MaterialId{3}));
  r.world.obstacles.push_back(Obstacle::block({133, 0}, 20, 20, 0, MaterialId{3}));
  r.wave().wave = 2;
  r.s.release(r.world, r.wave());
  EXPECT_EQ(r.spawns().size(), 1u);
  EXPECT_EQ(r.wave().wave_size, 1u);
  EXPECT_EQ(r.world.log[0].text, "Wave 3 (the last, with a boss): 1 raiders coming");
  // No entry points at all: nobody is placed.
  Release none({});
  none.s.release(none.world, none.wave());
  EXPECT_TRUE(none.s.requests.empty());
  EXPECT_EQ(none.world.log[0].text, "Wave 1: 0 raiders coming");
}

TEST(Release, EntryPointsTheDefendersWatchAreLeftOut) {
  const std::vector<Entry> entries = {facing_origin({150, 0}), facing_origin({0, 150}), facing_origin({-150, 0})};
  // A defender 100 m from the first entry sees it; the others are beyond 250 m or hidden.
  {
    Release r(entries);
    r.defender({100, -50});
    r.world.obstacles.push_back(Obstacle::block({50, 100}, 4, 4, 0, MaterialId{3}));
    const std::vector<Entry> usable = scenario::entry_poses(r.world, r.wave().entries);
    ASSERT_EQ(usable.size(), 1u);
    EXPECT_EQ(usable[0].pos, (Vec2{-150, 0}));
  }
  // Watched from beyond 80 m everywhere: those at least 80 m from every defender.
  {
    Release r(entries);
    r.defender({0, 0});
    EXPECT_EQ(scenario::entry_poses(r.world, r.wave().entries).size(), 3u);
    r.defender({140, 10});
    const std::vector<Entry> usable = scenario::entry_poses(r.world, r.wave().entries);
    ASSERT_EQ(usable.size(), 2u);
    EXPECT_EQ(usable[0].pos, (Vec2{0, 150}));
  }
  // Some defender within 80 m of every entry: all are candidates.
  {
    Release r({facing_origin({150, 0}), facing_origin({150, 60})});
    r.defender({150, 30});
    EXPECT_EQ(scenario::entry_poses(r.world, r.wave().entries).size(), 2u);
  }
  // Under fog, the sight range is the fog's.
  {
    Release r(entries);
    r.world.vision = Vision{};
    r.world.vision->settings.view_range = 100;
    r.defender({0, 0});
    EXPECT_EQ(scenario::entry_poses(r.world, r.wave().entries).size(), 3u);
  }
}

TEST(Release, WavesSpreadOverEntryPoints) {
  std::vector<Entry> entries;
  for (int k = 0; k < 6; ++k) {
    const double a = k * pi / 3;
    entries.push_back(facing_origin({170 * std::cos(a), 170 * std::sin(a)}));
  }
  Release r(entries, {0, Difficulty::Hard, 0});
  for (int d = 0; d < 6; ++d) r.defender({d * 8.0, 0});
  r.wave().wave = 7;
  r.s.release(r.world, r.wave());
  const std::vector<BotSpawn> spawns = r.spawns();
  // Wave 8 on Hard against six: three heavy tanks and three medium tanks,
  // over two entry points: the start is (5 * 8 + 0) mod 6 = 4, the step 3;
  // the raiders take entries 4 and 1 in turn.
  ASSERT_EQ(spawns.size(), 6u);
  const auto near_entry = [&](const BotSpawn& b) {
    for (std::size_t k = 0; k < entries.size(); ++k)
      if (geom::length(b.pose.pos - entries[k].pos) < 25) return k;
    return entries.size();
  };
  for (std::size_t i = 0; i < spawns.size(); ++i) EXPECT_EQ(near_entry(spawns[i]), i % 2 == 0 ? 4u : 1u) << i;
  for (std::size_t i = 0; i < spawns.size(); ++i)
    EXPECT_EQ(spawns[i].name, fmt::format("Raider {} ({})", i + 1, roster::entry(spawns[i].design).class_name));
}

}  // namespace
}  // namespace sim

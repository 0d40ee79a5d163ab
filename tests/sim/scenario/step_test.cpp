// The scenario step: when it runs, the bookkeeping, stranding and
// ammunition, departures and returns, the zone through the step, the three
// rule sets' outcomes and messages, single life and the respawn requests.

#include <gtest/gtest.h>

#include <numbers>

#include "sim/fittings/rack.hpp"
#include "sim/fittings/stores.hpp"
#include "sim/world/nav_cache.hpp"
#include "sim/ai/nav_graph.hpp"
#include "sim/rules/boss.hpp"
#include "sim/scenario/returns.hpp"
#include "tests/sim/scenario/battle_fixture.hpp"

namespace sim {
namespace {

using std::numbers::pi;

// A flat 400 m square with a 20 m zone at the origin; the scenario is held
// apart from the world and stepped directly, the clock set to step k / 10.
struct Rig {
  World world = World::make(200, 3).value();
  Scenario s;
  std::uint64_t k = 0;

  std::size_t add(std::string name, std::uint8_t team, Brain brain, Vec2 at, StockDesign d = StockDesign::LightTank) {
    world.add_unit(Unit(std::move(name), team, brain, test::stock_vehicle(d), Pose{at, 0.0}));
    return world.units.size() - 1;
  }
  // One scenario step at the present time, then the clock on by 0.1 s.
  void step() {
    world.time = static_cast<double>(k) / 10.0;
    s.step(world);
    ++k;
  }
  void steps(int n) {
    for (int i = 0; i < n; ++i) step();
  }
  std::vector<std::string> log() const {
    std::vector<std::string> out;
    for (const LogEntry& e : world.log) out.push_back(e.text);
    return out;
  }
  bool logged(std::string_view line) const {
    for (const LogEntry& e : world.log)
      if (e.text == line) return true;
    return false;
  }
};

Map plain_map() {
  Map m;
  m.name = "Plain";
  m.half_size = 200;
  m.team_spawns[0].push_back({{-150, 0}, 0.0});
  m.team_spawns[1].push_back({{150, 0}, pi});
  m.ffa_spawns.push_back({{0, 150}, -pi / 2});
  m.objectives.push_back({{0, 0}, 20});
  return m;
}

Rig wave_rig(WaveSettings settings = {3, Difficulty::Normal, 0}) {
  Rig r;
  r.s = Scenario::wave_defence(plain_map(), settings, 0.0);
  return r;
}

Rig attack_rig(AttackSettings settings) {
  Rig r;
  r.s.zone.pos = {0, 0};
  r.s.zone.radius = 20;
  r.s.rules.value = Rules::AttackDefence{AttackDefence{settings, false}};
  return r;
}

const Brain player{Brain::Player{}};
const Brain hunter{Brain::Hunter{AiSkill::Normal}};

void knock_out(Unit& u) { u.stores.burnt_out = true; }

// No round at hand for any gun and none left in the racks.
void empty_guns(Unit& u) {
  for (auto& counts : u.stores.rounds)
    for (std::uint32_t& c : counts) c = 0;
  for (GunService& g : u.gun_service) {
    g.breech = Breech{Breech::Empty{}};
    g.staged = 0;
  }
}


TEST(ScenarioStep, RunsOnEverySixthWorldTickFromTickZero) {
  World w = World::make(100, 1).value();
  w.scenario = Scenario{};
  w.scenario->rules.value = Rules::AttackDefence{};
  w.scenario->zone.radius = 10;
  w.scenario->rules.attack_defence()->settings.time_limit = 1000;
  for (std::uint64_t t = 0; t <= 12; ++t) {
    w.scenario->requests.push_back({Request::Respawn{99}});
    w.step();
    EXPECT_EQ(w.scenario->requests.empty(), t % 6 == 0) << "tick " << t;
    w.scenario->requests.clear();
  }
}

TEST(ScenarioStep, BookkeepingGrowsWithTheWorld) {
  Rig r = attack_rig({1, 1000, 30, 5});
  const std::size_t a = r.add("a", 3, player, {50, 50});
  knock_out(r.world.units[a]);
  r.step();
  ASSERT_EQ(r.s.units.size(), 1u);
  EXPECT_EQ(r.s.units[0], Tracked{}) << "a unit never in play keeps the default entry (team 0)";
  r.add("b", 1, player, {60, 50});
  r.step();
  ASSERT_EQ(r.s.units.size(), 2u);
  EXPECT_TRUE(r.s.units[1].known && r.s.units[1].in_fight && r.s.units[1].human);
  EXPECT_EQ(r.s.units[1].team, 1);
}

TEST(ScenarioStep, AttackersTakeAFreeZoneAtTheRateOfTheirNumber) {
  for (const auto& [vehicles, steps] : {std::pair{1, 150}, std::pair{2, 100}, std::pair{3, 75}}) {
    Rig r = attack_rig({1, 1000, 30, 5});
    for (int v = 0; v < vehicles; ++v) r.add("attacker", 1, player, {-5.0 + 6.0 * v, 0});
    r.steps(steps - 1);
    EXPECT_FALSE(r.s.outcome) << vehicles;
    r.step();
    ASSERT_TRUE(r.s.outcome) << vehicles;
    EXPECT_EQ(r.s.zone.owner, std::optional<std::uint8_t>{1});
    EXPECT_EQ(*r.s.outcome, (Outcome{1, "The attackers took the zone", "the zone was taken", 0}));
  }
}

TEST(ScenarioStep, StrandedRaidersAreAbandoned) {
  // Unable to move for 90 s.
  {
    Rig r = wave_rig();
    const std::size_t u = r.add("Raider 1 (light tank)", 1, hunter, {30, 0});
    for (Component& t : r.world.units[u].tracks) t.broken = true;
    // Its clocks start on its second step: entering the fight resets them.
    r.steps(901);
    EXPECT_TRUE(r.world.units[u].brain.is<Brain::Hunter>());
    r.step();
    EXPECT_TRUE(r.world.units[u].brain.is<Brain::Dummy>());
    EXPECT_TRUE(r.logged("Raider 1 (light tank): stranded, abandoned by its crew"));
    for (const Component& e : r.world.units[u].engines) EXPECT_TRUE(e.broken);
  }
  // Stranded and dry at once: the ammunition is named.
  {
    Rig r = wave_rig();
    const std::size_t u = r.add("Raider 2 (light tank)", 1, hunter, {30, 0});
    Unit& raider = r.world.units[u];
    for (Component& t : raider.tracks) t.broken = true;
    r.steps(800);
    empty_guns(r.world.units[u]);
    ASSERT_TRUE(career::is_dry(r.world.units[u]));
    r.steps(102);
    EXPECT_TRUE(r.logged("Raider 2 (light tank): out of ammunition, abandoned by its crew"));
  }
  // Standing within 5 m for 90 s: abandoned far out, kept near the zone;
  // players and other teams never.
  {
    Rig r = wave_rig();
    const std::size_t far = r.add("far", 1, hunter, {101, 0});
    const std::size_t near = r.add("near", 1, hunter, {99, 0});
    const std::size_t human = r.add("human", 1, player, {150, 50});
    const std::size_t other = r.add("other", 2, hunter, {150, -50});
    for (std::size_t i : {human, other}) empty_guns(r.world.units[i]);
    r.steps(902);
    EXPECT_TRUE(r.world.units[far].brain.is<Brain::Dummy>());
    EXPECT_TRUE(r.world.units[near].brain.is<Brain::Hunter>());
    EXPECT_TRUE(r.world.units[human].brain.is<Brain::Player>());
    EXPECT_TRUE(r.world.units[other].brain.is<Brain::Hunter>());
  }
}

TEST(ScenarioStep, DefendersComeBackByTheirLives) {
  Rig r = wave_rig({3, Difficulty::Normal, 3});
  const std::size_t d = r.add("defender", 0, player, {0, 0});
  r.add("computer defender", 0, hunter, {-40, 0});  // keeps the battle going while the other is out
  r.step();
  // The first wave is due at 20 s; it finds no entry point and no raider.
  r.s.rules.wave_defence()->phase.value = WavePhase::Wave{0.0};
  const std::size_t raider = r.add("raider", 1, player, {0, 100});
  r.steps(50);

  // Lost during a wave with three lives: back 5 s later, two left.
  knock_out(r.world.units[d]);
  r.step();
  const double lost = r.world.time;
  EXPECT_EQ(r.s.rules.wave_defence()->lives, 2u);
  EXPECT_EQ(r.s.units[d].respawn_at, std::optional<double>{lost + 5});
  r.steps(49);
  EXPECT_TRUE(r.s.requests.empty());
  r.step();
  ASSERT_EQ(r.s.requests.size(), 1u) << "asked at " << r.world.time;
  EXPECT_EQ(r.s.requests[0], (Request{Request::Respawn{d}}));
  r.step();
  EXPECT_TRUE(r.s.requests.empty()) << "asked once";

  // Back, then lost with no life left: it waits for the wave to be beaten.
  r.world.units[d].stores.burnt_out = false;
  r.step();
  EXPECT_TRUE(r.s.units[d].in_fight);
  r.s.rules.wave_defence()->lives = 0;
  knock_out(r.world.units[d]);
  r.step();
  EXPECT_TRUE(r.s.units[d].waiting);
  EXPECT_FALSE(r.s.units[d].respawn_at);
  knock_out(r.world.units[raider]);
  r.step();
  EXPECT_TRUE(r.logged("Wave 0 beaten! The next comes in 12.5 s"));
  EXPECT_FALSE(r.s.units[d].waiting);
  EXPECT_EQ(r.s.units[d].respawn_at, std::optional<double>{r.world.time + 1});

  // Lost during the breather: no life is spent.
  r.world.units[d].stores.burnt_out = false;
  r.s.rules.wave_defence()->lives = 1;
  r.step();
  knock_out(r.world.units[d]);
  r.step();
  EXPECT_EQ(r.s.rules.wave_defence()->lives, 1u);
  EXPECT_EQ(r.s.units[d].respawn_at, std::optional<double>{r.world.time + 5});
}

TEST(ScenarioStep, AttackersReturnOnTheWaveRhythm) {
  for (const auto& [lost_at, back_at] : {std::pair{58.0, 90.0}, std::pair{54.0, 60.0}}) {
    Rig r = attack_rig({1, 1000, 30, 7});
    const std::size_t a = r.add("attacker", 1, player, {100, 0});
    const std::size_t d = r.add("defender", 0, player, {-100, 0});
    r.k = static_cast<std::uint64_t>(lost_at * 10) - 1;
    r.step();
    // What the give-up prompt reads beforehand is what the step applies.
    using When = scenario::Return::When;
    EXPECT_EQ(scenario::on_leaving(r.s, r.s.units[a], lost_at),
              (scenario::Return{.when = When::At, .at = back_at, .attack_wave = true}));
    EXPECT_EQ(scenario::on_leaving(r.s, r.s.units[d], lost_at), (scenario::Return{.when = When::At, .at = lost_at + 7}));
    knock_out(r.world.units[a]);
    knock_out(r.world.units[d]);
    r.step();
    EXPECT_EQ(r.s.units[a].respawn_at, std::optional<double>{back_at});
    EXPECT_EQ(r.s.units[d].respawn_at, std::optional<double>{lost_at + 7});
  }
}

TEST(ScenarioStep, OvertimeWhileTheAttackersCapture) {
  Rig r = attack_rig({1, 5, 30, 5});
  const std::size_t a = r.add("attacker", 1, player, {0, 0});
  r.steps(51);
  EXPECT_FALSE(r.s.outcome);
  r.steps(20);
  std::size_t overtime = 0;
  for (const std::string& line : r.log()) overtime += line == "Overtime: the attackers are in the zone";
  EXPECT_EQ(overtime, 1u);
  EXPECT_TRUE(r.s.rules.attack_defence()->overtime);
  // Out of the zone: the defenders win at once.
  r.world.units[a].pose.pos = {80, 0};
  r.step();
  ASSERT_TRUE(r.s.outcome);
  EXPECT_EQ(*r.s.outcome, (Outcome{0, "The defenders held the zone", "time ran out", 0}));
  // Decided: no more requests, whatever comes due.
  knock_out(r.world.units[a]);
  r.steps(400);
  EXPECT_TRUE(r.s.requests.empty());
}

TEST(ScenarioStep, WaveDefenceOutcomes) {
  // The raiders take the zone and hold it 20 s.
  {
    Rig r = wave_rig();
    r.add("defender", 0, player, {-100, 0});
    r.s.rules.wave_defence()->phase.value = WavePhase::Wave{0.0};
    r.s.zone.owner.reset();
    r.add("raider", 1, player, {0, 0});
    r.steps(150);
    EXPECT_EQ(r.log().back(), "The raiders have taken the zone: retake it within 20 s!");
    r.steps(199);
    EXPECT_FALSE(r.s.outcome);
    r.step();
    ASSERT_TRUE(r.s.outcome);
    EXPECT_EQ(*r.s.outcome, (Outcome{1, "The raiders held the zone: 0 waves beaten", "the zone was lost", 0}));
  }
  // The last wave beaten.
  {
    Rig r = wave_rig({1, Difficulty::Normal, 0});
    r.add("defender", 0, player, {0, 0});
    r.s.rules.wave_defence()->phase.value = WavePhase::Wave{0.0};
    r.s.rules.wave_defence()->wave = 1;
    r.steps(31);
    ASSERT_TRUE(r.s.outcome);
    EXPECT_EQ(*r.s.outcome, (Outcome{0, "The defence held: all 1 waves beaten", "the last wave was beaten", 1}));
  }
  // Every defender gone for good during a wave (a computer-driven one waits).
  {
    Rig r = wave_rig();
    const std::size_t d = r.add("defender", 0, player, {0, 0});
    r.s.rules.wave_defence()->phase.value = WavePhase::Wave{0.0};
    r.add("raider", 1, player, {0, 120});
    r.step();
    knock_out(r.world.units[d]);
    r.step();
    ASSERT_TRUE(r.s.outcome);
    EXPECT_EQ(r.s.outcome->summary, "Every defender is out of the fight: 0 waves beaten");
    EXPECT_EQ(r.s.outcome->reason, "no defenders left");
  }
  // Single life: every player's vehicle lost.
  {
    Rig r = wave_rig();
    r.s.single_life = true;
    r.s.rules.wave_defence()->beaten = 2;
    const std::size_t d = r.add("defender", 0, player, {0, 0});
    r.step();
    knock_out(r.world.units[d]);
    r.step();
    ASSERT_TRUE(r.s.outcome);
    EXPECT_EQ(*r.s.outcome, (Outcome{1, "Every vehicle was lost", "every vehicle was lost", 2}));
  }
}

// A wave still fought after 240 s is joined by the next, and the log says
// why before the next wave's own line; a wave beaten sooner is not.
TEST(ScenarioStep, AWaveNotBeatenInTimeIsJoinedByTheNextAndSaysWhy) {
  Rig r = wave_rig();
  r.add("defender", 0, player, {-100, 0});
  r.s.rules.wave_defence()->phase.value = WavePhase::Wave{0.0};
  r.s.rules.wave_defence()->wave = 1;
  r.add("raider", 1, player, {0, 150});
  // The fight goes on: something happens every step, so nobody withdraws.
  const auto busy_step = [&] {
    r.s.rules.wave_defence()->last_progress = static_cast<double>(r.k) / 10.0;
    r.step();
  };
  for (int i = 0; i < 2400; ++i) busy_step();  // up to 239.9 s
  EXPECT_EQ(r.s.rules.wave_defence()->wave, 1u);
  const std::size_t before = r.world.log.size();
  busy_step();  // 240 s
  EXPECT_EQ(r.s.rules.wave_defence()->wave, 2u);
  const std::vector<std::string> lines = r.log();
  ASSERT_EQ(lines.size(), before + 2);
  EXPECT_EQ(lines[before], "Wave 1 not beaten within 240 s: the next wave joins it");
  EXPECT_TRUE(lines[before + 1].starts_with("Wave 2")) << lines[before + 1];
}

TEST(ScenarioStep, TheLastRaidersAreLocatedShownAndWithdrawn) {
  Rig r = wave_rig();
  r.world.vision = Vision{};
  r.world.vision->teams.push_back(TeamVision{0, {}, {}});
  r.add("defender", 0, player, {0, 0});
  r.s.rules.wave_defence()->phase.value = WavePhase::Wave{0.0};
  r.s.rules.wave_defence()->wave = 1;
  r.s.rules.wave_defence()->wave_size = 4;
  const std::size_t raider = r.add("raider", 1, player, {0, 150});
  r.steps(31);  // the wave has settled; the raider's arrival is progress
  r.steps(450);
  EXPECT_EQ(r.log().back(), "The last raider located: hunt it down!");
  ASSERT_EQ(r.world.vision->teams[0].last_seen.size(), 1u);
  EXPECT_EQ(r.world.vision->teams[0].last_seen[0].unit, raider);
  // Shown again every 15 s where it stands now.
  r.world.units[raider].pose.pos = {10, 150};
  r.steps(150);
  EXPECT_EQ(r.world.vision->teams[0].last_seen[0].pose.pos, (Vec2{10, 150}));
  // 180 s without progress: the raiders withdraw and the last wave is beaten.
  r.steps(1800);
  const std::vector<std::string> lines = r.log();
  EXPECT_NE(std::find(lines.begin(), lines.end(), "Wave 1: the last raiders withdraw (nothing has happened for 180 s)"),
            lines.end());
  ASSERT_TRUE(r.s.outcome);
  EXPECT_EQ(r.s.outcome->reason, "the last wave was beaten");
}

BossBattle boss_rules(std::vector<StockDesign> escorts) {
  BossBattle b;
  b.settings = {2, 600, AiSkill::Normal, std::move(escorts), "Behemoth"};
  b.phase.value = BossPhase::BuildUp{1.0};
  b.lives = 2;
  b.entry = Pose{{100, 0}, pi};
  return b;
}

Rig boss_rig(BossBattle b) {
  Rig r;
  r.s.zone.pos = {0, 0};
  r.s.zone.radius = 20;
  r.s.rules.value = Rules::BossBattle{std::move(b)};
  return r;
}

TEST(ScenarioStep, TheBossArrivesWithTheEscortsThatFindRoom) {
  struct Case {
    std::vector<StockDesign> escorts;
    std::vector<Obstacle> walls;
    std::size_t requests;
    std::string line;
  };
  // Spot 2 of the escorts (4 m behind, 12 m to the boss's right) walled off.
  const Pose entry{{100, 0}, pi};
  const Vec2 spot2 = entry.to_world({-4, -12});
  const Case cases[] = {
      {{}, {}, 1, "The Behemoth is coming!"},
      {{StockDesign::LightTank}, {}, 2, "The Behemoth is coming with 1 escort!"},
      {{StockDesign::LightTank, StockDesign::Jackal}, {}, 3, "The Behemoth is coming with 2 escorts!"},
      {{StockDesign::LightTank, StockDesign::Jackal},
       {Obstacle::block(spot2, 6, 6, 0, MaterialId{3})},
       3,
       "The Behemoth is coming with 2 escorts!"},
  };
  for (const Case& c : cases) {
    Rig r = boss_rig(boss_rules(c.escorts));
    r.world.obstacles = c.walls;
    r.steps(10);
    EXPECT_TRUE(r.s.requests.empty());
    r.step();
    ASSERT_EQ(r.s.requests.size(), c.requests);
    const auto& boss = std::get<Request::Spawn>(r.s.requests[0].value).spawn;
    EXPECT_EQ(boss, (BotSpawn{1, "Behemoth", StockDesign::Battleship, AiSkill::Normal, entry, true}));
    if (c.requests > 1) {
      const auto& escort = std::get<Request::Spawn>(r.s.requests[1].value).spawn;
      EXPECT_EQ(escort.name, "Escort 1 (light tank)");
      EXPECT_FALSE(escort.boss);
    }
    EXPECT_EQ(r.log().back(), c.line);
    EXPECT_EQ(std::get<BossPhase::Fight>(r.s.rules.boss_battle()->phase.value).started, 1.0);
  }
}

TEST(ScenarioStep, BossBattleOutcomes) {
  // The boss never came.
  {
    Rig r = boss_rig(boss_rules({}));
    r.steps(61);
    EXPECT_FALSE(r.s.outcome);
    r.step();
    ASSERT_TRUE(r.s.outcome);
    EXPECT_EQ(*r.s.outcome, (Outcome{std::nullopt, "The boss never came", "no boss", 0}));
  }
  // Put out of the fight 185.2 s after it came.
  {
    Rig r = boss_rig(boss_rules({}));
    r.steps(11);
    const std::size_t boss = r.add("Behemoth", 1, player, {100, 0});
    r.step();
    EXPECT_EQ(r.s.rules.boss_battle()->boss, std::optional<std::uint64_t>{boss});
    r.k = 1862;
    knock_out(r.world.units[boss]);
    r.step();
    ASSERT_TRUE(r.s.outcome);
    EXPECT_EQ(*r.s.outcome, (Outcome{0, "The Behemoth is out of the fight after 3:06", "the boss is out of the fight", 0}));
    EXPECT_NEAR(*r.s.rules.boss_battle()->took, 185.2, 1e-9);
    EXPECT_TRUE(r.s.rules.boss_battle()->status.out);
  }
  // Every defender out of lives.
  {
    BossBattle b = boss_rules({});
    b.lives = 0;
    Rig r = boss_rig(b);
    const std::size_t d = r.add("player", 0, player, {-50, 0});
    r.step();
    knock_out(r.world.units[d]);
    r.step();
    ASSERT_TRUE(r.s.outcome);
    EXPECT_EQ(*r.s.outcome, (Outcome{1, "Every vehicle was lost: the Behemoth won", "no lives left", 0}));
  }
}

TEST(ScenarioStep, GoalsAreSetOnceAndFlankTheBoss) {
  Rig r = boss_rig(boss_rules({}));
  const std::size_t boss = r.add("Behemoth", 1, player, {100, 0});
  const std::size_t a = r.add("a", 0, hunter, {-60, 0});
  const std::size_t b = r.add("b", 0, hunter, {-60, 20});
  r.step();
  r.s.rules.boss_battle()->phase.value = BossPhase::Fight{0.0};
  r.step();  // the boss is found
  r.step();  // and flanked
  for (const std::size_t i : {a, b}) {
    const auto& goal = r.world.units[i].ai.goal;
    ASSERT_TRUE(goal);
    EXPECT_EQ(goal->pos, r.s.zone.pos);
    EXPECT_LE(geom::length(goal->spot - r.s.zone.pos), 0.8 * r.s.zone.radius);
    EXPECT_TRUE(goal->hunt);
    ASSERT_TRUE(goal->flank);
    EXPECT_EQ(goal->flank->target, boss);
  }
  EXPECT_DOUBLE_EQ(r.world.units[a].ai.goal->flank->angle, 150 * pi / 180);
  EXPECT_DOUBLE_EQ(r.world.units[b].ai.goal->flank->angle, -150 * pi / 180);
  // A goal on the zone keeps its spot.
  r.world.units[a].ai.goal->spot = {1.5, -2.5};
  r.step();
  EXPECT_EQ(r.world.units[a].ai.goal->spot, (Vec2{1.5, -2.5}));
  EXPECT_FALSE(r.world.units[r.add("bystander", 2, hunter, {0, 100})].ai.goal);
}

TEST(ScenarioStep, TheHolderGathersScrapInTheZone) {
  Rig r = wave_rig();
  const std::size_t d = r.add("holder", 0, player, {0, 0});
  const std::size_t out = r.add("outside", 0, player, {0, 30});
  for (const std::size_t i : {d, out})
    for (double& kg : r.world.units[i].stores.scrap) kg = 0.0;
  r.steps(10);
  EXPECT_NEAR(r.world.units[d].available_scrap(), 0.05, 1e-12);
  EXPECT_EQ(r.world.units[out].available_scrap(), 0.0);
}

// ---- Unit operations ----

TEST(UnitRules, AbandonResupplyAndDry) {
  Unit u("tank", 0, hunter, test::stock_vehicle(StockDesign::MediumTank), Pose{});
  ASSERT_FALSE(u.vehicle.racks.empty());
  ASSERT_FALSE(career::is_dry(u));
  empty_guns(u);
  EXPECT_TRUE(career::is_dry(u));
  u.stores.ammo_limited = false;
  EXPECT_FALSE(career::is_dry(u)) << "a unit that is not ammunition-limited is never dry";
  u.stores.ammo_limited = true;

  // Resupply: racks to their designed counts, intact tanks without holes full.
  u.stores.fuel[0] = 1.0;
  if (u.stores.fuel.size() > 1) u.stores.holes[1] = 0.01;
  scenario::resupply(u);
  EXPECT_FALSE(career::is_dry(u));
  for (std::size_t r = 0; r < u.vehicle.racks.size(); ++r)
    for (std::size_t e = 0; e < u.vehicle.racks[r].rounds.size(); ++e)
      EXPECT_EQ(u.stores.rounds[r][e], u.vehicle.racks[r].rounds[e].second);
  EXPECT_EQ(u.stores.fuel[0], u.vehicle.tanks[0].fuel_capacity());

  scenario::abandon(u);
  EXPECT_TRUE(u.brain.is<Brain::Dummy>());
  EXPECT_EQ(u.controls, Controls{});
  EXPECT_EQ(u.available_scrap(), 0.0);
  for (const Component& e : u.engines) EXPECT_EQ(e, (Component{0.0, true}));
  EXPECT_FALSE(vision::in_fight(u));
  // Bins filled again.
  scenario::resupply(u);
  double room = 0.0;
  for (const ScrapBin& b : u.vehicle.scrap_bins) room += b.scrap_capacity();
  EXPECT_NEAR(u.available_scrap(), room, 1e-9);

  // A vehicle without bins is refilled to the scrap it carries.
  Blueprint binless = roster::blueprint(StockDesign::GunCarrier);
  binless.scrap_bins.clear();
  Unit light("light", 0, hunter, binless.compile_vehicle(), Pose{});
  ASSERT_TRUE(light.vehicle.scrap_bins.empty());
  light.scrap = 3.0;
  scenario::resupply(light);
  EXPECT_EQ(light.scrap, light.vehicle.scrap);
}

}  // namespace
}  // namespace sim

namespace sim {
namespace {

// The boss battle in a running world: the boss and its escort come as
// units of the match, the rules recognise the boss by its name, take its
// status and send the defenders to flank it.
TEST(BossBattleInPlay, TheBossComesAndIsFlanked) {
  test::Battle b;
  b.world = World::make(150, 4).value();
  Scenario s;
  s.zone.radius = 20;
  BossBattle rules = boss_rules({StockDesign::ScoutCar});
  rules.phase.value = BossPhase::BuildUp{0.5};
  rules.options = {Pose{{110, 0}, pi}};
  s.rules.value = Rules::BossBattle{std::move(rules)};
  b.world.scenario = std::move(s);
  b.add("Defender 1", 0, hunter, StockDesign::LightTank, Pose{{-40, 10}, 0.0});
  b.add("Defender 2", 0, hunter, StockDesign::LightTank, Pose{{-40, -10}, 0.0});
  while (b.world.tick < 60) b.step();
  ASSERT_EQ(b.world.units.size(), 4u);
  EXPECT_EQ(b.world.units[2].name, "Behemoth");
  EXPECT_EQ(b.world.units[2].vehicle.crew, 26u);
  EXPECT_EQ(b.world.units[3].name, "Escort 1 (scout car)");
  const BossBattle& now = *b.world.scenario->rules.boss_battle();
  EXPECT_EQ(now.boss, std::optional<std::uint64_t>{2});
  EXPECT_EQ(now.escort_entries.size(), 1u);
  EXPECT_EQ(now.status.mounts.size(), 10u);
  EXPECT_GT(now.status.seen_at, 0.5);
  EXPECT_FALSE(b.world.scenario->outcome);
  for (const std::size_t d : {0, 1}) {
    ASSERT_TRUE(b.world.units[d].ai.goal);
    ASSERT_TRUE(b.world.units[d].ai.goal->flank);
    EXPECT_EQ(b.world.units[d].ai.goal->flank->target, 2u);
  }
}

}  // namespace
}  // namespace sim

namespace sim {
namespace {

// The goals' reachability test answers as one route search a point would:
// on Crossroads with a walled-in box added, from starts in the open, beside
// a wall and inside the box, to points everywhere (inside walls and their
// margins too).
TEST(GoalRoutes, ReachableAnswersAsTheRouteSearch) {
  World w = World::from_map(maps::crossroads(), 1);
  for (const auto& [c, l, wd] : {std::tuple{Vec2{100, 130}, 40.0, 3.0}, std::tuple{Vec2{100, 100}, 40.0, 3.0},
                                 std::tuple{Vec2{80, 115}, 3.0, 33.0}, std::tuple{Vec2{120, 115}, 3.0, 33.0}})
    w.obstacles.push_back(Obstacle::block(c, l, wd, 0, MaterialId{3}));
  const NavGraph& graph = w.nav.graph(w, 3.0);
  std::vector<Vec2> points;
  for (double x = -170; x <= 170; x += 17)
    for (double y = -170; y <= 170; y += 17) points.push_back({x + 0.3 * y / 17, y});
  points.push_back({100, 115});
  points.push_back({-126, 0});
  // Close round every obstacle, inside its grown margin or just outside it.
  for (const Obstacle& o : w.obstacles)
    for (int k = 0; k < 8; ++k) {
      const double a = k * pi / 4;
      const double r = 0.5 * std::max(o.length, o.width) + 1.0 + 0.7 * (k % 4);
      points.push_back({o.pos.x + r * std::cos(a), o.pos.y + r * std::sin(a)});
    }
  std::size_t yes = 0;
  for (const Vec2 from : {Vec2{-150, 0}, Vec2{-124.5, 10}, Vec2{100, 115}, Vec2{0, 0}, Vec2{-14, 3}}) {
    const std::vector<std::uint8_t> fast = scenario::reachable(graph, from, points);
    ASSERT_EQ(fast.size(), points.size());
    for (std::size_t k = 0; k < points.size(); ++k) {
      ASSERT_EQ(static_cast<bool>(fast[k]), graph.route(from, points[k]).has_value())
          << "from (" << from.x << ", " << from.y << ") to (" << points[k].x << ", " << points[k].y << ")";
      yes += fast[k];
    }
  }
  EXPECT_GT(yes, points.size());
  EXPECT_LT(yes, 5 * points.size());
}

}  // namespace
}  // namespace sim

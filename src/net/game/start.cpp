#include "net/game/game.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include <fmt/format.h>

#include "net/game/admission.hpp"
#include "net/game/sandbox.hpp"
#include "net/game/stock.hpp"
#include "net/ops/ops.hpp"
#include "net/replay/recorder.hpp"
#include "sim/core/maths.hpp"
#include "sim/core/minmax.hpp"
#include "sim/crew/layout.hpp"
#include "sim/design/design.hpp"
#include "sim/hit_report/report.hpp"
#include "sim/maps/builtin.hpp"
#include "sim/world/world.hpp"

namespace net {

namespace {

// Working out the battleship's crew layout takes long: it is done while the
// match starts, not in the tick in which the boss rolls in (the roster's
// vehicle and every copy made of it share the result).
void prepare_boss() {
  const AcceptedDesign* battleship = roster_design(sim::StockDesign::Battleship);
  if (!battleship) sim::panic("every stock design is in the roster");
  (void)sim::crew::layout(battleship->vehicle);
}

sim::Vec2 goal_of(const sim::Map& m) { return m.objectives.empty() ? sim::Vec2{0.0, 0.0} : m.objectives[0].centre; }

sim::Zone zone_of(const sim::Map& m) {
  sim::Zone z;
  if (m.objectives.empty()) {
    z.pos = {0.0, 0.0};
    z.radius = 20.0;
  } else {
    z.pos = m.objectives[0].centre;
    z.radius = m.objectives[0].radius;
  }
  return z;
}

// Where the boss may enter: away from team 0, on free ground, a clear lane ahead first.
std::vector<sim::Pose> boss_entries(const sim::Map& m) {
  auto nearest_home = [&](sim::Vec2 p) {
    double d = std::numeric_limits<double>::infinity();
    for (const auto& s : m.team_spawns[0]) d = sim::geom::min_num(d, sim::geom::length(sim::Vec2{p.x - s.pos.x, p.y - s.pos.y}));
    return d;
  };
  auto farthest_first = [&](std::vector<sim::Vec2> list) {
    std::stable_sort(list.begin(), list.end(), [&](sim::Vec2 a, sim::Vec2 b) { return nearest_home(a) > nearest_home(b); });
    return list;
  };
  std::vector<sim::Vec2> team1;
  for (const auto& s : m.team_spawns[1]) team1.push_back(s.pos);
  std::vector<sim::Vec2> candidates = farthest_first(team1);
  for (sim::Vec2 p : farthest_first(sim::scenario::all_spawn_points(m))) candidates.push_back(p);

  const sim::Vec2 goal = goal_of(m);
  auto blocked_at = [&](sim::Vec2 q) {
    for (int k = 0; k < 16; ++k) {
      const double a = k * 2.0 * std::numbers::pi / 16.0;
      for (double r : {0.0, 5.5, 11.0}) {
        const sim::Vec2 p{q.x + r * sim::maths::cos(a), q.y + r * sim::maths::sin(a)};
        for (const sim::Obstacle& o : m.obstacles)
          if (o.contains(p)) return true;
      }
    }
    return false;
  };
  static constexpr std::array<sim::Vec2, 8> offsets = {{{0, 0}, {10, 0}, {-10, 0}, {0, 10}, {0, -10}, {20, 0}, {10, 10}, {10, -10}}};
  std::vector<sim::Pose> options;
  for (sim::Vec2 p : candidates) {
    const double facing = sim::maths::atan2(goal.y - p.y, goal.x - p.x);
    const double c = sim::maths::cos(facing), s = sim::maths::sin(facing);
    for (sim::Vec2 o : offsets) {
      // The offset is turned first and then added, so every machine places the boss alike.
      const sim::Vec2 q{p.x + (o.x * c - o.y * s), p.y + (o.x * s + o.y * c)};
      if (std::fabs(q.x) > m.half_size - 12.0 || std::fabs(q.y) > m.half_size - 12.0 || blocked_at(q)) continue;
      options.push_back(sim::Pose{q, facing});
      break;
    }
  }
  if (options.empty() && !candidates.empty())
    options.push_back(sim::Pose{candidates[0], sim::maths::atan2(goal.y - candidates[0].y, goal.x - candidates[0].x)});

  auto lane_clear = [&](const sim::Pose& o) {
    const double c = sim::maths::cos(o.angle), s = sim::maths::sin(o.angle);
    for (double side : {0.0, 3.5, -3.5}) {
      const sim::Vec2 from{o.pos.x - side * s, o.pos.y + side * c};
      const sim::Vec2 to{from.x + 35.0 * c, from.y + 35.0 * s};
      if (sim::Map::sight_blocked(m.obstacles, from, to)) return false;
    }
    return true;
  };
  std::stable_partition(options.begin(), options.end(), lane_clear);
  return options;
}

}  // namespace

void Game::build_scenario(const std::optional<sim::Mission>& mission) {
  const bool career_played = career_mission();
  switch (settings.mode) {
    case Mode::WaveDefence: {
      if (!mission) {
        world->scenario = sim::Scenario::wave_defence(map, sim::WaveSettings{settings.waves, settings.difficulty, settings.lives}, world->time);
        break;
      }
      const double h = std::max<std::uint32_t>(humans, 1);
      const double budget = std::clamp(std::round(mission->budget * (0.6 * h + 0.4)), 0.0, 4294967295.0);
      const std::uint64_t c = mission->max_count;
      std::uint64_t count = c + (static_cast<std::uint64_t>(h) - 1) * std::max<std::uint64_t>((c + 1) / 2, 1);
      count = count == 0 ? 1 : std::min<std::uint64_t>(count, 12);
      sim::Scenario s = sim::Scenario::wave_defence(map, sim::WaveSettings{settings.waves, settings.difficulty, 0}, world->time);
      if (auto* rules = s.rules.wave_defence())
        rules->priced = sim::career::missions::PricedWaves{static_cast<std::uint32_t>(budget), 0.25, mission->skill,
                                                            static_cast<std::uint32_t>(count), mission->max_each};
      s.single_life = true;
      world->scenario = std::move(s);
      break;
    }
    case Mode::AttackDefence: {
      sim::Scenario s;
      const std::uint8_t attackers = settings.attackers != 0 ? 1 : 0;
      sim::AttackDefence rules;
      rules.settings = sim::AttackSettings{attackers, settings.time_limit_s == 0 ? 480.0 : double(settings.time_limit_s), 20.0, 25.0};
      s.rules.value = sim::Rules::AttackDefence{rules};
      s.zone = zone_of(map);
      s.zone.owner = static_cast<std::uint8_t>(1 - attackers);
      s.zone.capture_time = 20.0;
      s.zone.decay_time = 30.0;
      s.started = world->time;
      s.single_life = career_played;
      world->scenario = std::move(s);
      break;
    }
    case Mode::BossBattle: {
      const std::uint64_t n = std::max<std::uint32_t>(humans, 1) + std::uint64_t{settings.bots};
      using enum sim::StockDesign;
      std::uint32_t lives = 5;
      std::vector<sim::StockDesign> escorts;
      if (n == 1) lives = 8;
      else if (n == 2) lives = 14;
      else if (n == 3) lives = 8;
      else if (n <= 5) lives = 6, escorts = {MediumTank};
      else if (n == 6) lives = 6, escorts = {MediumTank, HeavyTank};
      else if (n == 7) lives = 5, escorts = {MediumTank, HeavyTank};
      else escorts = {MediumTank, HeavyTank, HeavyTank};
      sim::AiSkill skill = static_cast<sim::AiSkill>(settings.difficulty);
      if (mission) {
        lives = 2;
        skill = mission->skill;
      } else {
        if (settings.boss_lives) lives = *settings.boss_lives;
        if (n <= 2) skill = settings.difficulty == sim::Difficulty::Hard ? sim::AiSkill::Normal : sim::AiSkill::Easy;
      }
      std::string name = "Behemoth land battleship";
      if (settings.boss_design)
        if (auto boss = sim::Blueprint::from_json(*settings.boss_design)) {
          const auto b = boss->name.find_first_not_of(" \t\n\r\f\v");
          if (b != std::string::npos) name = boss->name.substr(b, boss->name.find_last_not_of(" \t\n\r\f\v") - b + 1);
        }
      sim::BossBattle rules;
      rules.settings = sim::BossSettings{lives, double(settings.time_limit_s), skill, escorts, name};
      rules.phase.value = sim::BossPhase::BuildUp{world->time + 15.0};
      rules.lives = lives;
      rules.options = boss_entries(map);
      if (!rules.options.empty()) rules.entry = rules.options[0];
      sim::Scenario s;
      s.rules.value = sim::Rules::BossBattle{rules};
      s.zone = zone_of(map);
      s.zone.capture_time = 1e9;
      s.zone.decay_time = 30.0;
      s.started = world->time;
      s.single_life = career_played;
      world->scenario = std::move(s);
      break;
    }
    case Mode::FreeForAll:
    case Mode::Teams:
    case Mode::Sandbox: break;
  }
}

void Game::place_dummies() {
  const AcceptedDesign* casemate = roster_design(sim::StockDesign::CasemateTank);
  if (!casemate) sim::panic("every stock design is in the roster");
  const std::uint64_t design = register_design(*casemate);
  const std::vector<sim::Pose> poses = sandbox::dummy_posts(map, settings.dummies);
  for (std::size_t i = 0; i < poses.size(); ++i) {
    const std::string name = fmt::format("Target {}", i + 1);
    const std::uint64_t unit = slots.size();
    if (!apply(Op{Op::Spawn{unit, name, 255, sim::Brain{sim::Brain::Dummy{}}, design, poses[i]}})) break;
    slots.push_back(SlotInfo{std::nullopt, name, true, design});
    outputs.changed_units.push_back(unit);
    posts.push_back(Post{unit, poses[i], false, 0.0});
  }
}

sim::Result<Game> Game::start(MatchSettings settings, std::vector<Entrant> entrants, std::uint64_t seed,
                              std::optional<replay::Recorder> recorder,
                              std::vector<std::pair<std::uint32_t, sim::CareerCard>> careers) {
  auto map = sim::maps::by_name(settings.map);
  if (!map) return std::unexpected(fmt::format("there is no map called '{}'", settings.map));
  Game g;
  g.map = std::move(*map);
  *g.world = sim::World::from_map(g.map, seed);
  g.settings = std::move(settings);
  if ((g.settings.mode == Mode::FreeForAll || g.settings.mode == Mode::Teams) && g.settings.time_limit_s > 0)
    g.time_limit = g.settings.time_limit_s;
  for (const Entrant& e : entrants)
    if (!e.bot) ++g.humans;
  g.objective.entrants_at_start = entrants.size();
  if (recorder) g.recorder = std::make_unique<replay::Recorder>(std::move(*recorder));
  if (g.recorder) {
    std::vector<replay::PlayerEntry> entries;
    for (const Entrant& e : entrants) entries.push_back(replay::PlayerEntry{e.id, e.name, e.team, e.bot});
    g.recorder->header(g.map.name, seed, g.settings, std::move(entries));
  }
  for (const auto& [id, card] : careers) g.set_career(id, card.bought);
  g.build_scenario(g.mission());
  if (g.settings.mode == Mode::BossBattle) prepare_boss();
  const bool budgeted = g.settings.budget.has_value() || g.settings.career.has_value();
  if (budgeted || g.world->scenario || g.settings.fog) {
    Op::Setup setup;
    if (g.settings.fog) setup.fog = match_fog();
    setup.scenario = g.world->scenario;
    setup.budgeted = budgeted;
    (void)g.apply(Op{std::move(setup)});
  }
  if (g.settings.mode == Mode::Sandbox && g.settings.dummies > 0) g.place_dummies();
  for (Entrant& e : entrants) g.join(std::move(e));
  return g;
}

}  // namespace net

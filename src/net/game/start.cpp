/*
 * Turns match settings and a list of entrants into a running game. Game::start looks up the map,
 * seeds the world, counts the humans and applies the career cards; only then does it build the
 * scenario, since build_scenario scales its rules by the head count. A Setup operation, the
 * sandbox's target dummies and lastly the entrants follow, so whoever joins finds the rules in
 * place. The anonymous helpers supply the objective zone and get the boss's crew layout worked out
 * early.
 */
#include "net/game/game.hpp"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "net/admission/admission.hpp"
#include "net/game/boss_entry.hpp"
#include "net/game/sandbox.hpp"
#include "net/game/stock.hpp"
#include "net/ops/ops.hpp"
#include "net/replay/recorder.hpp"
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

// Takes the map's first objective and ignores further ones. A map without objectives gets a circle
// of radius 20 at the origin, so the modes that need a zone have one on any map.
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

}  // namespace

// Fills world->scenario for the three modes that have one. A career mission, when given, replaces
// parts of the host's settings: prices, counts, lives or skill, depending on the mode.
void Game::build_scenario(const std::optional<sim::Mission>& mission) {
  const bool career_played = career_mission();
  switch (settings.mode) {
    case Mode::WaveDefence: {
      if (!mission) {
        world->scenario = sim::Scenario::wave_defence(map, sim::WaveSettings{settings.waves, settings.difficulty, settings.lives}, world->time);
        break;
      }
      const double h = std::max<std::uint32_t>(humans, 1);
      // One human gets the mission's budget as it is, three get 0.6 * 3 + 0.4 = 2.2 times as much.
      // The clamp keeps the rounded value within 32 bits, without which the cast below would be
      // undefined.
      const double budget = std::clamp(std::round(mission->budget * (0.6 * h + 0.4)), 0.0, 4294967295.0);
      const std::uint64_t c = mission->max_count;
      // Each human after the first adds half the mission's count, rounded up and at least 1. With
      // c = 5 and three humans that is 5 + 2 * 3 = 11; the next line holds the result between 1
      // and 12.
      std::uint64_t count = c + (static_cast<std::uint64_t>(h) - 1) * std::max<std::uint64_t>((c + 1) / 2, 1);
      count = count == 0 ? 1 : std::min<std::uint64_t>(count, 12);
      // The lives in the settings are not used in a mission: 0 is passed here and single_life is
      // set below.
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
      // Any value but 0 becomes 1, so that 1 - attackers below is a valid team too.
      const std::uint8_t attackers = settings.attackers != 0 ? 1 : 0;
      sim::AttackDefence rules;
      // A time limit of 0 does not mean endless here: the attack then gets 480 seconds.
      rules.settings = sim::AttackSettings{attackers, settings.time_limit_s == 0 ? 480.0 : double(settings.time_limit_s), 20.0, 25.0};
      s.rules.value = sim::Rules::AttackDefence{rules};
      s.zone = zone_of(map);
      // The zone starts in the defenders' hands.
      s.zone.owner = static_cast<std::uint8_t>(1 - attackers);
      s.zone.capture_time = 20.0;
      s.zone.decay_time = 30.0;
      s.started = world->time;
      s.single_life = career_played;
      world->scenario = std::move(s);
      break;
    }
    case Mode::BossBattle: {
      // Humans and bots both count, with at least one human assumed, so n is never 0.
      const std::uint64_t n = std::max<std::uint32_t>(humans, 1) + std::uint64_t{settings.bots};
      using enum sim::StockDesign;
      // The 5 holds for eight or more players, whose branch sets only the escorts. In the branches
      // with escorts the comma joins two assignments into one statement; both belong to the
      // condition.
      std::uint32_t lives = 5;
      std::vector<sim::StockDesign> escorts;
      if (n == 1) lives = 8;
      else if (n == 2) lives = 14;
      else if (n == 3) lives = 8;
      else if (n <= 5) lives = 6, escorts = {MediumTank};
      else if (n == 6) lives = 6, escorts = {MediumTank, HeavyTank};
      else if (n == 7) lives = 5, escorts = {MediumTank, HeavyTank};
      else escorts = {MediumTank, HeavyTank, HeavyTank};
      // The cast carries the number over, so the two enums must keep matching values.
      sim::AiSkill skill = static_cast<sim::AiSkill>(settings.difficulty);
      if (mission) {
        lives = 2;
        skill = mission->skill;
      } else {
        // Outside a mission the host's number of lives beats the table above. One or two players
        // also face a crew a step weaker: Hard becomes Normal, anything else Easy.
        if (settings.boss_lives) lives = *settings.boss_lives;
        if (n <= 2) skill = settings.difficulty == sim::Difficulty::Hard ? sim::AiSkill::Normal : sim::AiSkill::Easy;
      }
      std::string name = "Behemoth land battleship";
      if (settings.boss_design)
        if (auto boss = sim::Blueprint::from_json(*settings.boss_design)) {
          // Trims blanks at both ends: in "  Mk I " the first kept index is 2 and the last 5, so 5
          // - 2 + 1 = 4 characters remain. A blank name, or a design that does not parse, leaves
          // the default.
          const auto b = boss->name.find_first_not_of(" \t\n\r\f\v");
          if (b != std::string::npos) name = boss->name.substr(b, boss->name.find_last_not_of(" \t\n\r\f\v") - b + 1);
        }
      sim::BossBattle rules;
      rules.settings = sim::BossSettings{lives, double(settings.time_limit_s), skill, escorts, name};
      // The phase holds the world time at which the build-up ends, not its length.
      rules.phase.value = sim::BossPhase::BuildUp{world->time + boss_build_up_s};
      rules.lives = lives;
      rules.options = boss::entry_options(map);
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

// Puts target dummies on the posts the sandbox helper picks. The unit number asked for is the slot
// count, so slots and units must stay in step: with no slots yet, three posts give units 0, 1 and
// 2, named Target 1 to Target 3.
void Game::place_dummies() {
  const AcceptedDesign* casemate = roster_design(sim::StockDesign::CasemateTank);
  if (!casemate) sim::panic("every stock design is in the roster");
  const std::uint64_t design = register_design(*casemate);
  const std::vector<sim::Pose> poses = sandbox::dummy_posts(map, settings.dummies);
  for (std::size_t i = 0; i < poses.size(); ++i) {
    const std::string name = fmt::format("Target {}", i + 1);
    const std::uint64_t unit = slots.size();
    // A slot is added only once the spawn has succeeded; the first refusal ends the loop, so no
    // slot exists without its unit.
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
  // The map name was read from the parameter, which is moved from below; after that only
  // g.settings may be used.
  g.map = std::move(*map);
  *g.world = sim::World::from_map(g.map, seed);
  g.settings = std::move(settings);
  if (const std::optional<std::uint32_t> limit = match_time_limit(g.settings)) g.time_limit = *limit;
  for (const Entrant& e : entrants)
    if (!e.bot) ++g.humans;
  g.objective.entrants_at_start = entrants.size();
  if (recorder) g.recorder = std::make_unique<replay::Recorder>(std::move(*recorder));
  if (g.recorder) {
    std::vector<replay::PlayerEntry> entries;
    // The names are copied, not moved, because the entrants themselves are handed to join at the
    // end.
    for (const Entrant& e : entrants) entries.push_back(replay::PlayerEntry{e.id, e.name, e.team, e.bot});
    g.recorder->header(g.map.name, seed, g.settings, std::move(entries));
  }
  for (const auto& [id, card] : careers) g.set_career(id, card.bought);
  g.build_scenario(g.mission());
  // Defenders are those whose side differs from the attackers': with attackers 1, entrants of team
  // 0. Any team but 0 counts as 1.
  if (const sim::AttackDefence* a = g.world->scenario ? g.world->scenario->rules.attack_defence() : nullptr)
    for (const Entrant& e : entrants)
      if ((e.team != 0 ? 1 : 0) != a->settings.attackers) ++g.objective.defenders_at_start;
  if (g.settings.mode == Mode::BossBattle) prepare_boss();
  const bool budgeted = g.settings.budget.has_value() || g.settings.career.has_value();
  // A match with no budget, career, scenario or fog needs no Setup. A career counts as budgeted
  // even when no budget is set.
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

#pragma once
// The first career mission played headless with a starter design, as the
// server starts a mission played alone (the settings of the mission, the
// player's entrant, the force drawn from the match's seed), with a computer
// driver of the lowest skill at the player's controls: a new player who
// drives at the enemy and fires. The match's own rules say who won.

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "net/admission/admission.hpp"
#include "net/career/career.hpp"
#include "net/game/game.hpp"
#include "net/game/stock.hpp"
#include "net/ops/ops.hpp"
#include "net/replay/recorder.hpp"
#include "sim/career/forces.hpp"
#include "sim/career/missions.hpp"
#include "sim/career/starter.hpp"
#include "sim/hit_report/report.hpp"
#include "sim/roster/table.hpp"
#include "sim/world/world.hpp"

namespace net::first_mission {

// The career's two starters, admitted once: the Recruit, then the Hornet.
inline const std::vector<AcceptedDesign>& starters() {
  static const std::vector<AcceptedDesign> admitted = [] {
    std::vector<AcceptedDesign> out;
    for (const sim::Blueprint& b : sim::starter::designs()) {
      auto checked = check_design(b.to_json());
      if (!checked) throw std::runtime_error(b.name + " is refused: " + checked.error());
      out.push_back(std::move(*checked));
    }
    return out;
  }();
  return admitted;
}

struct Played {
  bool won = false;
  std::string reason;    // the match's: "the enemy force was destroyed", "every vehicle was lost", ...
  double seconds = 0.0;  // when it was decided
};

// Mission m01 with this design and seed, fought to its decision.
inline Played play(const AcceptedDesign& design, std::uint64_t seed, std::string_view id = "m01") {
  const auto mission = sim::career::missions::mission(id);
  if (!mission) throw std::runtime_error(fmt::format("no mission {}", id));
  MatchSettings settings = settings_for(*mission, false, 1);
  std::vector<Entrant> entrants{Entrant{design, "Player", 1, false, 0}};
  const auto force = sim::career::missions::enemy_force(*mission, 1, seed);
  for (std::size_t k = 0; k < force.size(); ++k) {
    const AcceptedDesign* enemy = roster_design(force[k].first);
    if (!enemy) throw std::runtime_error("a stock design is missing");
    entrants.push_back(Entrant{*enemy, fmt::format("Enemy {} ({})", k + 1, sim::roster::entry(force[k].first).class_name),
                               static_cast<std::uint32_t>(2 + k), true, 1});
  }
  settings.bots = static_cast<std::uint32_t>(force.size());
  settings.bot_split = std::array<std::uint32_t, 2>{0, settings.bots};
  auto game = Game::start(settings, std::move(entrants), seed, std::nullopt, {});
  if (!game) throw std::runtime_error(game.error());
  const auto unit = game->players.at(0).unit;
  if (!unit) throw std::runtime_error("the player has no vehicle");
  // The player's vehicle driven as the mission's own enemy is: by the
  // world's computer commander, at the lowest skill.
  if (!game->apply(Op{Op::Brain{*unit, sim::Brain{sim::Brain::Hunter{sim::AiSkill::Easy}}}}))
    throw std::runtime_error("the player's vehicle took no driver");
  const std::uint64_t most = static_cast<std::uint64_t>(mission->time_limit_s + 10) * 60;
  while (!game->career.outcome && game->world->tick < most) game->step();
  if (!game->career.outcome) throw std::runtime_error("the mission was never decided");
  return Played{!game->career.outcome->first, game->career.outcome->second, game->world->time};
}

}  // namespace net::first_mission

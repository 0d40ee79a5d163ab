/*
 * Works out how a career mission runs as a match and whether a given design may take part. The
 * mission's kind is visited twice, once to pick the mode and once to fill in time, bots and waves,
 * so the two visits must agree on the kinds. The refusal goes from the career card to budget,
 * stores and research locks and stops at the first objection, rewording the general match
 * sentences for a career.
 */
#include "net/career/career.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "sim/career/forces.hpp"
#include "sim/career/gate.hpp"
#include "sim/career/research.hpp"
#include "sim/design/design.hpp"

namespace net {

namespace {

// The search resumes behind the inserted text, so a replacement that contains the searched words
// is not replaced again. The searched text must not be empty, since an empty one matches at every
// position.
void replace_all(std::string& text, std::string_view what, std::string_view with) {
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
    text.replace(at, what.size(), with);
}

std::uint32_t enemies(const sim::Mission& mission, std::uint32_t players) {
  return static_cast<std::uint32_t>(sim::career::missions::enemy_force(mission, players, 0).size());
}

}  // namespace

Mode mode_for(const sim::MissionKind& kind) {
  return std::visit(
      [](const auto& k) {
        using K = std::decay_t<decltype(k)>;
        if constexpr (std::is_same_v<K, sim::MissionKind::Destroy>) return Mode::Teams;
        else if constexpr (std::is_same_v<K, sim::MissionKind::Take>) return Mode::AttackDefence;
        else if constexpr (std::is_same_v<K, sim::MissionKind::Hold>) return Mode::WaveDefence;
        else return Mode::BossBattle;
      },
      kind.value);
}

MatchSettings settings_for(const sim::Mission& mission, bool fog, std::uint32_t players) {
  players = std::max<std::uint32_t>(players, 1);
  MatchSettings s;
  s.map = mission.map;
  s.career = CareerMatch{mission.id};
  s.score_limit = 0;
  s.bots = 0;
  s.waves = 10;
  s.lives = 0;
  s.dummies = 0;
  s.fog = fog;
  s.bot_skill = mission.skill;
  s.difficulty = sim::Difficulty::Normal;
  s.bot_vehicles = BotVehicles::Stock;
  s.attackers = 0;
  s.budget.reset();
  s.boss_lives.reset();
  s.bot_split.reset();
  s.boss_design.reset();
  s.mode = mode_for(mission.kind);
  std::visit(
      [&](const auto& kind) {
        using K = std::decay_t<decltype(kind)>;
        if constexpr (std::is_same_v<K, sim::MissionKind::Destroy> || std::is_same_v<K, sim::MissionKind::Take>) {
          s.time_limit_s = mission.time_limit_s;
          s.bots = enemies(mission, players);
          // Relies on the bot count set just above: six enemies give {0, 6}.
          s.bot_split = std::array<std::uint32_t, 2>{0, s.bots};
        } else if constexpr (std::is_same_v<K, sim::MissionKind::Hold>) {
          s.time_limit_s = 0;
          s.waves = kind.waves;
        } else {
          s.time_limit_s = mission.time_limit_s;
          s.bots = kind.bots;
          // Only this branch takes the difficulty from the mission; the cast needs the skill
          // numbers to line up with the values of Difficulty.
          s.difficulty = static_cast<sim::Difficulty>(mission.skill);
        }
      },
      mission.kind.value);
  return s;
}

std::optional<std::string> career_refusal(const AcceptedDesign& design, const std::optional<sim::CareerCard>& card) {
  if (!card) return "this is a career mission: choose one of your careers (Career screen) to take part";
  const sim::Research research = sim::Research::from_bought(card->bought);
  if (auto over = budget_refusal(design.price.items, research.budget)) {
    // Swaps an exact phrase in the sentence from budget_refusal; if that wording changes, the text
    // passes through unaltered.
    replace_all(*over, "this match allows", fmt::format("the career '{}' allows", card->shown_name()));
    return over;
  }
  if (auto stores = stores_refusal(design)) {
    replace_all(*stores, "this match has a budget", "this is a career mission");
    return stores;
  }
  auto blueprint = sim::Blueprint::from_json(design.json);
  if (!blueprint) return std::nullopt;
  const auto locks = sim::gate::allowed_with(*blueprint, design.vehicle, research);
  if (locks.empty()) return std::nullopt;
  return sim::gate::refusal(card->name, locks);
}

}  // namespace net

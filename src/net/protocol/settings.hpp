#pragma once
// What match is played: the match settings the host edits in the lobby, the
// server hands to every game and a recording keeps in its header; the kinds
// of match (`Mode`); which stock vehicles the bots drive; the career mission
// a match plays; and the design budget with its presets and its check.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "sim/unit/skill.hpp"
#include "sim/core/describe.hpp"
#include "sim/core/result.hpp"
#include "sim/rules/difficulty.hpp"

namespace net {

// What one match holds at most: the bounds of the lists read from a peer or
// a recording, each checked before its list grows. A server message may be
// 64 MiB, and a list of 32 million zeros in it would cost some 24 bytes a
// zero (a list of small records more); no match comes near these.
inline constexpr std::size_t most_units = 4096;     // units, slots, players, designs
inline constexpr std::size_t most_records = 65536;  // shots, log lines and events in one message
inline constexpr std::size_t most_hits = 4096;      // hit reports in one tick

// The kind of match; its order is its index.
enum class Mode : std::uint8_t { FreeForAll, Teams, WaveDefence, AttackDefence, Sandbox, BossBattle };

constexpr std::array<std::string_view, 6> names_of(Mode) {
  return {"FreeForAll", "Teams", "WaveDefence", "AttackDefence", "Sandbox", "BossBattle"};
}

// How long after a vehicle is lost a new one comes where no battle rule
// decides (the modes without an objective), s: the server waits it and the
// give-up prompt promises it.
constexpr double respawn_delay_s(Mode mode) { return mode == Mode::Sandbox ? 1.0 : 5.0; }

// Whether a team starts the battle round the zone rather than at its side's
// spawns: the defenders of a wave defence, and in attack and defence the
// side that holds the zone (the attackers, team 0 or 1, come from theirs).
// The server places them so and the map's picture draws them so.
constexpr bool starts_round_zone(Mode mode, std::uint8_t attackers, std::uint8_t team) {
  if (mode == Mode::WaveDefence) return team == 0;
  if (mode == Mode::AttackDefence) return team != (attackers != 0 ? 1 : 0);
  return false;
}

// The boss of a boss battle comes this long after the match starts, s.
inline constexpr double boss_build_up_s = 15.0;

// Which stock vehicles the computer-driven units drive; `BySkill` follows
// the bots' skill.
enum class BotVehicles : std::uint8_t { Stock, Light, Mixed, Heavy, BySkill };

constexpr std::array<std::string_view, 5> names_of(BotVehicles) {
  return {"stock", "light", "mixed", "heavy", "by_skill"};
}

// The career mission a match plays.
struct CareerMatch {
  std::string mission;  // the mission's name

  static constexpr std::string_view type_name = "CareerMatch";
  template <class J = sim::json::Describe>
  static constexpr auto fields() {
    return J::list(J::field("mission", &CareerMatch::mission));
  }
  bool operator==(const CareerMatch&) const = default;
};

// The members' initial values are the match server's default configuration
// (which is also what a game's lobby holds before the server's first lobby
// state); the reader still refuses a text without the five keys that have
// no default.
struct MatchSettings {
  std::string map = "Crossroads";         // the battle map's name
  Mode mode = Mode::Teams;
  std::uint32_t time_limit_s = 600;       // 0: none
  std::uint32_t score_limit = 20;         // the score that ends the match; 0: none
  std::uint32_t bots = 0;                 // computer-driven vehicles
  sim::AiSkill bot_skill = sim::AiSkill::Normal;
  // The bots of each team, team 0 first; their sum is `bots`. None: the
  // match divides them.
  std::optional<std::array<std::uint32_t, 2>> bot_split;
  BotVehicles bot_vehicles = BotVehicles::Stock;
  bool fog = false;                       // each side sees only what its own vehicles see
  std::uint32_t waves = 10;               // wave defence
  sim::Difficulty difficulty = sim::Difficulty::Normal;  // wave defence
  std::uint32_t lives = 3;
  std::uint8_t attackers = 0;             // the attacking team in attack and defence
  std::uint32_t dummies = 0;              // target dummies
  std::optional<std::uint32_t> budget;    // the most one vehicle may cost with its loadout, cr; none: no cap
  std::optional<CareerMatch> career;
  std::optional<std::uint32_t> boss_lives;
  std::optional<std::string> boss_design;  // a design file's text, for a boss battle

  static constexpr std::string_view type_name = "MatchSettings";
  template <class J = sim::json::Describe>
  static constexpr auto fields() {
    return J::list(J::field("map", &MatchSettings::map), J::field("mode", &MatchSettings::mode),
                   J::field("time_limit_s", &MatchSettings::time_limit_s),
                   J::field("score_limit", &MatchSettings::score_limit), J::field("bots", &MatchSettings::bots),
                   J::field("bot_skill", &MatchSettings::bot_skill).default_(),
                   J::field("bot_split", &MatchSettings::bot_split).default_(),
                   J::field("bot_vehicles", &MatchSettings::bot_vehicles).default_(),
                   J::field("fog", &MatchSettings::fog).default_(),
                   J::field("waves", &MatchSettings::waves).default_(),
                   J::field("difficulty", &MatchSettings::difficulty).default_(),
                   J::field("lives", &MatchSettings::lives).default_(),
                   J::field("attackers", &MatchSettings::attackers).default_(),
                   J::field("dummies", &MatchSettings::dummies).default_(),
                   J::field("budget", &MatchSettings::budget).omit_none(),
                   J::field("career", &MatchSettings::career).omit_none(),
                   J::field("boss_lives", &MatchSettings::boss_lives).omit_none(),
                   J::field("boss_design", &MatchSettings::boss_design).omit_none());
  }
  bool operator==(const MatchSettings&) const = default;
};

// The time (s) and the score that end a match of these settings, where its
// mode has them: only a free-for-all and two teams end by a clock or a
// score; the other modes end by their objective, and the sandbox from the
// menu. The server ends a match by these, and the lobby says them.
constexpr std::optional<std::uint32_t> match_time_limit(const MatchSettings& s) {
  if (s.mode != Mode::FreeForAll && s.mode != Mode::Teams) return std::nullopt;
  if (s.time_limit_s == 0) return std::nullopt;
  return s.time_limit_s;
}
constexpr std::optional<std::uint32_t> match_score_limit(const MatchSettings& s) {
  if (s.mode != Mode::FreeForAll && s.mode != Mode::Teams) return std::nullopt;
  if (s.score_limit == 0) return std::nullopt;
  return s.score_limit;
}

// The budget choices offered to a host, in the order offered. Only the
// resulting budget travels; the presets have no stored form.
enum class BudgetPreset : std::uint8_t { Light, Medium, Heavy, Unlimited, Custom };

namespace budget {

// The caps of `Light`, `Medium` and `Heavy`, cr.
inline constexpr std::array<std::uint32_t, 3> caps = {20000, 40000, 60000};
inline constexpr std::uint32_t least = 1000;
inline constexpr std::uint32_t most = 10000000;

// The explanation shown for a preset.
std::string hint(BudgetPreset preset);
// The preset a budget stands for: one of the three caps, none (`Unlimited`)
// or any other value (`Custom`).
BudgetPreset preset_of(std::optional<std::uint32_t> budget);

}  // namespace budget

// No budget, or one from 1,000 to 10,000,000 cr.
sim::Result<void> check_budget(std::optional<std::uint32_t> budget);

}  // namespace net

TAVROSEL_JSON_DECLARE(net::Mode);
TAVROSEL_JSON_DECLARE(net::BotVehicles);
TAVROSEL_JSON_DECLARE(net::CareerMatch);
TAVROSEL_JSON_DECLARE(net::MatchSettings);

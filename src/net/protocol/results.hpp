#pragma once
// How a match stands and how it ended: the scoreboard with one row per
// player and bot, a player's score against the boss, and the results of a
// match. The same JSON form goes into message frames and recordings.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "net/protocol/settings.hpp"
#include "sim/core/describe.hpp"

namespace net {

// What one player did to the boss of a boss battle.
struct BossScore {
  std::uint32_t hits = 0;  // hits scored on the boss
  double litres = 0.0;     // volume of the channels the player's shots cut into it
  std::uint32_t parts = 0; // parts of the boss knocked out

  static constexpr std::string_view type_name = "BossScore";
  template <class J = sim::json::Describe>
  static constexpr auto fields() {
    return J::list(J::field("hits", &BossScore::hits), J::field("litres", &BossScore::litres),
                   J::field("parts", &BossScore::parts));
  }
  bool operator==(const BossScore&) const = default;
};

// Whether a new vehicle comes for a player of a running match (after a
// loss, or on joining), and why not: the one rule the server spawns by and
// the match view tells the player by.
enum class NextVehicle : std::uint8_t {
  Comes,
  NoPlace,    // the player has no place in the match
  OneLife,    // a human in a career mission who has lost his vehicle
  MatchOver,  // the match is decided
};
constexpr NextVehicle next_vehicle(bool has_place, bool career_mission, bool bot, std::uint32_t deaths, bool decided) {
  if (!has_place) return NextVehicle::NoPlace;
  if (career_mission && !bot && deaths > 0) return NextVehicle::OneLife;
  if (decided) return NextVehicle::MatchOver;
  return NextVehicle::Comes;
}

struct ScoreRow {
  std::uint32_t player = 0;  // the player's id in the match
  std::string name;
  std::uint8_t team = 0;
  bool bot = false;
  std::uint32_t kills = 0;       // enemy vehicles knocked out
  std::uint32_t deaths = 0;      // own vehicles lost
  std::uint32_t team_kills = 0;  // team-mates' vehicles knocked out
  std::int32_t score = 0;        // kills minus team kills, so possibly negative
  std::optional<std::uint64_t> unit;          // the vehicle driven now, by unit index; none when none
  std::optional<double> respawn_at;           // world time the next vehicle comes, s; none when not waiting
  bool connected = false;
  std::optional<double> redeploy_from;        // world time from which the player may change vehicle, s
  std::optional<BossScore> boss;              // in a boss battle only; no key at all otherwise

  static constexpr std::string_view type_name = "ScoreRow";
  template <class J = sim::json::Describe>
  static constexpr auto fields() {
    return J::list(J::field("player", &ScoreRow::player), J::field("name", &ScoreRow::name),
                   J::field("team", &ScoreRow::team), J::field("bot", &ScoreRow::bot),
                   J::field("kills", &ScoreRow::kills), J::field("deaths", &ScoreRow::deaths),
                   J::field("team_kills", &ScoreRow::team_kills), J::field("score", &ScoreRow::score),
                   J::field("unit", &ScoreRow::unit), J::field("respawn_at", &ScoreRow::respawn_at),
                   J::field("connected", &ScoreRow::connected), J::field("redeploy_from", &ScoreRow::redeploy_from),
                   J::field("boss", &ScoreRow::boss).omit_none());
  }
  bool operator==(const ScoreRow&) const = default;
};

struct Scoreboard {
  std::vector<ScoreRow> rows;              // in ranking order
  std::array<std::int32_t, 2> team_scores{};  // team 0, team 1 (both 0 in a free-for-all)

  static constexpr std::string_view type_name = "Scoreboard";
  template <class J = sim::json::Describe>
  static constexpr auto fields() {
    return J::list(J::field("rows", &Scoreboard::rows).at_most(most_units),
                   J::field("team_scores", &Scoreboard::team_scores));
  }
  bool operator==(const Scoreboard&) const = default;
};

struct Results {
  std::string map;
  Mode mode = Mode::FreeForAll;
  std::string reason;   // why the match ended, a short phrase
  std::string summary;  // the outcome in one sentence
  std::optional<std::uint8_t> winning_team;  // none when no team won
  std::vector<std::uint32_t> winners;        // player ids; may be empty
  Scoreboard scoreboard;                     // when the results were made
  double duration_s = 0.0;                   // world time when the results were made
  // Why the match left no whole recording, a phrase ("not recorded: the
  // disk refused replays (Permission denied)"); none when it was recorded
  // whole. The server words its own refusals; the host's game adds its
  // own when it deletes a recording too short to keep. No key at all when
  // none, so a recording's footer reads as before.
  std::optional<std::string> not_recorded;

  static constexpr std::string_view type_name = "Results";
  template <class J = sim::json::Describe>
  static constexpr auto fields() {
    return J::list(J::field("map", &Results::map), J::field("mode", &Results::mode),
                   J::field("reason", &Results::reason), J::field("summary", &Results::summary),
                   J::field("winning_team", &Results::winning_team), J::field("winners", &Results::winners).at_most(most_units),
                   J::field("scoreboard", &Results::scoreboard), J::field("duration_s", &Results::duration_s),
                   J::field("not_recorded", &Results::not_recorded).omit_none());
  }
  bool operator==(const Results&) const = default;
};

// The sentence that shows a match's end: the results' summary, then their
// reason in brackets, unless the summary already says it (letter case
// aside), which it shows alone: "Every vehicle was lost", never "Every
// vehicle was lost (every vehicle was lost)". Every screen that shows the
// two together words them through these.
bool says_reason(std::string_view summary, std::string_view reason);
std::string summary_with_reason(std::string_view summary, std::string_view reason);

}  // namespace net

TAVROSEL_JSON_DECLARE(net::BossScore);
TAVROSEL_JSON_DECLARE(net::ScoreRow);
TAVROSEL_JSON_DECLARE(net::Scoreboard);
TAVROSEL_JSON_DECLARE(net::Results);

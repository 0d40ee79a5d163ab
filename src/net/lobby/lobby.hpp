#pragma once
// The lobby of the match server: the admitted players in the order they
// joined, the settings of the next match, the host, every player's
// readiness and design, and the judgement of that design against the
// settings. Only the server thread touches it. Every operation a player can
// cause either succeeds or gives one sentence and changes nothing.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "net/admission/admission.hpp"
#include "net/protocol/lobby.hpp"
#include "net/protocol/results.hpp"
#include "net/protocol/settings.hpp"
#include "sim/career/career.hpp"
#include "sim/core/result.hpp"

namespace net {

struct Member {
  LobbyPlayer player;                   // what every player sees of this member
  std::optional<AcceptedDesign> design; // the last submitted design that passed; none: the stock design
  std::optional<sim::CareerCard> career;  // the career its game sent
  double last_active = 0.0;             // lobby clock of its last activity, s
  bool away = false;                    // a host whose role was taken over for being away
};

// The players whose readiness a change withdrew, each with its problem.
using Withdrawn = std::vector<std::pair<std::uint32_t, std::string>>;

// What a change of the settings did to the players' readiness: each player
// was ready for the match as it was set, and is asked again.
struct SettingsChange {
  Withdrawn withdrawn;                   // whose design no longer fits, with the problem
  std::vector<std::uint32_t> unreadied;  // the others who were ready
};

namespace lobby {

inline constexpr std::size_t max_name_chars = 24;
inline constexpr std::size_t max_chat_chars = 300;
inline constexpr std::uint32_t max_bots = 12;
inline constexpr std::uint32_t max_dummies = 12;
inline constexpr std::uint32_t max_time_limit_hours = 3;
inline constexpr std::uint32_t max_score_limit = 1000;
// A career card's limits: its name in characters, its keys and each key's bytes.
inline constexpr std::size_t max_career_name = 64;
inline constexpr std::size_t max_career_keys = 500;
inline constexpr std::size_t max_career_key_bytes = 64;
// The boss design travels in every lobby state, so it is held to the size
// of a design file.
inline constexpr std::size_t max_boss_design_bytes = 262144;

// The trimmed name, or why it cannot be a player's name.
sim::Result<std::string> check_name(std::string_view name);
// The chat text without control characters, at most 300 characters of it,
// trimmed; none when nothing is left.
std::optional<std::string> clean_chat(std::string_view text);

// The settings a match may be played with, as stored: the map's own
// spelling of its name, `bots` from `bot_split`, a career mission's
// settings made by `settings_for` (keeping the sent fog) for `players`
// members; or the refusal. The server's start and the host's changes
// share it.
sim::Result<MatchSettings> check_settings(const MatchSettings& settings, std::uint32_t players);

// A card within the limits this game knows, its name without control
// characters and only the keys that name research items; or the refusal.
sim::Result<sim::CareerCard> check_card(sim::CareerCard card);

// The text with control characters left out.
std::string strip_controls(std::string_view text);

}  // namespace lobby

class Lobby {
 public:
  std::vector<Member> members;                // in join order
  MatchSettings settings;                     // of the next match
  std::optional<Results> last_results;        // of the last match that ended normally
  std::optional<std::string> password;        // never empty
  std::optional<std::uint32_t> host;
  std::size_t max_players = 16;               // at least 1
  double now = 0.0;                           // the lobby clock: seconds since the server was built
  double lobby_since = 0.0;                   // lobby clock when the last match ended
  double away_limit_s = 30.0;
  std::uint32_t next_id = 1;
  bool in_match = false;
  // The boss design of the settings as checked off the server thread; none
  // when the settings carry none.
  std::optional<AcceptedDesign> boss;

  Lobby(MatchSettings settings, std::optional<std::string> password, std::size_t max_players);

  std::uint32_t add_member(std::string name);
  void settle_host();
  void touch(std::uint32_t player);
  sim::Result<void> set_team(std::uint32_t player, std::uint8_t team);
  sim::Result<void> set_ready(std::uint32_t player, bool ready);
  sim::Result<void> set_design(std::uint32_t player, AcceptedDesign design);
  // `boss` is the check of the settings' boss design made by the reader
  // thread; none when the settings carry none.
  sim::Result<SettingsChange> set_settings(std::uint32_t by, const MatchSettings& settings,
                                      std::optional<sim::Result<AcceptedDesign>> boss = std::nullopt);
  sim::Result<Withdrawn> set_career(std::uint32_t player, std::optional<sim::CareerCard> card);
  sim::Result<void> make_host(std::uint32_t by, std::uint32_t new_host);
  sim::Result<std::string> take_host(std::uint32_t by);
  Withdrawn check_designs();
  LobbyState state() const;
  // Nothing when `by` may start the match now, else the refusal.
  sim::Result<void> check_start(std::uint32_t by) const;

  // Seconds the host has been inactive while it counts as away; none when
  // it does not.
  std::optional<double> host_away() const;
  Member* member(std::uint32_t id);
  const Member* member(std::uint32_t id) const;
  // Leaves the match: the lobby opens again and nobody is ready.
  void reopen();
  void remove_member(std::uint32_t id);

 private:
  void give_host(Member& m);
};

}  // namespace net

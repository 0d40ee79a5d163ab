#pragma once
// The lobby as every connected game sees it, sent whole after each change:
// who is in it and with which vehicle, who hosts, the coming match's
// settings, the maps on offer, whether a match runs, the last results, the
// stock vehicle that stands in for a missing design and how long an absent
// host has been away; and the chat line.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "net/protocol/results.hpp"
#include "net/protocol/settings.hpp"
#include "sim/core/describe.hpp"

namespace net {

struct LobbyPlayer {
  std::uint32_t id = 0;
  std::string name;
  std::uint8_t team = 0;  // the server uses 0 and 1
  bool ready = false;
  std::optional<std::string> design;  // the player's own accepted design; none: the stock vehicle
  bool host = false;                  // true for exactly the lobby's host
  std::optional<double> design_cr;    // the price of the vehicle the player would drive, cr
  std::optional<std::string> problem; // why that vehicle cannot fight under the settings
  std::optional<std::string> career;  // the player's career, its name and budget; no key when none

  static constexpr std::string_view type_name = "LobbyPlayer";
  template <class J = sim::json::Describe>
  static constexpr auto fields() {
    return J::list(J::field("id", &LobbyPlayer::id), J::field("name", &LobbyPlayer::name),
                   J::field("team", &LobbyPlayer::team), J::field("ready", &LobbyPlayer::ready),
                   J::field("design", &LobbyPlayer::design), J::field("host", &LobbyPlayer::host),
                   J::field("design_cr", &LobbyPlayer::design_cr), J::field("problem", &LobbyPlayer::problem),
                   J::field("career", &LobbyPlayer::career).omit_none());
  }
  bool operator==(const LobbyPlayer&) const = default;
};

struct MapInfo {
  std::string name;  // the value `MatchSettings::map` takes
  std::string description;
  double half_size = 0.0;  // half the side of the square field, m

  static constexpr std::string_view type_name = "MapInfo";
  template <class J = sim::json::Describe>
  static constexpr auto fields() {
    return J::list(J::field("name", &MapInfo::name), J::field("description", &MapInfo::description),
                   J::field("half_size", &MapInfo::half_size));
  }
  bool operator==(const MapInfo&) const = default;
};

enum class Phase : std::uint8_t { Lobby, Match };

constexpr std::array<std::string_view, 2> names_of(Phase) { return {"Lobby", "Match"}; }

// The default value is what a game holds from connecting until the first
// lobby state arrives.
struct LobbyState {
  std::vector<LobbyPlayer> players;     // in the order they joined
  std::optional<std::uint32_t> host;    // the host's player id; none when nobody hosts
  MatchSettings settings;               // of the coming match
  std::vector<MapInfo> maps;            // every map the server can play
  Phase phase = Phase::Lobby;
  std::optional<Results> last_results;  // of the last finished match
  std::string stock_design;             // the stand-in stock vehicle's name; empty when none fits
  // Seconds the host had been inactive, only while another player may take
  // over the host role (lobby phase, two players or more, the host away
  // past the server's limit); none otherwise.
  std::optional<double> host_away_s;

  static constexpr std::string_view type_name = "LobbyState";
  template <class J = sim::json::Describe>
  static constexpr auto fields() {
    return J::list(J::field("players", &LobbyState::players), J::field("host", &LobbyState::host),
                   J::field("settings", &LobbyState::settings), J::field("maps", &LobbyState::maps),
                   J::field("phase", &LobbyState::phase), J::field("last_results", &LobbyState::last_results),
                   J::field("stock_design", &LobbyState::stock_design),
                   J::field("host_away_s", &LobbyState::host_away_s));
  }
  bool operator==(const LobbyState&) const = default;
};

struct ChatLine {
  std::optional<std::uint32_t> from;  // the sender's player id; none for a notice of the server
  std::string name;                   // the sender's name, or the server's
  std::string text;

  static constexpr std::string_view type_name = "ChatLine";
  template <class J = sim::json::Describe>
  static constexpr auto fields() {
    return J::list(J::field("from", &ChatLine::from), J::field("name", &ChatLine::name),
                   J::field("text", &ChatLine::text));
  }
  bool operator==(const ChatLine&) const = default;
};

}  // namespace net

TAVROSEL_JSON_DECLARE(net::LobbyPlayer);
TAVROSEL_JSON_DECLARE(net::MapInfo);
TAVROSEL_JSON_DECLARE(net::Phase);
TAVROSEL_JSON_DECLARE(net::LobbyState);
TAVROSEL_JSON_DECLARE(net::ChatLine);

#pragma once
// What players are told of a running match besides the world's state: the
// game events (a vehicle knocked out, a vehicle given to a player, a player
// joining or leaving, the outcome settled) and each unit's slot (who drives
// it, the name shown for it, whether a computer drives it, its design).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "net/protocol/results.hpp"
#include "sim/core/describe.hpp"

namespace net {

// A player id that belongs to no player: the victim of a raider's loss.
inline constexpr std::uint32_t no_player = 4294967295u;

struct GameEvent {
  struct Kill {
    std::optional<std::uint32_t> killer;  // the player credited; none when nobody is
    std::uint32_t victim = 0;             // whose vehicle was lost; `no_player` for none
    bool team_kill = false;               // the credited player knocked out a team-mate
    std::string text;                     // the sentence told, also in the battle log
    static constexpr std::string_view type_name = "Kill";
    template <class J = sim::json::Describe>
    static constexpr auto fields() {
      return J::list(J::field("killer", &Kill::killer), J::field("victim", &Kill::victim),
                     J::field("team_kill", &Kill::team_kill), J::field("text", &Kill::text));
    }
    bool operator==(const Kill&) const = default;
  };
  struct Respawn {
    std::uint32_t player = 0;  // who got a vehicle
    std::uint64_t unit = 0;    // its unit index
    static constexpr std::string_view type_name = "Respawn";
    template <class J = sim::json::Describe>
    static constexpr auto fields() {
      return J::list(J::field("player", &Respawn::player), J::field("unit", &Respawn::unit));
    }
    bool operator==(const Respawn&) const = default;
  };
  struct Joined {
    std::uint32_t player = 0;
    std::string name;
    static constexpr std::string_view type_name = "Joined";
    template <class J = sim::json::Describe>
    static constexpr auto fields() {
      return J::list(J::field("player", &Joined::player), J::field("name", &Joined::name));
    }
    bool operator==(const Joined&) const = default;
  };
  struct Left {
    std::uint32_t player = 0;
    std::string name;
    static constexpr std::string_view type_name = "Left";
    template <class J = sim::json::Describe>
    static constexpr auto fields() {
      return J::list(J::field("player", &Left::player), J::field("name", &Left::name));
    }
    bool operator==(const Left&) const = default;
  };
  struct Decided {
    Results results;  // the outcome as settled
    double at = 0.0;  // world time it was settled, s
    static constexpr std::string_view type_name = "Decided";
    template <class J = sim::json::Describe>
    static constexpr auto fields() {
      return J::list(J::field("results", &Decided::results), J::field("at", &Decided::at));
    }
    bool operator==(const Decided&) const = default;
  };

  std::variant<Kill, Respawn, Joined, Left, Decided> value = Kill{};

  static constexpr std::string_view type_name = "GameEvent";
  static constexpr sim::json::Tagging tagging = sim::json::Tagging::external();
  bool operator==(const GameEvent&) const = default;
};

// What one unit is for the players; slot i describes unit i.
struct SlotInfo {
  std::optional<std::uint32_t> player;  // who drives it; none for no player (or one who left)
  std::string name;                     // shown for the unit; "{} (left)" once its player left
  bool bot = false;                     // a computer drives it
  std::uint64_t design = 0;             // the design's id in the match's list of designs

  static constexpr std::string_view type_name = "SlotInfo";
  template <class J = sim::json::Describe>
  static constexpr auto fields() {
    return J::list(J::field("player", &SlotInfo::player), J::field("name", &SlotInfo::name),
                   J::field("bot", &SlotInfo::bot), J::field("design", &SlotInfo::design));
  }
  bool operator==(const SlotInfo&) const = default;
};

// Slots with their unit indices, each an array [index, slot] in JSON.
using IndexedSlots = std::vector<std::pair<std::uint64_t, SlotInfo>>;

}  // namespace net

TAVROSEL_JSON_DECLARE(net::GameEvent);
TAVROSEL_JSON_DECLARE(net::SlotInfo);
TAVROSEL_JSON_DECLARE(net::IndexedSlots);

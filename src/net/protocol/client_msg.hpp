#pragma once
// Everything a game says to the match server after the hello: lobby
// requests, the player's inputs and commands during a match, and a ping.
// Each message travels alone in one plain frame as compact JSON: a variant
// without payload as the bare string of its name, every other one as an
// object whose one key is the variant's name.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "net/protocol/one_value.hpp"
#include "net/protocol/settings.hpp"
#include "sim/career/career.hpp"
#include "sim/core/describe.hpp"
#include "sim/crew/priorities.hpp"
#include "sim/design/mount.hpp"
#include "sim/unit/records.hpp"

namespace net {

struct ClientMsg {
#define TAVROSEL_NET_EMPTY(Name)                                                              \
  struct Name {                                                                               \
    static constexpr std::string_view type_name = #Name;                                      \
    template <class J = sim::json::Describe>                                                  \
    static constexpr auto fields() {                                                          \
      return J::list();                                                                       \
    }                                                                                         \
    bool operator==(const Name&) const = default;                                             \
  };

  TAVROSEL_NET_ONE(SetTeam, std::uint8_t, team)
  TAVROSEL_NET_ONE(SubmitDesign, std::string, json)  // a design file's text
  TAVROSEL_NET_ONE(SetReady, bool, ready)
  TAVROSEL_NET_ONE(SetSettings, MatchSettings, settings)
  TAVROSEL_NET_EMPTY(Start)
  TAVROSEL_NET_EMPTY(EndMatch)
  TAVROSEL_NET_ONE(Chat, std::string, text)
  TAVROSEL_NET_ONE(Controls, sim::Controls, controls)
  TAVROSEL_NET_EMPTY(CycleShell)
  struct SelectShell {
    std::uint64_t gun = 0;  // an index of the vehicle's guns
    std::string shell;      // the round's name
    static constexpr std::string_view type_name = "SelectShell";
    template <class J = sim::json::Describe>
    static constexpr auto fields() {
      return J::list(J::field("gun", &SelectShell::gun), J::field("shell", &SelectShell::shell));
    }
    bool operator==(const SelectShell&) const = default;
  };
  struct MountMode {
    std::uint64_t mount = 0;  // an index of the vehicle's mounts
    sim::MountMode mode = sim::MountMode::Player;
    static constexpr std::string_view type_name = "MountMode";
    template <class J = sim::json::Describe>
    static constexpr auto fields() {
      return J::list(J::field("mount", &MountMode::mount), J::field("mode", &MountMode::mode));
    }
    bool operator==(const MountMode&) const = default;
  };
  TAVROSEL_NET_ONE(HoldFire, bool, hold)
  TAVROSEL_NET_EMPTY(Respawn)
  TAVROSEL_NET_ONE(CrewPriorities, std::vector<sim::priorities::Job>, order)
  TAVROSEL_NET_EMPTY(Redeploy)
  TAVROSEL_NET_EMPTY(LobbyActive)
  TAVROSEL_NET_EMPTY(TakeHost)
  TAVROSEL_NET_ONE(MakeHost, std::uint32_t, player)
  TAVROSEL_NET_ONE(Ping, std::uint64_t, number)
  TAVROSEL_NET_ONE(Career, std::optional<sim::CareerCard>, card)
#undef TAVROSEL_NET_EMPTY

  std::variant<SetTeam, SubmitDesign, SetReady, SetSettings, Start, EndMatch, Chat, Controls, CycleShell,
               SelectShell, MountMode, HoldFire, Respawn, CrewPriorities, Redeploy, LobbyActive, TakeHost,
               MakeHost, Ping, Career>
      value = LobbyActive{};

  static constexpr std::string_view type_name = "ClientMsg";
  static constexpr sim::json::Tagging tagging = sim::json::Tagging::external();

  template <class M>
  const M* get() const {
    return std::get_if<M>(&value);
  }
  bool operator==(const ClientMsg&) const = default;
};

}  // namespace net

TAVROSEL_JSON_DECLARE(net::ClientMsg);

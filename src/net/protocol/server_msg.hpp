#pragma once
// Everything the match server sends a connected game once the hello is
// over: the lobby, chat, the verdict on a submitted design, refusals, the
// start, progress and end of a match, the answer to a ping and the farewell.
// A message is a JSON object whose one key names the variant.

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "net/protocol/lobby.hpp"
#include "net/protocol/one_value.hpp"
#include "net/protocol/payloads.hpp"
#include "net/protocol/results.hpp"
#include "sim/core/describe.hpp"

namespace net {

struct ServerMsg {
  struct Lobby {
    LobbyState state;
    static constexpr bool newtype = true;
    static constexpr std::string_view type_name = "Lobby";
    template <class J = sim::json::Describe>
    static constexpr auto fields() {
      return J::list(J::field("0", &Lobby::state));
    }
    bool operator==(const Lobby&) const = default;
  };
  struct Chat {
    ChatLine line;
    static constexpr bool newtype = true;
    static constexpr std::string_view type_name = "Chat";
    template <class J = sim::json::Describe>
    static constexpr auto fields() {
      return J::list(J::field("0", &Chat::line));
    }
    bool operator==(const Chat&) const = default;
  };
  struct DesignAccepted {
    std::string name;
    std::vector<std::string> notes;  // the check's remarks on the design
    static constexpr std::string_view type_name = "DesignAccepted";
    template <class J = sim::json::Describe>
    static constexpr auto fields() {
      return J::list(J::field("name", &DesignAccepted::name), J::field("notes", &DesignAccepted::notes).default_());
    }
    bool operator==(const DesignAccepted&) const = default;
  };
#define TAVROSEL_NET_REASON(Name)                                     \
  struct Name {                                                       \
    std::string reason;                                               \
    static constexpr std::string_view type_name = #Name;              \
    template <class J = sim::json::Describe>                          \
    static constexpr auto fields() {                                  \
      return J::list(J::field("reason", &Name::reason));              \
    }                                                                 \
    bool operator==(const Name&) const = default;                     \
  };
  TAVROSEL_NET_REASON(DesignRefused)
  TAVROSEL_NET_REASON(Refused)
  TAVROSEL_NET_ONE(MatchStart, net::MatchStart, start)
  TAVROSEL_NET_ONE(Tick, TickUpdate, tick)
  TAVROSEL_NET_ONE(MatchEnd, Results, results)
  TAVROSEL_NET_ONE(Pong, std::uint64_t, number)
  TAVROSEL_NET_REASON(Goodbye)
#undef TAVROSEL_NET_REASON

  std::variant<Lobby, Chat, DesignAccepted, DesignRefused, Refused, MatchStart, Tick, MatchEnd, Pong, Goodbye>
      value = Pong{};

  static constexpr std::string_view type_name = "ServerMsg";
  static constexpr sim::json::Tagging tagging = sim::json::Tagging::external();

  template <class M>
  const M* get() const {
    return std::get_if<M>(&value);
  }
  bool operator==(const ServerMsg&) const = default;
};

// The farewell every game gets when the server shuts down.
inline constexpr std::string_view shutting_down = "the server is shutting down";

}  // namespace net

TAVROSEL_JSON_DECLARE(net::ServerMsg);

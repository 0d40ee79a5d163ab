#pragma once
// The hello exchange that opens every connection: the game proves it is this
// program and names its protocol version, the player's name and the password
// typed; the server welcomes it with its player number or refuses it with a
// sentence for the player. Both travel as plain frames.

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "net/platform/io.hpp"
#include "sim/core/describe.hpp"
#include "sim/core/result.hpp"

namespace net {

struct Hello {
  std::string name;                     // the name the player wants to join under
  std::optional<std::string> password;  // as typed; none when the player typed none

  static constexpr std::string_view type_name = "Hello";
  template <class J = sim::json::Describe>
  static constexpr auto fields() {
    return J::list(J::field("name", &Hello::name), J::field("password", &Hello::password));
  }
  bool operator==(const Hello&) const = default;
};

struct Welcome {
  std::uint32_t you = 0;    // the player number the server gave this game
  std::string name;         // the name the player joined under
  std::string server_name;

  static constexpr std::string_view type_name = "Welcome";
  template <class J = sim::json::Describe>
  static constexpr auto fields() {
    return J::list(J::field("you", &Welcome::you), J::field("name", &Welcome::name),
                   J::field("server_name", &Welcome::server_name));
  }
  bool operator==(const Welcome&) const = default;
};

// Why the server does not take a hello.
struct HelloError {
  // Too short, or not the magic word: not this program at all.
  struct NotOurs {
    bool operator==(const NotOurs&) const = default;
  };
  // Another protocol version, the one the hello named.
  struct OtherVersion {
    std::uint32_t version = 0;
    bool operator==(const OtherVersion&) const = default;
  };
  // The right program and version, but JSON that does not read.
  struct Unreadable {
    std::string message;  // the JSON reader's sentence with its line and column
    bool operator==(const Unreadable&) const = default;
  };

  std::variant<NotOurs, OtherVersion, Unreadable> value;

  // The refusal the server answers with; none for `NotOurs`, which gets no
  // reply before the connection is closed.
  std::optional<std::string> answer() const;
  bool operator==(const HelloError&) const = default;
};

namespace hello {

inline constexpr std::string_view magic = "TAVROSEL";
// Peers of any other version are refused, with the version sentence.
inline constexpr std::uint32_t protocol_version = 20;

// The game's version text, "0.4.0".
std::string version_text();

// The frame of a hello (never compressed).
Bytes hello_frame(const Hello& hello);
// The hello in the first frame's payload, as the server reads it.
std::expected<Hello, HelloError> parse_hello(std::span<const std::uint8_t> payload);

// The frame of a welcome, or of a refusal text.
Bytes reply_frame(const Welcome& welcome);
Bytes reply_frame(std::string_view refusal);
// The welcome in the first frame the server sent, or the sentence the
// player reads: the server's refusal, or why the reply cannot be taken.
sim::Result<Welcome> parse_reply(std::span<const std::uint8_t> payload);

// The text of bytes that should be UTF-8, each ill-formed sequence replaced
// by U+FFFD.
std::string utf8_lossy(std::string_view bytes);

}  // namespace hello
}  // namespace net

TAVROSEL_JSON_DECLARE(net::Hello);
TAVROSEL_JSON_DECLARE(net::Welcome);

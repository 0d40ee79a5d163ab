#pragma once
// The lines of a recording (".tvr"): one gzip stream of compact JSON lines,
// each an object whose one key names its kind. The header says how to
// rebuild the starting world; design, op, check and score lines follow as
// the match makes them, each stamped with the world's tick; an end line
// closes a complete recording.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "net/ops/ops.hpp"
#include "net/protocol/results.hpp"
#include "net/protocol/settings.hpp"
#include "net/replay/recording.hpp"
#include "sim/core/describe.hpp"

namespace net::replay {

inline constexpr std::uint32_t format = 1;
inline constexpr std::uint64_t check_every = 60;
inline constexpr double tick_s = 1.0 / 60.0;

struct PlayerEntry {
  std::uint32_t id = 0;
  std::string name;
  std::uint8_t team = 0;
  bool bot = false;

  static constexpr std::string_view type_name = "PlayerEntry";
  template <class J = sim::json::Describe>
  static constexpr auto fields() {
    return J::list(J::field("id", &PlayerEntry::id), J::field("name", &PlayerEntry::name),
                   J::field("team", &PlayerEntry::team), J::field("bot", &PlayerEntry::bot));
  }
  bool operator==(const PlayerEntry&) const = default;
};

struct Header {
  std::uint32_t format = replay::format;
  std::string game_version;
  std::uint32_t protocol_version = 0;
  Hash sim_fingerprint;
  std::string started_utc;  // when the file was created
  std::string server_name;  // "Test drive" for a test drive
  std::string map;          // "proving ground" for a test drive
  std::uint64_t seed = 0;
  MatchSettings settings;
  double tick_s = replay::tick_s;
  std::uint64_t check_every = replay::check_every;
  std::vector<PlayerEntry> players;  // at the start

  static constexpr std::string_view type_name = "Header";
  template <class J = sim::json::Describe>
  static constexpr auto fields() {
    using H = Header;
    return J::list(J::field("format", &H::format), J::field("game_version", &H::game_version),
                   J::field("protocol_version", &H::protocol_version),
                   J::field("sim_fingerprint", &H::sim_fingerprint), J::field("started_utc", &H::started_utc),
                   J::field("server_name", &H::server_name), J::field("map", &H::map), J::field("seed", &H::seed),
                   J::field("settings", &H::settings), J::field("tick_s", &H::tick_s),
                   J::field("check_every", &H::check_every), J::field("players", &H::players).at_most(most_units));
  }
  bool operator==(const Header&) const = default;
};

struct Footer {
  std::uint64_t t = 0;  // the tick the recording ends at
  std::string reason;
  std::vector<PlayerEntry> players;  // at the end
  std::optional<Results> results;    // none for a test drive
  std::optional<std::uint64_t> decided;  // the tick the outcome was settled; no key without one

  static constexpr std::string_view type_name = "Footer";
  template <class J = sim::json::Describe>
  static constexpr auto fields() {
    return J::list(J::field("t", &Footer::t), J::field("reason", &Footer::reason),
                   J::field("players", &Footer::players).at_most(most_units),
                   J::field("results", &Footer::results).default_(),
                   J::field("decided", &Footer::decided).omit_none());
  }
  bool operator==(const Footer&) const = default;
};

struct Record {
  struct Header {
    replay::Header header;
    static constexpr bool newtype = true;
    static constexpr std::string_view type_name = "header";
    template <class J = sim::json::Describe>
    static constexpr auto fields() {
      return J::list(J::field("0", &Header::header));
    }
    bool operator==(const Header&) const = default;
  };
  struct Design {
    std::uint64_t t = 0;
    std::uint64_t id = 0;
    std::string name;
    std::string json;  // the whole design file
    static constexpr std::string_view type_name = "design";
    template <class J = sim::json::Describe>
    static constexpr auto fields() {
      return J::list(J::field("t", &Design::t), J::field("id", &Design::id), J::field("name", &Design::name),
                     J::field("json", &Design::json));
    }
    bool operator==(const Design&) const = default;
  };
  struct Op {
    std::uint64_t t = 0;
    net::Op op;
    static constexpr std::string_view type_name = "op";
    template <class J = sim::json::Describe>
    static constexpr auto fields() {
      return J::list(J::field("t", &Op::t), J::field("op", &Op::op));
    }
    bool operator==(const Op&) const = default;
  };
  struct Check {
    std::uint64_t t = 0;
    Hash world;
    Hash rest;
    std::vector<Hash> units;
    static constexpr std::string_view type_name = "check";
    template <class J = sim::json::Describe>
    static constexpr auto fields() {
      return J::list(J::field("t", &Check::t), J::field("world", &Check::world), J::field("rest", &Check::rest),
                     J::field("units", &Check::units).at_most(most_units));
    }
    bool operator==(const Check&) const = default;
  };
  struct Score {
    std::uint64_t t = 0;
    Scoreboard board;
    static constexpr std::string_view type_name = "score";
    template <class J = sim::json::Describe>
    static constexpr auto fields() {
      return J::list(J::field("t", &Score::t), J::field("board", &Score::board));
    }
    bool operator==(const Score&) const = default;
  };
  struct End {
    Footer footer;
    static constexpr bool newtype = true;
    static constexpr std::string_view type_name = "end";
    template <class J = sim::json::Describe>
    static constexpr auto fields() {
      return J::list(J::field("0", &End::footer));
    }
    bool operator==(const End&) const = default;
  };

  std::variant<Header, Design, Op, Check, Score, End> value = Op{};

  static constexpr std::string_view type_name = "Record";
  static constexpr sim::json::Tagging tagging = sim::json::Tagging::external();

  template <class V>
  const V* get() const {
    return std::get_if<V>(&value);
  }
  // The tick the record was made at; 0 for a header.
  std::uint64_t tick() const;
  bool operator==(const Record&) const = default;
};

}  // namespace net::replay

TAVROSEL_JSON_DECLARE(net::replay::PlayerEntry);
TAVROSEL_JSON_DECLARE(net::replay::Header);
TAVROSEL_JSON_DECLARE(net::replay::Footer);
TAVROSEL_JSON_DECLARE(net::replay::Record);

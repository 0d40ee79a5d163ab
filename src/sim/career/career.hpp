#pragma once
// A career: the player's long-running progress. A name, a purse of research
// points (RP), the research bought with them and a record of every mission
// fought; the operations that create a career, buy research and pay a
// finished mission; and the career file's text. The record is pure data:
// the client reads and writes the file.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "sim/core/describe.hpp"
#include "sim/core/result.hpp"

namespace sim {

struct Mission;

struct MissionRecord {
  std::string id;             // the mission's id ("m01" ... "m13", or a ladder id)
  std::uint32_t wins = 0;     // saturates at the top of its range, as do the other counters
  std::uint32_t losses = 0;
  bool flawless = false;      // set once a win came without losing a vehicle; never cleared
  std::uint32_t points = 0;   // RP this mission has paid in all

  static constexpr std::string_view type_name = "MissionRecord";
  template <class J = json::Describe>
  static constexpr auto fields() {
    return J::list(J::field("id", &MissionRecord::id).default_(), J::field("wins", &MissionRecord::wins).default_(),
                   J::field("losses", &MissionRecord::losses).default_(),
                   J::field("flawless", &MissionRecord::flawless).default_(),
                   J::field("points", &MissionRecord::points).default_());
  }
  bool operator==(const MissionRecord&) const = default;
};

// What a mission paid, with the lines shown to the player.
struct Payout {
  std::vector<std::string> lines;
  std::uint32_t points = 0;  // RP paid
  bool first_win = false;    // this was the mission's first win

  bool operator==(const Payout&) const = default;
};

struct Career {
  // The career format this game writes and reads.
  static constexpr std::uint32_t format = 1;
  // The longest name, in characters.
  static constexpr std::size_t max_name = 32;

  std::uint32_t version = format;
  std::string name;                        // as Career::make accepted it
  std::uint32_t points = 0;                // RP to spend
  std::vector<std::string> bought;         // research keys in buying order, each once
  std::vector<MissionRecord> missions;     // one per mission ever fought, in order of first play
  std::uint32_t earned = 0;                // all RP ever paid (spending never lowers it)
  std::optional<std::string> last_design;  // the career screens' note of the design last chosen

  // Every key may be missing from a career file and takes the new career's value.
  static constexpr std::string_view type_name = "Career";
  template <class J = json::Describe>
  static constexpr auto fields() {
    return J::list(J::field("version", &Career::version).default_(), J::field("name", &Career::name).default_(),
                   J::field("points", &Career::points).default_(), J::field("bought", &Career::bought).default_(),
                   J::field("missions", &Career::missions).default_(), J::field("earned", &Career::earned).default_(),
                   J::field("last_design", &Career::last_design).default_());
  }

  // A new career of that name (trimmed), or the sentence refusing the name.
  static Result<Career> make(std::string_view name);
  // The name as a new career would hold it, or why no career may be called so.
  static Result<std::string> checked_name(std::string_view name);

  // Whether the research node of that key can be bought now.
  Result<void> can_buy(std::string_view key) const;
  // Buys it: its cost comes off the points and the key joins `bought`.
  Result<void> buy(std::string_view key);
  // Pays the finished mission. `no_loss` counts only for a win, `knocked_out`
  // (an enemy) only for a loss.
  Payout finish(const Mission& mission, bool won, bool no_loss, bool knocked_out);
  // The missions the player may start now, in list order.
  std::vector<Mission> available() const;

  // The career file: one pretty-printed object, two-space indentation.
  std::string to_json() const;
  // A career file's text made a career (format 1 whatever it said, keys
  // repeated one right after the other in `bought` made one), or the
  // sentence why not. The name is not checked here: see checked_name.
  static Result<Career> from_json(std::string_view text);

  bool operator==(const Career&) const = default;
};

// What a game tells the match server about its career.
struct CareerCard {
  std::string name;
  std::vector<std::string> bought;  // research keys

  static constexpr std::string_view type_name = "CareerCard";
  template <class J = json::Describe>
  static constexpr auto fields() {
    return J::list(J::field("name", &CareerCard::name), J::field("bought", &CareerCard::bought));
  }

  // The card of a career: its name and bought keys.
  static CareerCard of(const Career& career);

  // Whether the card claims only research a career can have bought: every
  // key a node on sale, each bought after the nodes it needs. Every node is
  // counted once, so the whole claim costs at most the whole tree (23700 RP),
  // which replayed missions can always have earned: no cost bound beyond
  // that can be checked from a card.
  Result<void> check() const;

  // The name safe to show in a sentence or a log line: at most 32
  // characters, control characters left out.
  std::string shown_name() const;

  bool operator==(const CareerCard&) const = default;
};

TAVROSEL_JSON_DECLARE(MissionRecord);
TAVROSEL_JSON_DECLARE(Career);
TAVROSEL_JSON_DECLARE(CareerCard);

}  // namespace sim

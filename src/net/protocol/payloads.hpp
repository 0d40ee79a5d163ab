#pragma once
// What a game needs to keep its copy of a running match: the whole state of
// the match for a game that does not hold it yet (`MatchStart`), and what
// changed since the previous send for the games that do (`TickUpdate`). The
// world and its units travel as JSON objects (their stored forms), whole in
// a match start and as deltas in a tick; shots travel in their wire form.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "net/protocol/events.hpp"
#include "net/protocol/results.hpp"
#include "net/protocol/settings.hpp"
#include "sim/core/json.hpp"
#include "sim/hit_report/report.hpp"
#include "sim/unit/records.hpp"

namespace net {

// A JSON value that must be an object: a world or unit object, or a delta
// of one. Anything else is refused on reading.
struct JsonObject {
  sim::json::Object object;

  void write_json(sim::json::Writer& w) const;
  static sim::json::Status read_json(sim::json::Source& s, JsonObject& out);
  bool operator==(const JsonObject&) const = default;
};

// A design of the match: its id (its place in the match's list of designs)
// and its design file's text.
using DesignPair = std::pair<std::uint64_t, std::string>;

// Both records may also come as an array of their values in field order.
// An optional field may be missing from the object (it reads as absent) but
// not from the end of the array, which must hold every value up to the
// last: only a tick's `hits` may be left off.
struct MatchStart {
  std::string map;                      // the battle map's name; the game builds its world from it
  std::uint64_t seed = 0;
  MatchSettings settings;
  std::vector<DesignPair> designs;      // every design, in the order of their ids
  std::vector<SlotInfo> slots;          // slot i describes unit i
  JsonObject world;                     // the world object: no units, shots or log
  std::vector<JsonObject> units;        // object i is unit i
  std::vector<sim::json::Value> shots;  // every shot the world keeps, in wire form
  std::vector<sim::LogEntry> log;       // the whole battle log so far
  Scoreboard scoreboard;
  std::optional<double> ends_at;        // world time the time limit ends the match, s
  std::optional<std::pair<Results, double>> decided;  // the outcome and when it was settled, s

  static constexpr std::string_view type_name = "MatchStart";
  template <class J = sim::json::Describe>
  static constexpr auto fields() {
    using M = MatchStart;
    return J::list(J::field("map", &M::map), J::field("seed", &M::seed), J::field("settings", &M::settings),
                   J::field("designs", &M::designs).at_most(most_units), J::field("slots", &M::slots).at_most(most_units),
                   J::field("world", &M::world), J::field("units", &M::units).at_most(most_units),
                   J::field("shots", &M::shots).at_most(most_records), J::field("log", &M::log).at_most(most_records),
                   J::field("scoreboard", &M::scoreboard), J::field("ends_at", &M::ends_at),
                   J::field("decided", &M::decided));
  }
  bool operator==(const MatchStart&) const = default;
};

struct TickUpdate {
  std::vector<DesignPair> designs;                        // added since the previous send
  IndexedSlots slots;                                     // changed slots, ascending index, each once
  JsonObject world;                                       // the world delta; empty when nothing changed
  std::vector<std::pair<std::uint64_t, JsonObject>> units;  // unit deltas, ascending index, none empty
  std::vector<sim::json::Value> shots;                    // shots fired since, in wire form
  std::vector<sim::LogEntry> log;                         // log lines written since
  std::vector<GameEvent> events;                          // game events since, in order
  std::optional<Scoreboard> scoreboard;                   // only when the scores changed
  std::vector<sim::hit_report::HitReport> hits;           // hit reports made since

  static constexpr std::string_view type_name = "TickUpdate";
  template <class J = sim::json::Describe>
  static constexpr auto fields() {
    using T = TickUpdate;
    return J::list(J::field("designs", &T::designs).at_most(most_units), J::field("slots", &T::slots).at_most(most_units),
                   J::field("world", &T::world), J::field("units", &T::units).at_most(most_units),
                   J::field("shots", &T::shots).at_most(most_records), J::field("log", &T::log).at_most(most_records),
                   J::field("events", &T::events).at_most(most_records), J::field("scoreboard", &T::scoreboard),
                   J::field("hits", &T::hits).at_most(most_hits).default_());
  }
  bool operator==(const TickUpdate&) const = default;
};

}  // namespace net

TAVROSEL_JSON_DECLARE(net::MatchStart);
TAVROSEL_JSON_DECLARE(net::TickUpdate);

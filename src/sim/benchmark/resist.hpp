#pragma once
// The protection records of a tank report: one resistance shot (`Try`), the
// tries of one bearing, range and round with their tallies (`ResistCell`),
// one row of hits-survived runs (`Survive`) and a stretch of one side where
// single hits disable the vehicle (`WeakSpot`), with the summaries read
// from them.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "sim/benchmark/reported_shot.hpp"
#include "sim/benchmark/stats.hpp"
#include "sim/core/describe.hpp"

namespace sim::benchmark {

// Which effect of a hit is counted.
enum class Measure : std::uint8_t { Perforated, Immobile, Silenced, Out, Disabled };
// "perforated", "cannot move", "cannot fire", "out of the fight", "disabled".
std::string_view measure_label(Measure m);
inline constexpr std::array<Measure, 5> all_measures{Measure::Perforated, Measure::Immobile, Measure::Silenced,
                                                     Measure::Out, Measure::Disabled};

// When an effect is counted: as the shot itself left the vehicle, at the end
// of the hit's aftermath, or only in what followed the shot.
enum class ShareBasis : std::uint8_t { ByShot, InTheEnd, After };

// One resistance shot.
struct Try {
  std::uint32_t k = 0;         // its number within its cell, from 0
  double across = 0.0;         // the aim point across the side, -1 (left edge) to 1 (right edge)
  double off = 0.0;            // where its line of flight crossed the vehicle, m from the middle, negative to the left
  bool hit = false;
  bool perforated = false;
  bool ricochet = false;
  bool immobile = false;       // at the end of the aftermath
  bool silenced = false;
  bool out = false;
  std::uint32_t killed = 0;    // crew killed, the aftermath included
  std::uint32_t fires = 0;     // fires the hit started
  std::uint32_t cook_offs = 0; // racks the hit itself set off
  std::vector<std::string> destroyed;
  std::optional<double> spare; // for a perforating hit: metres more armour it would have needed
  Phase shot;                  // the state right after the shot
  double harm = 0.0;           // harm to the crew in all
  std::optional<Aftermath> aftermath;

  static constexpr std::string_view type_name = "Try";
  template <class J = json::Describe> static constexpr auto fields() {
    return J::list(J::field("k", &Try::k), J::field("across", &Try::across), J::field("off", &Try::off).default_(),
                   J::field("hit", &Try::hit), J::field("perforated", &Try::perforated),
                   J::field("ricochet", &Try::ricochet), J::field("immobile", &Try::immobile),
                   J::field("silenced", &Try::silenced), J::field("out", &Try::out), J::field("killed", &Try::killed),
                   J::field("fires", &Try::fires), J::field("cook_offs", &Try::cook_offs),
                   J::field("destroyed", &Try::destroyed), J::field("spare", &Try::spare),
                   J::field("shot", &Try::shot).default_(), J::field("harm", &Try::harm).default_(),
                   J::field("aftermath", &Try::aftermath).omit_none());
  }

  // Whether the try has the effect at its end state (a miss never has).
  bool has(Measure m) const;
  // The order of harm: 0 for a miss; for a hit 4000 out, 3000 immobile or
  // silenced, 2000 perforated, else 1000; plus 10 a man killed (at most 50)
  // and 1 a part destroyed (at most 9).
  std::uint32_t severity() const;
  // "miss", or the worst state reached with what it cost: "out of the
  // fight, perforated, engine destroyed, 2 crew lost, a fire".
  std::string summary() const;

  bool operator==(const Try&) const = default;
};

// The tries of one bearing, range and round.
struct ResistCell {
  double bearing = 0.0;       // of the shooter, degrees
  double range = 0.0;         // m
  std::uint64_t round = 0;    // into the report's rounds
  Share hits;                 // hits of all shots
  Share perforated;           // of all hits
  Share immobile;
  Share silenced;
  Share out;
  Share disabled;             // immobile, silenced or out
  std::uint32_t killed = 0;   // summed over the hits
  std::uint32_t fires = 0;
  std::uint32_t cook_offs = 0;
  std::optional<std::pair<std::string, std::uint32_t>> worst_part;  // the part lost most often, with its count
  std::vector<std::pair<std::string, std::uint32_t>> parts;         // every part destroyed, with its count
  std::optional<double> spare;  // the middle value of the perforating hits' spare
  std::vector<Try> tries;       // in k order
  bool settled = true;          // its sampling has ended

  static constexpr std::string_view type_name = "ResistCell";
  template <class J = json::Describe> static constexpr auto fields() {
    using C = ResistCell;
    return J::list(J::field("bearing", &C::bearing), J::field("range", &C::range), J::field("round", &C::round),
                   J::field("hits", &C::hits), J::field("perforated", &C::perforated),
                   J::field("immobile", &C::immobile), J::field("silenced", &C::silenced), J::field("out", &C::out),
                   J::field("disabled", &C::disabled).default_(), J::field("killed", &C::killed),
                   J::field("fires", &C::fires), J::field("cook_offs", &C::cook_offs),
                   J::field("worst_part", &C::worst_part), J::field("parts", &C::parts).default_(),
                   J::field("spare", &C::spare), J::field("tries", &C::tries).omit_empty(),
                   J::field("settled", &C::settled).default_());
  }

  // The stored share of a measure.
  const Share& share(Measure m) const;
  // The try that did the most harm (the earliest among equals).
  std::optional<std::size_t> worst() const;
  // A try whose outcome for the measure is the cell's most common one.
  std::optional<std::size_t> typical(Measure m) const;
  Share share_in(Measure m, ShareBasis basis) const;

  bool operator==(const ResistCell&) const = default;
};

// One row of hits-survived runs: one round from one side.
struct Survive {
  std::uint64_t round = 0;    // into the report's rounds
  std::string aspect;         // "front", "side" or "rear"
  Stat hits;                  // over the runs that ended: hits taken before the one that put it out
  std::uint32_t capped = 0;   // runs that reached the cap
  std::uint32_t cap = 0;      // shots in a run
  bool settled = true;
  std::uint32_t by_aftermath = 0;  // of the runs that ended, those ended by a hit's aftermath

  static constexpr std::string_view type_name = "Survive";
  template <class J = json::Describe> static constexpr auto fields() {
    return J::list(J::field("round", &Survive::round), J::field("aspect", &Survive::aspect),
                   J::field("hits", &Survive::hits), J::field("capped", &Survive::capped),
                   J::field("cap", &Survive::cap), J::field("settled", &Survive::settled).default_(),
                   J::field("by_aftermath", &Survive::by_aftermath).default_());
  }
  bool operator==(const Survive&) const = default;
};

// A stretch of what a shooter sees from one bearing where single hits by one
// round disabled the vehicle at least half the time and clearly more often
// than elsewhere on that side.
struct WeakSpot {
  double bearing = 0.0;        // degrees
  std::uint64_t round = 0;     // into the report's rounds
  double from = 0.0;           // left end, m from the middle as the shooter sees it
  double to = 0.0;             // right end
  std::uint32_t hits = 0;
  std::uint32_t disabled = 0;
  std::uint32_t out = 0;
  double elsewhere = 0.0;      // share of the other hits on that side that disabled it
  std::vector<std::pair<std::uint64_t, std::uint32_t>> shots;  // (range index, try number) of its hits

  static constexpr std::string_view type_name = "WeakSpot";
  template <class J = json::Describe> static constexpr auto fields() {
    return J::list(J::field("bearing", &WeakSpot::bearing), J::field("round", &WeakSpot::round),
                   J::field("from", &WeakSpot::from), J::field("to", &WeakSpot::to),
                   J::field("hits", &WeakSpot::hits), J::field("disabled", &WeakSpot::disabled),
                   J::field("out", &WeakSpot::out), J::field("elsewhere", &WeakSpot::elsewhere),
                   J::field("shots", &WeakSpot::shots));
  }

  // "0.4 m left to 1.1 m right of the middle", "0.2 to 0.9 m right of the middle".
  std::string where_text() const;

  bool operator==(const WeakSpot&) const = default;
};

// What followed the hits of some cells (not stored).
struct DamageControl {
  Stat time_to_put_out;            // s until the fire was out, over the fires put out
  std::uint32_t hits = 0;
  std::uint32_t aftermaths = 0;    // hits with an aftermath
  std::uint32_t fires_started = 0; // hits whose aftermath had a fire
  std::uint32_t under_control = 0; // of those, put out without a rack going off or burning out
  std::uint32_t racks_by_shot = 0; // hits whose own cook_offs is not 0
  std::uint32_t racks_after = 0;   // hits whose aftermath cooked off a rack
  std::uint32_t burnt_out = 0;
  std::uint32_t unresolved = 0;
  std::uint32_t crew_by_shot = 0;  // crew killed by the shots themselves
  std::uint32_t crew_after = 0;    // crew killed later
  std::uint32_t survived_shot = 0; // hits that did not put it out by the shot itself
  std::uint32_t then_lost = 0;     // of those, out of the fight in the end
};

// The aspect of a bearing: "front" within 45° of the front, "rear" from 135°
// to 225°, "side" otherwise.
std::string_view aspect_of(double bearing_deg);

}  // namespace sim::benchmark

namespace sim {
TAVROSEL_JSON_DECLARE(benchmark::Try);
TAVROSEL_JSON_DECLARE(benchmark::ResistCell);
TAVROSEL_JSON_DECLARE(benchmark::Survive);
TAVROSEL_JSON_DECLARE(benchmark::WeakSpot);
}  // namespace sim

#pragma once
// Whether a vehicle that left the fight comes back: the rule that decides
// when the defenders are all gone, shared with the readings that tell a
// player what his leaving brings.

#include <cstddef>
#include <optional>
#include <span>

#include "sim/rules/scenario.hpp"

namespace sim::scenario {

// What leaving the fight now brings a unit, by the rule set in force: the
// scenario step applies it when the unit leaves, and the give-up prompt
// reads it before.
struct Return {
  enum class When {
    Never,      // it does not come back
    At,         // it may come back at `at`
    AfterWave,  // a wave defence's defender waits for the wave to be beaten
  };
  When when = When::Never;
  double at = 0.0;           // battle time, with At
  bool spends_life = false;  // it costs one of the shared lives
  bool attack_wave = false;  // it comes back with the attackers' next wave
  bool operator==(const Return&) const = default;
};
Return on_leaving(const Scenario& sc, const Tracked& t, double now);

// What the record of a unit that has left the fight says comes for it now,
// as the step set it on leaving: none while it is in the fight or before it
// ever entered it. The texts
// that tell an out player what comes all read this, so none of them offers
// a vehicle the battle will not give.
std::optional<Return> awaited(const Tracked& t);

// A defender that left the fight and either never comes back or was asked
// back long enough ago without returning.
bool gone_for_good(const Tracked& t, double now);

// Every known defender (team 0) other than that unit is gone for good: the
// battle's defence ends with that one.
bool only_defender_left(std::span<const Tracked> units, std::size_t unit, double now);

}  // namespace sim::scenario

#pragma once
// The rules of a battle (zones, waves, attack and defence, outcome) sit in
// the world's `scenario` slot. Until the scenario records and their step
// exist, the slot is always empty: a world holds no rules, is stored with
// "scenario": null, and refuses a stored world that carries rules rather
// than dropping them unseen.

#include <string_view>

#include "sim/core/describe.hpp"

namespace sim {

struct NoScenario {
  // Written as the absent value (null, and the checksum's absent tag), as a
  // world without rules will always be.
  void write_json(json::Writer& w) const { w.none(); }
  static json::Status read_json(json::Source& s, NoScenario& out);

  bool operator==(const NoScenario&) const = default;
};

}  // namespace sim

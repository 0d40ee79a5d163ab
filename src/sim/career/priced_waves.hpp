#pragma once
// The settings that make every wave of a wave defence a force bought from a
// budget that grows from wave to wave, instead of a wave composed by
// difficulty. A career mission that asks the player to hold the zone sets
// them; each wave is then drawn with career::missions::draw.

#include <cstdint>
#include <string_view>
#include <tuple>

#include "sim/unit/skill.hpp"
#include "sim/core/describe.hpp"

namespace sim::career::missions {

struct PricedWaves {
  std::uint32_t budget = 0;        // credits of the first wave
  double growth = 0.0;             // wave w has round(((w - 1) growth + 1) budget) credits
  AiSkill skill = AiSkill::Easy;   // of every raider of every priced wave
  std::uint32_t max_count = 0;     // vehicles in one wave at most, a boss vehicle included
  std::uint32_t max_each = 0;      // no dearer vehicle is drawn; 0: no limit

  static constexpr std::string_view type_name = "PricedWaves";
  template <class J = json::Describe> static constexpr auto fields() {
    using P = PricedWaves;
    return J::list(J::field("budget", &P::budget), J::field("growth", &P::growth), J::field("skill", &P::skill),
                   J::field("max_count", &P::max_count), J::field("max_each", &P::max_each));
  }
  bool operator==(const PricedWaves&) const = default;
};

}  // namespace sim::career::missions

namespace sim {
TAVROSEL_JSON_DECLARE(career::missions::PricedWaves);
}  // namespace sim

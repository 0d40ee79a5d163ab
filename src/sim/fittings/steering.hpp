#pragma once
// How a wheeled design turns: a setting the design document, the compiled
// vehicle and its turning figures all carry.

#include <array>
#include <cstdint>
#include <string_view>

#include "sim/core/describe.hpp"

namespace sim {

// How a wheeled design turns.
enum class SteeringKind : std::uint8_t {
  Differential,  // wheels stay straight, each side driven apart; turns on the spot
  Steered,       // the steered wheels turn like a car's; cannot turn on the spot
};
constexpr std::array<std::string_view, 2> names_of(SteeringKind) { return {"differential", "steered"}; }
constexpr std::array<std::string_view, 2> shown_names_of(SteeringKind) { return {"Differential", "Steered"}; }

TAVROSEL_JSON_DECLARE(SteeringKind);

}  // namespace sim

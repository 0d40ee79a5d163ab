#pragma once
// What a battle unit's loading machinery is doing, as the player is shown
// it: per loader arm where its boom and hand are, what it holds and a short
// sentence on its work; per rail where its cart stands and what it carries.
// Built fresh from the unit's running state on every call.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "sim/automation/state.hpp"
#include "sim/geom/geom.hpp"

namespace sim {

struct ArmStatus {
  std::optional<std::uint64_t> serving;                    // the gun it works for
  std::string name;                                        // the arm's
  std::string text;                                        // what it does, as a sentence
  std::optional<std::pair<std::string, std::uint32_t>> holding;  // round name and count in its hand
  Vec2 pos;                                                // pivot, hull frame
  double angle = 0.0;                                      // boom bearing, rad
  Vec2 hand;                                               // the hand, hull frame
  double health = 1.0;
  bool broken = false;
  ArmPhase phase = ArmPhase::idle;
  bool operator==(const ArmStatus&) const = default;
};

struct CartStatus {
  std::optional<std::uint64_t> serving;
  std::string rail;                                           // the rail's name
  std::optional<std::pair<std::string, std::uint32_t>> load;  // round name and count on it
  Vec2 point;                                                 // where it stands, hull frame
  double at = 0.0;                                            // m along the rail
  double speed = 0.0;                                         // m/s along the rail
  double health = 1.0;
  bool broken = false;
  bool operator==(const CartStatus&) const = default;
};

}  // namespace sim

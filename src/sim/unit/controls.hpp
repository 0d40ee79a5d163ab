#pragma once
// A unit's inputs for one step, apart from the other world records: the
// network client and its screens hold the controls they send without the
// declarations of the battle.

#include <optional>
#include <string_view>

#include "sim/core/describe.hpp"
#include "sim/geom/geom.hpp"

namespace sim {

// A unit's inputs for one step.
struct Controls {
  double throttle = 0.0;        // -1 full reverse .. 1 full ahead
  double steer = 0.0;           // -1 .. 1
  std::optional<Vec2> aim;      // the world point the gun layers aim at; none holds
  bool fire = false;            // trigger of the main guns
  bool fire_secondary = false;  // trigger of every other gun

  static constexpr std::string_view type_name = "Controls";
  template <class J = json::Describe> static constexpr auto fields() {
    return J::list(J::field("throttle", &Controls::throttle), J::field("steer", &Controls::steer),
                   J::field("aim", &Controls::aim), J::field("fire", &Controls::fire),
                   J::field("fire_secondary", &Controls::fire_secondary));
  }
  bool operator==(const Controls&) const = default;
};

TAVROSEL_JSON_DECLARE(Controls);

}  // namespace sim

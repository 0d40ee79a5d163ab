#pragma once
// The orders a battle's rules give a computer commander (an area to hold, a
// spot to wait at, and whom to flank), as its state holds them. The tests
// of places on the map that the commanders and the rules share are the
// AI's (ai/orders.hpp).

#include <cstdint>
#include <optional>
#include <string_view>
#include <tuple>

#include "sim/core/describe.hpp"
#include "sim/geom/geom.hpp"

namespace sim::orders {

struct Flank {
  std::uint64_t target = 0;  // the enemy unit to flank, while it is the commander's target
  double angle = 0.0;        // bearing of the wanted position in the flanked unit's frame, rad
  double distance = 0.0;     // from the flanked vehicle's unloaded centre of mass, m

  static constexpr std::string_view type_name = "Flank";
  template <class J = json::Describe> static constexpr auto fields() {
    return J::list(J::field("target", &Flank::target), J::field("angle", &Flank::angle),
                   J::field("distance", &Flank::distance));
  }
  bool operator==(const Flank&) const = default;
};

struct Goal {
  Vec2 pos;                    // centre of the area to hold
  double radius = 0.0;         // of that area, m
  Vec2 spot;                   // where to drive when not engaging
  bool hunt = false;           // engage anything anywhere
  bool press = false;          // keep heading for `spot` while the target is outside the area
  std::optional<Flank> flank;

  static constexpr std::string_view type_name = "Goal";
  template <class J = json::Describe> static constexpr auto fields() {
    return J::list(J::field("pos", &Goal::pos), J::field("radius", &Goal::radius), J::field("spot", &Goal::spot),
                   J::field("hunt", &Goal::hunt).default_(), J::field("press", &Goal::press).default_(),
                   J::field("flank", &Goal::flank).omit_none());
  }
  bool operator==(const Goal&) const = default;
};

}  // namespace sim::orders

namespace sim {
TAVROSEL_JSON_DECLARE(orders::Flank);
TAVROSEL_JSON_DECLARE(orders::Goal);
}  // namespace sim

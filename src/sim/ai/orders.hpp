#pragma once
// The orders a battle's rules give a computer commander (an area to hold, a
// spot to wait at, and whom to flank), and the tests of places on the map
// that the commanders and the battle's rules share.

#include <cstdint>
#include <optional>
#include <string_view>
#include <tuple>
#include <vector>

#include "sim/core/describe.hpp"
#include "sim/geom/geom.hpp"

namespace sim {
struct World;
}  // namespace sim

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

// Whether a vehicle of that radius (m) fits at p: inside the battlefield by
// its radius and 1 m more, and neither p nor the eight points of the circle
// round it at every eighth of a turn inside any obstacle's outline. Other
// units do not count.
bool spot_is_clear(const World& world, Vec2 p, double radius);

// Up to 24 spots spread evenly over the disc of that radius round the centre
// in a sunflower pattern, starting at its `first`th spot, that pass
// spot_is_clear with the clearance; in that order.
std::vector<Vec2> spots_room(const World& world, Vec2 centre, double radius, std::uint64_t first, double clearance);

}  // namespace sim::orders

namespace sim {
TAVROSEL_JSON_DECLARE(orders::Flank);
TAVROSEL_JSON_DECLARE(orders::Goal);
}  // namespace sim

#pragma once
// The gunner a computer commander gives each manned mount of its unit.

#include <cstdint>
#include <optional>
#include <string_view>
#include <tuple>
#include <utility>

#include "sim/ai/aim.hpp"
#include "sim/core/describe.hpp"
#include "sim/geom/geom.hpp"

namespace sim {

struct TurretGunner {
  std::uint64_t mount = 0;                        // the mount it works
  std::optional<std::uint64_t> target;            // the unit it engages
  std::optional<Vec2> aim;                        // the world point it lays the mount on
  bool fire = false;                              // fire the mount's ready guns
  bool lesser = false;                            // the lesser guns too
  double seen_since = 0.0;                        // world time its reaction time counts from, s
  double aim_offset = 0.0;                        // its present aiming error, rad
  std::uint64_t draws = 0;                        // aiming errors drawn so far
  std::optional<AimChoice> choice;
  AimMemory memory;
  std::optional<std::pair<double, bool>> blocked; // since when a ready gun's line was blocked, and by a friend

  static constexpr std::string_view type_name = "TurretGunner";
  template <class J = json::Describe> static constexpr auto fields() {
    return J::list(J::field("mount", &TurretGunner::mount), J::field("target", &TurretGunner::target).omit_none(),
                   J::field("aim", &TurretGunner::aim).omit_none(), J::field("fire", &TurretGunner::fire).default_(),
                   J::field("lesser", &TurretGunner::lesser).default_(),
                   J::field("seen_since", &TurretGunner::seen_since).default_(),
                   J::field("aim_offset", &TurretGunner::aim_offset).default_(),
                   J::field("draws", &TurretGunner::draws).default_(),
                   J::field("choice", &TurretGunner::choice).omit_none(),
                   J::field("memory", &TurretGunner::memory).omit_if(+[](const AimMemory& m) { return m.empty(); }),
                   J::field("blocked", &TurretGunner::blocked).omit_none());
  }
  bool operator==(const TurretGunner&) const = default;
};

TAVROSEL_JSON_DECLARE(TurretGunner);

}  // namespace sim

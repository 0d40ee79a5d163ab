#pragma once
// Med bays: rectangles of the hull's floor where the crew lay and treat the
// wounded, and the running state a battle unit keeps for each.

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>

#include "sim/core/describe.hpp"
#include "sim/core/result.hpp"
#include "sim/fittings/component.hpp"
#include "sim/geom/geom.hpp"

namespace sim {

struct MedBay {
  std::string name;     // used in messages
  Vec2 pos;             // centre, hull frame, m
  double angle = 0.0;   // direction of its length, rad
  double length = 0.0;  // along angle, m; at least 0.3 for a valid bay
  double width = 0.0;   // across it, m; at least 0.3

  static constexpr std::string_view type_name = "MedBay";
  template <class J = json::Describe>
  static constexpr auto fields() {
    return J::list(J::field("name", &MedBay::name), J::field("pos", &MedBay::pos),
                   J::field("angle", &MedBay::angle).default_(), J::field("length", &MedBay::length),
                   J::field("width", &MedBay::width));
  }

  static constexpr double min_side = 0.3;

  // Corners (-l/2,-w/2), (l/2,-w/2), (l/2,w/2), (-l/2,w/2) in the hull frame.
  std::array<Vec2, 4> outline() const;
  Result<void> validate() const;

  bool operator==(const MedBay&) const = default;
};

struct MedBayState {
  Component part;                      // the bay as a part of the unit
  std::optional<std::size_t> patient;  // position in the unit's crew list; none when empty

  static constexpr std::string_view type_name = "MedBayState";
  template <class J = json::Describe>
  static constexpr auto fields() {
    return J::list(J::field("part", &MedBayState::part),
                   J::field("patient", &MedBayState::patient).omit_none());
  }

  bool operator==(const MedBayState&) const = default;
};

TAVROSEL_JSON_DECLARE(MedBay);
TAVROSEL_JSON_DECLARE(MedBayState);

}  // namespace sim

#pragma once
// The damage state of one part of a battle unit: its stores, door leaves,
// med bays and wheels each carry one.

#include <cstddef>
#include <span>
#include <string_view>
#include <tuple>

#include "sim/core/describe.hpp"

namespace sim {

struct Component {
  double health = 1.0;  // 1 whole, down to 0
  bool broken = false;  // out of use until the crew mend it

  static constexpr std::string_view type_name = "Component";
  template <class J = json::Describe>
  static constexpr auto fields() {
    return J::list(J::field("health", &Component::health), J::field("broken", &Component::broken));
  }

  bool operator==(const Component&) const = default;
};

// Whether entry k of a list of part states names a part that is not broken.
inline bool whole_at(std::span<const Component> list, std::size_t k) { return k < list.size() && !list[k].broken; }

TAVROSEL_JSON_DECLARE(Component);

}  // namespace sim

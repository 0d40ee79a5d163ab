#pragma once
// The world's cache of the computer drivers' route graphs. Never stored with
// content: its stored form is always the empty object, and a world read back
// builds its graphs again when they are first asked for.

#include <cstdint>
#include <string_view>
#include <tuple>

#include "sim/core/describe.hpp"

namespace sim {

// Holds nothing yet: the route graphs and the fingerprint of the obstacles
// they were built for come with the computer drivers' route planning. An
// empty cache is valid at any moment.
struct NavCache {
  static constexpr std::string_view type_name = "NavCache";
  template <class J = json::Describe> static constexpr auto fields() { return J::list(); }

  bool operator==(const NavCache&) const = default;
};

TAVROSEL_JSON_DECLARE(NavCache);

}  // namespace sim

/*
 * Reads a part reference's list index and defines its JSON support.
 */
#include "sim/vehicle/part.hpp"

namespace sim {

std::optional<std::uint32_t> Part::index() const {
  return std::visit(
      [](const auto& kind) -> std::optional<std::uint32_t> {
        // Hull has no index member, so it alone takes the nullopt branch.
        if constexpr (requires { kind.index; }) {
          return kind.index;
        } else {
          return std::nullopt;
        }
      },
      value);
}

TAVROSEL_JSON_DEFINE(Part);

}  // namespace sim

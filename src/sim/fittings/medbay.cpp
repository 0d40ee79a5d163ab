/*
 * Gives a med bay its outline and its checks, and defines the JSON of the bay and its running
 * state.
 */
#include "sim/fittings/medbay.hpp"

#include <cmath>

#include <fmt/format.h>

#include "sim/core/json.hpp"
#include "sim/fittings/stores.hpp"

namespace sim {

std::array<Vec2, 4> MedBay::outline() const { return stores::box_outline(pos, angle, length, width); }

Result<void> MedBay::validate() const {
  // Tested first, since a NaN side is not less than min_side and would pass the size test.
  if (!std::isfinite(pos.x) || !std::isfinite(pos.y) || !std::isfinite(angle) || !std::isfinite(length) ||
      !std::isfinite(width))
    return std::unexpected("a med bay's position or size is not a number");
  if (length < min_side || width < min_side)
    return std::unexpected(fmt::format("a med bay must be at least {} mm on each side", 300));
  return {};
}

TAVROSEL_JSON_DEFINE(MedBay);
TAVROSEL_JSON_DEFINE(MedBayState);

}  // namespace sim

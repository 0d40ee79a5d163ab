/*
 * Defines JSON support for Component, matching the declaration in its header.
 */
#include "sim/fittings/component.hpp"

#include "sim/core/json.hpp"

namespace sim {

TAVROSEL_JSON_DEFINE(Component);

}  // namespace sim

/*
 * Expands the JSON definition macro for Upgrades, the counterpart of its header's declaration.
 */
#include "sim/career/upgrades.hpp"

#include "sim/core/json.hpp"

namespace sim {

TAVROSEL_JSON_DEFINE(Upgrades);

}  // namespace sim

/*
 * Defines the JSON support for the upgrade levels its header declares.
 */
#include "sim/unit/upgrades.hpp"

#include "sim/core/json.hpp"

TAVROSEL_JSON_DEFINE(sim::Upgrades);

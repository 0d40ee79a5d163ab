/*
 * Pairs the header's three JSON declarations with their definitions.
 */
#include "net/protocol/events.hpp"

#include "sim/core/json.hpp"

TAVROSEL_JSON_DEFINE(net::GameEvent);
TAVROSEL_JSON_DEFINE(net::SlotInfo);
TAVROSEL_JSON_DEFINE(net::IndexedSlots);

/*
 * Supplies the JSON definitions for the crew records their header declares.
 */
#include "sim/fittings/station.hpp"

namespace sim {

TAVROSEL_JSON_DEFINE(CrewRole);
TAVROSEL_JSON_DEFINE(CrewStation);

}  // namespace sim

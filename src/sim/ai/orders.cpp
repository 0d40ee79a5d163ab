#include "sim/ai/orders.hpp"

#include "sim/core/json.hpp"

namespace sim {

TAVROSEL_JSON_DEFINE(orders::Flank);
TAVROSEL_JSON_DEFINE(orders::Goal);

}  // namespace sim

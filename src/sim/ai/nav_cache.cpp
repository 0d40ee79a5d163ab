#include "sim/ai/nav_cache.hpp"

#include "sim/core/json.hpp"

namespace sim {

TAVROSEL_JSON_DEFINE(NavCache);

}  // namespace sim

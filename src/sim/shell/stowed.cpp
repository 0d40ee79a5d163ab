#include "sim/shell/stowed.hpp"

namespace sim {

TAVROSEL_JSON_DEFINE(Stowed);

}  // namespace sim

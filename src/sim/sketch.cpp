#include "sim/sketch.hpp"

namespace sim {

TAVROSEL_JSON_DEFINE(Sketch);

}  // namespace sim

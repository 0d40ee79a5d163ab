/*
 * Compiles Component's JSON writer and its two readers, generic and text, here.
 */
#include "sim/component.hpp"

#include "sim/json.hpp"

namespace sim {

TAVROSEL_JSON_DEFINE(Component);

}  // namespace sim

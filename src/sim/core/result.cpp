/*
 * Raises broken invariants as a Panic carrying message and call place.
 */
#include "sim/core/result.hpp"

namespace sim {

void panic(const std::string& message, std::source_location where) { throw Panic(message, where); }

}  // namespace sim

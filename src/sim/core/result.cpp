#include "sim/core/result.hpp"

namespace sim {

void panic(const std::string& message) { throw Panic(message); }

}  // namespace sim

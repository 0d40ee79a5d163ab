#pragma once
// The compiled vehicles of the designs a message brought, by design id
// (compiled on the thread that read the message). Declared apart so that a
// header can name them without the vehicle's declarations.

#include <cstdint>
#include <utility>
#include <vector>

namespace sim {
struct Vehicle;
}

namespace net {

using ArrivedVehicles = std::vector<std::pair<std::uint64_t, sim::Vehicle>>;

}  // namespace net

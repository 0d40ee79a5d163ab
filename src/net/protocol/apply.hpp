#pragma once
// How a game applies a match start or a tick to its copy of the match, in
// the order the protocol fixes: a unit can only be built once its design is
// known, and its design only once its vehicle arrived.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "net/protocol/arrived.hpp"
#include "net/protocol/payloads.hpp"
#include "net/state/replication.hpp"
#include "sim/core/result.hpp"

namespace net {

// A fresh replica of a match start: the world of the named map, the world
// object, the vehicles, then for each unit in turn its design and its
// object; then the shots that read back and the log. Refused only when no
// map has the name; the sentences of what else failed are put in `problems`
// (the replica is usable with what did apply).
sim::Result<state::Replica> replica_from_start(const MatchStart& start, ArrivedVehicles vehicles,
                                               std::vector<std::string>& problems);

// A tick applied to a replica: the vehicles, the slots' designs, the world
// delta, the unit deltas in order, then the shots that read back.
void apply_tick(state::Replica& replica, const TickUpdate& tick, ArrivedVehicles vehicles,
                std::vector<std::string>& problems);

}  // namespace net

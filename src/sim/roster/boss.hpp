#pragma once
// The boss vehicle: "Behemoth land battleship", an 18.8 m land battleship
// with ten gun mounts, five armoured bulkheads, a lined magazine, two
// engines, loader arms on a rail and a crew of 26, drawn in code with the
// roster builders. It is the largest design of the roster, so it is built
// once per process and every caller gets a copy.

#include "sim/design/design.hpp"

namespace sim::roster::boss {

// A new boss design; called only to fill the shared copy.
Blueprint build();

// A copy of the shared boss design, which the first call builds (callers
// arriving on other threads meanwhile wait for that build). The shared copy
// never changes afterwards; the copy handed out is the caller's to change.
Blueprint battleship();

}  // namespace sim::roster::boss

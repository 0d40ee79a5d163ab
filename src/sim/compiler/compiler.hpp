#pragma once
// The vehicle compiler: the one way a design becomes a runnable vehicle.
// Callers reach it through Blueprint::compile_vehicle; these are the free
// functions behind it, for the design module and the tests.

#include <vector>

#include "sim/geom/geom.hpp"

namespace sim {

struct Blueprint;
struct Vehicle;

namespace compiler {

// Places the turret-held contents at their mounts' rest poses and compiles.
// Never fails: every problem of the design becomes an issue or a warning.
Vehicle compile_vehicle(const Blueprint& design);

// A copy of the vehicle a new, empty design compiles to (no armour, nothing
// to hit but the hull, nothing to move it; its four crew and 200 kg of loose
// scrap weighed), compiled once per process.
Vehicle empty_vehicle();

// The compiler proper. `placed` has every turret-held station, rack and
// scrap bin moved into the hull frame at its mount's rest angle; `stored` is
// the design as drawn (read where turret-relative positions matter).
Vehicle compile_placed(const Blueprint& placed, const Blueprint& stored);

// The design with its turret-held contents in the hull frame at rest (their
// `mount` kept); items whose mount does not exist keep their position.
Blueprint placed_copy(const Blueprint& design);

// Whether two hull-frame points share an open compartment of the vehicle's
// hull: neither in armour, no armour boundary and no doorway between them.
bool same_compartment(const Vehicle& vehicle, Vec2 p, Vec2 q);

// One flag per track of the compiled vehicle: whether it stands apart from
// the hull, as the compiler's warning "the track touches no hull armour"
// says (its middle outside the hull's drawing, no armour of the hull or its
// door leaves within issue::beside_hull of it). The crew's open deck
// leaves such a track out.
std::vector<bool> tracks_apart(const Vehicle& vehicle);

}  // namespace compiler
}  // namespace sim

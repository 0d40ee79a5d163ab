#pragma once
// The editor's keeping of sketch references: after every change each scope's
// lines and arcs carry ids that no other piece of the scope holds, and each
// scope's sketch names only pieces that exist.

namespace sim {
struct Blueprint;
}

namespace client::sketching {

// For the hull and then each turret: every line and arc whose id is 0 or
// repeats an earlier piece's id (lines first, then arcs) gets the next id
// above the scope's largest, in that order; then the scope's sketch is
// pruned of what names nothing. References are not rewritten: an id keeps
// naming the first piece that held it.
void normalize(sim::Blueprint& design);

}  // namespace client::sketching

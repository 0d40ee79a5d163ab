#pragma once
// The crew stations of a design and their roles. Here so far: renumbering
// the loaders after a gun was removed. Removing a station is EditorState's.

#include <cstddef>

namespace sim {
struct Blueprint;
}

namespace client::crew {

// After gun `slot` was removed from turret design `turret`: on every mount
// carrying that turret, each loader of that gun becomes a spare and each
// loader of a later gun serves the gun one lower.
void forget_gun(sim::Blueprint& design, std::size_t turret, std::size_t slot);

}  // namespace client::crew

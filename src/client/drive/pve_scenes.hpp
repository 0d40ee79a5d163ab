#pragma once
// The worlds of the prepared battle scenes, built and (where the scene
// needs a fight behind it) stepped here as a hosting server steps them; the
// application shows them as a view that is never stepped again.

#include "client/ui/scene.hpp"

namespace sim {
struct World;
}

namespace client::pve_scenes {

sim::World battle_world(scenes::PveScene scene);
// The two "fog-rihour" scenes' world: the second stored map, thirteen
// vehicles besides the player's, fog of war, tick 0.
sim::World rihour_fog_world();

}  // namespace client::pve_scenes

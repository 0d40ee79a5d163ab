#pragma once
// The prepared scenes of the fuel and ammunition window and of the crew
// window with its station tool, staged from the start-up state.

#include "client/scenes/families.hpp"

namespace client::scenes {

// Stages the scene when it is one of these windows'; any other changes nothing.
void stage_stores_scene(TavroselApp& app, const Scene& scene);
// Whether this file stages the scene whole.
bool stages_stores_scene(const Scene& scene);

}  // namespace client::scenes

#pragma once
// The prepared scenes of the mounts, materials, engines and running gear,
// and grid and view windows, staged from the start-up state.

namespace client::scenes {
struct Scene;
}

namespace client::windows {

struct Staging;

// Stages the scene when it is one of these windows'; any other changes nothing.
void stage_fitting_scene(Staging& st, const scenes::Scene& scene);
// Whether this file stages the scene whole (the windows' own scenes,
// "window-" and an id, are staged with every window's).
bool stages_fitting_scene(const scenes::Scene& scene);

}  // namespace client::windows

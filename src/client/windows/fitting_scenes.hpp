#pragma once
// The prepared scenes of the mounts, materials, engines and running gear,
// and grid and view windows, staged from the start-up state.

namespace client::scenes {
struct Scene;
}

namespace client::app {
class TavroselApp;
using scenes::Scene;
}  // namespace client::app

namespace client::windows {

// Stages the scene when it is one of these windows'; any other changes nothing.
void stage_fitting_scene(app::TavroselApp& app, const app::Scene& scene);
// Whether this file stages the scene whole (the windows' own scenes,
// "window-" and an id, are staged with every window's).
bool stages_fitting_scene(const app::Scene& scene);

}  // namespace client::windows

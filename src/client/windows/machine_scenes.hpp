#pragma once
// The prepared scenes of the doors and hatches and automation windows and
// their tools: the door tool at a bare bulkhead, a door with the crew
// floor, an arm by a door, med bays, the recoil path through a bulkhead,
// arms and rails picked and drawn, and the resize drags of the stores.

namespace client::scenes {
struct Scene;
}

namespace client::app {
class TavroselApp;
using scenes::Scene;
}  // namespace client::app

namespace client::windows {

// Whether this file stages the scene whole.
bool stages_machine_scene(const app::Scene& scene);
// Stages the scene when it is one of these; any other changes nothing.
void stage_machine_scene(app::TavroselApp& app, const app::Scene& scene);

}  // namespace client::windows

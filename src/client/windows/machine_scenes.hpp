#pragma once
// The prepared scenes of the doors and hatches and automation windows and
// their tools: the door tool at a bare bulkhead, a door with the crew
// floor, an arm by a door, med bays, the recoil path through a bulkhead,
// arms and rails picked and drawn, and the resize drags of the stores.

namespace client::scenes {
struct Scene;
}

namespace client::windows {

struct Staging;

// Whether this file stages the scene whole.
bool stages_machine_scene(const scenes::Scene& scene);
// Stages the scene when it is one of these; any other changes nothing.
void stage_machine_scene(Staging& st, const scenes::Scene& scene);

}  // namespace client::windows

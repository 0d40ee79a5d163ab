#pragma once
// The prepared scenes of the designer windows built so far: a window
// opened, the Windows menu, the doubled crew role, the boss design, the
// cost window against two budgets, and the Problems window over an old
// design and over a rack that cannot hold its round.

namespace client::scenes {
struct Scene;
}

namespace client::windows {

struct Staging;

// Stages the scene when it is one of these; any other scene changes nothing.
void stage_window_scene(Staging& st, const scenes::Scene& scene);

}  // namespace client::windows

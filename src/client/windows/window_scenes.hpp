#pragma once
// The prepared scenes of the designer windows built so far: a window
// opened, the Windows menu, the doubled crew role, the boss design, the
// cost window against two budgets, and the Problems window over an old
// design and over a rack that cannot hold its round.

namespace client::scenes {
struct Scene;
}
namespace sim {
struct Blueprint;
}

namespace client::windows {

struct Staging;

// Stages the scene when it is one of these; any other scene changes nothing.
void stage_window_scene(Staging& st, const scenes::Scene& scene);

// The design of "stores-rack-fix": its first rack holds only two rounds of
// "152 mm HE", too big for it, and its second rack, when it has one, holds
// nothing.
sim::Blueprint rack_fix_design(sim::Blueprint design);

}  // namespace client::windows

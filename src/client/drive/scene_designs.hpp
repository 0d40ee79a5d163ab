#pragma once
// The designs built for prepared scenes, and what the drive scenes do to a
// drive: run it as frames would, and aim every gun at the target hulk.

namespace sim {
struct Blueprint;
}
namespace client {
class DriveState;
}

namespace client::crew_scenes {

// "walk-in turret tank": a 6 by 4 m hull open at the front with a turret
// whose ring is open at the back, so the crew walk onto its floor; no crew
// station is tied to the mount.
sim::Blueprint walk_in_turret_tank();
// Advances the drive by round(seconds × 60) frames of 1/60 s (none for a
// negative time).
void run(DriveState& drive, double seconds);
// Aims at the body centre of the unit named "Target hulk" (no aim without
// one), no movement, the main guns firing, the machine guns not.
void shoot_at_hulk(DriveState& drive);

}  // namespace client::crew_scenes

namespace client::turret_scenes {

// "turret with a ready rack": the walk-in turret tank with an eight-round
// rack in its turret and its gunner and loader riding in it.
sim::Blueprint contents_tank();
// The twin gun carrier with its right-hand mount automatic, a crew of five
// and a loader for that mount's first gun.
sim::Blueprint auto_carrier();

}  // namespace client::turret_scenes

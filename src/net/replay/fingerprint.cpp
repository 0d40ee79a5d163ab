/*
 * Runs one fixed tank through 240 steps under fixed controls and keeps the resulting world
 * checksum in the process-wide store.
 */
#include "net/replay/recording.hpp"

#include "sim/design/samples.hpp"
#include "sim/state/checksums.hpp"
#include "sim/world/world.hpp"

namespace net::replay {

std::uint64_t sim_fingerprint() {
  return sim_print().get([] {
    sim::World w = sim::World::proving_ground(sim::samples::casemate_tank().compile_vehicle(), 7);
    // Set once, before the first step, and not written here again.
    sim::Controls& c = w.units.at(0).controls;
    c.throttle = 1.0;
    c.steer = 0.3;
    c.aim = sim::Vec2{40.0, 16.0};
    c.fire = true;
    c.fire_secondary = true;
    for (int i = 0; i < 240; ++i) w.step();
    return sim::state::world_checksums(w).world;
  });
}

}  // namespace net::replay

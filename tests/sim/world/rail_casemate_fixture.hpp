#pragma once
// The rail-fed casemate on the proving ground with fog of war: the player's
// casemate lays its gun on the enemy casemate and fires whenever it can,
// its rounds brought from the rear rack by the lift, the feed rail's cart
// and the rammer. Used by the world tests and the determinism program.

#include "sim/design/samples.hpp"
#include "sim/world/world.hpp"

namespace sim::test {

inline const Vehicle& rail_casemate() {
  static const Vehicle v = samples::rail_casemate().compile_vehicle();
  return v;
}

inline World rail_casemate_fight() {
  World w = World::proving_ground(rail_casemate(), 11);
  w.enable_fog(FogSettings{});
  Unit& you = w.units[0];
  you.pose = Pose{{60.0, 18.0}, 0.0};
  you.controls.aim = w.units[2].pose.pos;
  you.controls.fire = true;
  return w;
}

}  // namespace sim::test

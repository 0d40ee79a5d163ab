#pragma once
// The computer commander of one unit, called by the world step once per
// tick for every unit whose brain is a Hunter: it thinks on its skill's
// schedule (target, the gunners' targets, where to go, its route) and acts
// every tick (laying, driving, unsticking and firing). It writes only its
// own unit (controls, AI state, chosen rounds) and the world's route cache.
// Every random draw comes from ai::noise keyed by the world's seed, the
// unit's index and the state's draw counter.

#include <cstddef>

#include "sim/unit/ai_state.hpp"
#include "sim/unit/skill.hpp"
#include "sim/geom/geom.hpp"
#include "sim/unit/records.hpp"

namespace sim {

struct Unit;
struct World;

namespace ai {

// Drives unit `index` for one tick. The index must name a unit (a broken
// invariant otherwise).
void drive(World& world, std::size_t index, AiSkill skill);

// One call of the driver, handed from step to step: the unit's AI state is
// taken out of the unit for the call (the unit holds the initial state
// meanwhile) and put back at its end with the controls.
struct Drive {
  World& world;
  std::size_t index = 0;
  AiSkill skill = AiSkill::Easy;
  AiState state;
  Controls controls;
  bool engaged = false;  // the act phase found the target worth engaging
  Vec2 aim_point;        // where the driver's guns aim when engaged, also without an aim in the controls
  // can_move of the unit, found once a call: nothing the think and the act
  // do changes what it reads.
  bool movable = false;

  const Unit& unit() const;
  double now() const;
  // Turning the best armour to the threat while standing.
  bool facing_mode() const;
  // The fighting distance when no matchup estimate applies, m.
  double default_distance() const { return 90.0 - closeness(skill); }
};

}  // namespace ai

}  // namespace sim

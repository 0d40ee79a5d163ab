#pragma once
// Whether a unit's tracks still let it move.

namespace sim {

struct Unit;

namespace ai {

// Every side of the centre line that has tracks keeps an unbroken one, and no
// track running within 0.05 m of the centre line is broken.
bool tracks_ready(const Unit& u);

}  // namespace ai
}  // namespace sim

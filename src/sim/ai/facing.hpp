#pragma once
// Turning the hull of a computer-driven unit to face the threat. Here the
// question the driver asks of a unit that cannot drive; the facing decision
// itself comes with the armour and firepower roses.

namespace sim {

struct Unit;

namespace facing {

// The unit cannot drive but can still turn its hull on the tracks of one
// side: tracked, fuel and engine power left, crewed, a threat in reach of a
// mount, and some track whole.
bool can_slew(const Unit& unit);

}  // namespace facing

}  // namespace sim

#pragma once
// Whether a unit's tracks still let it drive: the test its crew's driver,
// the computer commanders and the heads-up display share.

#include <cstddef>

namespace sim {
struct Unit;
struct Vehicle;
}  // namespace sim

namespace sim::ai {

// How far track k's middle lies to the left of the vehicle's centre line
// (negative on the right), m.
double track_offset(const Vehicle& vehicle, std::size_t k);
// Every side of the centre line that has tracks keeps one whole, and no
// track along the centre line is broken.
bool tracks_ready(const Unit& unit);

}  // namespace sim::ai

#pragma once
// How fast the crew's work goes, for the readings that tell how long a
// repair takes: the same count the crew's work keeps.

#include <cstddef>
#include <span>

namespace sim {
struct Unit;
}  // namespace sim

namespace sim::crew {

// The work the members given put into a repair each second, in seconds of
// one fit member's work: their fitness and the mechanics upgrade's
// speed-up. 0 for none; a member not alive counts nothing.
double repair_pace(const Unit& unit, std::span<const std::size_t> members);

}  // namespace sim::crew

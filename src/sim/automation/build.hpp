#pragma once
// The automation layout of a compiled vehicle, built once and shared by
// every copy of it.

#include "sim/automation/automation.hpp"
#include "sim/automation/chains.hpp"
#include "sim/vehicle/vehicle.hpp"

namespace sim {
struct CrewLayout;
}

namespace sim::automation {

// Computes the whole layout: every arm's reach, the rails' doors and stops,
// each gun's chains, hand times and estimate, and the warnings.
AutomationLayout build(const Vehicle& v);

// The vehicle's layout, built on the first request through any copy.
const AutomationLayout& layout(const Vehicle& v);

// Where gun `gun`'s loader can take a round from a cart by hand, and the
// walk to it; the walks draw on `work` (a budget of their own when none is given).
HandPasses hand_passes(const Vehicle& v, const CrewLayout& crew, std::size_t gun);
HandPasses hand_passes(const Vehicle& v, const CrewLayout& crew, std::size_t gun, Work& work);

}  // namespace sim::automation

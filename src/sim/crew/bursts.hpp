#pragma once
// The blasts a shot set off, as a plain list of where each detonation
// happened and how much explosive went off there; the struck unit's crew
// are harmed by them.

#include <span>
#include <vector>

#include "sim/ballistics/shot.hpp"
#include "sim/geom/geom.hpp"
#include "sim/shell/shell.hpp"

namespace sim::crew {

struct Burst {
  Vec2 pos;             // where the detonation happened
  double charge = 0.0;  // kg of explosive
  bool operator==(const Burst&) const = default;
};

// The explosive a shell itself bursts with, kg (never below 0).
double charge_of(const Shell& shell);
// The largest single charge among a cluster's sub-munitions at any depth; 0
// for a shell that carries none.
double submunition_charge(const Shell& shell);
// One burst per detonation of the fired shell or its sub-munitions with a
// charge above 0, in event order.
std::vector<Burst> shot_bursts(std::span<const Event> events, const Shell& shell);

}  // namespace sim::crew

#pragma once
// What keeps a shot record readable and a shot bounded. JSON has no word for
// a number that is not finite (the writers put null, which no reader takes
// back as a number), so the simulator never records one: a shot whose inputs
// hold such numbers is not fired, and a projectile or record whose numbers
// overflow on the way is dropped. A shell from a hostile design may also
// claim billions of sub-munitions; it is not fired past the cap the shell
// rules allow.

#include <cmath>
#include <cstdint>
#include <span>

#include "sim/ballistics/sim.hpp"

namespace sim::ballistics {

inline bool finite(double x) { return std::isfinite(x); }
inline bool finite(Vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }

bool finite_state(const Projectile& p);
bool finite_event(const Event& e);
bool finite_segment(const TraceSegment& s);
bool finite_hole(const Hole& h);
bool finite_crater(const Crater& c);

// Every number of the shell and its payload finite, and at most `cap`
// sub-munitions in all (nested ones included, mirrored batches twice).
bool fit_to_fire(const Shell& shell, std::uint64_t cap);
// The muzzle, direction, bodies' poses and materials and the settings finite,
// and every body with a shape.
bool finite_inputs(std::span<const Target> targets, Vec2 muzzle, Vec2 dir, const SimConfig& config);

}  // namespace sim::ballistics

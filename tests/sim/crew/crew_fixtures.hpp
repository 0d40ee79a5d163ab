#pragma once
// Vehicles the crew tests build on, each compiled once per program: the
// casemate tank with its crew in the hull, the same with gunner and loader
// on the gun shield's floor, and the casemate with a med bay.

#include <cmath>

#include "sim/crew/layout.hpp"
#include "sim/crew/turret_seats.hpp"
#include "sim/design/samples.hpp"
#include "sim/unit/unit.hpp"

namespace sim::test {

inline const Vehicle& casemate() {
  static const Vehicle v = samples::casemate_tank().compile_vehicle();
  return v;
}

inline const Vehicle& shield_crewed() {
  static const Vehicle v = contents::crewed_turrets(samples::casemate_tank(), true).compile_vehicle();
  return v;
}

inline const Vehicle& casemate_with_bay() {
  static const Vehicle v = [] {
    Blueprint d = samples::casemate_tank();
    d.medbays.push_back(MedBay{"sick bay", {-0.9, 0.0}, 0.0, 0.6, 0.4});
    return d.compile_vehicle();
  }();
  return v;
}

inline Unit unit_of(const Vehicle& v) { return Unit("test", 0, Brain{Brain::Player{}}, v, Pose{}); }

// Steps the crew alone n times.
inline void crew_steps(Unit& u, int n) {
  for (int i = 0; i < n; ++i) u.crew_tick();
}

// A hull point at reach distance d (within 1e-12 m) of the thing, along the
// line from inside its outline towards `away`.
inline Vec2 at_reach(const Vehicle& v, const Thing& t, double d, Vec2 away) {
  const auto shape = crew::shape(v, t);
  const auto [lo, hi] = shape->bounds();
  const Vec2 inside = (lo + hi) * 0.5;
  double a = 0.0, b = 1.0;
  const auto at = [&](double s) { return inside + (away - inside) * s; };
  for (int i = 0; i < 200; ++i) {
    const double m = (a + b) * 0.5;
    if (crew::distance_to(v, t, at(m)) <= d) a = m;
    else b = m;
  }
  return at(a);
}

}  // namespace sim::test

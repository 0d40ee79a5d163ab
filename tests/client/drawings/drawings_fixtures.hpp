#pragma once
// Units the status-text tests build on: the sample designs compiled once
// per program, and a unit of one of them with its crew as it starts.

#include <cstddef>

#include "sim/crew/sample_vehicles.hpp"
#include "sim/design/samples.hpp"
#include "sim/roster/boss.hpp"
#include "sim/unit/unit.hpp"

namespace client::drawings_test {

inline const sim::Vehicle& light_tank() {
  static const sim::Vehicle v = sim::samples::light_tank().compile_vehicle();
  return v;
}
inline const sim::Vehicle& twin_gun_carrier() {
  static const sim::Vehicle v = sim::samples::twin_gun_carrier().compile_vehicle();
  return v;
}
inline const sim::Vehicle& casemate() {
  static const sim::Vehicle v = sim::samples::casemate_tank().compile_vehicle();
  return v;
}
inline const sim::Vehicle& casemate_with_bay() {
  static const sim::Vehicle v = [] {
    sim::Blueprint d = sim::samples::casemate_tank();
    d.medbays.push_back(sim::MedBay{"sick bay", {-0.9, 0.0}, 0.0, 0.6, 0.4});
    return d.compile_vehicle();
  }();
  return v;
}
inline const sim::Vehicle& behemoth() {
  static const sim::Vehicle v = sim::roster::boss::battleship().compile_vehicle();
  return v;
}

inline sim::Unit unit_of(const sim::Vehicle& v) {
  return sim::Unit("Target", 0, sim::Brain{sim::Brain::Player{}}, v, sim::Pose{});
}

// The index of the first member of that role kind.
template <class Role>
std::size_t member_with(const sim::Unit& u) {
  for (std::size_t i = 0; i < u.crew_members.size(); ++i)
    if (std::holds_alternative<Role>(u.crew_members[i].role.value)) return i;
  return u.crew_members.size();
}

}  // namespace client::drawings_test

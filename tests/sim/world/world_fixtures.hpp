#pragma once
// Vehicles and battles the world tests build on: the sample designs compiled
// once per program, a flat square, and crews put to their posts (the crew's
// own work hands out tasks; these tests give them directly).

#include <cstdint>
#include <utility>
#include <vector>
#include <numbers>

#include "sim/crew/sample_vehicles.hpp"
#include "sim/design/samples.hpp"
#include "sim/world/world.hpp"

namespace sim::test {

inline const Vehicle& light_tank() {
  static const Vehicle v = samples::light_tank().compile_vehicle();
  return v;
}
inline const Vehicle& armoured_car() {
  static const Vehicle v = samples::armoured_car().compile_vehicle();
  return v;
}
inline const Vehicle& casemate() {
  static const Vehicle v = samples::casemate_tank().compile_vehicle();
  return v;
}

// Drivers drive and gunners lay their mounts.
inline void man(Unit& u) {
  for (CrewMember& m : u.crew_members) {
    if (std::holds_alternative<CrewRole::Driver>(m.role.value)) m.task = Task{Task::Drive{}};
    if (const auto* g = std::get_if<CrewRole::Gunner>(&m.role.value)) m.task = Task{Task::Lay{g->mount}};
  }
}

inline Unit manned(std::string name, std::uint8_t team, Brain brain, const Vehicle& v, Pose pose) {
  Unit u(std::move(name), team, brain, v, pose);
  man(u);
  return u;
}

// An empty square of 300 m without obstacles.
inline World square() {
  World w;
  w.half_size = 150.0;
  w.seed = 7;
  return w;
}

// Four player units of the sample designs at the corners of a 24 m square,
// facing its middle with their guns aimed at it: two drive straight at each
// other, two drive in curves.
inline World four_unit_square() {
  World w = square();
  const Vehicle* designs[4] = {&light_tank(), &armoured_car(), &casemate(), &light_tank()};
  const Vec2 corners[4] = {{-12, -12}, {12, -12}, {12, 12}, {-12, 12}};
  const double headings[4] = {(std::numbers::pi / 4.0), 2.356194490192345, -2.356194490192345, -(std::numbers::pi / 4.0)};
  for (int i = 0; i < 4; ++i) {
    Unit u = manned("unit " + std::to_string(i), static_cast<std::uint8_t>(i % 2), Brain{Brain::Player{}},
                    *designs[i], Pose{corners[i], headings[i]});
    u.controls.throttle = i % 2 == 0 ? 1.0 : 0.6;
    u.controls.steer = i % 2 == 0 ? 0.0 : (i == 1 ? 0.3 : -0.2);
    u.controls.aim = Vec2{0.0, 0.0};
    w.add_unit(std::move(u));
  }
  return w;
}

}  // namespace sim::test

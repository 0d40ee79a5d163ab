#pragma once
// The battles the world and state benchmarks step: units of the four sample
// designs on a 12 m grid of a flat 300 m square, two teams, drivers at the
// controls and gunners laying, driving in circles with their turrets
// tracking the middle.

#include <cmath>
#include <string>
#include <vector>

#include "sim/crew/sample_vehicles.hpp"
#include "sim/design/samples.hpp"
#include "sim/world/world.hpp"

namespace sim::bench {

inline const std::vector<Vehicle>& designs() {
  static const std::vector<Vehicle> v = {samples::light_tank().compile_vehicle(),
                                         samples::armoured_car().compile_vehicle(),
                                         samples::casemate_tank().compile_vehicle(),
                                         samples::twin_gun_carrier().compile_vehicle()};
  return v;
}

inline World battle(int n) {
  World w;
  w.half_size = 150.0;
  w.seed = 1;
  const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(n))));
  for (int i = 0; i < n; ++i) {
    const Vec2 at{(i % side - side / 2.0) * 12.0, (i / side - side / 2.0) * 12.0};
    Unit u("unit " + std::to_string(i), static_cast<std::uint8_t>(i % 2), Brain{Brain::Player{}},
           designs()[static_cast<std::size_t>(i) % designs().size()], Pose{at, 0.3 * i});
    for (CrewMember& m : u.crew_members) {
      if (std::holds_alternative<CrewRole::Driver>(m.role.value)) m.task = Task{Task::Drive{}};
      if (const auto* g = std::get_if<CrewRole::Gunner>(&m.role.value)) m.task = Task{Task::Lay{g->mount}};
    }
    u.controls.throttle = 0.7;
    u.controls.steer = i % 2 ? 0.5 : -0.5;
    u.controls.aim = Vec2{0.0, 0.0};
    w.add_unit(std::move(u));
  }
  return w;
}

// n units of two teams spread evenly over a 600 m square holding 240
// concrete blocks, standing with their turrets tracking the middle; with fog
// of war (the match's settings) or without.
inline World obstacle_square(int n, bool fog) {
  World w;
  w.half_size = 300.0;
  w.seed = 3;
  for (int k = 0; k < 240; ++k) {
    const double x = -290.0 + 580.0 * ((k * 37) % 240) / 240.0;
    const double y = -290.0 + 580.0 * ((k * 101) % 240) / 240.0;
    w.obstacles.push_back(Obstacle::block({x, y}, 4.0 + (k % 5), 1.0 + (k % 3), 0.1 * k, MaterialId{3}));
  }
  const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(n))));
  const double gap = 560.0 / side;
  for (int i = 0; i < n; ++i) {
    const Vec2 at{-280.0 + gap * (i % side + 0.5) + 3.0, -280.0 + gap * (i / side + 0.5) + 3.0};
    Unit u("unit " + std::to_string(i), static_cast<std::uint8_t>(i % 2), Brain{Brain::Player{}},
           designs()[static_cast<std::size_t>(i) % designs().size()], Pose{at, 0.3 * i});
    u.controls.aim = Vec2{0.0, 0.0};
    w.add_unit(std::move(u));
  }
  if (fog) w.enable_fog(FogSettings{});
  return w;
}

}  // namespace sim::bench

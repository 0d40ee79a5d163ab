#pragma once
// Battles for the weapons' tests: a struck light tank at the origin with a
// shooter to its west, the bodies of a shot found by their parts, and the
// holes, craters and segments a test hands the damage and harm passes.

#include <string>
#include <vector>

#include "sim/core/json.hpp"
#include "sim/core/angles.hpp"
#include "tests/sim/world/world_fixtures.hpp"

namespace sim::test {

// The light tank with a door in its rear wall.
inline const Vehicle& doored_tank() {
  static const Vehicle v = [] {
    Blueprint d = samples::light_tank();
    d.doors.push_back(Door("rear door", {-2.485, 0.0}, sim::half_pi, 0.6));
    return d.compile_vehicle();
  }();
  return v;
}

// Unit 0 shoots from 60 m west; unit 1, of the given design, stands at the origin.
struct Range {
  World world = square();
  std::vector<Owner> owners;

  explicit Range(const Vehicle& target = light_tank()) {
    world.add_unit(Unit("shooter", 0, Brain{Brain::Player{}}, light_tank(), Pose{{-60, 0}, 0.0}));
    world.add_unit(manned("target", 1, Brain{Brain::Player{}}, target, Pose{{0, 0}, 0.0}));
    refresh();
  }
  void refresh() { owners = world.targets_among(std::nullopt).owners; }
  Unit& unit() { return world.units[1]; }
  // The shot's body of a part of unit 1.
  std::size_t body(const Part& p) const {
    for (std::size_t k = 0; k < owners.size(); ++k)
      if (owners[k] == Owner{Owner::Unit{1, p}}) return k;
    ADD_FAILURE() << "unit 1 has no body " << json::to_string(p);
    return 0;
  }
  void damage(const ShotResult& r) { world.apply_damage(r, owners); }
  std::vector<std::string> log_texts() const {
    std::vector<std::string> out;
    for (const LogEntry& e : world.log) out.push_back(e.text);
    return out;
  }
};

inline Hole hole(std::size_t target, Vec2 entry, Vec2 exit, double diameter, bool through = true,
                 std::uint32_t projectile = 0) {
  return Hole{target, entry, exit, diameter, through, 0.001, projectile};
}

inline Crater crater(std::size_t target, Vec2 centre, double radius) { return Crater{target, centre, radius, 0.001, 0}; }

inline TraceSegment open_segment(std::uint32_t projectile, ProjectileKind kind, Vec2 a, Vec2 b, double speed,
                                 double mass) {
  TraceSegment s;
  s.projectile = projectile;
  s.kind = kind;
  s.a = a;
  s.b = b;
  s.t1 = 0.001;
  s.speed0 = speed;
  s.speed1 = speed;
  s.mass = mass;
  return s;
}

}  // namespace sim::test

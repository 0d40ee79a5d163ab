// Ring turrets for the floor and walk tests and benchmarks: armour between
// two squares round the pivot with an empty room inside, and one gun whose
// breech points into the room.
#pragma once

#include <utility>
#include <vector>

#include "sim/shell/shell.hpp"
#include "sim/vehicle/vehicle.hpp"

namespace sim::test {

struct RingTurret {
  Vec2 pivot;
  double outer = 1.0, inner = 0.8;  // the armour's half-sides
  double radius = 1.5;              // the mount's reach
  double rest_angle = 0.0;
  Vec2 gun_offset{0.5, 0.0};
  double caliber = 0.1, breech_length = 0.4, recoil_length = 0.3, barrel_length = 2.0;
};

// Adds the turret's mount and its gun to v.
inline void add_ring_turret(Vehicle& v, const RingTurret& r) {
  const auto square = [](std::vector<std::pair<Vec2, Vec2>>& s, double h) {
    s.push_back({{-h, -h}, {h, -h}});
    s.push_back({{h, -h}, {h, h}});
    s.push_back({{h, h}, {-h, h}});
    s.push_back({{-h, h}, {-h, -h}});
  };
  CompiledMount m;
  m.pivot = r.pivot;
  m.traverse.centre = r.rest_angle;
  m.radius = r.radius;
  m.guns = {v.guns.size()};
  std::vector<std::pair<Vec2, Vec2>> segs;
  square(segs, r.outer);
  square(segs, r.inner);
  m.hull.arrangement = Arrangement::build(segs);
  m.hull.face_material.assign(m.hull.arrangement.faces.size(), MaterialId{});
  m.hull.face_material[m.hull.arrangement.locate({(r.outer + r.inner) * 0.5, 0.0})] = MaterialId{1};
  v.mounts.push_back(m);
  CompiledGun g;
  g.mount = v.mounts.size() - 1;
  g.offset = r.gun_offset;
  g.gun.caliber = r.caliber;
  g.gun.breech_length = r.breech_length;
  g.gun.recoil_length = r.recoil_length;
  g.gun.barrel_length = r.barrel_length;
  v.guns.push_back(g);
}

}  // namespace sim::test

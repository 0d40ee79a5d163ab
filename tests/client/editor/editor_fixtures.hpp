#pragma once
// Small designs the editor tests build on.

#include <string>

#include "client/editor/editor_state.hpp"
#include "client/editor/placing.hpp"
#include "sim/design/design.hpp"
#include "sim/design/samples.hpp"

namespace client::test {

inline constexpr sim::MaterialId steel{1};

// A closed square of four lines from (-h, -h) to (h, h), painted steel.
inline sim::Blueprint square(double h = 1.0) {
  sim::Blueprint d("square");
  d.add_rect(-h, -h, h, h);
  d.paints.push_back({{0.0, 0.0}, steel});
  return d;
}

// A hull 2 h across whose walls, `wall` thick, are painted steel round an
// open floor (where racks, tanks and the crew stand).
inline sim::Blueprint open_box(double h = 3.0, double wall = 0.2) {
  sim::Blueprint d("box");
  d.add_rect(-h, -h, h, h);
  d.add_rect(-h + wall, -h + wall, h - wall, h - wall);
  d.paints.push_back({{h - wall / 2, 0.0}, steel});
  return d;
}

// A turret with a ring of steel and `guns` default gun slots placed apart.
inline sim::Turret small_turret(std::string name, int guns) {
  sim::Turret t;
  t.name = std::move(name);
  t.lines = {{{-0.5, -0.5}, {0.5, -0.5}, 0}, {{0.5, -0.5}, {0.5, 0.5}, 0},
             {{0.5, 0.5}, {-0.5, 0.5}, 0},   {{-0.5, 0.5}, {-0.5, -0.5}, 0}};
  for (int g = 0; g < guns; ++g) t.guns.push_back(sim::GunSlot{editor::default_gun(), {0.0, 0.3 * g}, 0.0});
  return t;
}

// The square hull with one mount at `pivot` carrying a small turret.
inline sim::Blueprint with_mount(sim::Vec2 pivot, bool mirrored = false, int guns = 1) {
  sim::Blueprint d = square(3.0);
  d.turrets.push_back(small_turret("turret 1", guns));
  d.mounts.push_back({"mount 1", pivot, 0.0, 0, mirrored, sim::MountMode::Player});
  return d;
}

// The square hull, 6 m across, with a painted square turret `2 h` across on
// a mount at `pivot`, to carry things.
inline sim::Blueprint with_big_turret(sim::Vec2 pivot, double h) {
  sim::Blueprint d = square(3.0);
  sim::Turret big = small_turret("big", 0);
  for (auto& l : big.lines) {
    l.a = l.a * (2.0 * h);
    l.b = l.b * (2.0 * h);
  }
  big.paints.push_back({{h * 0.9, 0.0}, steel});
  d.turrets.push_back(big);
  d.mounts.push_back({"big mount", pivot, 0.0, 0, false, sim::MountMode::Player});
  return d;
}

}  // namespace client::test

#pragma once
// Armour bodies for the shot simulator's tests, built in a few lines: plates
// as painted rectangles, posed where a test wants them.

#include <memory>
#include <vector>

#include "sim/armour/blueprint.hpp"
#include "sim/armour/material.hpp"
#include "sim/ballistics/sim.hpp"

namespace sim::testing {

// A rectangle from (x0, y0) to (x1, y1) in its own frame, painted with row
// `material` of the standard table (1 steel, 2 hardened steel, 3 aluminium).
inline Hull plate(double x0, double y0, double x1, double y1, std::uint16_t material = 1,
                  MaterialTable table = MaterialTable::standard()) {
  const std::vector<StructLine> lines{{{x0, y0}, {x1, y0}}, {{x1, y0}, {x1, y1}}, {{x1, y1}, {x0, y1}},
                                      {{x0, y1}, {x0, y0}}};
  const std::vector<PaintMark> paint{{{(x0 + x1) / 2, (y0 + y1) / 2}, material}};
  return blueprint::compile_shape(lines, {}, paint, table.materials);
}

// Bodies kept alive for the targets that borrow them.
struct Scene {
  std::vector<std::unique_ptr<Hull>> hulls;
  std::vector<Target> targets;
  std::vector<std::vector<Wound>> wounds;

  std::size_t add(Hull h, Pose pose = {}) {
    hulls.push_back(std::make_unique<Hull>(std::move(h)));
    targets.push_back({hulls.back().get(), pose});
    wounds.emplace_back();
    return targets.size() - 1;
  }
  // A plate of the given thickness standing across the x axis at x, 2 m tall.
  std::size_t wall(double x, double thickness, std::uint16_t material = 1) {
    return add(plate(0.0, -1.0, thickness, 1.0, material), Pose{{x, 0.0}, 0.0});
  }
};

// An armour-piercing shot: 75 mm, 6.8 kg, 800 m/s.
inline Shell ap_shot(double diameter = 0.075, double speed = 800.0) {
  Shell s;
  s.name = "AP";
  s.diameter = diameter;
  s.mass = 6.8;
  s.muzzle_velocity = speed;
  s.penetrator_quality = 1.0;
  s.ricochet_angle_deg = 70.0;
  s.overmatch_ratio = 3.0;
  return s;
}

inline Shell he_shell(double filler = 0.7, Fuse fuse = Fuse{Fuse::Impact{}}) {
  Shell s = ap_shot();
  s.name = "HE";
  s.warhead.value = Warhead::Explosive{filler};
  s.fuse = fuse;
  return s;
}

}  // namespace sim::testing

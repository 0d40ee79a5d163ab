#include "sim/design/mount.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "sim/core/maths.hpp"
#include "sim/core/minmax.hpp"
#include "sim/core/angles.hpp"

namespace sim {

namespace {


// A point (u, v) of the slot frame in the turret frame.
Vec2 slot_point(const GunSlot& slot, double c, double s, double u, double v) {
  return {slot.offset.x + (u * c - v * s), slot.offset.y + (u * s + v * c)};
}

geom::Box slot_box(const GunSlot& slot, double back, double front, double half) {
  const double c = maths::cos(slot.angle);
  const double s = maths::sin(slot.angle);
  return {slot_point(slot, c, s, back, -half), slot_point(slot, c, s, front, -half),
          slot_point(slot, c, s, front, half), slot_point(slot, c, s, back, half)};
}

}  // namespace

// ---- Gun slot outlines, mirror image -----------------------------------------

geom::Box GunSlot::barrel_outline() const {
  const double w = (gun.caliber * 1.6) * 0.5;
  return slot_box(*this, 0.0, gun.barrel_length, w);
}

geom::Box GunSlot::breech_outline() const {
  const double h = (gun.caliber * 3.0) * 0.5;
  return slot_box(*this, -gun.breech_length, 0.0, h);
}

geom::Box GunSlot::recoil_outline() const {
  const double h = (gun.caliber * 3.0) * 0.5;
  return slot_box(*this, -(gun.breech_length + gun.recoil_length), 0.0, h);
}

Turret Turret::mirrored() const {
  Turret m = *this;
  for (StructLine& l : m.lines) {
    l.a.y = -l.a.y;
    l.b.y = -l.b.y;
  }
  for (StructArc& a : m.arcs) {
    a.center.y = -a.center.y;
    // The mirrored arc runs the other way round, so it starts where the
    // original ended; a full turn is taken as exactly one.
    a.start = -(a.start + geom::min_num(a.sweep, two_pi));
  }
  for (PaintMark& p : m.paints) p.at.y = -p.at.y;
  for (GunSlot& g : m.guns) {
    g.offset.y = -g.offset.y;
    g.angle = -g.angle;
  }
  return m;
}

bool Turret::carve_gun_slots(const MaterialTable& materials) {
  std::vector<std::vector<Vec2>> openings;
  for (const GunSlot& slot : guns) {
    if (!slot.gun.validate()) continue;
    // The recoil run covers the breech, so the breech needs no opening of its own.
    for (const geom::Box& b : {slot.barrel_outline(), slot.recoil_outline()}) openings.emplace_back(b.begin(), b.end());
  }
  if (openings.empty()) return false;
  return blueprint::carve(lines, arcs, paints, openings, materials);
}

namespace mount {

std::vector<Mount> from_files(std::vector<Turret>& turrets, std::vector<MountFile> files) {
  std::vector<Mount> mounts;
  mounts.reserve(files.size());
  for (MountFile& f : files) {
    Mount m{f.name, f.pivot, f.rest_angle, 0, f.mirrored, f.mode};
    if (f.turret) {
      m.turret = *f.turret;
    } else {
      Turret t;
      t.name = f.name;
      t.lines = std::move(f.lines);
      t.arcs = std::move(f.arcs);
      t.paints = std::move(f.paints);
      if (f.gun) t.guns.push_back(GunSlot{*f.gun, Vec2{}, 0.0});
      t.drive = f.drive;
      // The new design's index must fit the stored index type: a file with
      // four billion turret designs never reads this far.
      m.turret = static_cast<std::uint32_t>(turrets.size());
      turrets.push_back(std::move(t));
    }
    mounts.push_back(std::move(m));
  }
  return mounts;
}

}  // namespace mount

TAVROSEL_JSON_DEFINE(GunSlot);
TAVROSEL_JSON_DEFINE(Drive);
TAVROSEL_JSON_DEFINE(Turret);
TAVROSEL_JSON_DEFINE(Mount);
TAVROSEL_JSON_DEFINE(MountFile);

}  // namespace sim

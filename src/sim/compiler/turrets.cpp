// Stage 7, the turrets: each mount's turret armour, drive and gun slots,
// checked and kept as a draft for the mount stage; and the compiled guns.

#include <cctype>
#include <cmath>

#include "sim/compiler/work.hpp"
#include "sim/fittings/rack.hpp"
#include "sim/fittings/stores.hpp"
#include "sim/shell/shell.hpp"

namespace sim::compiler {

std::string gun_label(std::size_t slots, std::size_t number) {
  return slots > 1 ? "gun " + std::to_string(number) : std::string("gun");
}

namespace {

// The drive power is a positive figure so that a missing turret design raises its own issue
// without a second one about drive power.
Turret placeholder_turret() {
  Turret t;
  t.name = "missing";
  t.drive.power = 2000.0;
  return t;
}

bool blocks(std::span<const Vec2> a, std::span<const Vec2> b) { return overlaps(a, b); }

// Takes the running maximum in and hands it back, so calls can be chained over several outlines.
// The result is never below the value passed in: starting at 0.05, the point (3, 4) gives 5. The
// test d == d is false for NaN and drops such points.
double farthest(std::span<const Vec2> points, double best) {
  for (const Vec2 p : points) {
    const double d = geom::length(p);
    if (d == d) best = geom::max_num(best, d);
  }
  return best;
}

}  // namespace

// Pushes exactly one draft per mount, even when the turret design is missing or its guns are
// refused, so drafts[m] belongs to mounts[m]; stores_placement depends on that match.
void turrets(Work& w) {
  const Blueprint& d = w.design;
  const auto& materials = d.materials.materials;
  w.drafts.clear();
  w.drafts.reserve(d.mounts.size());
  for (std::size_t m = 0; m < d.mounts.size(); ++m) {
    const Mount& mount = d.mounts[m];
    const Subject subject{Subject::Mount{u32(m)}};
    Turret turret;
    if (mount.turret >= d.turrets.size()) {
      w.issue("the mount refers to a turret design that does not exist", subject, mount.pivot, 3);
      turret = placeholder_turret();
    } else {
      // A mirrored mount works on a flipped copy, so all checks below see the turret as it will
      // stand.
      turret = mount.mirrored ? d.turrets[mount.turret].mirrored() : d.turrets[mount.turret];
    }
    Draft draft;
    draft.shape = blueprint::compile_shape(turret.lines, turret.arcs, turret.paints, materials);
    draft.armour = solid_quads(draft.shape);
    draft.drive_power = turret.drive.power;
    // The issue does not stop the compile, and the draft keeps the figure as designed.
    if (!(std::isfinite(draft.drive_power) && draft.drive_power > 0.0))
      w.issue("drive power must be a positive number", subject, mount.pivot, 6);

    const std::size_t slots = turret.guns.size();
    for (std::size_t k = 0; k < slots; ++k) {
      const GunSlot& slot = turret.guns[k];
      const std::size_t n = k + 1;
      const std::string label = gun_label(slots, n);
      if (auto ok = slot.gun.validate(); !ok) {
        w.issue(label + ": " + ok.error(), subject, mount.pivot, 5);
        // A refused gun is not kept: it takes no part in the overlap tests of later guns or in the
        // swing radius.
        continue;
      }
      if (!std::isfinite(slot.offset.x) || !std::isfinite(slot.offset.y) || !std::isfinite(slot.angle)) {
        w.issue(label + ": its position is not a number", subject, mount.pivot, 5);
        continue;
      }
      const geom::Box barrel = slot.barrel_outline();
      const geom::Box recoil = slot.recoil_outline();
      // Barrel and recoil space are tested in the turret frame, and only the marked point is moved
      // by at_rest. The gun is still kept after this issue, and the break limits it to one per
      // gun.
      for (const SolidQuad& q : draft.armour) {
        if (blocks(barrel, q.first) || blocks(recoil, q.first)) {
          w.issue("the turret's armour is in the way of its own " + label +
                      "; leave a slot for the barrel and room for the breech to recoil",
                  subject, at_rest(mount, geom::box_centre(q.first)), 1);
          break;
        }
      }
      // Only guns kept earlier are compared, so each pair comes up once. Barrel and recoil space
      // of one are tested against both of the other, since a breech may recoil into a neighbouring
      // barrel.
      for (const auto& [kept, number] : draft.guns) {
        const geom::Box kb = kept.barrel_outline();
        const geom::Box kr = kept.recoil_outline();
        if (blocks(barrel, kb) || blocks(barrel, kr) || blocks(recoil, kb) || blocks(recoil, kr))
          w.issue("gun " + std::to_string(number) + " and gun " + std::to_string(n) +
                      " of this turret occupy the same space",
                  subject, at_rest(mount, (kept.offset + slot.offset) * 0.5), 2);
      }
      // The slot number is stored with the gun because refused slots leave gaps: if slot 1 of 3 is
      // refused, the kept guns are still numbers 2 and 3.
      draft.guns.emplace_back(slot, n);
    }

    const auto carry = [&](Vec2 pos, double angle, double length, double width) {
      if (store_size_ok(pos, angle, length, width)) draft.stowage.push_back(box_of(pos, angle, length, width));
    };
    // The drawn design is read because its rack and bin positions are in the turret frame, like
    // the armour. An empty mount never equals m, so hull stores are passed over.
    for (const AmmoRack& r : w.stored.racks)
      if (r.mount == m) carry(r.pos, r.angle, r.length, r.width);
    for (const ScrapBin& b : w.stored.scrap_bins)
      if (b.mount == m) carry(b.pos, b.angle, b.length, b.width);

    // The swing radius is the greatest distance from the turret frame's origin, which at_rest
    // places on the pivot. The floor of 0.05 m keeps a turret with nothing in it from having none.
    double radius = 0.05;
    for (const SolidQuad& q : draft.armour) radius = farthest(q.first, radius);
    for (const auto& kept : draft.guns) radius = farthest(kept.first.recoil_outline(), radius);
    for (const geom::Box& b : draft.stowage) radius = farthest(b, radius);
    draft.radius = radius;
    w.drafts.push_back(std::move(draft));
  }
}

namespace {

// The first name that matches in any letter case wins: "Steel" does, "steels" fails on length. The
// length test also keeps the letter loop in bounds. The fallback id 1 may lie past a short table,
// so the caller must check it.
MaterialId steel_of(const MaterialTable& table) {
  for (std::size_t i = 0; i < table.materials.size(); ++i) {
    const std::string& n = table.materials[i].name;
    if (n.size() != 5) continue;
    bool same = true;
    for (std::size_t c = 0; c < 5; ++c)
      same = same && std::tolower(static_cast<unsigned char>(n[c])) == "steel"[c];
    if (same) return MaterialId{static_cast<std::uint16_t>(i)};
  }
  return MaterialId{1};
}

}  // namespace

void compile_gun(Work& w, std::size_t m, const GunSlot& slot, CompiledMount& mount) {
  const Gun& gun = slot.gun;
  const double c = gun.caliber;
  const double L = gun.barrel_length;
  const double B = gun.breech_length;
  // Half widths of barrel and breech: a calibre of 0.1 m gives a barrel 0.16 m and a breech 0.3 m
  // across.
  const double h = 0.8 * c;
  const double wb = 1.5 * c;
  // The index is taken before the gun is appended at the end, so nothing in between may add to
  // w.v.guns.
  const std::size_t g = w.v.guns.size();
  mount.guns.push_back(g);

  const auto to_turret = [&](Vec2 p) { return slot.offset + p.rotated(slot.angle); };
  double sheltered = 0.0;
  if (L > 0.0) {
    // Walks from the muzzle back towards the breech and stops at the first spot with turret
    // material within 0.1 m beside the barrel. The step is 0.02 m for a 4 m barrel and 0.03 m for
    // a 12 m one, which holds the walk to about 400 steps. The result stays 0 when nothing is
    // found. mount.hull must already be filled in.
    const double step = geom::max_num(L / 400.0, 0.02);
    const double side[4] = {0.005, 0.02, 0.05, 0.1};
    for (double x = L; x > 0.0 && sheltered == 0.0; x -= step) {
      for (const double s : side) {
        const bool hit = mount.hull.material_at(to_turret({x, h + s})).value != 0 ||
                         mount.hull.material_at(to_turret({x, -(h + s)})).value != 0;
        if (hit) {
          sheltered = x;
          break;
        }
      }
    }
  }

  const MaterialTable& table = w.design.materials;
  const MaterialId steel = steel_of(table);
  // Two closed rectangles in the gun's frame: the barrel from x = 0 to L and the breech from -B to
  // 0, meeting at x = 0.
  const std::vector<StructLine> lines = {
      {{0, -h}, {L, -h}, 0},    {{L, -h}, {L, h}, 0},     {{L, h}, {0, h}, 0},    {{0, h}, {0, -h}, 0},
      {{-B, -wb}, {0, -wb}, 0}, {{0, -wb}, {0, wb}, 0},   {{0, wb}, {-B, wb}, 0}, {{-B, wb}, {-B, -wb}, 0}};
  CompiledGun cg;
  cg.hull.arrangement = blueprint::build_arrangement(lines, {});
  cg.hull.face_material.assign(cg.hull.arrangement.faces.size(), MaterialId{});
  cg.hull.table = table;
  if (steel.value < table.materials.size()) {
    // The middle of each rectangle finds its face, which becomes steel. Face 0 and the rest keep
    // the default material.
    for (const Vec2 p : {Vec2{L / 2.0, 0.0}, Vec2{-B / 2.0, 0.0}}) {
      const FaceId f = cg.hull.arrangement.locate(p);
      if (f != 0 && f < cg.hull.face_material.size()) cg.hull.face_material[f] = steel;
    }
  }
  cg.gun = gun;
  cg.mount = m;
  cg.offset = slot.offset;
  cg.angle = slot.angle;
  cg.exit = sheltered;
  // Provisional: whether a gun is a main gun depends on the largest calibre, which is known only
  // once all guns are compiled.
  cg.main = true;
  w.v.guns.push_back(std::move(cg));
}

// Must run after the last compile_gun. With calibres 0.1 and 0.05 the limit is 0.06, so only the
// first is a main gun.
void mark_main_guns(Vehicle& v) {
  if (v.guns.empty()) return;
  double largest = 0.0;
  for (const CompiledGun& g : v.guns) largest = geom::max_num(largest, g.gun.caliber);
  for (CompiledGun& g : v.guns) g.main = g.gun.caliber >= 0.6 * largest;
}

}  // namespace sim::compiler

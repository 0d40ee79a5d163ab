// Stage 8, the mounts: swing circles against each other, the turning parts
// and what they may meet, the rest test, the turning room, the bare turret's
// mass and traverse figures; then the guns and the main-gun marks.

#include <algorithm>
#include <cmath>
#include <numbers>

#include "sim/compiler/work.hpp"
#include "sim/core/format.hpp"
#include "sim/core/maths.hpp"
#include "sim/core/angles.hpp"
#include "sim/fittings/drivetrain.hpp"
#include "sim/fittings/issue.hpp"
#include "sim/fittings/loader.hpp"
#include "sim/fittings/medbay.hpp"
#include "sim/fittings/rack.hpp"
#include "sim/fittings/stores.hpp"

namespace sim::compiler {

namespace {

double signed_area(const Quad& q) {
  double s = 0.0;
  for (std::size_t k = 0; k < 4; ++k) s += geom::cross(q[k], q[(k + 1) % 4]);
  return s / 2.0;
}

// The fixed pieces every mount's turning parts must clear, in their order:
// hull armour, wheels swept, engines, tanks, hull racks, med bays, hull bins.
std::vector<geom::Box> mount_obstacles(const Work& w) {
  const Blueprint& d = w.design;
  std::vector<geom::Box> out;
  for (const SolidQuad& q : solid_quads(w.v.hull)) out.push_back(q.first);
  for (const geom::Box& b : w.wheel_swept) out.push_back(b);
  for (std::size_t i = 0; i < d.engines.size(); ++i)
    if (w.engine_valid[i]) out.push_back(d.engines[i].outline());
  for (const FuelTank& t : d.tanks)
    if (store_size_ok(t.pos, t.angle, t.length, t.width)) out.push_back(t.outline());
  for (const AmmoRack& r : d.racks)
    if (!r.mount && store_size_ok(r.pos, r.angle, r.length, r.width)) out.push_back(r.outline());
  for (const MedBay& m : d.medbays)
    if (m.validate()) out.push_back(m.outline());
  for (const ScrapBin& b : d.scrap_bins)
    if (!b.mount && store_size_ok(b.pos, b.angle, b.length, b.width)) out.push_back(b.outline());
  return out;
}

bool arm_valid_here(const LoaderArm& a) {
  const bool finite = std::isfinite(a.pos.x) && std::isfinite(a.pos.y) && std::isfinite(a.reach) &&
                      std::isfinite(a.facing) && std::isfinite(a.arc);
  return finite && a.reach >= 0.4 && a.reach <= 3.0 && a.arc > 0.0 && a.arc <= sim::widest_arc;
}

double pedestal_half_width(ArmClass c) {
  switch (c) {
    case ArmClass::light: return 0.12;
    case ArmClass::medium: return 0.18;
    case ArmClass::heavy: return 0.25;
    case ArmClass::crane: return 0.45;
  }
  return 0.12;
}

std::vector<Rotor> rotors_of(const Draft& draft) {
  std::vector<Rotor> rotors;
  const Hull& shape = draft.shape;
  for (const SolidQuad& sq : draft.armour) {
    const Quad& q = sq.first;
    const double s = signed_area(q) < 0.0 ? -1.0 : 1.0;
    std::array<bool, 4> exposed{};
    for (std::size_t k = 0; k < 4; ++k) {
      const Vec2 e = q[(k + 1) % 4] - q[k];
      const double len = geom::length(e);
      const Vec2 normal = len < 1e-12 ? Vec2{} : Vec2{e.y, -e.x} * (s / len);
      const Vec2 probe = (q[k] + q[(k + 1) % 4]) * 0.5 + normal * 1e-6;
      exposed[k] = shape.material_at(probe).value == 0;
    }
    rotors.push_back(Rotor::make(q, exposed));
  }
  for (const auto& kept : draft.guns) {
    rotors.push_back(Rotor::whole(kept.first.barrel_outline()));
    rotors.push_back(Rotor::whole(kept.first.recoil_outline()));
  }
  for (const geom::Box& b : draft.stowage) rotors.push_back(Rotor::whole(b));
  return rotors;
}

MassRecord bare_turret(const Draft& draft, const MaterialTable& table) {
  std::vector<PointMass> pieces;
  const auto density = [&](MaterialId id) {
    const std::size_t row = id.value < table.materials.size() ? id.value : 0;
    return row < table.materials.size() ? table.materials[row].density : 0.0;
  };
  for (const SolidQuad& q : draft.armour) {
    const double m = 2.0 * std::fabs(signed_area(q.first)) * density(q.second);
    const Aabb box = Aabb::of(q.first);
    const double wx = box.max.x - box.min.x;
    const double wy = box.max.y - box.min.y;
    pieces.push_back({(q.first[0] + q.first[1] + q.first[2] + q.first[3]) * 0.25, m, m * (wx * wx + wy * wy) / 12.0});
  }
  for (const auto& kept : draft.guns) {
    const GunSlot& s = kept.first;
    const double c = s.gun.caliber;
    const double L = s.gun.barrel_length;
    const double B = s.gun.breech_length;
    const double tube = 7850.0 * (std::numbers::pi / 4.0) * ((1.6 * c) * (1.6 * c) - c * c) * L;
    pieces.push_back({s.offset + Vec2{L / 2.0, 0.0}.rotated(s.angle), tube, tube * L * L / 12.0});
    const double breech = 7850.0 * 0.6 * (3.0 * c) * (3.0 * c) * B;
    pieces.push_back({s.offset + Vec2{-B / 2.0, 0.0}.rotated(s.angle), breech,
                      breech * ((3.0 * c) * (3.0 * c) + B * B) / 12.0});
  }
  const double power = draft.drive_power == draft.drive_power ? geom::max_num(draft.drive_power, 0.0) : 0.0;
  pieces.push_back({Vec2{}, 20.0 + 0.01 * power, 0.0});
  return MassRecord::about_pivot(pieces);
}

std::string signed_degrees(double rad) { return signed_fixed(rad * 180.0 / std::numbers::pi, 0); }

}  // namespace

bool fixed_mount(const Traverse& t) { return !t.full_circle && t.room_neg + t.room_pos < sim::degree; }

void mounts(Work& w) {
  const Blueprint& d = w.design;
  const std::size_t n = d.mounts.size();
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t j = i + 1; j < n; ++j) {
      const double gap =
          geom::length(d.mounts[i].pivot - d.mounts[j].pivot) - w.drafts[i].radius - w.drafts[j].radius;
      if (gap < -0.0005)
        w.issue("turning, this mount would hit '" + d.mounts[j].name + "' (mount " + std::to_string(j + 1) +
                    "): their bodies overlap by " + fixed(-1000.0 * gap, 0) + " mm",
                Subject{Subject::Mount{u32(i)}}, (d.mounts[i].pivot + d.mounts[j].pivot) * 0.5, 4);
    }
  }

  const std::vector<geom::Box> obstacles = mount_obstacles(w);
  std::vector<std::pair<Vec2, double>> arm_circles;
  for (const LoaderArm& a : d.arms)
    if (arm_valid_here(a)) arm_circles.emplace_back(a.pos, pedestal_half_width(a.class_));

  // The mounts of one compile share two sweeps' worth of tests, so that a
  // design with very many turning mounts still compiles in bounded time; a
  // sweep started with less than its own budget left stops early and says so.
  // A fair design spends a small part of one sweep's worth (the casemate
  // tank, the most of any stock design or sample, about 39000 tests in all);
  // a design made to spend each sweep's whole budget in steps of one test
  // costs up to a tenth of a second a sweep, so four sweeps' worth, as this
  // once allowed, kept a peer's design from being admitted within a quarter
  // of a second.
  std::uint64_t shared = 2 * Sweep::budget;
  for (std::size_t m = 0; m < n; ++m) {
    const Mount& mount = d.mounts[m];
    const Draft& draft = w.drafts[m];
    const Subject subject{Subject::Mount{u32(m)}};
    const std::vector<Rotor> rotors = rotors_of(draft);
    std::vector<std::pair<Vec2, double>> circles;
    for (std::size_t o = 0; o < n; ++o)
      if (o != m) circles.emplace_back(d.mounts[o].pivot, w.drafts[o].radius);
    circles.insert(circles.end(), arm_circles.begin(), arm_circles.end());
    Sweep sweep = Sweep::build(rotors, mount.pivot, obstacles, circles);
    sweep.tests = Sweep::budget - std::min<std::uint64_t>(Sweep::budget, shared);
    const std::uint64_t started = sweep.tests;

    Traverse traverse;
    traverse.centre = mount.rest_angle;
    const Clearance fine = sweep.clearance(mount.rest_angle, true);
    if (fine.gap < -1e-6) {
      const Clearance whole = sweep.clearance(mount.rest_angle, false);
      const double overlap = whole.gap < -0.0005 ? -whole.gap : 0.0005 - fine.gap;
      w.issue("at its rest angle the mount overlaps hull armour, an engine or another mount by " +
                  fixed(1000.0 * overlap, 1) + " mm",
              subject, whole.point ? whole.point : fine.point, 0);
      traverse.blocked = true;
    } else {
      const auto pos = sweep.room(mount.rest_angle, 1.0);
      if (!pos) {
        traverse.full_circle = true;
        traverse.room_pos = std::numbers::pi;
        traverse.room_neg = std::numbers::pi;
      } else {
        traverse.room_pos = *pos;
        const auto neg = sweep.room(mount.rest_angle, -1.0);
        traverse.room_neg = neg ? *neg : 0.0;
      }
      // The sweep gives up after its budget of tests and then reports the
      // angle it reached as contact: say so rather than show a limit that
      // nothing in the design explains.
      if (sweep.tests >= Sweep::budget && !(sweep.pairs.empty() && sweep.circles.empty()))
        w.warning("the turning room of this mount could not be measured in full (too many parts within its reach): "
                  "it is limited to " +
                      signed_degrees(traverse.room_pos) + " and " + signed_degrees(-traverse.room_neg) + " degrees",
                  subject, mount.pivot, 63);
      // Free at rest yet held within a degree: a barrel that reaches over a
      // hull wall sits in a slot cut only to its own size, and the gun turns
      // no further than the hull points it. A problem, as a gun that cannot
      // be aimed is: nothing else tells the player why the traverse test
      // leaves it where it is, nor that the hull must be cut away round a
      // turret for it to turn (which the Mounts and guns window's clear path
      // does) or the mount moved clear of the hull (the problem's fix).
      else if (!draft.guns.empty() && fixed_mount(traverse))
        w.issue("'" + mount.name + "' can hardly turn (" +
                      fixed((traverse.room_neg + traverse.room_pos) * sim::degrees_per_radian, 2) +
                      " degrees in all): a turret turns only where the hull is cut away round it, and here the hull's "
                      "armour or a part holds its turret or guns, so they fire only where the hull points them. Clear "
                      "the path for this range… in Mounts and guns cuts the armour away; or move the mount",
                  subject, mount.pivot, sim::issue::hardly_turns);
    }

    shared -= std::min(shared, sweep.tests - started);

    CompiledMount cm;
    cm.hull = draft.shape;
    cm.name = mount.name;
    cm.traverse = traverse;
    cm.pivot = mount.pivot;
    cm.turret = mount.turret;
    cm.power = draft.drive_power;
    cm.radius = draft.radius;
    cm.body = bare_turret(draft, d.materials);
    cm.mirrored = mount.mirrored;
    cm.mode = mount.mode;
    for (const auto& kept : draft.guns) compile_gun(w, m, kept.first, cm);
    cm.set_traverse_figures();
    w.v.mounts.push_back(std::move(cm));
  }
  mark_main_guns(w.v);
}

}  // namespace sim::compiler

// A unit's loaded mass: the dry vehicle with the fuel in its tanks and every
// round it holds, wherever the round lies. The points and every sum are taken
// in one fixed order, so the result has the same bits on every machine.

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

#include "sim/core/result.hpp"
#include "sim/fittings/rack.hpp"
#include "sim/fittings/stores.hpp"
#include "sim/vehicle/thing.hpp"
#include "sim/unit/unit.hpp"

namespace sim {

// Where a rectangle's mass sits: the mean of its corners, and the squared
// diagonal of the axis-aligned box round them (its inertia is a twelfth of
// that per kg). Outside the file-local names, as the vehicle's shared
// mass cache holds it.
struct RectangleShape {
  Vec2 centre;
  double spread = 0.0;
};

namespace {

struct MassPoint {
  Vec2 pos;
  double mass = 0.0;
  double own = 0.0;  // inertia about its own centre
};

RectangleShape rectangle_shape(Vec2 pos, double angle, double length, double width) {
  const double l = length * 0.5;
  const double w = width * 0.5;
  const Vec2 corners[4] = {pos + Vec2{-l, -w}.rotated(angle), pos + Vec2{l, -w}.rotated(angle),
                           pos + Vec2{l, w}.rotated(angle), pos + Vec2{-l, w}.rotated(angle)};
  Vec2 sum = corners[0];
  sum += corners[1];
  sum += corners[2];
  sum += corners[3];
  const Aabb box = Aabb::of(corners);
  const double bw = box.max.x - box.min.x;
  const double bh = box.max.y - box.min.y;
  return {sum * 0.25, bw * bw + bh * bh};
}

MassPoint rectangle_point(const RectangleShape& shape, double mass) {
  return {shape.centre, mass, geom::max_num(shape.spread * mass / 12.0, 0.0)};
}

// Equal to the bit (a zero's sign included), so a value worked out from one
// stands for the other exactly.
bool mass_same_bits(double a, double b) { return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b); }
bool mass_same_bits(Vec2 a, Vec2 b) { return mass_same_bits(a.x, b.x) && mass_same_bits(a.y, b.y); }

}  // namespace

// Where a vehicle's loads sit, worked out once per compiled vehicle and
// shared by its copies: the rectangles of its tanks and racks, and each
// gun's breech point. Each entry keeps what it was worked out from and is
// used only while the vehicle still holds those values, so a vehicle
// changed after its first battle step gets the same answers as before.
struct MassShape {
  struct Rectangle {
    Vec2 pos;
    double angle = 0.0;
    double length = 0.0;
    double width = 0.0;
    RectangleShape shape;

    bool made_from(Vec2 p, double a, double l, double w) const {
      return mass_same_bits(pos, p) && mass_same_bits(angle, a) && mass_same_bits(length, l) && mass_same_bits(width, w);
    }
  };
  struct BreechSpot {
    std::size_t mount = 0;
    Vec2 pivot;
    double rest = 0.0;
    Vec2 offset;
    double angle = 0.0;
    double caliber = 0.0;
    double breech_length = 0.0;
    double recoil_length = 0.0;
    std::optional<Vec2> point;

    bool made_from(const Vehicle& v, const CompiledGun& g) const {
      if (g.mount != mount || g.mount >= v.mounts.size()) return false;
      const CompiledMount& m = v.mounts[g.mount];
      return mass_same_bits(m.pivot, pivot) && mass_same_bits(m.traverse.centre, rest) && mass_same_bits(g.offset, offset) &&
             mass_same_bits(g.angle, angle) && mass_same_bits(g.gun.caliber, caliber) &&
             mass_same_bits(g.gun.breech_length, breech_length) && mass_same_bits(g.gun.recoil_length, recoil_length);
    }
  };
  std::vector<Rectangle> tanks;
  std::vector<Rectangle> racks;
  std::vector<BreechSpot> breeches;  // per gun

  static MassShape of(const Vehicle& v) {
    MassShape out;
    for (const FuelTank& t : v.tanks)
      out.tanks.push_back({t.pos, t.angle, t.length, t.width, rectangle_shape(t.pos, t.angle, t.length, t.width)});
    for (const CompiledRack& r : v.racks)
      out.racks.push_back({r.rack.pos, r.rack.angle, r.rack.length, r.rack.width,
                           rectangle_shape(r.rack.pos, r.rack.angle, r.rack.length, r.rack.width)});
    for (std::size_t g = 0; g < v.guns.size(); ++g) {
      const CompiledGun& gun = v.guns[g];
      BreechSpot b;
      b.mount = gun.mount;
      if (gun.mount < v.mounts.size()) {
        b.pivot = v.mounts[gun.mount].pivot;
        b.rest = v.mounts[gun.mount].traverse.centre;
      }
      b.offset = gun.offset;
      b.angle = gun.angle;
      b.caliber = gun.gun.caliber;
      b.breech_length = gun.gun.breech_length;
      b.recoil_length = gun.gun.recoil_length;
      if (const auto outline = crew::breech_outline(v, g)) b.point = ((*outline)[0] + (*outline)[2]) * 0.5;
      out.breeches.push_back(b);
    }
    return out;
  }
};

namespace {

const MassShape& mass_shape(const Vehicle& v) {
  if (const MassShape* built = v.mass_shape_cache->ready()) return *built;
  return v.mass_shape_cache->get([&] { return MassShape::of(v); });
}

// Gun g's breech point: the shared one while the gun and its mount are as
// it was worked out from, else afresh.
std::optional<Vec2> breech_spot(const MassShape& shape, const Vehicle& vehicle, std::size_t g) {
  if (g < shape.breeches.size() && g < vehicle.guns.size() && shape.breeches[g].made_from(vehicle, vehicle.guns[g]))
    return shape.breeches[g].point;
  const auto outline = crew::breech_outline(vehicle, g);
  if (!outline) return std::nullopt;
  return ((*outline)[0] + (*outline)[2]) * 0.5;
}

RectangleShape tank_shape(const MassShape& shape, const FuelTank& t, std::size_t i) {
  if (i < shape.tanks.size() && shape.tanks[i].made_from(t.pos, t.angle, t.length, t.width)) return shape.tanks[i].shape;
  return rectangle_shape(t.pos, t.angle, t.length, t.width);
}

RectangleShape rack_shape(const MassShape& shape, const CompiledRack& r, std::size_t j) {
  const AmmoRack& k = r.rack;
  if (j < shape.racks.size() && shape.racks[j].made_from(k.pos, k.angle, k.length, k.width)) return shape.racks[j].shape;
  return rectangle_shape(k.pos, k.angle, k.length, k.width);
}

}  // namespace

namespace world {

double round_mass(const Shell& shell) {
  if (shell.round.stowed.mass > 0.0) return shell.round.stowed.mass;
  if (shell.mass > 0.0) return shell.mass;
  return 0.0;
}

}  // namespace world

double Unit::round_mass(std::size_t rack, std::size_t entry) const {
  if (rack >= vehicle.racks.size() || entry >= vehicle.racks[rack].rounds.size()) return 0.0;
  return world::round_mass(vehicle.racks[rack].rounds[entry].first);
}

BodyMass Unit::body() const {
  if (vehicle.tanks.empty() && vehicle.racks.empty()) return vehicle.full_mass;

  const MassShape& shape = mass_shape(vehicle);
  // One list per thread, kept between calls: the commanders ask for every
  // unit's centre many times a tick. The total and the moment are summed as
  // the points are taken, in the order a pass over the list would take them.
  thread_local std::vector<MassPoint> points;
  points.clear();
  double total = 0.0;
  Vec2 moment;
  const auto take = [&](MassPoint p) {
    if (!(p.mass > 0.0 && std::isfinite(p.mass))) return;
    points.push_back(p);
    total += p.mass;
    moment += p.pos * p.mass;
  };
  const MassRecord& dry = vehicle.empty_mass;
  take({dry.centre, dry.mass, geom::max_num(dry.inertia, 0.0)});
  const std::size_t ntanks = std::min(vehicle.tanks.size(), stores.fuel.size());
  for (std::size_t i = 0; i < ntanks; ++i)
    take(rectangle_point(tank_shape(shape, vehicle.tanks[i], i), geom::max_num(stores.fuel[i], 0.0) * 0.84));
  const std::size_t nracks = std::min(vehicle.racks.size(), stores.rounds.size());
  for (std::size_t j = 0; j < nracks; ++j) {
    const CompiledRack& r = vehicle.racks[j];
    const std::vector<std::uint32_t>& held = stores.rounds[j];
    // Every entry counted lies in the rack's load, so its round's mass is
    // `round_mass(j, k)` without the look-up's checks.
    const std::size_t entries = std::min(r.rounds.size(), held.size());
    double mass = 0.0;
    for (std::size_t k = 0; k < entries; ++k) mass += static_cast<double>(held[k]) * world::round_mass(r.rounds[k].first);
    take(rectangle_point(rack_shape(shape, r, j), mass));
  }
  for (std::size_t g = 0; g < gun_service.size(); ++g) {
    const GunService& s = gun_service[g];
    const auto* round = std::get_if<Breech::Round>(&s.breech.value);
    // The breech is looked for only when a round lies at it.
    if (!s.staged_from && !round) continue;
    const Vec2 at = breech_spot(shape, vehicle, g).value_or(Vec2{});
    if (s.staged_from)
      take({at, round_mass(s.staged_from->first, s.staged_from->second) * static_cast<double>(s.staged)});
    if (round) {
      const bool clip_fed = g < vehicle.guns.size() && std::holds_alternative<Feed::Clip>(vehicle.guns[g].gun.feed.value);
      const double n = clip_fed && g < clip.size() ? static_cast<double>(clip[g]) : 1.0;
      take({at, round_mass(round->rack, round->entry) * n});
    }
  }
  for (const CrewMember& m : crew_members)
    if (m.carrying) take({m.pos, round_mass(m.carrying->rack, m.carrying->entry) * m.carrying->count});
  for (const TransitRound& t : automation_loads())
    take({t.pos, round_mass(t.load.rack, t.load.entry) * t.load.count});

  if (!(total > 0.0)) return {};
  BodyMass out;
  out.centre = moment * (1.0 / total);
  out.mass = total;
  for (const MassPoint& p : points) out.inertia += p.mass * geom::length_sq(p.pos - out.centre) + p.own;
  return out;
}

Vec2 Unit::com() const {
  if (centre_pin.at) {
#ifndef NDEBUG
    if (!mass_same_bits(*centre_pin.at, pose.to_world(body().centre)))
      panic("Unit::com: the held centre of " + name + " is no longer its centre");
#endif
    return *centre_pin.at;
  }
  return pose.to_world(body().centre);
}

namespace centre_pin {

Hold::Hold(std::vector<Unit>& units) : units_(units) {
  for (Unit& u : units_) {
    u.centre_pin.at.reset();
    u.centre_pin.at = u.com();
  }
}

Hold::~Hold() {
  for (Unit& u : units_) u.centre_pin.at.reset();
}

void renew(Unit& unit) {
  if (!unit.centre_pin.at) return;
  unit.centre_pin.at.reset();
  unit.centre_pin.at = unit.com();
}

}  // namespace centre_pin

std::optional<Vec2> Unit::breech_point(std::size_t g) const { return breech_spot(mass_shape(vehicle), vehicle, g); }

}  // namespace sim

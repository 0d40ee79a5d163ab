// A unit's loaded mass: the dry vehicle with the fuel in its tanks and every
// round it holds, wherever the round lies. The points and every sum are taken
// in one fixed order, so the result has the same bits on every machine.

#include <cmath>

#include "sim/vehicle/thing.hpp"
#include "sim/world/unit.hpp"

namespace sim {

namespace {

struct MassPoint {
  Vec2 pos;
  double mass = 0.0;
  double own = 0.0;  // inertia about its own centre
};

// The mean of a rectangle's corners and the inertia of a mass spread over
// the axis-aligned box round them.
MassPoint rectangle_point(Vec2 pos, double angle, double length, double width, double mass) {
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
  return {sum * 0.25, mass, geom::max_num((bw * bw + bh * bh) * mass / 12.0, 0.0)};
}

// Taken only with a mass above 0 and finite.
void add(std::vector<MassPoint>& points, MassPoint p) {
  if (p.mass > 0.0 && std::isfinite(p.mass)) points.push_back(p);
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

  std::vector<MassPoint> points;
  const MassRecord& dry = vehicle.empty_mass;
  add(points, {dry.centre, dry.mass, geom::max_num(dry.inertia, 0.0)});
  for (std::size_t i = 0; i < vehicle.tanks.size() && i < stores.fuel.size(); ++i) {
    const FuelTank& t = vehicle.tanks[i];
    add(points, rectangle_point(t.pos, t.angle, t.length, t.width, geom::max_num(stores.fuel[i], 0.0) * 0.84));
  }
  for (std::size_t j = 0; j < vehicle.racks.size() && j < stores.rounds.size(); ++j) {
    const CompiledRack& r = vehicle.racks[j];
    double mass = 0.0;
    for (std::size_t k = 0; k < r.rounds.size() && k < stores.rounds[j].size(); ++k)
      mass += static_cast<double>(stores.rounds[j][k]) * round_mass(j, k);
    add(points, rectangle_point(r.rack.pos, r.rack.angle, r.rack.length, r.rack.width, mass));
  }
  for (std::size_t g = 0; g < gun_service.size(); ++g) {
    const GunService& s = gun_service[g];
    const Vec2 at = breech_point(g).value_or(Vec2{});
    if (s.staged_from)
      add(points, {at, round_mass(s.staged_from->first, s.staged_from->second) * static_cast<double>(s.staged)});
    if (const auto* round = std::get_if<Breech::Round>(&s.breech.value)) {
      const bool clip_fed = g < vehicle.guns.size() && std::holds_alternative<Feed::Clip>(vehicle.guns[g].gun.feed.value);
      const double n = clip_fed && g < clip.size() ? static_cast<double>(clip[g]) : 1.0;
      add(points, {at, round_mass(round->rack, round->entry) * n});
    }
  }
  for (const CrewMember& m : crew_members)
    if (m.carrying) add(points, {m.pos, round_mass(m.carrying->rack, m.carrying->entry) * m.carrying->count});
  for (const TransitRound& t : automation.loads(vehicle))
    add(points, {t.pos, round_mass(t.load.rack, t.load.entry) * t.load.count});

  double total = 0.0;
  for (const MassPoint& p : points) total += p.mass;
  if (!(total > 0.0)) return {};
  Vec2 moment;
  for (const MassPoint& p : points) moment += p.pos * p.mass;
  BodyMass out;
  out.centre = moment * (1.0 / total);
  out.mass = total;
  for (const MassPoint& p : points) out.inertia += p.mass * geom::length_sq(p.pos - out.centre) + p.own;
  return out;
}

std::optional<Vec2> Unit::breech_point(std::size_t g) const {
  const auto outline = crew::breech_outline(vehicle, g);
  if (!outline) return std::nullopt;
  return ((*outline)[0] + (*outline)[2]) * 0.5;
}

}  // namespace sim

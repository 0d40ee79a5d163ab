// What a burst or a carrier throws: the fragments of a bursting shell's body,
// the batches of sub-munitions of a carrier and the few heavy pieces its
// casing breaks into. The draws are taken in a fixed order, also for pieces
// that are then dropped, so one seed gives one set of projectiles.

#include <algorithm>
#include <cmath>
#include <numbers>

#include "sim/ballistics/sim.hpp"
#include "sim/core/maths.hpp"
#include "sim/core/minmax.hpp"
#include "sim/core/angles.hpp"

namespace sim {

namespace {


// A fragment of the parent: a burst fragment or a casing piece.
Projectile fragment_of(const Projectile& parent, Vec2 velocity, double mass, double free_depth) {
  Projectile f;
  f.kind = ProjectileKind::Fragment;
  // One generation deeper than the parent; the throwing functions compare this with the limit,
  // which ends the chain of bursts.
  f.generation = static_cast<std::uint8_t>(parent.generation + 1);
  f.pos = parent.pos;
  f.time = parent.time;
  f.travelled = parent.travelled;
  f.penetrator_quality = 0.6;
  f.ricochet_angle = std::numbers::pi / 3.0;
  f.overmatch_ratio = 3.0;
  f.lanes = 1;
  f.speed = geom::length(velocity);
  // A piece at rest gets a zero direction instead of a division by zero.
  f.dir = f.speed < 1e-12 ? Vec2{} : Vec2{velocity.x / f.speed, velocity.y / f.speed};
  f.mass = mass;
  f.diameter = ballistics::steel_sphere_diameter(mass);
  f.free_depth = free_depth;
  return f;
}

// Firepower scales energy, so speed follows its root: a factor of 4 doubles it.
double scaled_speed(double speed, double firepower) {
  return firepower == 1.0 ? speed : speed * std::sqrt(firepower);
}

// The ground velocity of a sub-munition thrown at `ejection` relative to a
// carrier flying at f, along the ground direction u where it can reach it.
Vec2 over_ground_velocity(Vec2 f, Vec2 u, double ejection) {
  // Looks for the speed s along u at which u * s - f has the length of the ejection speed; the
  // larger root is g + sqrt(h). For f = (100, 0), u = (0, 1) and ejection 125, h is 15625 - 10000
  // = 5625, and the piece moves over the ground at (0, 75).
  const double g = geom::dot(f, u);
  const Vec2 across = f - u * g;
  const double h = ejection * ejection - geom::length_sq(across);
  if (h >= 0.0 && g + std::sqrt(h) > 0.0) return (u * (g + std::sqrt(h)) - f) + f;
  // Out of reach: the edge of the cone it can reach.
  const double fl = geom::length(f);
  // The widest turn away from f that the ejection allows. With a carrier at 100 and an ejection of
  // 60 it is about 36.9°, and the speed over ground is 80.
  double a = maths::asin(geom::min_num(geom::max_num(ejection / fl, -1.0), 1.0));
  // Turns towards the side on which u lies.
  if (geom::cross(f, u) < 0.0) a = -a;
  const Vec2 along = Vec2{f.x / fl, f.y / fl}.rotated(a);
  return (along * std::sqrt(geom::max_num(fl * fl - ejection * ejection, 0.0)) - f) + f;
}

}  // namespace

double ballistics::steel_sphere_diameter(double mass) { return maths::cbrt(mass * 6.0 / 24661.502330679876); }

std::uint32_t Sim::throw_fragments(const Projectile& p, double filler_kg, double crater_radius) {
  // Returns before any draw, so a burst at the limit leaves the random sequence untouched.
  if (!(p.generation < config->max_generation)) return 0;
  // 40 pieces per unit of filler plus 8, held between 8 and 48: 0.25 gives 18, and anything from 1
  // upwards gives 48.
  const double rounded = std::round(filler_kg * 40.0 + 8.0);
  const int n = static_cast<int>(geom::min_num(geom::max_num(rounded, 8.0), 48.0));
  // Turns the whole ring of fragments by one random angle.
  const double u0 = rng.unit();
  const double casing = geom::max_num(p.mass - filler_kg, 1e-6);
  // Gurney's cylinder form with √(2E) = 2400 m/s.
  const double speed = scaled_speed(2400.0 / std::sqrt(casing / filler_kg + 0.5), config->firepower);
  const Vec2 parent = p.dir * p.speed;
  std::uint32_t launched = 0;
  for (int k = 0; k < n; ++k) {
    // Named one by one because C++ leaves the order of calls within one expression largely open.
    const double u1 = rng.unit();
    const double u2 = rng.unit();
    const double u3 = rng.unit();
    // Piece k stays within 0.3 of a slot around its place, so neighbours cannot swap: with eight
    // pieces a slot is 45° and the shift at most 13.5°.
    const double angle = ((u1 * 0.6 - 0.3 + k) * two_pi) / n + u0 * two_pi;
    const double v = (0.7 + u2 * 0.40000000000000013) * speed;
    // Between 0.6 and 1.4 of an equal share. The shares are not normalised, so their sum only
    // comes near the casing's mass.
    const double mass = (0.6 + u3 * 0.7999999999999999) * (casing / n);
    const Vec2 velocity = Vec2{maths::cos(angle), maths::sin(angle)} * v + parent;
    // A changed next_id after launch() is the sign that the piece was taken on.
    const std::uint32_t before = next_id;
    launch(fragment_of(p, velocity, mass, crater_radius));
    if (next_id != before) ++launched;
  }
  return launched;
}

void Sim::release(const Projectile& p, std::optional<std::size_t> target) {
  // The warhead must be a cluster, otherwise std::get throws.
  const auto& payload = std::get<Warhead::Cluster>(p.warhead->value).payload;
  if (!(p.generation < config->max_generation)) {
    // At the generation limit the release is still recorded, with nothing thrown.
    event(p, target, EventKind{EventKind::Released{0, 0, 0.0}});
    return;
  }
  const Vec2 f = p.dir * p.speed;
  std::uint32_t submunitions = 0;
  for (const Submunition& batch : payload) {
    const double spread = geom::min_num(geom::max_num(batch.spread_deg, 0.0), 360.0) * degree;
    const bool full = spread >= sim::whole_circle_from;
    // A full circle starts at a random angle, a narrower fan at its edge, half the spread to one
    // side.
    double base = full ? rng.unit() * two_pi : -spread / 2.0;
    base = base + batch.direction_deg * degree;
    const double m = std::max<std::uint32_t>(batch.count, 1);
    const Shell& shell = batch.shell;
    const double ejection = scaled_speed(shell.muzzle_velocity, config->firepower);
    for (std::uint32_t i = 0; i < batch.count; ++i) {
      const double u = rng.unit();
      const double slot = full ? static_cast<double>(i) : static_cast<double>(i) + 0.5;
      // Evenly spaced slots with a shift of up to a quarter slot. Four pieces over 40° sit at -15,
      // -5, 5 and 15°, each moved by at most 2.5°.
      const double angle = ((u * 0.5 - 0.25) / m + slot / m) * spread + base;
      // The mirrored twin uses the same draw with the angle negated.
      for (const double sign : {1.0, -1.0}) {
        if (sign < 0.0 && !batch.mirrored) break;
        // Leaves the sign loop alone, so the outer loop still takes its draws and the sequence
        // stays the same after truncation.
        if (result.truncated) break;
        const Vec2 dir = p.dir.rotated(sign * angle);
        const Vec2 velocity = batch.over_ground ? over_ground_velocity(f, dir, ejection) : dir * ejection + f;
        Projectile sub;
        sub.casing = shell.round.casing;
        // Points into the carrier's payload, which must outlive the sub-munition.
        sub.warhead = &shell.warhead;
        sub.fuse = shell.fuse;
        sub.mass = shell.mass;
        sub.diameter = shell.diameter;
        sub.penetrator_quality = shell.penetrator_quality;
        sub.ricochet_angle = shell.ricochet_angle_deg * degree;
        sub.overmatch_ratio = shell.overmatch_ratio;
        sub.pos = p.pos;
        sub.time = p.time;
        sub.travelled = p.travelled;
        sub.speed = geom::length(velocity);
        sub.dir = sub.speed < 1e-12 ? Vec2{} : Vec2{velocity.x / sub.speed, velocity.y / sub.speed};
        sub.kind = ProjectileKind::Submunition;
        sub.generation = static_cast<std::uint8_t>(p.generation + 1);
        // The time counts from the release, not from the firing of the carrier.
        if (const auto* t = std::get_if<Fuse::Timed>(&shell.fuse.value)) sub.fuse_time = p.time + t->time_s;
        const auto* prox = std::get_if<Fuse::Proximity>(&shell.fuse.value);
        // Stored as a total path: the distance flown so far is included, to match travelled.
        sub.arming_distance = p.travelled + (prox ? prox->arming_m : 0.0);
        sub.lanes = shell.diameter >= 0.03 ? 5 : 1;
        const std::uint32_t before = next_id;
        launch(std::move(sub));
        if (next_id != before) ++submunitions;
      }
    }
  }

  std::uint32_t pieces = 0;
  double pieces_kg = 0.0;
  if (p.casing && p.casing->kg > 0.0 && p.casing->pieces != 0) {
    const Casing& casing = *p.casing;
    // Must not exceed the size of weights below.
    const std::uint32_t n = std::min<std::uint32_t>(casing.pieces, 12);
    double weights[12];
    double sum = 0.0;
    // The weights are drawn in a pass of their own, since their sum is needed before the first
    // mass. Weights of 0.8 and 1.2 split a casing of 10 into 4 and 6.
    for (std::uint32_t i = 0; i < n; ++i) weights[i] = 0.7 + rng.unit() * 0.6000000000000001;
    for (std::uint32_t i = 0; i < n; ++i) sum += weights[i];
    const double speed = scaled_speed(casing.speed, config->firepower);
    for (std::uint32_t j = 0; j < n; ++j) {
      const double angle = rng.unit() * two_pi;
      const double v = speed * (0.7 + rng.unit() * 0.40000000000000013);
      const double mass = weights[j] * casing.kg / sum;
      const Vec2 velocity = Vec2{maths::cos(angle), maths::sin(angle)} * v + f;
      const std::uint32_t before = next_id;
      launch(fragment_of(p, velocity, mass, 0.0));
      if (next_id != before) {
        ++pieces;
        // Counts launched pieces alone, so the event may report less than the casing's mass.
        pieces_kg += mass;
      }
    }
  }
  event(p, target, EventKind{EventKind::Released{submunitions, pieces, pieces_kg}});
}

namespace ballistics {

// The throw relative to a carrier flying along the x axis, with the same geometry as
// over_ground_velocity but the carrier's velocity taken off. The direction must have unit length.
Vec2 throw_(double carrier_speed, Vec2 direction, double ejection_speed, bool over_ground) {
  if (!over_ground) return direction * ejection_speed;
  const double v = carrier_speed;
  const double g = v * direction.x;
  const double along = v - direction.x * g;
  const double across = direction.y * g;
  // For a carrier at 100, direction (0, 1) and ejection 125 this is 5625, and the throw is (-100,
  // 75), whose length is again 125.
  const double h = ejection_speed * ejection_speed - (along * along + across * across);
  if (h >= 0.0 && g + std::sqrt(h) > 0.0)
    return {direction.x * (g + std::sqrt(h)) - v, direction.y * (g + std::sqrt(h))};
  const double speed = std::fabs(v);
  double a = maths::asin(geom::min_num(geom::max_num(ejection_speed / speed, -1.0), 1.0));
  if (v * direction.y < 0.0) a = -a;
  // Keeps the sign of the carrier's speed, so a negative one points backwards before the turn.
  const Vec2 r = (speed < 1e-12 ? Vec2{} : Vec2{v / speed, 0.0}).rotated(a);
  const double s = std::sqrt(geom::max_num(v * v - ejection_speed * ejection_speed, 0.0));
  // At the edge of the cone, a carrier at 100 with ejection 60 and direction (0, 1) gives (64 -
  // 100, 48) = (-36, 48), of length 60.
  return {r.x * s - v, r.y * s};
}

}  // namespace ballistics
}  // namespace sim

// What a warhead does when its fuse sets it off, the blast of a burst on the
// plate it sits on and on nearby armour it reaches unobstructed, and a charge
// going off on its own (a cook-off, a blast test).

#include <cmath>

#include "sim/ballistics/finite.hpp"
#include "sim/ballistics/sim.hpp"
#include "sim/core/maths.hpp"
#include "sim/core/angles.hpp"

namespace sim {

namespace {

using ballistics::material_of;

// The strength at which the crater formulas below apply unscaled. Radii go with the cube root of
// this over the armour's strength, so armour eight times as strong gets a crater half as wide.
constexpr double reference_steel = 4.5e9;  // J/m³

// A body's resistance to blast at a material, its armour factor included.
double strength_of(const Sim& sim, std::size_t t, MaterialId m) {
  // The factor list may be shorter than the target list; bodies beyond its end keep their plain
  // material strength.
  double s = material_of(*sim.targets[t].hull, m).specific_energy;
  const auto& factors = sim.config->armour_factors;
  if (t < factors.size() && factors[t] != 1.0) s *= factors[t];
  return s;
}

// Radius of a circle about the hull's origin that holds its bounding box at any heading: bounds
// from (-3, -1) to (2, 4) give the corner (3, 4) and radius 5, plus a little for rounding. The
// bounds must exist, which callers check first.
double reach_radius(const Hull& hull) {
  const auto& [lo, hi] = *hull.arrangement.bounds;
  const Vec2 corner{geom::max_num(std::fabs(lo.x), std::fabs(hi.x)), geom::max_num(std::fabs(lo.y), std::fabs(hi.y))};
  return geom::length(corner) * 1.000000001 + 1e-5;
}

// How far along dir from `from` the first armour of the obstacles lies, or
// none when nothing blocks the sight within `clear_beyond`.
std::optional<double> blocking_distance(std::span<const Target> obstacles, Vec2 from, Vec2 dir, double clear_beyond) {
  // Looks just ahead of the start, so that a sight line beginning in armour is blocked at distance
  // 0. The circle test spares the costlier material lookup for far bodies.
  const Vec2 probe = dir * 1e-5 + from;
  for (const Target& o : obstacles) {
    const Hull& hull = *o.hull;
    if (!hull.arrangement.bounds) continue;
    const double r = reach_radius(hull);
    if (geom::length_sq(probe - o.pose.pos) > r * r) continue;
    if (hull.material_at(o.pose.to_local(probe)).value != 0) return 0.0;
  }
  double travelled = 0.0;
  Vec2 at = from;
  // Steps from surface to surface, adding up the distance, because a hit may lead into a space
  // without material. After 64 such hits the sight counts as clear.
  for (int i = 0; i < 64; ++i) {
    const auto hit = ballistics::world_raycast(obstacles, {}, at, dir);
    if (!hit) return std::nullopt;
    travelled += hit->distance;
    if (travelled > clear_beyond) return std::nullopt;
    if (hit->material.value != 0) return travelled;
    at = dir * hit->distance + at;
  }
  return std::nullopt;
}

}  // namespace

void Sim::detonate(const Projectile& p, std::optional<std::size_t> target, BurstSite site, MaterialId material) {
  // Site and material matter only to an explosive filler. A warhead of a kind not listed does
  // nothing here, and the projectile's warhead pointer must be set.
  std::visit(
      [&](const auto& w) {
        using W = std::decay_t<decltype(w)>;
        if constexpr (std::is_same_v<W, Warhead::Explosive>) {
          burst(p, target, site, material, w.filler_kg);
        } else if constexpr (std::is_same_v<W, Warhead::ShapedCharge>) {
          form_jet(p, target, w.penetration_calibers);
        } else if constexpr (std::is_same_v<W, Warhead::Cluster>) {
          release(p, target);
        }
      },
      p.warhead->value);
}

void Sim::burst(const Projectile& p, std::optional<std::size_t> target, BurstSite site, MaterialId material,
                double filler_kg) {
  const double charge = config->firepower == 1.0 ? filler_kg : filler_kg * config->firepower;

  // The direct crater in the plate the burst sits on or in.
  double crater_radius = 0.0;
  if (site != BurstSite::Air && target) {
    const double strength = strength_of(*this, *target, material);
    if (strength > 0.0) {
      const double factor = site == BurstSite::Surface ? 0.025 : 0.05;
      // 8 kg against armour of the reference strength gives 2 × 0.025 = 0.05 m on the surface, and
      // twice that when buried.
      const double radius = maths::cbrt(reference_steel / strength) * (maths::cbrt(charge) * factor);
      Crater c{*target, targets[*target].pose.to_local(p.pos), radius, p.time, p.id};
      // The radius is kept only if the crater is recorded, so the fragments and the event never
      // speak of a crater missing from the result.
      if (ballistics::finite_crater(c)) {
        crater_radius = radius;
        result.craters.push_back(c);
      }
    }
  }

  // The blast on nearby armour it reaches unobstructed.
  const double reach = maths::cbrt(geom::max_num(charge, 0.0));
  // The blast reaches as far as the cube root of the charge, so 8 kg reaches 2 m. A buried burst
  // has no effect on other bodies by this path.
  if (site != BurstSite::Buried && reach > 0.0) {
    std::vector<std::size_t> candidates;
    std::vector<Target> obstacles;
    bool others = false;
    for (std::size_t i = 0; i < targets.size(); ++i) {
      const Hull& hull = *targets[i].hull;
      if (!hull.arrangement.bounds) continue;
      const auto& [lo, hi] = *hull.arrangement.bounds;
      const Vec2 q = targets[i].pose.to_local(p.pos);
      // Distance from the burst to the body's bounding box along each axis, 0 within its span. A
      // body whose box is out of reach can neither be damaged nor stand in the way within that
      // reach, so it is left out of both lists.
      const double dx = geom::max_num(geom::max_num(lo.x - q.x, q.x - hi.x), 0.0);
      const double dy = geom::max_num(geom::max_num(lo.y - q.y, q.y - hi.y), 0.0);
      if (!(dx * dx + dy * dy < reach * reach)) continue;
      candidates.push_back(i);
      obstacles.push_back(targets[i]);
      // The struck body stays among the obstacles, since it can shield others, but does not count
      // as another body. Without a target every candidate counts.
      if (i != target) others = true;
    }
    if (others) {
      for (const std::size_t j : candidates) {
        if (j == target) continue;
        const Target& body = targets[j];
        const Hull& hull = *body.hull;
        const Vec2 q = body.pose.to_local(p.pos);
        if (hull.material_at(q).value != 0) continue;
        // The nearest boundary of its armour within reach.
        std::optional<Vec2> nearest;
        double d = reach;
        MaterialId armour;
        for (const Edge& e : hull.arrangement.edges) {
          if (e.left >= hull.face_material.size() || e.right >= hull.face_material.size())
            panic("every face of an armour shape has a material");
          const MaterialId left = hull.face_material[e.left];
          const MaterialId right = hull.face_material[e.right];
          // Only edges with armour on exactly one side are surfaces the blast can meet; seams
          // between two armours and lines between two empty faces are skipped.
          if ((left.value != 0) == (right.value != 0)) continue;
          const Vec2 c = geom::closest_on_segment(q, e.a, e.b);
          const double dist = geom::length(c - q);
          if (!(dist < d)) continue;
          d = dist;
          nearest = c;
          armour = left.value != 0 ? left : right;
        }
        if (!nearest) continue;
        // At a distance this small there is no usable direction, so the sight test is left out.
        if (d > 1e-6) {
          const Vec2 towards = body.pose.to_world(*nearest) - p.pos;
          const double len = geom::length(towards);
          const Vec2 dir = len < 1e-12 ? Vec2{} : Vec2{towards.x / len, towards.y / len};
          // Sight is followed 1 mm past the surface, and a hit no more than 1 mm short of it is
          // taken as the surface itself, so rounding does not make the armour shield itself.
          const auto blocked = blocking_distance(obstacles, p.pos, dir, d + 0.001);
          if (blocked && !(*blocked >= d - 0.001)) continue;  // other armour stands in the way
        }
        const double strength = strength_of(*this, j, armour);
        if (!(strength > 0.0)) continue;
        // Falls off linearly from the surface crater's size. With 8 kg and reference strength, 0.5
        // m away gives 0.75 × 0.05 = 0.0375 m; 1.9 m away gives 0.0025 m, under the 5 mm limit,
        // and leaves no crater.
        const double radius = (1.0 - d / reach) * (maths::cbrt(reference_steel / strength) * (reach * 0.025));
        if (!(radius >= 0.005)) continue;
        Crater c{j, *nearest, radius, p.time, p.id};
        if (ballistics::finite_crater(c)) result.craters.push_back(c);
      }
    }
  }

  // Comes after the direct crater, whose radius it needs, and before the event, which reports the
  // number of fragments.
  const std::uint32_t fragments = throw_fragments(p, filler_kg, crater_radius);
  event(p, target, EventKind{EventKind::Detonation{site, fragments, crater_radius}});
}

namespace ballistics {

ShotResult explode(std::span<const Target> targets, std::span<const std::vector<Wound>> wounds, Vec2 at,
                   double filler_kg, double case_kg, const SimConfig& config) {
  const std::vector<std::span<const Wound>> views = wound_views(wounds);
  return explode(targets, std::span<const std::span<const Wound>>(views), at, filler_kg, case_kg, config);
}

ShotResult explode(std::span<const Target> targets, std::span<const std::span<const Wound>> wounds, Vec2 at,
                   double filler_kg, double case_kg, const SimConfig& config) {
  // A NaN, infinite, zero or negative filler gives an empty result, as does a case mass that is
  // not finite. A negative case mass passes and counts as 0 below.
  if (!(std::isfinite(filler_kg) && filler_kg > 0.0) || !std::isfinite(case_kg)) return {};
  if (!finite_inputs(targets, at, Vec2{1.0, 0.0}, config)) return {};
  Sim sim(targets, wounds, config);
  const double total = filler_kg + geom::max_num(case_kg, 0.0);
  Projectile charge;
  charge.pos = at;
  charge.dir = {1.0, 0.0};
  charge.mass = total;
  charge.diameter = maths::cbrt(6.0 * total / 24661.502330679876);
  charge.penetrator_quality = 0.3;
  charge.ricochet_angle = 80.0 * sim::degree;
  charge.overmatch_ratio = 3.0;
  Warhead explosive;
  explosive.value = Warhead::Explosive{filler_kg};
  // The projectile only points at the warhead, so this local must live until the burst is done.
  charge.warhead = &explosive;
  charge.lanes = 1;
  // A charge lying in armour bursts as if on its surface, never as buried, so it leaves a direct
  // crater and its blast still reaches other bodies. Elsewhere it bursts in the air without a
  // target.
  const auto solid = world_material(targets, {}, at);
  const std::optional<std::size_t> target = solid ? std::optional<std::size_t>(solid->target) : std::nullopt;
  sim.burst(charge, target, solid ? BurstSite::Surface : BurstSite::Air, solid ? solid->material : MaterialId{},
            filler_kg);
  return sim.finish();
}

}  // namespace ballistics
}  // namespace sim

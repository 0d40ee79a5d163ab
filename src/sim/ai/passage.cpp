#include "sim/ai/passage.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <numbers>

#include "sim/ai/gunnery.hpp"
#include "sim/core/maths.hpp"
#include "sim/core/minmax.hpp"
#include "sim/design/material.hpp"
#include "sim/world/unit.hpp"

namespace sim::aim {

namespace {

constexpr double steel_reference = 4.5e9;     // J/m³: the hardness the blast and jet figures are given for
constexpr int steps_along = 48;               // raycasts along one ray through one shape
constexpr int steps_through = 256;          // raycasts measuring one plate's thickness
constexpr double most_ricochet = 1.5533430342749532;  // 89 degrees

const Material& material_of(const Hull& hull, std::size_t face) {
  const MaterialId id = face < hull.face_material.size() ? hull.face_material[face] : MaterialId{};
  const auto& list = hull.table.materials;
  return id.value < list.size() ? list[id.value] : list.front();
}

std::uint16_t id_of(const Hull& hull, std::size_t face) {
  return face < hull.face_material.size() ? hull.face_material[face].value : 0;
}

// The blast a round's explosive carries: none for solid shot, the filler of
// an explosive shell, the round's own charge for the others, kg.
double charge_of(const Shell& s) {
  if (std::holds_alternative<Warhead::Solid>(s.warhead.value)) return 0.0;
  if (const auto* e = std::get_if<Warhead::Explosive>(&s.warhead.value)) return geom::max_num(e->filler_kg, 0.0);
  return geom::max_num(s.round.own_tnt_kg, 0.0);
}

// Whether the segment from p along d for `length` meets the box, grown a
// little: a shape it misses has no face the walk could enter in reach.
bool meets_box(Vec2 p, Vec2 d, double length, Vec2 lo, Vec2 hi) {
  constexpr double margin = 1e-6;
  double t0 = 0.0;
  double t1 = length;
  const double from[2] = {p.x, p.y};
  const double along[2] = {d.x, d.y};
  const double low[2] = {lo.x - margin, lo.y - margin};
  const double high[2] = {hi.x + margin, hi.y + margin};
  for (int k = 0; k < 2; ++k) {
    if (along[k] == 0.0) {
      if (from[k] < low[k] || from[k] > high[k]) return false;
      continue;
    }
    double a = (low[k] - from[k]) / along[k];
    double b = (high[k] - from[k]) / along[k];
    if (a > b) std::swap(a, b);
    t0 = geom::max_num(t0, a);
    t1 = geom::min_num(t1, b);
    if (!(t0 <= t1)) return false;
  }
  return true;
}

// The distance walked from the entry point along the inward normal through
// faces of some material.
double plate_thickness(const Hull& hull, Vec2 at, Vec2 inward) {
  double walked = 0.0;
  for (int k = 0; k < steps_through; ++k) {
    const auto hit = hull.arrangement.raycast(at, inward, 1e-6);
    if (!hit) break;
    walked += hit->t;
    if (id_of(hull, hit->face) == 0) break;
    at = hit->point;
  }
  return walked;
}

// How far the unit's earlier wounds opened the plate round the entry point
// (shape frame), for a round of diameter d and a spread of sigma m; none
// without a wound in reach of the point.
std::optional<double> opened_at(std::span<const Wound> wounds, Vec2 entry, double d, double sigma) {
  std::optional<double> opened;
  for (const Wound& w : wounds) {
    const double reach = w.radius + d / 2.0;
    if (!(geom::point_segment_distance(entry, w.a, w.b) <= reach)) continue;
    double o = geom::max_num(geom::length(w.b - w.a), w.radius);
    if (sigma > 1e-9) {
      const double z = 2.0 * reach * reach / (std::numbers::pi * sigma * sigma);
      o *= std::sqrt(geom::max_num(1.0 - maths::exp(-z), 0.0));
    }
    opened = geom::max_num(opened.value_or(0.0), o);
  }
  return opened;
}

// The share of a plate of that thickness the opening makes: 0 to 1.
double holed_by(double opened, double thickness) {
  if (thickness == 0.0) return 0.0;
  return std::clamp(opened / thickness, 0.0, 1.0);
}

// The largest obliquity at which a hit on a material of that ricochet
// factor does not glance off the round.
double ricochet_limit(double ricochet_angle, double factor) {
  return std::clamp(std::numbers::pi / 2.0 - geom::max_num(factor, 0.0) * (std::numbers::pi / 2.0 - ricochet_angle), 0.0,
                    most_ricochet);
}

}  // namespace

bool is_armour(const Part& p) {
  return std::holds_alternative<Part::Hull>(p.value) || std::holds_alternative<Part::MountArmour>(p.value) ||
         std::holds_alternative<Part::Door>(p.value);
}

double capacity(const Shell& s, double hardness, double range) {
  if (!(hardness > 0.0)) return inf;
  if (const auto* jet = std::get_if<Warhead::ShapedCharge>(&s.warhead.value))
    return s.diameter * jet->penetration_calibers * steel_reference / hardness;
  const double area = std::numbers::pi * s.diameter * s.diameter / 4.0;
  const double energy = 0.5 * s.mass * s.muzzle_velocity * s.muzzle_velocity * s.penetrator_quality;
  return energy / (hardness * area) * maths::exp(-0.36 * area / geom::max_num(s.mass, 1e-9) * range);
}

double steel_hardness() {
  static const double h = [] {
    const MaterialTable t = MaterialTable::standard();
    return t.materials.size() > 1 ? t.materials[1].specific_energy : t.materials[0].specific_energy;
  }();
  return h;
}

bool high_explosive(const Shell& s) {
  const bool charge = std::holds_alternative<Warhead::Explosive>(s.warhead.value) ||
                      std::holds_alternative<Warhead::Cluster>(s.warhead.value);
  const bool on_contact =
      std::holds_alternative<Fuse::Impact>(s.fuse.value) || std::holds_alternative<Fuse::Proximity>(s.fuse.value);
  return charge && on_contact;
}

std::vector<Crossing> crossings(const Unit& u, std::span<const Target> targets, Vec2 origin, Vec2 dir, double length,
                                const Shell& round, double range, double sigma, Measure measure) {
  const Vehicle& v = u.vehicle;
  const double d = round.diameter;
  const double blast_root = maths::cbrt(charge_of(round)) * 0.025 * steel_reference;
  // What passage reads of a plate's thickness: with gear, every plate's
  // against an explosive round and a glancing plate's (for the overmatch);
  // without, none. Near a wound the share holed needs it as well.
  const bool every = measure == Measure::Every || (measure == Measure::ForGear && high_explosive(round));
  const bool glancing = measure == Measure::ForGear;
  const double ricochet_angle = round.ricochet_angle_deg * std::numbers::pi / 180.0;
  std::vector<Crossing> out;
  const std::size_t n = std::min(targets.size(), v.parts.size());
  // Most parts share the hull's or a turret's heading: its sine and cosine
  // are taken once for the run of parts that share it, and the ray is
  // brought into each part's frame with the products to_local and rotated
  // would take.
  bool turned = false;
  double heading = 0.0;
  double sn = 0.0;  // of the negated heading
  double cs = 1.0;
  Vec2 along;
  for (std::size_t i = 0; i < n; ++i) {
    const Hull& hull = *targets[i].hull;
    if (!hull.arrangement.bounds || hull.table.materials.empty()) continue;
    const Part& part = v.parts[i];
    double limit = inf;
    std::optional<std::size_t> mount;
    if (const auto* g = std::get_if<Part::Gun>(&part.value)) {
      limit = g->index < v.guns.size() ? v.guns[g->index].exit : 0.0;
      if (g->index < v.guns.size()) mount = v.guns[g->index].mount;
    }
    const Pose& pose = targets[i].pose;
    if (!turned || std::bit_cast<std::uint64_t>(heading) != std::bit_cast<std::uint64_t>(pose.angle)) {
      turned = true;
      heading = pose.angle;
      sn = maths::sin(-heading);
      cs = maths::cos(-heading);
      along = {(dir.x * cs) - (dir.y * sn), (dir.y * cs) + (dir.x * sn)};
    }
    const double dx = origin.x - pose.pos.x;
    const double dy = origin.y - pose.pos.y;
    const Vec2 at{(dx * cs) - (dy * sn), (dy * cs) + (dx * sn)};
    if (!meets_box(at, along, length, hull.arrangement.bounds->first, hull.arrangement.bounds->second)) continue;
    const std::span<const Wound> wounds = i < u.wounds.size() ? std::span<const Wound>(u.wounds[i]) : std::span<const Wound>{};

    std::optional<Crossing> open;
    Vec2 p = at;
    double walked = 0.0;
    for (int k = 0; k < steps_along; ++k) {
      const auto hit = hull.arrangement.raycast(p, along, 1e-6);
      if (!hit) break;
      walked += hit->t;
      if (walked > length) break;
      p = hit->point;
      const std::uint16_t id = id_of(hull, hit->face);
      if (!open && id != 0 && hit->point.x <= limit) {
        const Material& m = material_of(hull, hit->face);
        Crossing c;
        c.mount = mount;
        c.part = part;
        c.entry = walked;
        c.obliquity = maths::acos(geom::min_num(std::fabs(geom::dot(along, hit->normal)), 1.0));
        c.capacity = capacity(round, m.specific_energy, range);
        c.blast = blast_root / geom::max_num(m.specific_energy, 1.0);
        c.ricochet_factor = m.ricochet_factor;
        const std::optional<double> opened = opened_at(wounds, hit->point, d, sigma);
        if (every || opened || (glancing && c.obliquity > ricochet_limit(ricochet_angle, c.ricochet_factor)))
          c.thickness = plate_thickness(hull, hit->point, -hit->normal);
        c.holed = opened ? holed_by(*opened, c.thickness) : 0.0;
        open = c;
      } else if (open && id == 0) {
        open->exit = walked;
        out.push_back(*open);
        open.reset();
      }
    }
    if (open) {
      open->exit = length;
      out.push_back(*open);
    }
  }
  std::stable_sort(out.begin(), out.end(), [](const Crossing& a, const Crossing& b) { return ai::total_less(a.entry, b.entry); });
  return out;
}

std::pair<double, double> passage(std::span<const Crossing> xs, const PassGoal& goal, const Shell& round, bool gear) {
  const double ricochet_angle = round.ricochet_angle_deg * std::numbers::pi / 180.0;
  const auto limit = [&](double factor) { return ricochet_limit(ricochet_angle, factor); };
  const bool he = high_explosive(round);
  const bool jet = std::holds_alternative<Warhead::ShapedCharge>(round.warhead.value);
  const auto* reach = std::get_if<PassGoal::Reach>(&goal.value);
  const auto* at_mount = std::get_if<PassGoal::Mount>(&goal.value);
  const std::optional<std::uint32_t> goal_mount =
      at_mount ? [&]() -> std::optional<std::uint32_t> {
        if (const auto* m = std::get_if<Part::MountArmour>(&at_mount->part.value)) return m->index;
        return std::nullopt;
      }()
               : std::nullopt;
  const auto is_goal_part = [&](const Crossing& x) { return at_mount && x.part == at_mount->part; };

  double r = 1.0;
  double f = 1.0;
  bool armour_passed = false;
  std::optional<double> previous_exit;
  bool treated_any = false;
  for (const Crossing& x : xs) {
    // Which crossing is treated next, and whether the goal is reached first.
    if (std::holds_alternative<PassGoal::Any>(goal.value)) {
      if (armour_passed && !is_armour(x.part)) break;
    } else if (reach) {
      if (x.part == reach->part) break;
    } else if (goal_mount) {
      if (x.mount && *x.mount == *goal_mount) break;
    }
    if (x.holed >= 1.0) continue;

    if (!gear) {
      const double c = x.obliquity <= limit(x.ricochet_factor) ? 1.0 : 0.05;
      if (std::holds_alternative<PassGoal::Any>(goal.value) || is_goal_part(x)) return {c, c};
      return {0.0, 0.0};
    }
    if (x.obliquity > limit(x.ricochet_factor) && !(round.diameter > x.thickness * round.overmatch_ratio)) f *= 0.05;
    if (he) {
      const double b =
          std::clamp(((x.blast - (1.0 - x.holed) * x.thickness) / geom::max_num(x.thickness, 0.001) + 0.15) / 0.3, 0.0, 1.0);
      if (is_goal_part(x)) return {f * b, f * b};
      return {0.6 * f * b, 0.6 * f * b};
    }
    if (jet && treated_any) r *= maths::exp(-0.5 * geom::max_num(x.entry - *previous_exit, 0.0));
    treated_any = true;
    previous_exit = x.exit;
    r -= (1.0 - x.holed) * (x.exit - x.entry) / geom::max_num(x.capacity, 1e-6);
    if (r < -0.15) return {0.0, f * geom::max_num(r + 1.0, 0.0)};
    if (is_armour(x.part)) armour_passed = true;
    if (is_goal_part(x)) break;
  }
  const double t = std::clamp((0.15 + r) / 0.3, 0.0, 1.0);
  const double s = std::clamp(r + 1.0, 0.0, 1.0);
  return {f * t, f * geom::max_num(t, s)};
}

std::uint32_t threat_mask(const Unit& u, Vec2 point) {
  std::uint32_t mask = 0;
  const Vehicle& v = u.vehicle;
  const std::size_t n = std::min<std::size_t>(v.mounts.size(), 32);
  // bearing_from_mount, the point brought into the unit's frame once.
  const Vec2 local = geom::ToLocal(u.pose)(point);
  for (std::size_t m = 0; m < n; ++m) {
    const auto& guns = v.mounts[m].guns;
    const bool armed = std::any_of(guns.begin(), guns.end(), [&](std::size_t g) { return g < u.guns.size() && !u.guns[g].broken; });
    if (!armed) continue;
    const double angle = m < u.mounts.size() ? u.mounts[m].angle : v.mounts[m].traverse.centre;
    const Vec2 pivot = v.mounts[m].pivot;
    if (std::fabs(mount::wrap(maths::atan2(local.y - pivot.y, local.x - pivot.x) - angle)) < 0.12)
      mask |= std::uint32_t{1} << m;
  }
  return mask;
}

}  // namespace sim::aim

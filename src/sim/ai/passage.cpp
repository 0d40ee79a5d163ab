#include "sim/ai/passage.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <numbers>

#include "sim/ai/gunnery.hpp"
#include "sim/core/maths.hpp"
#include "sim/core/minmax.hpp"
#include "sim/armour/material.hpp"
#include "sim/unit/unit.hpp"
#include "sim/shell/shell.hpp"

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
// `enter` is where along it the segment enters the grown box (0 inside).
bool meets_box(Vec2 p, Vec2 d, double length, Vec2 lo, Vec2 hi, double& enter) {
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
  enter = t0;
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
  const double area = cross_section(s.diameter);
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

namespace {

// The ray through the unit's parts, each part's walk along it taken a step
// (one raycast) at a time: the crossings of every part in full for
// crossings(), or only as far as a passage reads them.
class Walks {
 public:
  struct Walk {
    std::size_t part = 0;  // entry of the part list
    Vec2 p;                // where the next step starts, in the part's frame
    Vec2 along;            // the ray's direction in that frame
    double walked = 0.0;
    // No crossing of this part still to come begins before it: the grown
    // box's entry less 1e-7 m before the first step (the first hit lies on
    // the shape, at least 1e-6 m inside the grown box, and a raycast's
    // rounding is far below 1e-7 m at battle distances), then the entry of
    // the stretch open or the distance walked (every step is longer than
    // 1e-6 m).
    double bound = 0.0;
    int steps = 0;
    bool done = false;
    std::optional<Crossing> open;
  };

  Walks(const Unit& u, std::span<const Target> targets, Vec2 origin, Vec2 dir, double length, const Shell& round,
        double range, double sigma, Measure measure)
      : u_(u), targets_(targets), length_(length), round_(round), range_(range), sigma_(sigma) {
    const Vehicle& v = u.vehicle;
    blast_root_ = maths::cbrt(charge_of(round)) * 0.025 * steel_reference;
    // What passage reads of a plate's thickness: with gear, every plate's
    // against an explosive round and a glancing plate's (for the
    // overmatch); without, none. Near a wound the share holed needs it as
    // well.
    every_ = measure == Measure::Every || (measure == Measure::ForGear && high_explosive(round));
    glancing_ = measure == Measure::ForGear;
    ricochet_angle_ = round.ricochet_angle_deg * std::numbers::pi / 180.0;
    const std::size_t n = std::min(targets.size(), v.parts.size());
    walks.reserve(n);
    // Most parts share the hull's or a turret's heading: its sine and
    // cosine are taken once for the run of parts that share it, and the ray
    // is brought into each part's frame with the products to_local and
    // rotated would take.
    bool turned = false;
    double heading = 0.0;
    double sn = 0.0;  // of the negated heading
    double cs = 1.0;
    Vec2 along;
    for (std::size_t i = 0; i < n; ++i) {
      const Hull& hull = *targets[i].hull;
      if (!hull.arrangement.bounds || hull.table.materials.empty()) continue;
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
      double enter = 0.0;
      if (!meets_box(at, along, length, hull.arrangement.bounds->first, hull.arrangement.bounds->second, enter)) continue;
      Walk w;
      w.part = i;
      w.p = at;
      w.along = along;
      w.bound = enter - 1e-7;
      walks.push_back(w);
    }
  }

  // One step of the walk; a stretch it closes goes to `emit`.
  template <class Emit>
  void step(Walk& w, Emit&& emit) const {
    const Hull& hull = *targets_[w.part].hull;
    const auto finish = [&] {
      if (w.open) {
        w.open->exit = length_;
        emit(*w.open);
        w.open.reset();
      }
      w.done = true;
    };
    if (w.steps == steps_along) return finish();
    ++w.steps;
    const auto hit = hull.arrangement.raycast(w.p, w.along, 1e-6);
    if (!hit) return finish();
    w.walked += hit->t;
    if (w.walked > length_) return finish();
    w.p = hit->point;
    const std::uint16_t id = id_of(hull, hit->face);
    if (!w.open && id != 0 && hit->point.x <= limit_of(w.part)) {
      w.open = enter(w, hull, *hit);
    } else if (w.open && id == 0) {
      w.open->exit = w.walked;
      emit(*w.open);
      w.open.reset();
    }
    w.bound = w.open ? w.open->entry : w.walked;
  }

  std::vector<Walk> walks;  // the parts whose box the ray meets, in part order

 private:
  // How far along its own frame a gun's stretch may begin: to its exit.
  double limit_of(std::size_t i) const {
    const Vehicle& v = u_.vehicle;
    if (const auto* g = std::get_if<Part::Gun>(&v.parts[i].value)) return g->index < v.guns.size() ? v.guns[g->index].exit : 0.0;
    return inf;
  }

  Crossing enter(const Walk& w, const Hull& hull, const RayHit& hit) const {
    const Vehicle& v = u_.vehicle;
    const Part& part = v.parts[w.part];
    const Material& m = material_of(hull, hit.face);
    const std::span<const Wound> wounds =
        w.part < u_.wounds.size() ? std::span<const Wound>(u_.wounds[w.part]) : std::span<const Wound>{};
    Crossing c;
    if (const auto* g = std::get_if<Part::Gun>(&part.value))
      if (g->index < v.guns.size()) c.mount = v.guns[g->index].mount;
    c.part = part;
    c.entry = w.walked;
    c.obliquity = maths::acos(geom::min_num(std::fabs(geom::dot(w.along, hit.normal)), 1.0));
    c.capacity = capacity(round_, m.specific_energy, range_);
    c.blast = blast_root_ / geom::max_num(m.specific_energy, 1.0);
    c.ricochet_factor = m.ricochet_factor;
    const std::optional<double> opened = opened_at(wounds, hit.point, round_.diameter, sigma_);
    if (every_ || opened || (glancing_ && c.obliquity > ricochet_limit(ricochet_angle_, c.ricochet_factor)))
      c.thickness = plate_thickness(hull, hit.point, -hit.normal);
    c.holed = opened ? holed_by(*opened, c.thickness) : 0.0;
    return c;
  }

  const Unit& u_;
  std::span<const Target> targets_;
  double length_;
  const Shell& round_;
  double range_;
  double sigma_;
  double blast_root_ = 0.0;
  bool every_ = true;
  bool glancing_ = false;
  double ricochet_angle_ = 0.0;
};

// The passage loop over crossings in entry order, fed one at a time.
class Reader {
 public:
  Reader(const PassGoal& goal, const Shell& round, bool gear)
      : goal_(goal), round_(round), gear_(gear), ricochet_angle_(round.ricochet_angle_deg * std::numbers::pi / 180.0),
        he_(high_explosive(round)), jet_(std::holds_alternative<Warhead::ShapedCharge>(round.warhead.value)),
        reach_(std::get_if<PassGoal::Reach>(&goal.value)), at_mount_(std::get_if<PassGoal::Mount>(&goal.value)) {
    if (at_mount_)
      if (const auto* m = std::get_if<Part::MountArmour>(&at_mount_->part.value)) {
        goal_mount_ = m->index;
        mount_goal_ = true;
      }
  }

  // Takes the next crossing; true once the chances are decided.
  bool take(const Crossing& x) {
    const auto limit = [&](double factor) { return ricochet_limit(ricochet_angle_, factor); };
    const auto is_goal_part = [&](const Crossing& c) { return at_mount_ && c.part == at_mount_->part; };
    const auto decide = [&](std::pair<double, double> chances) {
      decided_ = chances;
      return true;
    };
    // Which crossing is treated next, and whether the goal is reached first.
    if (std::holds_alternative<PassGoal::Any>(goal_.value)) {
      if (armour_passed_ && !is_armour(x.part)) return decide(end());
    } else if (reach_) {
      if (x.part == reach_->part) return decide(end());
    } else if (mount_goal_) {
      if (x.mount && *x.mount == goal_mount_) return decide(end());
    }
    if (x.holed >= 1.0) return false;

    if (!gear_) {
      const double c = x.obliquity <= limit(x.ricochet_factor) ? 1.0 : 0.05;
      if (std::holds_alternative<PassGoal::Any>(goal_.value) || is_goal_part(x)) return decide({c, c});
      return decide({0.0, 0.0});
    }
    if (x.obliquity > limit(x.ricochet_factor) && !(round_.diameter > x.thickness * round_.overmatch_ratio)) f_ *= 0.05;
    if (he_) {
      const double b =
          std::clamp(((x.blast - (1.0 - x.holed) * x.thickness) / geom::max_num(x.thickness, 0.001) + 0.15) / 0.3, 0.0, 1.0);
      if (is_goal_part(x)) return decide({f_ * b, f_ * b});
      return decide({0.6 * f_ * b, 0.6 * f_ * b});
    }
    if (jet_ && treated_any_) r_ *= maths::exp(-0.5 * geom::max_num(x.entry - previous_exit_, 0.0));
    treated_any_ = true;
    previous_exit_ = x.exit;
    r_ -= (1.0 - x.holed) * (x.exit - x.entry) / geom::max_num(x.capacity, 1e-6);
    if (r_ < -0.15) return decide({0.0, f_ * geom::max_num(r_ + 1.0, 0.0)});
    if (is_armour(x.part)) armour_passed_ = true;
    if (is_goal_part(x)) return decide(end());
    return false;
  }

  // The chances: as decided, or as the crossings taken leave them.
  std::pair<double, double> result() const { return decided_ ? *decided_ : end(); }

 private:
  std::pair<double, double> end() const {
    const double t = std::clamp((0.15 + r_) / 0.3, 0.0, 1.0);
    const double s = std::clamp(r_ + 1.0, 0.0, 1.0);
    return {f_ * t, f_ * geom::max_num(t, s)};
  }

  const PassGoal& goal_;
  const Shell& round_;
  bool gear_;
  double ricochet_angle_;
  bool he_;
  bool jet_;
  const PassGoal::Reach* reach_;
  const PassGoal::Mount* at_mount_;
  bool mount_goal_ = false;  // a mount's armour to get through, goal_mount_
  std::uint32_t goal_mount_ = 0;
  double r_ = 1.0;
  double f_ = 1.0;
  bool armour_passed_ = false;
  double previous_exit_ = 0.0;  // of the last crossing treated, once treated_any_
  bool treated_any_ = false;
  std::optional<std::pair<double, double>> decided_;
};

}  // namespace

std::vector<Crossing> crossings(const Unit& u, std::span<const Target> targets, Vec2 origin, Vec2 dir, double length,
                                const Shell& round, double range, double sigma, Measure measure) {
  Walks ray(u, targets, origin, dir, length, round, range, sigma, measure);
  std::vector<Crossing> out;
  for (Walks::Walk& w : ray.walks)
    while (!w.done) ray.step(w, [&](const Crossing& c) { out.push_back(c); });
  std::stable_sort(out.begin(), out.end(), [](const Crossing& a, const Crossing& b) { return ai::total_less(a.entry, b.entry); });
  return out;
}

std::pair<double, double> passage(std::span<const Crossing> xs, const PassGoal& goal, const Shell& round, bool gear) {
  Reader reader(goal, round, gear);
  for (const Crossing& x : xs)
    if (reader.take(x)) break;
  return reader.result();
}

std::pair<double, double> passage_along(const Unit& u, std::span<const Target> targets, Vec2 origin, Vec2 dir,
                                        double length, const Shell& round, double range, double sigma,
                                        const PassGoal& goal, bool gear) {
  const Measure measure = gear ? Measure::ForGear : Measure::ForPlain;
  const bool numbers = std::isfinite(origin.x) && std::isfinite(origin.y) && std::isfinite(dir.x) &&
                       std::isfinite(dir.y) && std::isfinite(length);
  if (!numbers) return passage(crossings(u, targets, origin, dir, length, round, range, sigma, measure), goal, round, gear);
  Walks ray(u, targets, origin, dir, length, round, range, sigma, measure);
  Reader reader(goal, round, gear);
  // Stretches closed and not yet read, each with its part and its place in
  // the order made: crossings() sorts them by entry, a tie in the order
  // made, which is part by part and along each walk.
  struct Waiting {
    Crossing x;
    std::size_t part;
    std::size_t seq;
  };
  std::vector<Waiting> waiting;
  std::size_t made = 0;
  const auto before = [](const Waiting& a, const Waiting& b) {
    if (ai::total_less(a.x.entry, b.x.entry)) return true;
    if (ai::total_less(b.x.entry, a.x.entry)) return false;
    return a.part != b.part ? a.part < b.part : a.seq < b.seq;
  };
  while (true) {
    const Waiting* first = nullptr;
    for (const Waiting& w : waiting)
      if (!first || before(w, *first)) first = &w;
    // The first waiting stretch is the next in entry order once no walk
    // still going could make one that begins as early; else the walk that
    // could, the least far along, takes a step.
    Walks::Walk* going = nullptr;
    for (Walks::Walk& w : ray.walks)
      if (!w.done && (!first || !(first->x.entry < w.bound)) && (!going || w.bound < going->bound)) going = &w;
    if (going) {
      ray.step(*going, [&](const Crossing& c) { waiting.push_back({c, going->part, made++}); });
      continue;
    }
    if (!first) return reader.result();
    const Crossing next = first->x;
    waiting.erase(waiting.begin() + (first - waiting.data()));
    if (reader.take(next)) return reader.result();
  }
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

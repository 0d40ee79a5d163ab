/*
 * Estimates what a shot at a unit is worth and where across its width to aim. A profile is made by
 * sending parallel rays along the line of fire and scoring each by the first part it meets and by
 * what lies behind; `Profile::best` then blurs those scores with the shot's spread and picks an
 * offset. Offsets and sigma are metres at the target, measured across the line of fire from the
 * unit's centre of mass. Each ray has a firm and a soft score, and the soft one decides only where
 * the firm one is close to nothing.
 */
#include "sim/ai/spread.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "sim/unit/aim.hpp"
#include "sim/ai/passage.hpp"
#include "sim/core/maths.hpp"
#include "sim/crew/layout.hpp"
#include "sim/unit/unit.hpp"

namespace sim::aim {

namespace {

// A value halfway between two integers goes away from zero; the result is
// kept within a range an index can hold.
double rounded(double x) { return std::round(std::clamp(x, -1e15, 1e15)); }

std::ptrdiff_t index_of(double x) {
  if (!(x == x)) return 0;  // NaN
  return static_cast<std::ptrdiff_t>(rounded(x));
}

}  // namespace

// The share of a normal distribution below z, by a closed approximation that needs only an
// exponential and a root: z = 1 gives 0.843 where the exact value is 0.841.
double normal_share(double z) {
  const double half = 0.5 * std::sqrt(geom::max_num(1.0 - maths::exp(-2.0 * z * z / std::numbers::pi), 0.0));
  return z >= 0.0 ? 0.5 + half : 0.5 - half;
}

double spread_against(const ShotPlan& plan, const Unit& target) {
  const Vec2 q = target.com();
  const Vec2 off = q - plan.from;
  const double distance = geom::length(off);
  const Vec2 h = distance < 1e-12 ? Vec2{} : Vec2{off.x / distance, off.y / distance};
  const double d = geom::max_num(distance, 1.0);
  const double lateral = geom::cross(target.velocity, h);
  // The error in lead is taken as 15% of the target's sideways travel during the shell's flight:
  // 10 m/s across at 300 m with a 600 m/s round gives 0.15 * 10 * 0.5 = 0.75 m. The floor of 50
  // m/s keeps a very slow round from dividing by almost nothing.
  const double lead = 0.15 * std::fabs(lateral) * d / geom::max_num(plan.round.muzzle_velocity, 50.0);
  const double angular = plan.scatter * plan.scatter + plan.aim_error * plan.aim_error;
  // Independent errors add as squares; the angular ones are first turned into metres by the
  // distance.
  return std::sqrt(lead * lead + angular * (d * d));
}

double gear_factor(const Unit& u, Vec2 h, const Shell& round) {
  const double speed = geom::length(u.velocity);
  // h points from the shooter to the target, so the factor rises to 1.5 for a target moving faster
  // than 1.5 m/s unless it is heading within 60 degrees of the shooter.
  double g = speed > 1.5 && geom::dot(u.velocity, h) > -0.5 * speed ? 1.5 : 1.0;
  if (!high_explosive(round)) g *= 0.5;
  return g;
}

std::pair<double, double> Profile::expected(double a, double sigma) const {
  if (firm.empty()) return {0.0, 0.0};
  // With practically no spread the shot lands on the nearest ray, and an aim beyond either end
  // scores nothing.
  if (sigma <= 1e-6) {
    const std::ptrdiff_t k = index_of((a - start) / step);
    if (k < 0 || static_cast<std::size_t>(k) >= firm.size()) return {0.0, 0.0};
    return {firm[static_cast<std::size_t>(k)], soft[static_cast<std::size_t>(k)]};
  }
  double f = 0.0;
  double s = 0.0;
  // Ray i stands for a cell one step wide centred on it, and its weight is the share of shots
  // falling between the cell's edges. Each upper edge serves as the next lower one, so the shares
  // neither overlap nor leave gaps; shots past the outer edges count as zero.
  double below = normal_share((start + (0.0 - 0.5) * step - a) / sigma);
  for (std::size_t i = 0; i < firm.size(); ++i) {
    const double above = normal_share((start + (static_cast<double>(i + 1) - 0.5) * step - a) / sigma);
    const double p = geom::max_num(above - below, 0.0);
    f += firm[i] * p;
    s += soft[i] * p;
    below = above;
  }
  return {f, s};
}

Profile::Best Profile::best(double sigma) const {
  if (firm.empty()) return Best{0.0, 0.0, 0.3, 0.0};
  const std::size_t n = firm.size();
  std::vector<double> centre(n), f(n), s(n);
  for (std::size_t i = 0; i < n; ++i) {
    centre[i] = start + static_cast<double>(i) * step;
    std::tie(f[i], s[i]) = expected(centre[i], sigma);
  }
  // The ray nearest offset 0, kept inside the profile, is where the choice starts.
  const std::ptrdiff_t on_line = std::max<std::ptrdiff_t>(index_of(-start / step), 0);
  std::size_t best = std::min(n - 1, static_cast<std::size_t>(on_line));
  double most = 0.0;
  for (double v : f) most = geom::max_num(most, v);
  const double threshold = 0.97 * most;
  for (std::size_t j = 0; j < n; ++j) {
    if (!(f[j] >= threshold)) continue;
    // Among aims within 3% of the highest firm score the one nearest the centre of mass wins, so a
    // negligible gain does not pull the aim to an edge. A start below the threshold gives way to
    // the first aim that reaches it.
    if (f[best] < threshold || std::fabs(centre[best]) > std::fabs(centre[j])) best = j;
  }
  const double v = f[best];
  if (v >= 0.02) {
    std::size_t left = best;
    std::size_t right = best;
    while (left > 0 && f[left - 1] >= 0.85 * v) --left;
    while (right + 1 < n && f[right + 1] >= 0.85 * v) ++right;
    // The run of neighbours scoring at least 85% of the chosen aim tells how far the aim may
    // stray: 7 rays 0.12 m apart give a half width of 0.42 m.
    const double hw = geom::max_num(static_cast<double>(right - left + 1) * step / 2.0, 0.3);
    return Best{centre[best], v, hw, v};
  }
  // Nothing firm is to be had here, so the soft score chooses, starting from the centre; the small
  // margin keeps rounding noise from moving the aim.
  double e = expected(0.0, sigma).second;
  double o = 0.0;
  for (std::size_t j = 0; j < n; ++j)
    if (s[j] > e + 1e-12) {
      e = s[j];
      o = centre[j];
    }
  return Best{o, v, std::clamp(half_width, 0.3, 1.0), e};
}

Profile profile_rays_gear(const Unit& u, std::optional<std::size_t> index, Vec2 from, const Shell& round, double range,
                          double sigma, bool gear, const AimMemory* memory, std::size_t rays) {
  const Vehicle& v = u.vehicle;
  const Vec2 q = u.com();
  const Vec2 off = q - from;
  const double l = geom::length(off);
  const Vec2 h = l < 1e-12 ? Vec2{} : Vec2{off.x / l, off.y / l};
  const Vec2 perp{-h.y, h.x};
  const auto lateral = [&](Vec2 x) { return h.x * (x.y - q.y) - h.y * (x.x - q.x); };

  const geom::Box corners = u.quad();
  double lo = std::numeric_limits<double>::infinity();
  double hi = -std::numeric_limits<double>::infinity();
  double reach = 0.0;
  for (const Vec2& c : corners) {
    lo = geom::min_num(lo, lateral(c));
    hi = geom::max_num(hi, lateral(c));
    reach = geom::max_num(reach, geom::length(c - q));
  }
  // Rays start this far before the centre and run twice as far, so they begin and end at least 2 m
  // beyond the farthest corner.
  reach += 2.0;
  const double width = hi - lo;

  Profile p;
  const double total = width + 0.6;
  const double n = static_cast<double>(std::max<std::size_t>(rays, 2));
  // The rays cover the width plus 0.3 m on each side, never closer than 0.12 m apart. A width of
  // 1.4 m with 24 rays would need steps of 0.087 m, so the step becomes 0.12 m and 17 rays are
  // enough.
  p.step = geom::max_num(total / (n - 1.0), 0.12);
  const double ratio = total / p.step;
  const double fit = ratio >= 0.0 ? std::floor(geom::min_num(ratio, 1e6)) + 1.0 : 1.0;
  const std::size_t count = std::min(rays, static_cast<std::size_t>(fit));
  p.start = lo - 0.3;
  p.dir = h;
  p.centre = q;
  p.half_width = width / 2.0;

  const double g = gear_factor(u, h, round);
  const std::uint32_t threat = threat_mask(u, from);
  const bool tracks_broken = std::any_of(u.tracks.begin(), u.tracks.end(), [](const Component& c) { return c.broken; });
  std::vector<Vec2> crew;
  if (gear)
    for (const LayoutStation& s : crew::layout(v).stations) crew.push_back(u.pose.to_world(s.pos));
  struct Mark {
    double at;
    double factor;
  };
  std::vector<Mark> marks;
  // Remembered spots are kept in the unit's own frame and placed by its present pose, so they
  // follow it as it moves. More than one failure outweighs a piercing.
  if (memory && index)
    for (const ai::Spot& s : memory->spots)
      if (s.target == *index && (s.failed > 1 || s.pierced))
        marks.push_back({lateral(u.pose.to_world(s.at)), s.failed > 1 ? 0.2 : 1.5});

  const std::vector<Target> targets = v.targets_with_doors(u.pose, u.mount_angles(), {});
  // Mounts from index 31 on share the last bit, as a shift of 32 or more would be undefined.
  const auto mount_weight = [&](std::size_t m) { return (threat >> std::min<std::size_t>(m, 31)) & 1u ? 2.0 : 1.1; };
  p.firm.reserve(count);
  p.soft.reserve(count);
  for (std::size_t k = 0; k < count; ++k) {
    const double sk = p.start + static_cast<double>(k) * p.step;
    const Vec2 origin = q + perp * sk - h * reach;
    const std::vector<Crossing> xs = crossings(u, targets, origin, h, 2.0 * reach, round, range, sigma);
    double firm = 0.0;
    double soft = 0.0;
    if (!xs.empty()) {
      const Part& first = xs.front().part;
      if (const auto* t = std::get_if<Part::Track>(&first.value)) {
        // One broken track already makes hits on any track worthless here, whereas a wheel loses
        // its worth only when it is itself broken.
        if (!tracks_broken && t->index < u.tracks.size()) {
          firm = 1.4 * g;
          soft = 1.0;
        }
      } else if (const auto* w = std::get_if<Part::Wheel>(&first.value)) {
        if (w->index < u.wheels.size() && !u.wheels[w->index].part.broken) {
          firm = 1.1 * g;
          soft = 1.0;
        }
      } else {
        std::tie(firm, soft) = passage(xs, PassGoal{PassGoal::Any{}}, round, gear);
        double weight = 1.0;
        if (const auto* m = std::get_if<Part::MountArmour>(&first.value)) weight = mount_weight(m->index);
        if (gear) {
          // The first part behind the armour replaces the weight set by the outer plate rather
          // than multiplying it; a part already broken leaves that weight as it was.
          const auto inner = std::find_if(xs.begin(), xs.end(), [](const Crossing& x) { return !is_armour(x.part); });
          if (inner != xs.end()) {
            const Part& x = inner->part;
            if (const auto* gun = std::get_if<Part::Gun>(&x.value)) {
              if (gun->index < v.guns.size()) weight = mount_weight(v.guns[gun->index].mount);
            } else if (const auto* e = std::get_if<Part::Engine>(&x.value)) {
              if (whole_at(u.engines, e->index)) weight = 1.8;
            } else if (const auto* t = std::get_if<Part::Tank>(&x.value)) {
              if (whole_at(u.stores.tanks, t->index)) weight = 1.6;
            } else if (const auto* r = std::get_if<Part::Rack>(&x.value)) {
              if (whole_at(u.stores.racks, r->index)) weight = 2.0;
            }
            const Vec2 a = origin + h * inner->entry;
            // Each crew station beyond the point of entry and within 0.35 m of the ray adds 0.4,
            // so a whole engine with two stations behind it weighs 1.8 + 0.8 = 2.6.
            for (const Vec2& c : crew)
              if (geom::dot(c - a, h) > 0.0 && std::fabs(geom::cross(c - a, h)) < 0.35) weight += 0.4;
          }
        }
        firm *= weight;
        soft *= weight;
      }
    }
    for (const Mark& m : marks)
      if (std::fabs(sk - m.at) < 0.8) {
        firm *= m.factor;
        // A spot pierced before raises only the firm score; one that failed lowers both.
        soft *= geom::min_num(m.factor, 1.0);
      }
    p.firm.push_back(firm);
    p.soft.push_back(soft);
  }
  return p;
}

double worth_at(const Unit& u, std::size_t i, Vec2 direction, double distance, const Shell& round, double spread,
                bool gear) {
  // `direction` points from the target to the shooter and must have length 1, or the shooter would
  // not stand at `distance`.
  const Vec2 from = u.com() + direction * distance;
  const double sigma = spread * distance;
  return profile_rays_gear(u, i, from, round, distance, sigma, gear, nullptr, 16).best(sigma).value;
}

double worth_of(std::span<const Unit> units, const ShotPlan& plan, std::size_t t) {
  if (t >= units.size()) return 0.0;
  const Unit& u = units[t];
  const double d = geom::max_num(geom::length(u.com() - plan.from), 1.0);
  const double sigma = spread_against(plan, u);
  // Only a Hard commander's plan takes the parts and crew behind the armour into account.
  return profile_rays_gear(u, t, plan.from, plan.round, d, sigma, plan.skill == AiSkill::Hard, nullptr, 24)
      .best(sigma)
      .value;
}

}  // namespace sim::aim

// Harm to crew: the pieces of a shot that fly past crew members and the
// blasts of its charges, with the confinement of closed spaces, the deaths
// they cause and the casualty lines of the battle log. Within a unit every
// hit of the shot is gathered before any is applied; the two random choices
// (whether a fragment passing a member hits him, whether a confined blast
// kills) come from one generator per unit.

#include <algorithm>
#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "sim/core/maths.hpp"
#include "sim/crew/layout.hpp"
#include "sim/world/world.hpp"

namespace sim {

namespace {

constexpr double death = 1e-9;                                       // health at or below which a member dies
constexpr std::uint32_t blast_projectile = std::numeric_limits<std::uint32_t>::max();
constexpr double far_away = 1e15;                                    // where a cleared wreck's outline lies

struct CrewHit {
  std::size_t member = 0;
  std::uint32_t projectile = 0;
  double harm = 0.0;
};

// Harm is divided by this value. Level 2 gives 1.2 and level 5 is capped at 3 and gives 1.3, while
// zero or a negative level leaves harm unchanged.
double hardy_divisor(const Unit& u) {
  return u.upgrades.hardy > 0 ? 1.0 + 0.1 * std::min<int>(u.upgrades.hardy, 3) : 1.0;
}

// The length of the line p-q that runs through the door leaves, each slid
// open by its opening; a door fully open shields nothing.
double door_shielding(const Vehicle& v, std::span<const double> openings, Vec2 p, Vec2 q) {
  double s = 0.0;
  const double length = geom::length(q - p);
  for (std::size_t i = 0; i < v.doors.size(); ++i) {
    // A door with no entry in the openings counts as shut, so its leaf shields in full.
    const double f = i < openings.size() ? openings[i] : 0.0;
    if (f >= door::fully_open) continue;
    const CompiledDoor& d = v.doors[i];
    // The leaf moves along its slide direction by the opened share of its width: an opening of 0.5
    // on a door 0.8 wide shifts it by 0.4, and a line through the cleared part then misses it.
    const Vec2 slide = d.dir * (geom::clamp_unit(f) * d.width);
    std::array<Vec2, 4> leaf = d.quad;
    for (Vec2& c : leaf) c = c + slide;
    // The clip gives its ends as fractions of p-q, hence the product with the length; the lower
    // bound of zero keeps an inverted clip from taking shielding away.
    if (const auto clip = door::clip_params(p, q, leaf)) s += length * geom::max_num(clip->second - clip->first, 0.0);
  }
  return s;
}

// The length of the line p-q (hull frame) inside armoured faces of the hull.
double armour_between(const Hull& hull, Vec2 p, Vec2 q) {
  const double d = geom::length(q - p);
  if (d < 1e-9) return 0.0;
  const Vec2 dir{(q.x - p.x) / d, (q.y - p.y) / d};
  const auto solid = [&](FaceId f) { return f < hull.face_material.size() && hull.face_material[f].value != 0; };
  FaceId face = hull.arrangement.locate(p);
  double t = 0.0, total = 0.0;
  // The cap on crossings ends the walk even if the ray keeps finding edges; the sum so far is then
  // returned.
  for (int crossing = 0; crossing < 64; ++crossing) {
    // The search starts just past the last crossing, so that the same edge is not found again.
    const auto hit = hull.arrangement.raycast(p, dir, t + 1e-6);
    const double next = hit ? geom::min_num(hit->t, d) : d;
    if (solid(face)) total += next - t;
    if (!hit || hit->t >= d) return total;
    face = hit->face;
    t = hit->t;
  }
  return total;
}

// The closed space of the hull a blast at p (hull frame) fills, with its
// confinement; none when it lies in armour, in a shut doorway, or in a
// space open to the outside.
std::optional<std::pair<std::vector<FaceId>, double>> blast_space(const Vehicle& v, const CrewLayout& layout,
                                                                  std::span<const double> openings, Vec2 p,
                                                                  double charge) {
  const Hull& hull = v.hull;
  const FaceId start = hull.arrangement.locate(p);
  if (start == 0 || (start < hull.face_material.size() && hull.face_material[start].value != 0)) return std::nullopt;
  // The openings decide whether a doorway joins spaces: one opened by no more than 1e-9 counts as
  // shut.
  const auto open = [&](std::size_t i) { return i < openings.size() && openings[i] > 1e-9; };
  for (std::size_t i = 0; i < v.doors.size(); ++i)
    if (!open(i) && std::find(v.doors[i].faces.begin(), v.doors[i].faces.end(), start) != v.doors[i].faces.end())
      return std::nullopt;
  std::vector<FaceId> space{start};
  const auto holds = [&](FaceId f) { return std::find(space.begin(), space.end(), f) != space.end(); };
  // Spreads through open doors until a full pass adds nothing. One pass is not enough, since a
  // door early in the list may touch the space only after a later door has extended it.
  for (bool grew = true; grew;) {
    grew = false;
    for (std::size_t i = 0; i < v.doors.size(); ++i) {
      if (!open(i)) continue;
      const CompiledDoor& d = v.doors[i];
      const bool touches = std::any_of(d.faces.begin(), d.faces.end(), holds) || holds(d.sides[0]) || holds(d.sides[1]);
      if (!touches) continue;
      for (FaceId f : d.faces)
        if (!holds(f)) space.push_back(f), grew = true;
      for (FaceId f : d.sides)
        if (!holds(f)) space.push_back(f), grew = true;
    }
  }
  double area = 0.0;
  for (FaceId f : space) {
    // One outside face reached through any open door voids the whole space, so opening a hatch to
    // the open air removes the confined blast altogether.
    if (f == 0 || (f < layout.outside.size() && layout.outside[f])) return std::nullopt;
    if (f < hull.arrangement.faces.size()) area += hull.arrangement.faces[f].net_area;
  }
  // The second value is the threshold a draw must reach for the blast to harm. A charge of 0.06 in
  // an area of 1.0 gives exp(-0.06 / 0.06), about 0.37; a larger charge lowers it and a larger
  // space raises it. The bound of 1.0 keeps the divisor above zero for tiny spaces.
  return std::pair{std::move(space), maths::exp(-charge / (0.03 * geom::max_num(2.0 * area, 1.0)))};
}

// Shoelace sum in which j trails i and starts at the last corner, closing the loop. The absolute
// value makes the winding order irrelevant, and an empty outline gives 0.
double polygon_area(std::span<const Vec2> poly) {
  double twice = 0.0;
  for (std::size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) twice += geom::cross(poly[j], poly[i]);
  return std::fabs(twice) * 0.5;
}

}  // namespace

geom::Box Unit::solid_outline() const {
  if (cleared) return {Vec2{far_away, far_away}, Vec2{far_away, far_away}, Vec2{far_away, far_away}, Vec2{far_away, far_away}};
  return quad();
}

// Expects a valid index of a member not yet counted as dead: it checks neither, and each call
// lowers the crew count and adds a casualty.
void Unit::lose_member(std::size_t k) {
  CrewMember& m = crew_members[k];
  m.health = 0.0;
  m.state = MemberState::dead;
  m.task = Task{};
  m.goal.reset();
  m.path.clear();
  m.legs.clear();
  m.planned.clear();
  m.carrying.reset();
  crew = crew > 0 ? crew - 1 : 0;
  stores.casualties += 1;
}

// Returns true only when this call kills the member. The negated comparisons also turn away a NaN
// amount or health.
bool Unit::hurt_member(std::size_t k, double amount) {
  amount /= hardy_divisor(*this);
  if (k >= crew_members.size() || !(amount > 0.0) || !(crew_members[k].health > 0.0)) return false;
  crew_members[k].health -= amount;
  if (crew_members[k].health > death) return false;
  lose_member(k);
  return true;
}

void World::harm_crew(std::span<const TraceSegment> segments, std::span<const crew::Burst> bursts,
                      std::uint64_t seed) {
  std::vector<CrewHit> hits;
  std::vector<Vec2> at;  // members in the world
  for (std::size_t ui = 0; ui < units.size(); ++ui) {
    Unit& u = units[ui];
    if (u.cleared) continue;
    if (std::none_of(u.crew_members.begin(), u.crew_members.end(), [](const CrewMember& m) { return m.health > 0.0; }))
      continue;
    // Mixing in the unit's index gives each unit its own sequence, so draws made for one unit
    // don't shift those of another. Within a unit the order of draws matters: an added or skipped
    // draw changes the later ones.
    SplitMix64 draws{(ui * SplitMix64::gamma) ^ (seed ^ 0xc2e3)};
    const geom::Box outline = u.solid_outline();
    const Aabb box = Aabb::of(outline);
    hits.clear();
    at.clear();
    // Dead members are included so that indices here match those of crew_members.
    for (const CrewMember& m : u.crew_members) at.push_back(u.pose.to_world(m.pos));

    // Pieces passing members in the open.
    for (const TraceSegment& s : segments) {
      if (s.medium.value != 0) continue;
      // The margin equals the hit radius used below, so a piece passing just outside the box can
      // still reach a member at its edge.
      if (geom::max_num(s.a.x, s.b.x) < box.min.x - 0.25 || geom::min_num(s.a.x, s.b.x) > box.max.x + 0.25 ||
          geom::max_num(s.a.y, s.b.y) < box.min.y - 0.25 || geom::min_num(s.a.y, s.b.y) > box.max.y + 0.25)
        continue;
      const Vec2 ab = s.b - s.a;
      const double ll = geom::dot(ab, ab);
      for (std::size_t k = 0; k < u.crew_members.size(); ++k) {
        if (!(u.crew_members[k].health > 0.0)) continue;
        const Vec2 q = at[k];
        // The nearest point of the segment to the member, as a fraction of its length; a segment
        // of almost no length uses its start, avoiding a division by zero.
        const double t = ll <= 1e-18 ? 0.0 : std::clamp(geom::dot(q - s.a, ab) / ll, 0.0, 1.0);
        if (!(geom::length(q - (s.a + ab * t)) < 0.25)) continue;
        double harm = 2.0;
        if (s.kind != ProjectileKind::Jet) {
          const double v = s.speed0 + t * (s.speed1 - s.speed0);
          // Kinetic energy at the nearest point, with the first 80 doing no harm: mass 0.01 at
          // speed 200 has energy 200 and gives 0.15.
          harm = (0.5 * s.mass * v * v - 80.0) / 800.0;
        }
        if (!(harm > 0.0)) continue;
        const auto known = std::find_if(hits.begin(), hits.end(), [&](const CrewHit& h) {
          return h.member == k && h.projectile == s.projectile;
        });
        if (known != hits.end()) {
          known->harm = geom::max_num(known->harm, harm);
          continue;
        }
        if (s.kind == ProjectileKind::Fragment || s.kind == ProjectileKind::Spall) {
          const double draw = draws.unit();
          hits.push_back({k, s.projectile, draw < 0.3 ? harm : 0.0});
        } else {
          hits.push_back({k, s.projectile, harm});
        }
      }
    }

    // Blasts: the direct blast where nothing shields, and the confined
    // blast of a closed space at any distance.
    const Vehicle& v = u.vehicle;
    const std::vector<double> openings = bursts.empty() ? std::vector<double>{} : u.door_openings();
    for (const crew::Burst& burst : bursts) {
      const double c = burst.charge;
      // The direct blast reaches the cube root of the charge: 0.125 reaches 0.5, and 8 reaches 2.
      const double r = maths::cbrt(c);
      if (burst.pos.x < box.min.x - r || burst.pos.x > box.max.x + r || burst.pos.y < box.min.y - r ||
          burst.pos.y > box.max.y + r)
        continue;
      const Vec2 p = u.pose.to_local(burst.pos);
      const CrewLayout& layout = crew::layout(v);
      const auto space = blast_space(v, layout, openings, p, c);
      const TurretFloor* turret = nullptr;
      double turret_confinement = 1.0;
      for (const TurretFloor& f : layout.floors) {
        if (!f.crewed || !f.enclosed || f.mount >= v.mounts.size()) continue;
        // The outline is stored in the turret's own frame, so the burst is turned back by the
        // current angle, or by the centre of the traverse if the unit has no state for that mount.
        const double angle = f.mount < u.mounts.size() ? u.mounts[f.mount].angle : v.mounts[f.mount].traverse.centre;
        const Vec2 local = (p - v.mounts[f.mount].pivot).rotated(-angle);
        if (!geom::point_in_outline(local, f.outline)) continue;
        turret = &f;
        turret_confinement = maths::exp(-c / (0.03 * geom::max_num(2.0 * polygon_area(f.outline), 0.5)));
        break;
      }
      for (std::size_t k = 0; k < u.crew_members.size(); ++k) {
        const CrewMember& m = u.crew_members[k];
        if (!(m.health > 0.0)) continue;
        double harm = 0.0;
        const double d = geom::length(m.pos - p);
        if (d < r) {
          double shield = door_shielding(v, openings, p, m.pos);
          // Armour is measured only when the doors alone don't shield, and the two add up: 0.01 of
          // door and 0.015 of armour together stop the blast.
          if (shield < 0.02) shield += armour_between(v.hull, p, m.pos);
          // Falls off linearly from 2.0 at the burst to nothing at r: with r 1.0 and distance 0.25
          // the harm is 1.5.
          if (shield < 0.02) harm = 2.0 * (1.0 - d / r);
        }
        // The draw stands last in the condition, so only members inside the space use one up.
        // Members aboard a mount are left to the turret test, so a burst costs a member at most
        // one draw. Confined harm replaces the direct harm.
        if (space && !m.aboard) {
          const FaceId face = v.hull.arrangement.locate(m.pos);
          if (std::find(space->first.begin(), space->first.end(), face) != space->first.end() &&
              draws.unit() >= space->second)
            harm = 2.0;
        }
        if (turret && m.aboard && m.aboard->mount == turret->mount && draws.unit() >= turret_confinement) harm = 2.0;
        // Blast entries are never merged, so the harm of several bursts adds up.
        if (harm > 0.0) hits.push_back({k, blast_projectile, harm});
      }
    }

    // Applying the hits gathered over the whole shot.
    std::erase_if(hits, [&](const CrewHit& h) { return !(h.harm > 0.0) || !(u.crew_members[h.member].health > 0.0); });
    if (hits.empty()) continue;
    // Taken before any harm is applied, so that the knock-out line is logged only by the shot that
    // causes it.
    const bool was_out = u.is_knocked_out();
    const double divisor = hardy_divisor(u);
    std::vector<std::uint8_t> wounded(u.crew_members.size(), 0);
    std::size_t killed = 0;
    for (const CrewHit& h : hits) {
      CrewMember& m = u.crew_members[h.member];
      // A member killed by an earlier entry is passed over, which keeps lose_member to one call
      // per death.
      if (!(m.health > 0.0)) continue;
      m.health -= h.harm / divisor;
      if (m.health > death) {
        wounded[h.member] = 1;
      } else {
        u.lose_member(h.member);
        ++killed;
        // Someone wounded and then killed by the same shot counts only as killed: health 1.0 with
        // hits of 0.4 and 0.9 at divisor 1.0 goes to 0.6, then below zero.
        wounded[h.member] = 0;
      }
    }
    const auto hurt = static_cast<std::size_t>(std::count(wounded.begin(), wounded.end(), 1));
    std::string line;
    if (killed == 0) line = fmt::format("{}: {} crew wounded", u.name, hurt);
    else if (u.crew > 0) line = fmt::format("{}: {} crew killed{}", u.name, killed, hurt ? fmt::format(", {} wounded", hurt) : "");
    else line = fmt::format("{}: the whole crew is dead", u.name);
    log.push_back({time, std::move(line)});
    if (!was_out && u.is_knocked_out()) log.push_back({time, u.name + " is knocked out"});
  }
}

}  // namespace sim

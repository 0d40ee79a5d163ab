// Planning a crew member's walk: a path on the hull floor for a vehicle
// without crewed turret floors, a walk of legs over the hull and the turret
// floors at their present angles otherwise. Every failure is an empty walk;
// the member then stands still until something makes him plan again.

#include <cmath>

#include "sim/core/maths.hpp"
#include "sim/aboard/helpers.hpp"
#include "sim/crew/layout.hpp"
#include "sim/nav/door_rules.hpp"
#include "sim/nav/floors.hpp"

namespace sim {

namespace {

// Where the other able members will stand: the end of their remaining walk,
// else where they are. On one floor a walk's end is its path's last corner;
// across floors, the last point of the whole walk in the hull frame.
std::vector<Vec2> others_spots(const Unit& u, std::size_t i, bool across) {
  std::vector<Vec2> out;
  for (std::size_t j = 0; j < u.crew_members.size(); ++j) {
    const CrewMember& o = u.crew_members[j];
    if (j == i || !(o.health > 0.0)) continue;
    if (across) {
      const std::vector<Vec2> walk = u.member_path_world(j);
      out.push_back(walk.empty() ? o.pos : walk.back());
    } else {
      out.push_back(o.path.empty() ? o.pos : o.path.back());
    }
  }
  return out;
}

bool clear_of(Vec2 c, std::span<const Vec2> spots) {
  for (const Vec2& s : spots)
    if (!(geom::length(c - s) >= 0.4)) return false;
  return true;
}

bool hazard_at(const NavGrid& g, Vec2 p) {
  const std::size_t c = g.cell_at(p);
  return c != nav::NO_CELL && c < g.hazard.size() && g.hazard[c] != 0;
}

// Even-odd crossing test of a point against a polygon.
bool inside(Vec2 q, std::span<const Vec2> outline) {
  bool in = false;
  for (std::size_t a = 0, b = outline.size() - 1; a < outline.size(); b = a++) {
    const Vec2 p = outline[a], r = outline[b];
    if ((q.y < p.y) != (q.y < r.y) && q.x < (r.x - p.x) * ((q.y - p.y) / (r.y - p.y)) + p.x) in = !in;
  }
  return !outline.empty() && in;
}

std::pair<Vec2, Vec2> widened(const Shape& s) {
  auto [lo, hi] = s.bounds();
  return {lo - Vec2{0.6, 0.6}, hi + Vec2{0.6, 0.6}};
}

void drop_first_in_sight(const NavGrid& g, Vec2 from, std::vector<Vec2>& path) {
  if (path.size() > 1 && g.line_of_sight(from, path[1])) path.erase(path.begin());
}

}  // namespace

std::vector<Vec2> Unit::plan(const CrewLayout& layout, std::size_t i, const crew::Goal& goal) const {
  if (i >= crew_members.size()) return {};
  const CrewMember& m = crew_members[i];
  const NavGrid& g = layout.hull;
  if (const auto* p = std::get_if<crew::Goal::Point>(&goal.value)) {
    if (geom::length(m.pos - p->at) <= 0.05) return {};
  } else if (const auto* n = std::get_if<crew::Goal::Near>(&goal.value)) {
    if (crew::distance_to(vehicle, n->thing, m.pos) <= 0.6) return {};
  }
  const std::size_t start = g.nearest_floor(m.pos, 0.4);
  if (start == nav::NO_CELL) return {};
  const NavGrid::DoorCost doors_cost = nav::play_door_cost(vehicle.doors, doors);
  std::vector<Vec2> path;
  if (const auto* p = std::get_if<crew::Goal::Point>(&goal.value)) {
    const std::optional<std::uint32_t> piece =
        g.piece[start] != nav::NONE ? std::optional<std::uint32_t>{g.piece[start]} : std::nullopt;
    const std::size_t end = g.nearest_floor(p->at, 0.3, piece);
    if (end == nav::NO_CELL) return {};
    const Vec2 target = g.centre(end);
    const NavGrid::GoalTest test = [target](Vec2 c) { return geom::length(c - target) <= 1e-9; };
    const auto cells =
        g.search_tiers(start, std::span<const NavGrid::GoalTest>(&test, 1), doors_cost, NavGrid::Rect{target, target});
    if (!cells) return {};
    path = g.straighten(*cells);
    path.push_back(p->at);
  } else if (const auto* n = std::get_if<crew::Goal::Near>(&goal.value)) {
    const std::vector<Vec2> others = others_spots(*this, i, false);
    const std::optional<Shape> shape = crew::shape(vehicle, n->thing);
    if (!shape) return {};
    const auto box = widened(*shape);
    // The tiers nest and the search asks every tier of one cell in turn:
    // the reach keeps its last answer, which a pure test gives again.
    struct LastReach {
      bool asked = false;
      Vec2 at;
      bool value = false;
    } last;
    const NavGrid::GoalTest reach = [&](Vec2 c) {
      if (last.asked && c.x == last.at.x && c.y == last.at.y) return last.value;
      last = {true, c, shape->distance(c) <= 0.6};
      return last.value;
    };
    const NavGrid::GoalTest safe = [&](Vec2 c) { return reach(c) && !hazard_at(g, c); };
    const NavGrid::GoalTest clear = [&](Vec2 c) { return safe(c) && clear_of(c, others); };
    std::vector<NavGrid::GoalTest> tiers;
    if (g.any_floor(box, clear)) tiers.push_back(clear);
    if (g.any_floor(box, safe)) tiers.push_back(safe);
    tiers.push_back(reach);
    // Every cell within 0.6 of the shape lies in the widened box, unless a
    // polygon's margin takes from its distance.
    const auto* polygon = std::get_if<Shape::Polygon>(&shape->value);
    const bool boxed = std::isfinite(box.first.x) && std::isfinite(box.first.y) && std::isfinite(box.second.x) &&
                       std::isfinite(box.second.y) && !(polygon && !(polygon->margin >= 0.0));
    const auto cells = g.search_tiers(start, tiers, doors_cost, boxed ? std::optional<NavGrid::Rect>(box) : std::nullopt);
    if (!cells) return {};
    path = g.straighten(*cells);
  } else {
    return {};
  }
  drop_first_in_sight(g, m.pos, path);
  return path;
}

void Unit::replan(const CrewLayout& layout, const Floors* floors, std::size_t i, const std::optional<crew::Goal>& goal) {
  if (i >= crew_members.size()) return;
  ++crew_nav.plans;
  std::vector<Vec2> path;
  std::vector<crew::Leg> legs;
  std::vector<double> planned;
  if (goal && !floors) {
    path = plan(layout, i, *goal);
  } else if (goal && floors && !goal_met_by(crew_members[i], *goal, 0.0)) {
    const CrewMember& m = crew_members[i];
    const Floors& f = *floors;
    const auto start = f.start(m.aboard, m.pos, 0.4);
    std::vector<Floors::GoalTest> tiers;
    std::optional<std::pair<std::size_t, Vec2>> end;  // (leg floor kind: 0 hull, 1 turret; the end point)
    // The floor number of mount m's posed floor, or none.
    const auto floor_of = [&](std::size_t mount) -> std::optional<std::size_t> {
      for (std::size_t k = 0; k < f.floors.size(); ++k)
        if (f.floors[k].floor->mount == mount) return k + 1;
      return std::nullopt;
    };
    // What the goal tests below read; they run after this block, in route_tiers.
    std::vector<Vec2> others;
    std::optional<std::size_t> rides;
    std::optional<Shape> outline;
    std::optional<Shape> local;
    const Thing::Mount* mount_thing = nullptr;
    // The tiers nest (each asks the one below first) and the search asks
    // every tier of one cell in turn: the two costly tests keep their last
    // answer, which a pure test gives again.
    struct LastAnswer {
      bool asked = false;
      std::size_t floor = 0;
      Vec2 at;
      bool value = false;
      bool same(std::size_t fl, Vec2 c) const { return asked && fl == floor && c.x == at.x && c.y == at.y; }
      bool keep(std::size_t fl, Vec2 c, bool v) {
        asked = true;
        floor = fl;
        at = c;
        value = v;
        return v;
      }
    };
    LastAnswer last_reach, last_uncovered;
    std::vector<std::pair<double, double>> back, ahead;  // per posed floor: sine and cosine of minus and plus its angle
    bool ok = start.has_value();
    if (ok) {
      if (const auto* a = std::get_if<Aboard>(&goal->value)) {
        const auto k = floor_of(a->mount);
        const std::size_t cell = k ? f.grid(*k).nearest_floor(a->at, 0.3) : nav::NO_CELL;
        if (!k || cell == nav::NO_CELL) {
          ok = false;
        } else {
          const Vec2 target = f.grid(*k).centre(cell);
          const std::size_t floor = *k;
          tiers.push_back([floor, target](std::size_t fl, Vec2 c) { return fl == floor && geom::length(c - target) <= 1e-9; });
          end = std::pair{std::size_t{1}, a->at};
        }
      } else if (const auto* p = std::get_if<crew::Goal::Point>(&goal->value)) {
        Vec2 spot = p->at;
        if (f.hull->nearest_floor(spot, 0.08) == nav::NO_CELL) {
          const std::size_t c = f.hull->nearest_floor(spot, 1.5);
          if (c != nav::NO_CELL) spot = f.hull->centre(c);
        }
        const std::size_t cell = f.hull->nearest_floor(spot, 0.3);
        if (cell == nav::NO_CELL) {
          ok = false;
        } else {
          const Vec2 target = f.hull->centre(cell);
          tiers.push_back([target](std::size_t fl, Vec2 c) { return fl == 0 && geom::length(c - target) <= 1e-9; });
          end = std::pair{std::size_t{0}, spot};
        }
      } else {
        const Thing& thing = std::get<crew::Goal::Near>(goal->value).thing;
        others = others_spots(*this, i, true);
        rides = crew::carrying_mount(vehicle, thing);
        if (rides && !layout.crewed_floor(*rides)) rides.reset();
        outline = crew::shape(vehicle, thing);
        if (rides) local = nav::local_shape(vehicle, thing);
        mount_thing = std::get_if<Thing::Mount>(&thing.value);
        const auto reach_anew = [&, rides](std::size_t fl, Vec2 c) {
          if (fl >= 1) {
            if (fl - 1 >= f.floors.size()) return false;
            const std::size_t m = f.floors[fl - 1].floor->mount;
            if (rides && *rides == m) return local && local->distance(c) <= 0.6;
            return mount_thing && mount_thing->index == m;
          }
          if (rides) return false;
          return outline && outline->distance(c) <= 0.6;
        };
        const auto reach = [&, reach_anew](std::size_t fl, Vec2 c) {
          return last_reach.same(fl, c) ? last_reach.value : last_reach.keep(fl, c, reach_anew(fl, c));
        };
        // Each posed floor's turn worked out once, not per cell: the same
        // products Vec2::rotated and Pose::to_world make, so the same bits.
        for (const PosedFloor& pf : f.floors) {
          back.push_back({maths::sin(-pf.pose.angle), maths::cos(-pf.pose.angle)});
          ahead.push_back({maths::sin(pf.pose.angle), maths::cos(pf.pose.angle)});
        }
        const auto uncovered_anew = [&, reach](std::size_t fl, Vec2 c) {
          if (!reach(fl, c)) return false;
          if (fl != 0) return true;
          for (std::size_t k = 0; k < f.floors.size(); ++k) {
            const PosedFloor& pf = f.floors[k];
            if (pf.floor->radius < geom::length(c - pf.pose.pos)) continue;
            const Vec2 d = c - pf.pose.pos;
            const auto [s, co] = back[k];
            if (inside({(d.x * co) - (d.y * s), (d.y * co) + (d.x * s)}, pf.floor->outline)) return false;
          }
          return true;
        };
        const auto uncovered = [&, uncovered_anew](std::size_t fl, Vec2 c) {
          return last_uncovered.same(fl, c) ? last_uncovered.value
                                            : last_uncovered.keep(fl, c, uncovered_anew(fl, c));
        };
        const auto safe = [&, uncovered](std::size_t fl, Vec2 c) {
          return uncovered(fl, c) && !hazard_at(f.grid(fl), c);
        };
        const auto clear = [&, safe](std::size_t fl, Vec2 c) {
          if (!safe(fl, c)) return false;
          Vec2 v = c;
          if (fl != 0) {
            const auto [s, co] = ahead[fl - 1];
            const Vec2 pos = f.floors[fl - 1].pose.pos;
            v = {((c.x * co) - (c.y * s)) + pos.x, ((c.y * co) + (c.x * s)) + pos.y};
          }
          return clear_of(v, others);
        };
        // A tier some cell passes: a hull cell in the outline's box, else
        // any turret cell. The test is called as itself, not through a
        // std::function per cell. No hull cell reaches a thing a crewed
        // turret carries, and every tier asks the reach first, so the hull
        // is not asked then.
        const auto passable = [&](const auto& test) {
          if (outline && !rides && f.hull->any_floor_where(widened(*outline), [&](Vec2 c) { return test(0, c); }))
            return true;
          for (std::size_t k = 0; k < f.floors.size(); ++k)
            if (f.floors[k].floor->grid.any_floor_where(std::nullopt, [&](Vec2 c) { return test(k + 1, c); })) return true;
          return false;
        };
        if (passable(clear)) tiers.push_back(clear);
        if (passable(safe)) tiers.push_back(safe);
        if (passable(uncovered)) tiers.push_back(uncovered);
        tiers.push_back(reach);
      }
    }
    if (ok) {
      // No hull cell serves a goal aboard a turret or at a thing one carries.
      const bool hull_serves = !(std::holds_alternative<Aboard>(goal->value) || rides);
      const auto route =
          f.route_tiers(start->first, start->second, tiers, nav::play_door_cost(vehicle.doors, doors), hull_serves);
      if (route && !route->legs.empty()) {
        for (std::size_t k = 0; k < route->legs.size(); ++k)
          legs.push_back(crew::Leg{route->legs[k].mount, route->legs[k].path, k < route->climbs.size() && route->climbs[k]});
        if (end) legs.back().path.push_back(end->second);
        path = std::move(legs.front().path);
        legs.erase(legs.begin());
        const Vec2 from = m.aboard ? m.aboard->at : m.pos;
        drop_first_in_sight(f.grid(start->first), from, path);
        if (!legs.empty()) planned = mount_angles();
      }
    }
  }
  CrewMember& m = crew_members[i];
  const bool climb_goes_on = !legs.empty() && legs.front().climb && path.size() <= 1;
  m.path = std::move(path);
  m.legs = std::move(legs);
  m.planned = std::move(planned);
  if (!climb_goes_on) m.climbing = 0.0;
}

}  // namespace sim

#include "sim/automation/build.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <queue>
#include <tuple>

#include "sim/automation/cycle.hpp"
#include "sim/automation/reach.hpp"
#include "sim/automation/warnings.hpp"
#include "sim/core/maths.hpp"
#include "sim/core/minmax.hpp"
#include "sim/crew/layout.hpp"
#include "sim/fittings/door.hpp"
#include "sim/fittings/rack.hpp"
#include "sim/nav/door_rules.hpp"
#include "sim/core/angles.hpp"

namespace sim::automation {

namespace {

using std::numbers::pi;
// A loader takes a round from a stop this close without walking, m.
constexpr double hand_reach = 0.6;

using WallSpan = std::optional<std::span<const WallSegment>>;

// The smallest crossing parameter (from 1) of the segment p -> p + d with the walls.
double first_crossing(Vec2 p, Vec2 d, std::span<const WallSegment> walls) {
  double best = 1.0;
  for (const auto& [a, b] : walls) {
    const Vec2 e = b - a, w = a - p;
    const double den = geom::cross(d, e);
    if (std::fabs(den) < 1e-14) continue;
    const double t = geom::cross(w, e) / den, u = geom::cross(w, d) / den;
    if (u >= 0.0 && u <= 1.0 && t >= 0.0 && t <= 1.0 && t < best) best = t;
  }
  return best;
}

// The nearest crossing (t >= 0, unit direction) of a ray with the segments.
double ray_to(Vec2 p, Vec2 d, std::span<const WallSegment> walls, double limit) {
  double best = limit;
  for (const auto& [a, b] : walls) {
    const Vec2 e = b - a, w = a - p;
    const double den = geom::cross(d, e);
    if (std::fabs(den) < 1e-14) continue;
    const double t = geom::cross(w, e) / den, u = geom::cross(w, d) / den;
    if (u >= 0.0 && u <= 1.0 && t >= 0.0 && t < best) best = t;
  }
  return best;
}

Vec2 along(double bearing, double distance) { return Vec2{maths::cos(bearing), maths::sin(bearing)} * distance; }

struct Place {
  Spot spot;
  double bearing;
  double distance;
};

// Whether the arm's hand can come near the gun's breech at some angle of its
// mount: the breech never stands further from the pivot than its offset and
// its length, nor the hand from the arm's pivot than its reach.
bool may_reach(const LoaderArm& arm, const CompiledGun& g, Vec2 pivot) {
  const double breech = geom::length(g.offset) + std::fabs(g.gun.breech_length);
  return !(geom::length(arm.pos - pivot) > arm.reach + breech + 0.01);
}

void sweep_breech(const Vehicle& v, std::size_t a, std::size_t g, std::span<const double> rest,
                  std::span<const WallSegment> rest_walls, ArmReach& out, Work& work) {
  const LoaderArm& arm = v.arms[a];
  const std::size_t m = v.guns[g].mount;
  if (m >= v.mounts.size() || !work.take(1)) return;
  // Far out of reach: no angle touches, with walls or without.
  if (!may_reach(arm, v.guns[g], v.mounts[m].pivot)) return;
  const Traverse& tr = v.mounts[m].traverse;
  const double lo = tr.full_circle ? -pi : -tr.room_neg;
  const double hi = tr.full_circle ? pi : tr.room_pos;
  const double degrees = std::ceil((hi - lo) * 180.0 / pi);
  const std::size_t n = degrees >= 1.0 ? (degrees <= 360.0 ? static_cast<std::size_t>(degrees) : 360) : 1;
  std::vector<double> angles(rest.begin(), rest.end());
  struct Hit {
    double offset, bearing, distance;
  };
  std::vector<Hit> hits;
  bool always = true;
  std::optional<Vec2> blocked;
  for (std::size_t k = 0; k <= n; ++k) {
    const double offset = lo + static_cast<double>(k) * (hi - lo) / static_cast<double>(n);
    angles[m] = tr.centre + offset;
    // The walls at this angle, the touch through them and, once, without.
    if (!work.take(3 * (rest_walls.size() + 1))) return;
    const std::vector<WallSegment> walls = v.boom_walls(angles);
    if (const auto t = v.arm_touch_with(a, Spot::breech(g), angles, std::span<const WallSegment>(walls))) {
      hits.push_back({offset, t->bearing, t->distance});
      continue;
    }
    always = false;
    if (blocked) continue;
    if (const auto t = v.arm_touch_with(a, Spot::breech(g), angles, std::nullopt)) {
      const Vec2 d = along(t->bearing, t->distance);
      blocked = arm.pos + d * first_crossing(arm.pos, d, walls);
    }
  }
  if (hits.empty()) {
    if (blocked) out.blocked.push_back({Spot::breech(g), *blocked});
    return;
  }
  BreechCover c;
  c.gun = g;
  c.from = hits.front().offset;
  c.to = hits.back().offset;
  c.always = always;
  const auto at_rest = v.arm_touch_with(a, Spot::breech(g), rest, rest_walls);
  c.at_rest = at_rest.has_value();
  if (at_rest) {
    c.bearing = at_rest->bearing;
    c.distance = at_rest->distance;
  } else {
    const Hit* nearest = &hits.front();
    for (const Hit& h : hits)
      if (std::fabs(h.offset) < std::fabs(nearest->offset)) nearest = &h;
    c.bearing = nearest->bearing;
    c.distance = nearest->distance;
  }
  out.breeches.push_back(c);
}

// The steps of one touch test: each point tried against each wall; a rack
// missed by its nearest points is tried at samples 5 cm apart round its outline.
std::uint64_t touch_steps(const Vehicle& v, const Spot& s, std::span<const double> rest, std::size_t walls) {
  std::uint64_t points = 3;
  if (const auto* r = std::get_if<Spot::Rack>(&s.value); r && r->rack < v.racks.size()) {
    const std::array<Vec2, 4> c = v.rack_outline(r->rack, rest);
    for (std::size_t i = 0; i < 4; ++i) {
      const double steps = std::ceil(geom::length(c[(i + 1) % 4] - c[i]) / 0.05);
      points += steps >= 1.0 && steps <= 1e5 ? static_cast<std::uint64_t>(steps) : 1;
    }
  }
  return 2 * points * (walls + 1);
}

ArmReach arm_reach(const Vehicle& v, std::size_t a, std::span<const double> rest,
                   std::span<const WallSegment> walls, Work& work) {
  const LoaderArm& arm = v.arms[a];
  ArmReach out;
  if (!work.take(1)) return out;
  std::vector<Spot> targets;
  for (std::size_t r = 0; r < v.racks.size(); ++r) targets.push_back(Spot::rack(r));
  for (std::size_t i = 0; i < v.rails.size(); ++i)
    for (std::size_t j = 0; j < v.rails[i].stop_distances.size(); ++j) targets.push_back(Spot::stop(i, j));
  for (std::size_t b = 0; b < v.arms.size(); ++b)
    if (b != a) targets.push_back(Spot::arm(b));
  for (const Spot& s : targets) {
    if (!work.take(touch_steps(v, s, rest, walls.size()))) return out;
    if (const auto t = v.arm_touch_with(a, s, rest, walls)) {
      out.touches.push_back({s, t->bearing, t->distance});
    } else if (const auto free = v.arm_touch_with(a, s, rest, std::nullopt)) {
      const Vec2 d = along(free->bearing, free->distance);
      out.blocked.push_back({s, arm.pos + d * first_crossing(arm.pos, d, walls)});
    }
  }
  for (std::size_t g = 0; g < v.guns.size(); ++g) sweep_breech(v, a, g, rest, walls, out, work);

  std::vector<Place> places;
  for (const ArmReach::Touch& t : out.touches) places.push_back({t.spot, t.bearing, t.distance});
  for (const BreechCover& c : out.breeches) places.push_back({Spot::breech(c.gun), c.bearing, c.distance});
  for (const Place& p : places) {
    if (!work.take(1 + v.doors.size())) return out;
    auto doors = v.doors_across(arm.pos, arm.pos + along(p.bearing, p.distance));
    if (!doors.empty()) out.boom_doors.push_back({p.spot, std::move(doors)});
  }
  const bool full = arm.arc >= full_circle;
  for (std::size_t i = 0; i < places.size(); ++i)
    for (std::size_t j = i + 1; j < places.size(); ++j) {
      if (!work.take(1 + walls.size() + 4 * v.doors.size())) return out;
      const Place &p = places[i], &q = places[j];
      double r = geom::min_num(geom::min_num(arm.rating().pedestal_half_width, p.distance), q.distance) - 0.002;
      if (!(r > 0.0)) r = 0.0;
      const double swing =
          full ? wrap(q.bearing - p.bearing) : wrap(q.bearing - arm.facing) - wrap(p.bearing - arm.facing);
      if (std::fabs(swing) < 1e-9) continue;
      const bool cut = std::any_of(walls.begin(), walls.end(), [&](const WallSegment& w) {
        return door::segment_meets_pie(arm.pos, r, p.bearing, swing, w.first, w.second);
      });
      if (cut) {
        out.blocked_swings.push_back({p.spot, q.spot});
        continue;
      }
      auto doors = v.doors_in_pie(arm.pos, r, p.bearing, swing);
      if (!doors.empty()) out.swing_doors.push_back({p.spot, q.spot, std::move(doors)});
    }

  std::vector<WallSegment> door_edges;
  for (const CompiledDoor& d : v.doors)
    for (std::size_t k = 0; k < 4; ++k) door_edges.push_back({d.quad[k], d.quad[(k + 1) % 4]});
  const double start = full ? 0.0 : arm.facing - arm.arc * 0.5;
  const double span = full ? two_pi : arm.arc;
  const double steps = std::ceil(span / (3.0 * pi / 180.0));
  const std::size_t n = steps >= 1.0 ? static_cast<std::size_t>(geom::min_num(steps, 1e4)) : 1;
  const std::size_t rays = full ? n : n + 1;
  if (!work.take(rays * (1 + walls.size() + door_edges.size()))) return out;
  for (std::size_t k = 0; k < rays; ++k) {
    const double bearing = start + static_cast<double>(k) * span / static_cast<double>(n);
    const Vec2 d{maths::cos(bearing), maths::sin(bearing)};
    const double to_wall = ray_to(arm.pos, d, walls, arm.reach);
    out.profile.push_back({bearing, to_wall, ray_to(arm.pos, d, door_edges, to_wall)});
  }
  return out;
}

// The stretch of the rail inside each door it passes.
std::vector<RailDoor> rail_doors(const Vehicle& v, const CompiledRail& rail) {
  std::vector<RailDoor> out;
  const auto& pts = rail.rail.points;
  if (pts.size() < 2) return out;
  for (std::size_t d = 0; d < v.doors.size(); ++d) {
    const auto& q = v.doors[d].quad;
    double area = 0.0;
    for (std::size_t k = 0; k < 4; ++k) area += geom::cross(q[k], q[(k + 1) % 4]);
    const double side = area < 0.0 ? -1.0 : 1.0;
    std::optional<double> from, to;
    double s0 = 0.0;
    for (std::size_t i = 1; i < pts.size(); ++i) {
      const Vec2 a = pts[i - 1], seg = pts[i] - a;
      const double len = geom::length(seg);
      double t0 = 0.0, t1 = 1.0;
      bool empty = false;
      for (std::size_t k = 0; k < 4 && !empty; ++k) {
        const Vec2 e = q[(k + 1) % 4] - q[k];
        // Inside is to the left of each edge for counter-clockwise corners.
        const double at = side * geom::cross(e, a - q[k]);
        const double rate = side * geom::cross(e, seg);
        if (std::fabs(rate) < 1e-15) {
          if (at < 0.0) empty = true;
          continue;
        }
        const double t = -at / rate;
        if (rate > 0.0) t0 = geom::max_num(t0, t);
        else t1 = geom::min_num(t1, t);
        if (t0 > t1) empty = true;
      }
      if (!empty) {
        const double in = s0 + t0 * len, out_at = s0 + t1 * len;
        if (!from || in < *from) from = in;
        if (!to || out_at > *to) to = out_at;
      }
      s0 += len;
    }
    if (from && to && *to - *from > 0.0001) out.push_back({d, *from, *to});
  }
  return out;
}

// Whether the gun is loaded by hand quickly enough to be worth a chain.
bool searched(const Gun& gun) {
  if (std::holds_alternative<Feed::Autoloader>(gun.feed.value)) return false;
  const double c = gun.caliber;
  return !(mount::loading_time(c, 16000.0 * c * c * c) < 0.5);
}

// The distinct stowed rounds of a gun, in the order it fires them.
std::vector<const Shell*> stowed_rounds(const Vehicle& v, std::size_t g) {
  std::vector<const Shell*> out;
  for (const Shell& s : v.guns[g].rounds) {
    if (std::any_of(out.begin(), out.end(), [&](const Shell* k) { return k->name == s.name; })) continue;
    const bool stowed = std::any_of(v.racks.begin(), v.racks.end(), [&](const CompiledRack& rack) {
      return std::any_of(rack.rounds.begin(), rack.rounds.end(),
                         [&](const RackRound& e) { return e.second != 0 && e.first.name == s.name; });
    });
    if (stowed) out.push_back(&s);
  }
  return out;
}

CrewEstimator crew_estimator(const Vehicle& v, const CrewLayout& crew) {
  return [&v, &crew](std::size_t gun, const Shell& round) -> std::optional<CrewEstimate> {
    const auto e = crew.estimate_for(v, gun, round);
    if (!e) return std::nullopt;
    std::optional<std::size_t> rack;
    if (e->rack) rack = *e->rack;
    return CrewEstimate{rack, e->total, e->describe()};
  };
}

}  // namespace

HandPasses hand_passes(const Vehicle& v, const CrewLayout& crew, std::size_t gun) {
  Work work;
  return hand_passes(v, crew, gun, work);
}

HandPasses hand_passes(const Vehicle& v, const CrewLayout& crew, std::size_t gun, Work& work) {
  HandPasses out(v.rails.size());
  const std::optional<Vec2> spot = gun < crew.loader_spots.size() ? crew.loader_spots[gun] : std::nullopt;
  const NavGrid& grid = crew.hull;
  const auto door_cost = nav::design_door_cost(v.doors);
  // Every walk starts at the loader's cell, and a walk's cells come off the
  // heap in the same order whichever stop it is for (the stop only decides
  // where it ends): one walk is taken as far as the farthest stop needs, and
  // each stop's walk ends at the first cell taken off that reaches the stop.
  // A cell's cost and parent are final once it is taken off, as no step
  // costs less than nothing; should a door cost less, each stop walks anew.
  bool shared = true;
  for (std::size_t d = 0; d < v.doors.size(); ++d)
    if (const auto c = door_cost(d); c && *c < 0.0) shared = false;

  std::vector<std::uint8_t> pass, floor;
  std::vector<double> best;
  std::vector<std::size_t> parent;
  std::vector<std::uint32_t> stamp;  // a cell's cost and parent count only when it holds walk_no
  std::uint32_t walk_no = 0;
  std::vector<std::size_t> taken_off;  // the walk's cells in the order they came off the heap
  using Entry = std::pair<double, std::size_t>;
  std::priority_queue<Entry, std::vector<Entry>, std::greater<>> heap;
  std::size_t start = nav::NO_CELL;
  const auto cost_of = [&](std::size_t c) { return stamp[c] == walk_no ? best[c] : inf; };
  const auto set = [&](std::size_t c, double cost, std::size_t from) {
    stamp[c] = walk_no;
    best[c] = cost;
    parent[c] = from;
  };
  const auto begin_walk = [&]() {
    if (++walk_no == 0) {
      std::fill(stamp.begin(), stamp.end(), 0);
      walk_no = 1;
    }
    taken_off.clear();
    heap = decltype(heap){};
    set(start, 0.0, nav::NO_CELL);
    heap.push({0.0, start});
  };
  // Takes the next cell off the heap and walks on from it; false once the
  // heap is empty or the work is spent. Cramped cells are walked at 0.4 of
  // the pace.
  constexpr int steps[8][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, 1}, {1, -1}, {-1, 1}, {-1, -1}};
  const auto advance = [&]() {
    while (!heap.empty()) {
      // A cell taken off the heap looks at its eight neighbours and pushes some.
      if (!work.take(48)) return false;
      const auto [cost, c] = heap.top();
      heap.pop();
      if (cost > cost_of(c)) continue;
      taken_off.push_back(c);
      if (c != start && !pass[c]) return true;
      const auto col = static_cast<std::ptrdiff_t>(c % grid.cols), row = static_cast<std::ptrdiff_t>(c / grid.cols);
      for (const auto& st : steps) {
        const std::ptrdiff_t nc = col + st[0], nr = row + st[1];
        if (nc < 0 || nr < 0 || nc >= static_cast<std::ptrdiff_t>(grid.cols) ||
            nr >= static_cast<std::ptrdiff_t>(grid.rows))
          continue;
        const std::size_t next = static_cast<std::size_t>(nr) * grid.cols + static_cast<std::size_t>(nc);
        if (!floor[next]) continue;
        const bool diagonal = st[0] != 0 && st[1] != 0;
        if (diagonal) {
          const std::size_t side1 = static_cast<std::size_t>(row) * grid.cols + static_cast<std::size_t>(nc);
          const std::size_t side2 = static_cast<std::size_t>(nr) * grid.cols + static_cast<std::size_t>(col);
          if (!pass[side1] || !pass[side2]) continue;
        }
        double step = diagonal ? grid.cell * std::numbers::sqrt2 : grid.cell;
        if (next < grid.tier.size() && grid.tier[next] == 1) step /= 0.4;
        const std::uint16_t into = grid.door_of(next);
        if (into != nav::NO_DOOR && into != grid.door_of(c)) {
          const auto d = door_cost(into);
          if (!d) continue;
          step += *d;
        }
        if (cost + step < cost_of(next)) {
          set(next, cost + step, c);
          heap.push({best[next], next});
        }
      }
      return true;
    }
    return false;
  };

  for (std::size_t i = 0; i < v.rails.size(); ++i) {
    out[i].resize(v.rails[i].stop_distances.size());
    for (std::size_t j = 0; j < out[i].size(); ++j) {
      if (!spot || !work.take(1)) continue;
      const Thing stop{Thing::RailStop{i, j}};
      const std::optional<Shape> shape = crew::shape(v, stop);
      const auto reaches = [&](std::size_t c) { return shape && shape->distance(grid.centre(c)) <= hand_reach; };
      if (shape && shape->distance(*spot) <= hand_reach) {
        out[i][j] = {true, 0.0};
        continue;
      }
      const std::size_t from = grid.nearest_floor(*spot, 0.3);
      if (from == nav::NO_CELL || !grid.is_floor(from)) continue;
      const auto walked = [&](std::span<const std::size_t> walk) {
        const auto line = grid.straighten(walk);
        double carry = grid.walk_length(line);
        for (const std::size_t d : grid.doors_on(walk))
          if (const auto cost = door_cost(d)) carry += *cost;
        return HandPass{true, carry};
      };
      if (reaches(from)) {
        const std::size_t one[] = {from};
        out[i][j] = walked(one);
        continue;
      }
      if (stamp.empty()) {
        const std::size_t cells = grid.size();
        if (!work.take(1 + cells / 8)) continue;
        pass = grid.pass_mask();
        floor = grid.floor_mask();
        best.assign(cells, inf);
        parent.assign(cells, nav::NO_CELL);
        stamp.assign(cells, 0);
      }
      if (!shared || start != from) {
        start = from;
        begin_walk();
      }
      // The cells already taken off, then the walk taken on, until one reaches the stop.
      std::optional<std::size_t> goal;
      std::size_t k = 0;
      for (;; ++k) {
        if (k == taken_off.size() && !advance()) break;
        if (k >= taken_off.size()) break;
        // Each cell looked at is measured against the stop.
        if (!work.take(4)) break;
        if (taken_off[k] != start && reaches(taken_off[k])) {
          goal = taken_off[k];
          break;
        }
      }
      if (!goal || work.spent) continue;
      std::vector<std::size_t> walk;
      for (std::size_t c = *goal; c != nav::NO_CELL; c = parent[c]) walk.push_back(c);
      std::reverse(walk.begin(), walk.end());
      // Straightening tests a line from the last corner to each cell of the walk.
      if (!work.take(16 * walk.size() + walk.size() * walk.size())) continue;
      out[i][j] = walked(walk);
    }
  }
  return out;
}

AutomationLayout build(const Vehicle& v) {
  AutomationLayout out;
  const std::size_t guns = v.guns.size();
  if (v.arms.empty() && v.rails.empty()) {
    out.chains.resize(guns);
    out.hand_times.resize(guns);
    for (std::size_t g = 0; g < guns; ++g) out.estimates.push_back(estimate(out, v, g, crew_estimator(v, crew::layout(v))));
    return out;
  }
  const CrewLayout& crew = crew::layout(v);
  Work work;
  const std::vector<double> rest = v.rest_angles();
  const std::vector<WallSegment> walls = v.boom_walls(rest);
  for (std::size_t a = 0; a < v.arms.size(); ++a) out.reach.push_back(arm_reach(v, a, rest, walls, work));
  for (const CompiledRail& r : v.rails) out.rail_doors.push_back(rail_doors(v, r));
  for (std::size_t i = 0; i < v.rails.size(); ++i) {
    std::vector<StopReach> stops;
    for (std::size_t j = 0; j < v.rails[i].stop_distances.size(); ++j) {
      StopReach s;
      s.at = rail_point(v.rails[i].rail, v.rails[i].stop_distances[j]);
      for (std::size_t a = 0; a < out.reach.size(); ++a)
        if (touches(out.reach[a], Spot::stop(i, j))) s.arms.push_back(a);
      s.crew = !crew.reaching(v, Thing{Thing::RailStop{i, j}}).empty();
      stops.push_back(std::move(s));
    }
    out.stops.push_back(std::move(stops));
  }
  for (std::size_t g = 0; g < guns; ++g)
    out.chains.push_back(searched(v.guns[g].gun) ? gun_chains(out, v, g, hand_passes(v, crew, g, work), work)
                                                 : std::vector<Candidate>{});
  for (std::size_t g = 0; g < guns; ++g) {
    std::vector<std::pair<std::string, double>> times;
    if (!out.chains[g].empty())
      for (const Shell* s : stowed_rounds(v, g)) {
        const auto e = crew.estimate_for(v, g, *s);
        times.emplace_back(s->name, e ? e->total : inf);
      }
    out.hand_times.push_back(std::move(times));
  }
  const CrewEstimator by_hand = crew_estimator(v, crew);
  for (std::size_t g = 0; g < guns; ++g) out.estimates.push_back(estimate(out, v, g, by_hand));
  add_warnings(out, v, work);
  // Said last, so that the warnings found before it keep their order.
  if (work.spent)
    warn(out, Subject{Subject::Design{}}, incomplete, Vec2{},
         "the loader automation could not be worked out in full (too many arms, rails, racks and guns within "
         "reach of each other): some of its chains and warnings are missing");
  return out;
}

const AutomationLayout& layout(const Vehicle& v) { return v.automation([](const Vehicle& w) { return build(w); }); }

}  // namespace sim::automation

// Units that touch each other or an obstacle are sorted out after they have
// moved: contact impulses with friction and a little bounce change their
// velocities, small position corrections move overlapping bodies apart, and
// every centre of mass is kept inside the map's square. Wrecks take part as
// bodies twenty times lighter than they are, so live vehicles shove them
// aside; cleared units take no part; obstacles never move. Nothing carries
// over from one step to the next (no warm start).

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>

#include "sim/core/maths.hpp"
#include "sim/geom/contact.hpp"
#include "sim/world/world.hpp"

namespace sim {

namespace {

constexpr int impulse_rounds = 10;
constexpr int position_passes = 4;
constexpr double friction = 0.3;
constexpr double slop = 0.01;          // m of overlap left alone
constexpr double wreck_factor = 0.05;  // a wreck's mass counts this much

struct Mover {
  bool present = false;
  bool knocked = false;
  Vec2 centre;               // centre of mass, the unit's own frame
  double inv_mass = 0.0;
  double inv_inertia = 0.0;
  double radius = 0.0;       // from the unit's origin to its farthest hull corner
  geom::Box quad{};          // hull corners in the world, moved with the corrections
  Vec2 pos;                  // the unit's origin in the world, kept with its pose
  // The sine and cosine of the heading, which the corrections never change.
  double sin = 0.0, cos = 1.0;
  std::vector<std::size_t> candidates;  // obstacles near the quad
  // The quad's edges for the separating-axis test and its centre (as a box
  // and as a polygon), worked out when first asked for since it last moved.
  bool sided = false;
  std::array<geom::EdgeAxis, 4> sides{};
  Vec2 box_mid, polygon_mid;
};

struct Touch {
  std::size_t a = 0;
  std::optional<std::size_t> b;  // none for an obstacle
  Vec2 point;
  Vec2 normal;                   // the way a moves to separate
  Vec2 ra, rb;
  double normal_mass = 0.0;
  double tangent_mass = 0.0;
  double bounce = 0.0;
  double pn = 0.0, pt = 0.0;
};

// The pairs that can touch (see the contacts below).
struct Near {
  std::uint32_t a = 0, b = 0;
  // The push the contacts found, kept for the first pass of the position
  // corrections: until a body moves, its pair's push is the same.
  std::optional<std::optional<Vec2>> push;
  // The corrections of each body when the pair last moved nothing.
  std::uint32_t still_a = 0, still_b = 0;
  bool seen = false;
};

// A convex obstacle's edges for the separating-axis test, per candidate
// slot of a body: where they start in the list of all of them, the
// obstacle's centre, and whether they are worked out yet.
struct ObstacleSides {
  std::size_t first = 0;
  Vec2 mid;
  bool ready = false;
};

// What a step's collisions work in, kept by the thread so that a step in
// the steady state allocates nothing: every list is filled afresh.
struct Scratch {
  std::vector<Mover> bodies;
  std::vector<Near> near;
  std::vector<std::uint32_t> along;  // the present bodies by position along x
  std::vector<std::size_t> first_candidate;
  std::vector<std::optional<std::optional<Vec2>>> obstacle_push;
  std::vector<ObstacleSides> obstacle_sides;
  std::vector<geom::EdgeAxis> obstacle_axes;
  std::vector<Touch> touches, prepared;
  Contact found;
  std::vector<std::uint32_t> moves, obstacle_still;
  std::vector<double> drift;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> pair_still;
};

// Even-odd: across each edge whose ends lie strictly on either side of the
// point's height, left of the edge's crossing.
bool inside(Vec2 p, std::span<const Vec2> poly) {
  bool in = false;
  const std::size_t n = poly.size();
  for (std::size_t i = 0; i < n; ++i) {
    const Vec2 a = poly[(i + n - 1) % n];
    const Vec2 b = poly[i];
    if ((b.y > p.y) != (a.y > p.y) && p.x < (a.x - b.x) * (p.y - b.y) / (a.y - b.y) + b.x) in = !in;
  }
  return in;
}

// The nearest point of the polygon's border: edges in order, the closing
// edge last, the first of equally near ones.
Vec2 nearest_border(Vec2 q, std::span<const Vec2> poly) {
  const std::size_t n = poly.size();
  Vec2 best = q;
  double best_d = std::numeric_limits<double>::infinity();
  const auto edge = [&](Vec2 a, Vec2 b) {
    const Vec2 p = geom::closest_on_segment(q, a, b);
    const double d = geom::length(q - p);
    if (d < best_d) {
      best_d = d;
      best = p;
    }
  };
  for (std::size_t k = 1; k < n; ++k) edge(poly[k - 1], poly[k]);
  if (n > 0) edge(poly[n - 1], poly[0]);
  return best;
}

// p turned by the body's heading: Vec2::rotated's sums.
Vec2 turned(const Mover& body, Vec2 p) {
  return {(p.x * body.cos) - (p.y * body.sin), (p.y * body.cos) + (p.x * body.sin)};
}

Vec2 point_velocity(const Unit& u, Vec2 r) { return u.velocity + Vec2{-u.angular_velocity * r.y, u.angular_velocity * r.x}; }

void move(Unit& u, Mover& body, Vec2 by) {
  u.pose.pos += by;
  body.pos = u.pose.pos;
  for (Vec2& c : body.quad) c += by;
  body.sided = false;
}

const Mover& sided(Mover& body) {
  if (!body.sided) {
    geom::edge_axes(body.quad, body.sides);
    body.box_mid = geom::box_centre(body.quad);
    body.polygon_mid = geom::polygon_centre(body.quad);
    body.sided = true;
  }
  return body;
}

// geom::convex_mtv(a.quad, b.quad)
std::optional<Vec2> pair_mtv(Mover& a, Mover& b) {
  const Mover& p = sided(a);
  const Mover& q = sided(b);
  return geom::convex_mtv(p.quad, p.sides, p.box_mid, q.quad, q.sides, q.polygon_mid);
}

// One step's collisions: the world's units and obstacles, the obstacle
// index, the thread's lists, and what the position corrections keep
// between their passes. The steps run in their numbered order.
struct Collisions {
  // The pairs that can touch are those close enough on both axes with this
  // much room for the position corrections to move them. A pair left out
  // lies farther apart than this beyond its reach on some axis, so it
  // cannot be close until the bodies have moved that far in all; should
  // they (a deep overlap pushed apart), every pair is tested from then on.
  static constexpr double drift_room = 1.0;
  static constexpr std::uint32_t unseen = std::numeric_limits<std::uint32_t>::max();
  static double room_for(double reach) { return reach + reach * 1e-9 + 1e-9 + drift_room; }

  std::vector<Unit>& units;
  const std::vector<Obstacle>& obstacles;
  const ObstacleIndex& index;
  const double half_size;
  const std::size_t n;
  Scratch& scratch;
  std::vector<Mover>& bodies = scratch.bodies;
  std::vector<Near>& near = scratch.near;
  std::vector<std::size_t>& first_candidate = scratch.first_candidate;
  std::vector<std::optional<std::optional<Vec2>>>& obstacle_push = scratch.obstacle_push;
  std::vector<ObstacleSides>& obstacle_sides = scratch.obstacle_sides;
  std::vector<Touch>& touches = scratch.touches;
  std::vector<Touch>& prepared = scratch.prepared;
  // The position corrections: how often each body has been shifted so far,
  // how far the shifts have moved it (summed over both axes), and the two
  // largest of these (of two bodies), whose sum bounds how much closer any
  // two bodies have come; whether every pair is tried now.
  std::vector<std::uint32_t>& moves = scratch.moves;
  std::vector<double>& drift = scratch.drift;
  double top = 0.0, second = 0.0;
  std::size_t top_body = 0;
  bool every_pair = false;

  bool convex(std::size_t k) const { return obstacles[k].pieces.size() == 1; }

  // The bodies as they stand, and the obstacles near each.
  void gather_bodies() {
    bodies.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
      const Unit& u = units[i];
      Mover& b = bodies[i];
      b.present = !u.cleared;
      b.knocked = false;
      b.centre = {};
      b.inv_mass = b.inv_inertia = b.radius = 0.0;
      b.quad = {};
      b.pos = {};
      b.sin = 0.0;
      b.cos = 1.0;
      b.candidates.clear();
      b.sided = false;
      if (!b.present) continue;
      b.knocked = u.is_knocked_out();
      const BodyMass mass = u.body();
      const double f = b.knocked ? wreck_factor : 1.0;
      b.centre = mass.centre;
      b.inv_mass = mass.mass > 0.0 ? 1.0 / (f * mass.mass) : 0.0;
      b.inv_inertia = mass.inertia > 0.0 ? 1.0 / (f * mass.inertia) : 0.0;
      for (const Vec2& c : u.vehicle.outline) b.radius = geom::max_num(b.radius, geom::length(c));
      // Unit::quad and, below, Vec2::rotated and Pose::to_world by the
      // heading, operation for operation, with its sine and cosine taken once.
      b.sin = maths::sin(u.pose.angle);
      b.cos = maths::cos(u.pose.angle);
      for (std::size_t k = 0; k < 4; ++k) b.quad[k] = turned(b, u.vehicle.outline[k]) + u.pose.pos;
      b.pos = u.pose.pos;
      if (index.outline_grid) {
        const Aabb box = Aabb::of(b.quad);
        index.outline_grid->query_box(box.min - Vec2{1.0, 1.0}, box.max + Vec2{1.0, 1.0}, b.candidates);
      }
    }
  }

  // Two present bodies, not both wrecks, within their reach of each other.
  bool close_enough(std::size_t a, std::size_t b) const {
    const Mover& p = bodies[a];
    const Mover& q = bodies[b];
    if (!(p.present && q.present && !(p.knocked && q.knocked))) return false;
    const Vec2 d = p.pos - q.pos;
    const double reach = p.radius + q.radius;
    // The distance is at least either coordinate's difference (less a few
    // units of rounding, far inside the margin): a pair that far apart on
    // an axis is not close, and needs no square root.
    const double beyond = reach + reach * 1e-9 + 1e-9;
    if (std::fabs(d.x) > beyond || std::fabs(d.y) > beyond) return false;
    return geom::length(d) <= reach;
  }

  void try_pair(std::size_t a, std::size_t b) {
    const Mover& p = bodies[a];
    const Mover& q = bodies[b];
    if (p.knocked && q.knocked) return;
    const Vec2 d = p.pos - q.pos;
    const double room = room_for(p.radius + q.radius);
    if (std::fabs(d.x) > room || std::fabs(d.y) > room) return;
    near.push_back({static_cast<std::uint32_t>(a), static_cast<std::uint32_t>(b), std::nullopt, 0, 0, false});
  }

  // The pairs that can touch, in the order of a scan over a < b. They are
  // met along x: past the largest room any pair can have, a body farther
  // along x is out of every pair's room with this one (the difference only
  // grows), and the rest are tried as the scan tries them, then put in its
  // order. A position that is not a finite number has no place in that
  // order, and every pair is scanned.
  void find_near_pairs() {
    near.clear();
    std::vector<std::uint32_t>& along = scratch.along;
    along.clear();
    double widest = 0.0;
    bool finite = true;
    for (std::size_t i = 0; i < n; ++i) {
      if (!bodies[i].present) continue;
      along.push_back(static_cast<std::uint32_t>(i));
      widest = geom::max_num(widest, bodies[i].radius);
      finite = finite && std::isfinite(bodies[i].pos.x);
    }
    if (finite) {
      std::sort(along.begin(), along.end(), [&](std::uint32_t i, std::uint32_t j) {
        return bodies[i].pos.x < bodies[j].pos.x || (bodies[i].pos.x == bodies[j].pos.x && i < j);
      });
      const double room = room_for(widest + widest);
      for (std::size_t i = 0; i < along.size(); ++i) {
        const double x = bodies[along[i]].pos.x;
        for (std::size_t j = i + 1; j < along.size() && !(bodies[along[j]].pos.x - x > room); ++j)
          try_pair(std::min(along[i], along[j]), std::max(along[i], along[j]));
      }
      std::sort(near.begin(), near.end(),
                [](const Near& p, const Near& q) { return p.a < q.a || (p.a == q.a && p.b < q.b); });
    } else {
      for (std::size_t a = 0; a < n; ++a) {
        if (!bodies[a].present) continue;
        for (std::size_t b = a + 1; b < n; ++b)
          if (bodies[b].present) try_pair(a, b);
      }
    }
  }

  // A slot for each body's candidate obstacles: the push the contacts find,
  // and room for the edges of every convex one.
  void make_obstacle_slots() {
    first_candidate.assign(n + 1, 0);
    for (std::size_t a = 0; a < n; ++a) first_candidate[a + 1] = first_candidate[a] + bodies[a].candidates.size();
    obstacle_push.assign(first_candidate[n], std::nullopt);
    obstacle_sides.assign(first_candidate[n], ObstacleSides{});
    std::size_t axes_needed = 0;
    for (std::size_t a = 0; a < n; ++a) {
      for (std::size_t j = 0; j < bodies[a].candidates.size(); ++j) {
        const std::size_t k = bodies[a].candidates[j];
        if (!convex(k)) continue;
        obstacle_sides[first_candidate[a] + j].first = axes_needed;
        axes_needed += index.outlines[k].size();
      }
    }
    scratch.obstacle_axes.resize(axes_needed);
  }

  // geom::convex_mtv(body.quad, the outline of body a's candidate j)
  std::optional<Vec2> obstacle_mtv(std::size_t a, std::size_t j) {
    Mover& body = bodies[a];
    const std::vector<Vec2>& outline = index.outlines[body.candidates[j]];
    ObstacleSides& o = obstacle_sides[first_candidate[a] + j];
    const std::span<geom::EdgeAxis> axes(scratch.obstacle_axes.data() + o.first, outline.size());
    if (!o.ready) {
      geom::edge_axes(outline, axes);
      o.mid = geom::polygon_centre(outline);
      o.ready = true;
    }
    const Mover& p = sided(body);
    return geom::convex_mtv(p.quad, p.sides, p.box_mid, outline, axes, o.mid);
  }

  // The contacts of body a with a concave obstacle: its corners inside the
  // outline, pushed to the nearest border, and the outline's vertices
  // inside the body, pushed to the body's.
  void concave_contacts(std::size_t a, const std::vector<Vec2>& outline) {
    const Mover& body = bodies[a];
    for (const Vec2& corner : body.quad) {
      if (!inside(corner, outline)) continue;
      const Vec2 border = nearest_border(corner, outline);
      const double d = geom::length(border - corner);
      if (d > 1e-9) touches.push_back({a, std::nullopt, corner, (border - corner) * (1.0 / d), {}, {}});
    }
    const Aabb box = Aabb::of(body.quad);
    for (const Vec2& vertex : outline) {
      if (!(vertex.x > box.min.x && vertex.x < box.max.x && vertex.y > box.min.y && vertex.y < box.max.y)) continue;
      if (!inside(vertex, body.quad)) continue;
      const Vec2 border = nearest_border(vertex, body.quad);
      const double d = geom::length(vertex - border);
      if (d > 1e-9) touches.push_back({a, std::nullopt, vertex, (vertex - border) * (1.0 / d), {}, {}});
    }
  }

  // 1. Contacts: each body with its candidate obstacles, then with the
  // bodies after it that it can touch.
  void find_contacts() {
    touches.clear();
    Contact& found = scratch.found;
    std::size_t next_near = 0;
    for (std::size_t a = 0; a < n; ++a) {
      Mover& body = bodies[a];
      if (!body.present) continue;
      for (std::size_t j = 0; j < body.candidates.size(); ++j) {
        const std::size_t k = body.candidates[j];
        const std::vector<Vec2>& outline = index.outlines[k];
        if (!convex(k)) {
          concave_contacts(a, outline);
          continue;
        }
        std::optional<std::optional<Vec2>>& push = obstacle_push[first_candidate[a] + j];
        push = obstacle_mtv(a, j);
        if (contact::convex_contact_from(body.quad, outline, *push, found))
          for (const Vec2& p : found.points) touches.push_back({a, std::nullopt, p, found.normal, {}, {}});
      }
      for (; next_near < near.size() && near[next_near].a == a; ++next_near) {
        Near& pair = near[next_near];
        const std::size_t b = pair.b;
        if (!close_enough(a, b)) continue;
        pair.push = pair_mtv(body, bodies[b]);
        if (contact::convex_contact_from(body.quad, bodies[b].quad, *pair.push, found))
          for (const Vec2& p : found.points) touches.push_back({a, b, p, found.normal, {}, {}});
      }
    }
  }

  // The velocity of the touch's point on a less that on b.
  Vec2 relative(const Touch& t) const {
    Vec2 v = point_velocity(units[t.a], t.ra);
    if (t.b) v -= point_velocity(units[*t.b], t.rb);
    return v;
  }

  // 2. Preparation: each contact's lever arms, its masses along the normal
  // and the tangent, and its bounce; contacts of no mass are dropped.
  void prepare_contacts() {
    prepared.clear();
    for (Touch& t : touches) {
      const Mover& ba = bodies[t.a];
      t.ra = t.point - (units[t.a].pose.pos + turned(ba, ba.centre));
      if (t.b) t.rb = t.point - (units[*t.b].pose.pos + turned(bodies[*t.b], bodies[*t.b].centre));
      const auto mass_along = [&](Vec2 d) {
        const double ca = geom::cross(t.ra, d);
        const double cb = geom::cross(t.rb, d);
        const Mover* bb = t.b ? &bodies[*t.b] : nullptr;
        const double k = ba.inv_mass + (bb ? bb->inv_mass : 0.0) + ba.inv_inertia * (ca * ca) +
                         (bb ? bb->inv_inertia * (cb * cb) : 0.0);
        return k > 1e-12 ? 1.0 / k : 0.0;
      };
      t.normal_mass = mass_along(t.normal);
      if (!(t.normal_mass > 0.0)) continue;
      t.tangent_mass = mass_along(Vec2{-t.normal.y, t.normal.x});
      const double vn = geom::dot(relative(t), t.normal);
      t.bounce = vn < -1.0 ? -0.1 * vn : 0.0;
      prepared.push_back(t);
    }
  }

  void apply(const Touch& t, Vec2 dir, double amount) {
    Unit& ua = units[t.a];
    const Mover& ba = bodies[t.a];
    ua.velocity += dir * (amount * ba.inv_mass);
    ua.angular_velocity += geom::cross(t.ra, dir) * amount * ba.inv_inertia;
    if (t.b) {
      Unit& ub = units[*t.b];
      const Mover& bb = bodies[*t.b];
      ub.velocity -= dir * (amount * bb.inv_mass);
      ub.angular_velocity -= geom::cross(t.rb, dir) * amount * bb.inv_inertia;
    }
  }

  // 3. Impulses, each using the velocities as updated so far.
  void apply_impulses() {
    for (int round = 0; round < impulse_rounds; ++round) {
      for (Touch& t : prepared) {
        const double vn = geom::dot(relative(t), t.normal);
        const double pn = geom::max_num(t.pn + t.normal_mass * (t.bounce - vn), 0.0);
        apply(t, t.normal, pn - t.pn);
        t.pn = pn;
        const Vec2 tangent{-t.normal.y, t.normal.x};
        const double vt = geom::dot(relative(t), tangent);
        const double limit = friction * t.pn;
        const double pt = geom::min_num(geom::max_num(t.pt - t.tangent_mass * vt, -limit), limit);
        apply(t, tangent, pt - t.pt);
        t.pt = pt;
      }
    }
  }

  // 4. Units that pushed against a live unit.
  void mark_shoved() {
    for (Unit& u : units) u.shoved = false;
    for (const Touch& t : prepared)
      if (t.b && t.pn > 0.0 && !bodies[t.a].knocked && !bodies[*t.b].knocked)
        units[t.a].shoved = units[*t.b].shoved = true;
  }

  // A correction's shift of body i, counted and added to its drift.
  void shift(std::size_t i, Vec2 by) {
    move(units[i], bodies[i], by);
    ++moves[i];
    const double d = drift[i] += std::fabs(by.x) + std::fabs(by.y);
    if (i == top_body) {
      top = d;
    } else if (d > top) {
      second = top;
      top = d;
      top_body = i;
    } else {
      second = geom::max_num(second, d);
    }
  }

  // The correction of one pair; `known` the push the contacts found.
  void correct(std::size_t a, std::size_t b, const std::optional<std::optional<Vec2>>* known) {
    if (!close_enough(a, b)) return;
    const auto m = known && *known && moves[a] == 0 && moves[b] == 0 ? **known : pair_mtv(bodies[a], bodies[b]);
    if (!m) return;
    const double len = geom::length(*m);
    const double w = bodies[a].inv_mass + bodies[b].inv_mass;
    if (!(len > slop) || !(w > 0.0)) return;
    const double k = (len - slop) / (len * w);
    shift(a, *m * (k * bodies[a].inv_mass));
    shift(b, -(*m * (k * bodies[b].inv_mass)));
  }

  // Half the room, against the rounding of the sums (far smaller).
  bool drifted_far() const { return top + second > drift_room * 0.5; }

  // Once the bodies may have drifted that far, every pair is tried, in the
  // order of the full scan, each passed over while it stands still.
  void to_every_pair() {
    every_pair = true;
    scratch.pair_still.assign(n * n, {unseen, unseen});
  }

  void correct_still(std::size_t a, std::size_t b) {
    std::pair<std::uint32_t, std::uint32_t>& still = scratch.pair_still[a * n + b];
    if (still.first == moves[a] && still.second == moves[b]) return;
    still = {moves[a], moves[b]};
    correct(a, b, nullptr);
  }

  // One pass over the pairs that can touch, until the bodies may have
  // drifted far: then the rest of the pass tries every pair after the one
  // that moved them so.
  void correct_near_pairs() {
    for (Near& pair : near) {
      if (pair.seen && pair.still_a == moves[pair.a] && pair.still_b == moves[pair.b]) continue;
      pair.seen = true;
      pair.still_a = moves[pair.a];
      pair.still_b = moves[pair.b];
      correct(pair.a, pair.b, &pair.push);
      if (drifted_far()) {
        to_every_pair();
        for (std::size_t a = pair.a; a < n; ++a)
          for (std::size_t b = a == pair.a ? pair.b + 1 : a + 1; b < n; ++b) correct_still(a, b);
        break;
      }
    }
  }

  // One pass of every body out of its candidate obstacles: a convex one in
  // one push, a concave one in up to four.
  void push_out_of_obstacles() {
    std::vector<std::uint32_t>& obstacle_still = scratch.obstacle_still;
    for (std::size_t a = 0; a < n; ++a) {
      Mover& body = bodies[a];
      for (std::size_t j = 0; j < body.candidates.size(); ++j) {
        std::uint32_t& still = obstacle_still[first_candidate[a] + j];
        if (still == moves[a]) continue;
        const std::uint32_t before = moves[a];
        const std::size_t k = body.candidates[j];
        const std::vector<Vec2>& outline = index.outlines[k];
        const int pushes = convex(k) ? 1 : 4;
        const std::optional<std::optional<Vec2>>& known = obstacle_push[first_candidate[a] + j];
        for (int p = 0; p < pushes; ++p) {
          const auto m = !convex(k)             ? obstacle::push_out(body.quad, outline)
                         : known && moves[a] == 0 ? *known
                                                  : obstacle_mtv(a, j);
          if (!m) break;
          const double len = geom::length(*m);
          if (!(len > slop)) break;
          shift(a, *m * ((len - slop) / len));
        }
        if (moves[a] == before) still = before;
      }
    }
  }

  // 5. Position corrections. A pair, or a body and an obstacle, that moved
  // nothing in one pass moves nothing in a later one while neither body has
  // moved since: the test reads only their places and masses. Such a pair
  // is passed over.
  void correct_positions() {
    moves.assign(n, 0);
    scratch.obstacle_still.assign(first_candidate[n], unseen);
    drift.assign(n, 0.0);
    top = second = 0.0;
    top_body = n;
    every_pair = false;
    for (int pass = 0; pass < position_passes; ++pass) {
      if (!every_pair && drifted_far()) to_every_pair();
      if (every_pair) {
        for (std::size_t a = 0; a < n; ++a)
          for (std::size_t b = a + 1; b < n; ++b) correct_still(a, b);
      } else {
        correct_near_pairs();
      }
      push_out_of_obstacles();
    }
  }

  // 6. The map boundary holds every centre of mass.
  void hold_in_map() {
    for (std::size_t i = 0; i < n; ++i) {
      if (!bodies[i].present) continue;
      Unit& u = units[i];
      const Vec2 c = turned(bodies[i], bodies[i].centre) + u.pose.pos;
      const Vec2 kept{std::clamp(c.x, -half_size, half_size), std::clamp(c.y, -half_size, half_size)};
      if (kept == c) continue;
      const Vec2 by = kept - c;
      u.pose.pos += by;
      const double len = geom::length(by);
      const Vec2 inward = len < 1e-12 ? Vec2{} : by * (1.0 / len);
      const double out = geom::dot(u.velocity, inward);
      if (out < 0.0) u.velocity -= inward * out;
    }
  }
};

}  // namespace

void World::resolve_collisions() {
  const ObstacleIndex* index = current_index();
  std::optional<ObstacleIndex> temporary;
  if (!index) {
    temporary = ObstacleIndex::build(obstacles, half_size);
    index = &*temporary;
  }
  thread_local Scratch scratch;
  Collisions c{units, obstacles, *index, half_size, units.size(), scratch};
  c.gather_bodies();
  c.find_near_pairs();
  c.make_obstacle_slots();
  // 1. Contacts.
  c.find_contacts();
  // 2. Preparation.
  c.prepare_contacts();
  // 3. Impulses, each using the velocities as updated so far.
  c.apply_impulses();
  // 4. Units that pushed against a live unit.
  c.mark_shoved();
  // 5. Position corrections.
  c.correct_positions();
  // 6. The map boundary holds every centre of mass.
  c.hold_in_map();
}

}  // namespace sim

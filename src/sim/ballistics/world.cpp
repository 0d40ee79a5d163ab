// The geometric questions a shot asks of its list of armour bodies: which
// solid holds a point, where a ray next crosses a face, how much solid lies
// ahead, whether a body of some width touches anything along a line, and the
// outline of a body's solid.

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include "sim/ballistics/sim.hpp"
#include "sim/core/maths.hpp"

namespace sim {
namespace ballistics {

namespace {

constexpr double inf = std::numeric_limits<double>::infinity();

bool skipped(std::span<const std::size_t> skip, std::size_t i) {
  return std::find(skip.begin(), skip.end(), i) != skip.end();
}

// The squared radius of the circle round the body's position that holds all
// of its armour, with a margin.
double reach_sq(const Hull& hull) {
  const auto& [lo, hi] = *hull.arrangement.bounds;
  const Vec2 corner{geom::max_num(std::fabs(lo.x), std::fabs(hi.x)), geom::max_num(std::fabs(lo.y), std::fabs(hi.y))};
  const double r = geom::length(corner) * 1.000000001 + 1e-5;
  return r * r;
}

MaterialId face_material(const Hull& hull, FaceId face) {
  if (face >= hull.face_material.size()) panic("every face of an armour shape has a material");
  return hull.face_material[face];
}

// The material of the body's face holding a world point; 0 outside its reach.
MaterialId material_in(const Target& t, Vec2 p) {
  const Hull& hull = *t.hull;
  if (!hull.arrangement.bounds) return MaterialId{};
  if (geom::length_sq(p - t.pose.pos) > reach_sq(hull)) return MaterialId{};
  return face_material(hull, hull.arrangement.locate(t.pose.to_local(p)));
}

constexpr double five_lanes[5] = {(0 + 0.5) / 5 - 0.5, (1 + 0.5) / 5 - 0.5, (2 + 0.5) / 5 - 0.5, (3 + 0.5) / 5 - 0.5,
                                  (4 + 0.5) / 5 - 0.5};

}  // namespace

const Material& material_of(const Hull& hull, MaterialId id) {
  const auto& rows = hull.table.materials;
  if (rows.empty()) panic("every material table has entry 0");
  return rows[id.value < rows.size() ? id.value : 0];
}

std::vector<PosedBody> posed_bodies(std::span<const Target> targets) {
  std::vector<PosedBody> out;
  out.reserve(targets.size());
  // A vehicle's parts take a few angles between them (the hull's, each
  // turret's, each door's): the last few bodies of angles not met just
  // before lend their sines and cosines.
  constexpr std::size_t kept = 4;
  std::size_t recent[kept] = {};
  std::size_t held = 0, next = 0;
  for (const Target& t : targets) {
    const std::uint64_t bits = std::bit_cast<std::uint64_t>(t.pose.angle);
    const PosedBody* same = nullptr;
    for (std::size_t k = 0; k < held && !same; ++k)
      if (std::bit_cast<std::uint64_t>(out[recent[k]].target->pose.angle) == bits) same = &out[recent[k]];
    out.emplace_back(t, same);
    if (!same) {
      recent[next] = out.size() - 1;
      next = (next + 1) % kept;
      held = std::min(held + 1, kept);
    }
  }
  return out;
}

}  // namespace ballistics

PosedBody::PosedBody(const Target& t)
    : target(&t),
      pos(t.pose.pos),
      bounded(t.hull->arrangement.bounds.has_value()),
      s_in(maths::sin(-t.pose.angle)),
      c_in(maths::cos(-t.pose.angle)),
      s_out(maths::sin(t.pose.angle)),
      c_out(maths::cos(t.pose.angle)) {
  if (bounded) reach_sq = ballistics::reach_sq(*t.hull);
}

PosedBody::PosedBody(const Target& t, const PosedBody* same_angle) : target(&t), pos(t.pose.pos) {
  // The parts of a vehicle mostly share its heading: the sines and cosines
  // of an angle of the same bits are the same.
  if (same_angle && std::bit_cast<std::uint64_t>(same_angle->target->pose.angle) ==
                        std::bit_cast<std::uint64_t>(t.pose.angle)) {
    s_in = same_angle->s_in;
    c_in = same_angle->c_in;
    s_out = same_angle->s_out;
    c_out = same_angle->c_out;
  } else {
    s_in = maths::sin(-t.pose.angle);
    c_in = maths::cos(-t.pose.angle);
    s_out = maths::sin(t.pose.angle);
    c_out = maths::cos(t.pose.angle);
  }
  bounded = t.hull->arrangement.bounds.has_value();
  if (bounded) reach_sq = ballistics::reach_sq(*t.hull);
}

namespace ballistics {

namespace {

// The tests of one body, as every query over a list makes them. The skip
// list is read only for a body that passes its circle: both are pure tests.
bool point_near(const PosedBody& b, std::span<const std::size_t> skip, std::size_t i, Vec2 p) {
  return b.bounded && !(geom::length_sq(p - b.pos) > b.reach_sq) && !skipped(skip, i);
}

MaterialId material_at(const PosedBody& b, Vec2 p) {
  const Hull& hull = *b.target->hull;
  return face_material(hull, hull.arrangement.locate(b.to_local(p)));
}

void ray_at(const PosedBody& b, std::span<const std::size_t> skip, std::size_t i, Vec2 o, Vec2 d,
            std::optional<WorldHit>& best) {
  if (!b.bounded) return;
  const Vec2 to_centre = b.pos - o;
  const double u = geom::dot(d, to_centre);
  if (u < 0.0 && u * u > b.reach_sq) return;
  if (geom::length_sq(to_centre) - u * u > b.reach_sq) return;
  if (skipped(skip, i)) return;
  const Hull& hull = *b.target->hull;
  const auto hit = hull.arrangement.crossing(b.to_local(o), b.dir_to_local(d), 1e-6);
  if (!hit || (best && !(hit->t < best->distance))) return;
  // The material is found once the nearest hit is known (`settle`).
  best = WorldHit{b.dir_to_world(hit->normal), hit->point, hit->normal, i, hit->t, MaterialId{}};
}

// The material beyond the nearest hit: the face the body's own ray cast
// would have located, from the same point and local direction.
void settle(std::span<const PosedBody> bodies, Vec2 d, std::optional<WorldHit>& best) {
  if (!best) return;
  const PosedBody& b = bodies[best->target];
  const Hull& hull = *b.target->hull;
  best->material = face_material(hull, hull.arrangement.locate(best->local_point + b.dir_to_local(d) * 1e-5));
}

// The margin by which a run's circle must clear a point or a ray before its
// bodies are left out: a millimetre and a hundred-thousandth of the
// distance, against rounding some ten orders of magnitude smaller.
double run_slack(Vec2 to_centre) { return 1e-3 + 1e-5 * (std::fabs(to_centre.x) + std::fabs(to_centre.y)); }

bool run_far_from_point(const BodyRun& r, Vec2 p) {
  const Vec2 to_centre = r.centre - p;
  const double reach = r.radius + run_slack(to_centre);
  return geom::length_sq(to_centre) > reach * reach;
}

// Behind the ray's origin, or off its line, by the margin: every body of the
// run then fails its own test (for a unit or zero direction, as the flight
// gives).
bool run_far_from_ray(const BodyRun& r, Vec2 o, Vec2 d) {
  const Vec2 to_centre = r.centre - o;
  const double reach = r.radius + run_slack(to_centre);
  const double u = geom::dot(d, to_centre);
  if (u < -reach) return true;
  return geom::length_sq(to_centre) - u * u > reach * reach;
}

bool unit_or_zero(Vec2 d) {
  const double dd = geom::length_sq(d);
  return dd == 0.0 || std::fabs(dd - 1.0) <= 1e-12;
}

}  // namespace

std::vector<BodyRun> body_runs(std::span<const PosedBody> bodies, std::span<const std::uint32_t> groups) {
  std::vector<BodyRun> runs;
  const bool grouped = groups.size() == bodies.size();
  for (std::size_t begin = 0; begin < bodies.size();) {
    std::size_t end = begin + 1;
    if (grouped)
      while (end < bodies.size() && groups[end] == groups[begin]) ++end;
    BodyRun r{begin, end, {}, -1.0};
    Vec2 lo{inf, inf}, hi{-inf, -inf};
    for (std::size_t i = begin; i < end; ++i) {
      if (!bodies[i].bounded) continue;
      lo = {geom::min_num(lo.x, bodies[i].pos.x), geom::min_num(lo.y, bodies[i].pos.y)};
      hi = {geom::max_num(hi.x, bodies[i].pos.x), geom::max_num(hi.y, bodies[i].pos.y)};
    }
    if (lo.x <= hi.x) {
      r.centre = (lo + hi) * 0.5;
      double radius = 0.0;
      for (std::size_t i = begin; i < end; ++i)
        if (bodies[i].bounded)
          radius = geom::max_num(radius, geom::length(bodies[i].pos - r.centre) + std::sqrt(bodies[i].reach_sq));
      // Widened past the rounding of the sums above.
      r.radius = radius * 1.000000001 + 1e-6;
    }
    runs.push_back(r);
    begin = end;
  }
  return runs;
}

bool holds(const PosedBody& b, Vec2 p) {
  if (!b.bounded || geom::length_sq(p - b.pos) > b.reach_sq) return false;
  return material_at(b, p).value != 0;
}

std::optional<SolidAt> world_material(std::span<const PosedBody> bodies, std::span<const std::size_t> skip, Vec2 p) {
  for (std::size_t i = 0; i < bodies.size(); ++i) {
    if (!point_near(bodies[i], skip, i, p)) continue;
    const MaterialId m = material_at(bodies[i], p);
    if (m.value != 0) return SolidAt{i, m};
  }
  return std::nullopt;
}

std::optional<SolidAt> world_material(const PosedBodies& set, std::span<const std::size_t> skip, Vec2 p) {
  for (const BodyRun& r : set.runs) {
    if (r.radius < 0.0 || (r.end - r.begin > 1 && run_far_from_point(r, p))) continue;
    for (std::size_t i = r.begin; i < r.end; ++i) {
      if (!point_near(set.bodies[i], skip, i, p)) continue;
      const MaterialId m = material_at(set.bodies[i], p);
      if (m.value != 0) return SolidAt{i, m};
    }
  }
  return std::nullopt;
}

std::optional<WorldHit> world_raycast(std::span<const PosedBody> bodies, std::span<const std::size_t> skip, Vec2 o,
                                      Vec2 d) {
  std::optional<WorldHit> best;
  for (std::size_t i = 0; i < bodies.size(); ++i) ray_at(bodies[i], skip, i, o, d, best);
  settle(bodies, d, best);
  return best;
}

std::optional<WorldHit> world_raycast(const PosedBodies& set, std::span<const std::size_t> skip, Vec2 o, Vec2 d) {
  const bool cull = unit_or_zero(d);
  std::optional<WorldHit> best;
  for (const BodyRun& r : set.runs) {
    if (r.radius < 0.0 || (cull && r.end - r.begin > 1 && run_far_from_ray(r, o, d))) continue;
    for (std::size_t i = r.begin; i < r.end; ++i) ray_at(set.bodies[i], skip, i, o, d, best);
  }
  settle(set.bodies, d, best);
  return best;
}

namespace {

template <class Bodies>
double solid_depth(const Bodies& bodies, std::span<const std::size_t> skip, Vec2 o, Vec2 d) {
  double total = 0.0;
  std::vector<std::size_t> beyond(skip.begin(), skip.end());
  for (int i = 0; i < 256; ++i) {
    const auto hit = world_raycast(bodies, skip, o, d);
    if (!hit) break;
    total += hit->distance;
    o = d * hit->distance + o;
    if (hit->material.value != 0) continue;
    // Another body's solid may begin where this one ends.
    beyond.resize(skip.size());
    beyond.push_back(hit->target);
    if (!world_material(bodies, beyond, d * 1e-5 + o)) break;
  }
  return total;
}

}  // namespace

double world_solid_depth(std::span<const PosedBody> bodies, std::span<const std::size_t> skip, Vec2 o, Vec2 d) {
  return solid_depth(bodies, skip, o, d);
}

double world_solid_depth(const PosedBodies& set, std::span<const std::size_t> skip, Vec2 o, Vec2 d) {
  return solid_depth(set, skip, o, d);
}

std::optional<SolidAt> world_material(std::span<const Target> targets, std::span<const std::size_t> skip, Vec2 p) {
  for (std::size_t i = 0; i < targets.size(); ++i) {
    if (skipped(skip, i)) continue;
    const MaterialId m = material_in(targets[i], p);
    if (m.value != 0) return SolidAt{i, m};
  }
  return std::nullopt;
}

std::optional<WorldHit> world_raycast(std::span<const Target> targets, std::span<const std::size_t> skip, Vec2 o,
                                      Vec2 d) {
  return world_raycast(std::span<const PosedBody>(posed_bodies(targets)), skip, o, d);
}

double world_solid_depth(std::span<const Target> targets, std::span<const std::size_t> skip, Vec2 o, Vec2 d) {
  return world_solid_depth(std::span<const PosedBody>(posed_bodies(targets)), skip, o, d);
}

namespace {

// ray_contact over the bodies posed once for all the lanes of a line. A
// body's solid holding the start is the material of its face there, as the
// target's own test finds it: the same reach, the same transform.
std::pair<bool, double> contact_along(std::span<const PosedBody> bodies, const void* context, SkipPredicate skip,
                                      Vec2 o, Vec2 d, double max_length) {
  const Vec2 s = d * 1e-5 + o;
  for (std::size_t i = 0; i < bodies.size(); ++i) {
    const PosedBody& b = bodies[i];
    if (!b.bounded || geom::length_sq(s - b.pos) > b.reach_sq) continue;
    if (material_at(b, s).value != 0 && !skip(context, i, s)) return {true, 0.0};
  }
  double length = 0.0;
  for (int i = 0; i < 64; ++i) {
    const auto hit = world_raycast(bodies, {}, o, d);
    if (!hit) return {false, length};
    length += hit->distance;
    if (max_length < length) return {false, length};
    o = d * hit->distance + o;
    if (hit->material.value == 0) continue;
    if (!skip(context, hit->target, o)) return {true, length};
  }
  return {false, length};
}

}  // namespace

std::pair<bool, double> ray_contact(std::span<const Target> targets, const void* context, SkipPredicate skip, Vec2 o,
                                    Vec2 d, double max_length) {
  return contact_along(posed_bodies(targets), context, skip, o, d, max_length);
}

bool first_contact_where(std::span<const Target> targets, const void* context, SkipPredicate skip, Vec2 o,
                         Vec2 direction, double width, double max_length) {
  const double len = geom::length(direction);
  const Vec2 d = len < 1e-12 ? Vec2{} : Vec2{direction.x / len, direction.y / len};
  const Vec2 side{-d.y, d.x};
  const std::vector<PosedBody> bodies = posed_bodies(targets);
  for (const double k : five_lanes) {
    if (contact_along(bodies, context, skip, side * (k * width) + o, d, max_length).first) return true;
  }
  return false;
}

std::optional<double> first_contact_distance(std::span<const Target> targets, const void* context,
                                             SkipPredicate skip, Vec2 o, Vec2 direction, double width,
                                             double max_length) {
  const double len = geom::length(direction);
  const Vec2 d = len < 1e-12 ? Vec2{} : Vec2{direction.x / len, direction.y / len};
  const Vec2 side{-d.y, d.x};
  const std::vector<PosedBody> bodies = posed_bodies(targets);
  std::optional<double> best;
  for (const double k : five_lanes) {
    const auto [met, at] = contact_along(bodies, context, skip, side * (k * width) + o, d, max_length);
    if (!met) continue;
    if (!best || at < *best) best = at;
    if (at == 0.0) break;
  }
  return best;
}

bool first_contact(const void*, std::size_t, Vec2) { return false; }

bool first_contact_past(const void* context, std::size_t target, Vec2 at) {
  const auto& past = *static_cast<const PastBarrels*>(context);
  if (target >= past.targets.size()) return false;
  for (const Barrel& b : past.barrels) {
    if (b.target != target) continue;
    if (past.targets[target].pose.to_local(at).x > b.exposed_from) return true;
  }
  return false;
}

std::vector<std::pair<Vec2, Vec2>> solid_outline(const Target& target) {
  std::vector<std::pair<Vec2, Vec2>> out;
  const Hull& hull = *target.hull;
  for (const Edge& e : hull.arrangement.edges) {
    const bool left = face_material(hull, e.left).value != 0;
    const bool right = face_material(hull, e.right).value != 0;
    if (left != right) out.emplace_back(target.pose.to_world(e.a), target.pose.to_world(e.b));
  }
  return out;
}

}  // namespace ballistics
}  // namespace sim

// The geometric questions a shot asks of its list of armour bodies: which
// solid holds a point, where a ray next crosses a face, how much solid lies
// ahead, whether a body of some width touches anything along a line, and the
// outline of a body's solid.

#include <algorithm>
#include <cmath>

#include "sim/ballistics/sim.hpp"
#include "sim/core/maths.hpp"

namespace sim {
namespace ballistics {

namespace {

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

namespace {
std::vector<PosedBody> posed(std::span<const Target> targets) {
  std::vector<PosedBody> out;
  out.reserve(targets.size());
  for (const Target& t : targets) out.emplace_back(t);
  return out;
}
}  // namespace

}  // namespace ballistics

PosedBody::PosedBody(const Target& t)
    : target(&t),
      bounded(t.hull->arrangement.bounds.has_value()),
      s_in(maths::sin(-t.pose.angle)),
      c_in(maths::cos(-t.pose.angle)),
      s_out(maths::sin(t.pose.angle)),
      c_out(maths::cos(t.pose.angle)) {
  if (bounded) reach_sq = ballistics::reach_sq(*t.hull);
}

namespace ballistics {

bool holds(const PosedBody& b, Vec2 p) {
  if (!b.bounded || geom::length_sq(p - b.target->pose.pos) > b.reach_sq) return false;
  const Hull& hull = *b.target->hull;
  return face_material(hull, hull.arrangement.locate(b.to_local(p))).value != 0;
}

std::optional<SolidAt> world_material(std::span<const PosedBody> bodies, std::span<const std::size_t> skip, Vec2 p) {
  for (std::size_t i = 0; i < bodies.size(); ++i) {
    const PosedBody& b = bodies[i];
    if (!b.bounded || skipped(skip, i)) continue;
    if (geom::length_sq(p - b.target->pose.pos) > b.reach_sq) continue;
    const Hull& hull = *b.target->hull;
    const MaterialId m = face_material(hull, hull.arrangement.locate(b.to_local(p)));
    if (m.value != 0) return SolidAt{i, m};
  }
  return std::nullopt;
}

std::optional<WorldHit> world_raycast(std::span<const PosedBody> bodies, std::span<const std::size_t> skip, Vec2 o,
                                      Vec2 d) {
  std::optional<WorldHit> best;
  for (std::size_t i = 0; i < bodies.size(); ++i) {
    const PosedBody& b = bodies[i];
    if (!b.bounded || skipped(skip, i)) continue;
    const Vec2 to_centre = b.target->pose.pos - o;
    const double u = geom::dot(d, to_centre);
    if (u < 0.0 && u * u > b.reach_sq) continue;
    if (geom::length_sq(to_centre) - u * u > b.reach_sq) continue;
    const Hull& hull = *b.target->hull;
    const auto hit = hull.arrangement.raycast(b.to_local(o), b.dir_to_local(d), 1e-6);
    if (!hit || (best && !(hit->t < best->distance))) continue;
    best = WorldHit{b.dir_to_world(hit->normal), hit->point, hit->normal, i, hit->t, face_material(hull, hit->face)};
  }
  return best;
}

double world_solid_depth(std::span<const PosedBody> bodies, std::span<const std::size_t> skip, Vec2 o, Vec2 d) {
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
  return world_raycast(posed(targets), skip, o, d);
}

double world_solid_depth(std::span<const Target> targets, std::span<const std::size_t> skip, Vec2 o, Vec2 d) {
  return world_solid_depth(posed(targets), skip, o, d);
}

std::pair<bool, double> ray_contact(std::span<const Target> targets, const void* context, SkipPredicate skip, Vec2 o,
                                    Vec2 d, double max_length) {
  const Vec2 s = d * 1e-5 + o;
  for (std::size_t i = 0; i < targets.size(); ++i) {
    if (material_in(targets[i], s).value != 0 && !skip(context, i, s)) return {true, 0.0};
  }
  const std::vector<PosedBody> bodies = posed(targets);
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

bool first_contact_where(std::span<const Target> targets, const void* context, SkipPredicate skip, Vec2 o,
                         Vec2 direction, double width, double max_length) {
  const double len = geom::length(direction);
  const Vec2 d = len < 1e-12 ? Vec2{} : Vec2{direction.x / len, direction.y / len};
  const Vec2 side{-d.y, d.x};
  for (const double k : five_lanes) {
    if (ray_contact(targets, context, skip, side * (k * width) + o, d, max_length).first) return true;
  }
  return false;
}

std::optional<double> first_contact_distance(std::span<const Target> targets, const void* context,
                                             SkipPredicate skip, Vec2 o, Vec2 direction, double width,
                                             double max_length) {
  const double len = geom::length(direction);
  const Vec2 d = len < 1e-12 ? Vec2{} : Vec2{direction.x / len, direction.y / len};
  const Vec2 side{-d.y, d.x};
  std::optional<double> best;
  for (const double k : five_lanes) {
    const auto [met, at] = ray_contact(targets, context, skip, side * (k * width) + o, d, max_length);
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

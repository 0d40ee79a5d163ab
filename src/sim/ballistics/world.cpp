// The geometric questions a shot asks of its list of armour bodies: which
// solid holds a point, where a ray next crosses a face, how much solid lies
// ahead, whether a body of some width touches anything along a line, and the
// outline of a body's solid.

#include <algorithm>
#include <cmath>

#include "sim/ballistics/sim.hpp"
#include "sim/maths.hpp"

namespace sim::ballistics {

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

// A body's frame with the sine and cosine of its negated angle taken once,
// for a point and a direction brought into it: the same operations, in the
// same order, as Pose::to_local and Vec2::rotated.
struct LocalFrame {
  Vec2 origin;
  double s, c;
  explicit LocalFrame(const Pose& pose)
      : origin(pose.pos), s(maths::sin(-pose.angle)), c(maths::cos(-pose.angle)) {}
  Vec2 point(Vec2 p) const {
    const double dx = p.x - origin.x;
    const double dy = p.y - origin.y;
    return {(dx * c) - (dy * s), (dy * c) + (dx * s)};
  }
  Vec2 direction(Vec2 v) const { return {(v.x * c) - (v.y * s), (v.y * c) + (v.x * s)}; }
};

constexpr double five_lanes[5] = {(0 + 0.5) / 5 - 0.5, (1 + 0.5) / 5 - 0.5, (2 + 0.5) / 5 - 0.5, (3 + 0.5) / 5 - 0.5,
                                  (4 + 0.5) / 5 - 0.5};

}  // namespace

const Material& material_of(const Hull& hull, MaterialId id) {
  const auto& rows = hull.table.materials;
  if (rows.empty()) panic("every material table has entry 0");
  return rows[id.value < rows.size() ? id.value : 0];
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
  std::optional<WorldHit> best;
  for (std::size_t i = 0; i < targets.size(); ++i) {
    if (skipped(skip, i)) continue;
    const Target& t = targets[i];
    const Hull& hull = *t.hull;
    if (!hull.arrangement.bounds) continue;
    const double r2 = reach_sq(hull);
    const Vec2 to_centre = t.pose.pos - o;
    const double u = geom::dot(d, to_centre);
    if (u < 0.0 && u * u > r2) continue;
    if (geom::length_sq(to_centre) - u * u > r2) continue;
    const LocalFrame frame(t.pose);
    const auto hit = hull.arrangement.raycast(frame.point(o), frame.direction(d), 1e-6);
    if (!hit || (best && !(hit->t < best->distance))) continue;
    best = WorldHit{t.pose.dir_to_world(hit->normal), hit->point, hit->normal, i, hit->t,
                    face_material(hull, hit->face)};
  }
  return best;
}

double world_solid_depth(std::span<const Target> targets, std::span<const std::size_t> skip, Vec2 o, Vec2 d) {
  double total = 0.0;
  std::vector<std::size_t> beyond(skip.begin(), skip.end());
  for (int i = 0; i < 256; ++i) {
    const auto hit = world_raycast(targets, skip, o, d);
    if (!hit) break;
    total += hit->distance;
    o = d * hit->distance + o;
    if (hit->material.value != 0) continue;
    // Another body's solid may begin where this one ends.
    beyond.resize(skip.size());
    beyond.push_back(hit->target);
    if (!world_material(targets, beyond, d * 1e-5 + o)) break;
  }
  return total;
}

std::pair<bool, double> ray_contact(std::span<const Target> targets, const void* context, SkipPredicate skip, Vec2 o,
                                    Vec2 d, double max_length) {
  const Vec2 s = d * 1e-5 + o;
  for (std::size_t i = 0; i < targets.size(); ++i) {
    if (material_in(targets[i], s).value != 0 && !skip(context, i, s)) return {true, 0.0};
  }
  double length = 0.0;
  for (int i = 0; i < 64; ++i) {
    const auto hit = world_raycast(targets, {}, o, d);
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

}  // namespace sim::ballistics

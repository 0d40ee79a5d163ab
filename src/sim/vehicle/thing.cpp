// Tended things, their shapes, and the solids the walking grids avoid.

#include "sim/vehicle/thing.hpp"
#include "sim/vehicle/barrels.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "sim/core/json.hpp"
#include "sim/core/maths.hpp"
#include "sim/core/minmax.hpp"
#include "sim/fittings/door.hpp"
#include "sim/fittings/drivetrain.hpp"
#include "sim/fittings/loader.hpp"
#include "sim/fittings/medbay.hpp"
#include "sim/fittings/rack.hpp"
#include "sim/fittings/stores.hpp"
#include "sim/fittings/wheel.hpp"
#include "sim/vehicle/vehicle.hpp"

namespace sim {

namespace {

// Projects p onto the line and clamps to the ends, so beyond an end the distance is to that end.
// Ends closer than 1e-9 count as one point, which avoids dividing by almost nothing.
double segment_distance(Vec2 p, Vec2 a, Vec2 b) {
  const Vec2 d = b - a;
  const double l = geom::length_sq(d);
  if (l < 1e-18) return geom::length(p - a);
  const double t = std::clamp(geom::dot(p - a, d) / l, 0.0, 1.0);
  return geom::length(p - (a + d * t));
}

// Shapes and solids own their points, so the fixed arrays and views given here are copied.
std::vector<Vec2> corners(std::span<const Vec2> points) { return {points.begin(), points.end()}; }

// A rectangle of a part: length along its angle, width across, about pos.
std::array<Vec2, 4> rectangle(Vec2 pos, double angle, double length, double width) {
  // Corners run in order round the rectangle, starting at the back on the negative side, as in
  // GunFrame::box. Length 4 and width 2 give (-2, -1), (2, -1), (2, 1), (-2, 1) before turning.
  const Vec2 local[4] = {{-length / 2, -width / 2}, {length / 2, -width / 2}, {length / 2, width / 2}, {-length / 2, width / 2}};
  std::array<Vec2, 4> out;
  for (int k = 0; k < 4; ++k) out[k] = pos + local[k].rotated(angle);
  return out;
}

// The margin is added to the distance rather than widening the outline: with 0.2 the shape counts
// as 0.2 farther away than its edge.
Shape polygon(std::span<const Vec2> points, double margin = 0.0) { return Shape{Shape::Polygon{margin, corners(points)}}; }

// Where a stopping place lies along the rail's points.
Vec2 stop_point(std::span<const Vec2> points, double distance) {
  // Negative distances give the first point and those past the end the last one. Along (0, 0), (3,
  // 0), (3, 4) a distance of 5 uses up the first 3, leaving 2 of the second stretch, so the place
  // is (3, 2).
  if (points.empty()) return {};
  double d = geom::max_num(distance, 0.0);
  for (std::size_t k = 0; k + 1 < points.size(); ++k) {
    const Vec2 a = points[k], b = points[k + 1];
    const double l = geom::length(b - a);
    // A stretch of length 0 reached with nothing left to walk would divide 0 by 0, hence its start
    // is returned as it is.
    if (l >= d) return l == 0.0 ? a : a + (b - a) * (d / l);
    d -= l;
  }
  return points.back();
}

std::optional<Shape> mount_circle(const Vehicle& v, std::size_t m) {
  // A bad mount index means no shape, so callers need not check the mount themselves.
  if (m >= v.mounts.size()) return std::nullopt;
  return Shape{Shape::Circle{v.mounts[m].radius, v.mounts[m].pivot}};
}

// A gun-frame point (x towards the muzzle, y to the left) in the hull frame at the mount's rest angle.
struct GunFrame {
  Vec2 base;
  double theta;
  Vec2 at(double x, double y) const { return base + Vec2{x, y}.rotated(theta); }
  // The corners from x0 to x1 along the barrel, h to either side of its axis.
  std::vector<Vec2> box(double x0, double x1, double h) const { return {at(x0, -h), at(x1, -h), at(x1, h), at(x0, h)}; }
};

// The gun's offset turns with the mount, and its own angle is added on top. g.mount is not checked
// here, so the caller must know it is a valid index.
GunFrame gun_frame(const Vehicle& v, const CompiledGun& g) {
  const CompiledMount& m = v.mounts[g.mount];
  const double rest = m.traverse.centre;
  return {m.pivot + g.offset.rotated(rest), rest + g.angle};
}

}  // namespace

double Shape::distance(Vec2 p) const {
  return std::visit(
      [&](const auto& s) -> double {
        using S = std::decay_t<decltype(s)>;
        if constexpr (std::is_same_v<S, Polygon>) {
          // The margin is added even for a point on or within the outline, so a shape with a
          // margin never reads 0.
          return geom::point_convex_distance(p, s.points) + s.margin;
        } else if constexpr (std::is_same_v<S, Segment>) {
          return segment_distance(p, s.a, s.b);
        } else if constexpr (std::is_same_v<S, Circle>) {
          // Measured to the rim and 0 anywhere inside. A radius of 0 makes it the plain distance
          // to a point, which is how rail stops are measured.
          return geom::max_num(geom::length(p - s.centre) - s.radius, 0.0);
        } else {
          // A line needs two points; with fewer, nothing is near it.
          if (s.points.size() < 2) return inf;
          double best = inf;
          for (std::size_t k = 0; k + 1 < s.points.size(); ++k) {
            const Vec2 a = s.points[k], b = s.points[k + 1];
            const double d = geom::length(b - a) < 1e-9 ? geom::length(p - a) : segment_distance(p, a, b);
            // The comparison with itself drops a distance that is not a number, so one bad point
            // does not spoil the stretches that can be measured.
            if (d == d) best = geom::min_num(best, d);
          }
          return best;
        }
      },
      value);
}

// Boxes the bare geometry: a polygon's margin is not included, so distance() can be larger than a
// gap measured to this box.
std::pair<Vec2, Vec2> Shape::bounds() const {
  return std::visit(
      [&](const auto& s) -> std::pair<Vec2, Vec2> {
        using S = std::decay_t<decltype(s)>;
        if constexpr (std::is_same_v<S, Segment>) {
          const Aabb b = Aabb::of(std::array{s.a, s.b});
          return {b.min, b.max};
        } else if constexpr (std::is_same_v<S, Circle>) {
          return {s.centre - Vec2{s.radius, s.radius}, s.centre + Vec2{s.radius, s.radius}};
        } else {
          const Aabb b = Aabb::of(s.points);
          return {b.min, b.max};
        }
      },
      value);
}

namespace crew {

std::vector<Thing> fixed_things(const Vehicle& v) {
  std::vector<Thing> out;
  // The second argument only carries the kind to build; its value is not used. It suits kinds with
  // a single index, so rail stops, which need a rail and a stop, have their own loop.
  const auto each = [&]<class K>(std::size_t n, K) {
    for (std::size_t i = 0; i < n; ++i) out.push_back(Thing{K{i}});
  };
  each(v.guns.size(), Thing::Breech{});
  each(v.mounts.size(), Thing::Mount{});
  each(v.racks.size(), Thing::Rack{});
  each(v.tanks.size(), Thing::Tank{});
  each(v.engines.size(), Thing::Engine{});
  each(v.tracks.size(), Thing::Track{});
  each(v.arms.size(), Thing::Arm{});
  each(v.rails.size(), Thing::Rail{});
  each(v.wheels.size(), Thing::Wheel{});
  // Stops come after the wheels and before the doors, rail by rail. Wounds and scrap bins are not
  // in this list at all, so a caller that needs them must add them.
  for (std::size_t r = 0; r < v.rails.size(); ++r)
    for (std::size_t s = 0; s < v.rails[r].stop_distances.size(); ++s) out.push_back(Thing{Thing::RailStop{r, s}});
  each(v.doors.size(), Thing::Door{});
  each(v.medbays.size(), Thing::MedBay{});
  return out;
}

// Tells which mount a thing turns with. A rack or scrap bin has one only when it is placed in a
// mount, and a breech has its gun's. A mount asked about itself gives none, as do the other kinds
// and indices out of range.
std::optional<std::size_t> carrying_mount(const Vehicle& v, const Thing& t) {
  if (const auto* b = std::get_if<Thing::Breech>(&t.value))
    return b->index < v.guns.size() ? std::optional(v.guns[b->index].mount) : std::nullopt;
  if (const auto* r = std::get_if<Thing::Rack>(&t.value)) {
    if (r->index >= v.racks.size() || !v.racks[r->index].mount_pose) return std::nullopt;
    return v.racks[r->index].mount_pose->first;
  }
  if (const auto* s = std::get_if<Thing::ScrapBin>(&t.value)) {
    if (s->index >= v.scrap_bin_mounts.size() || !v.scrap_bin_mounts[s->index]) return std::nullopt;
    return v.scrap_bin_mounts[s->index]->first;
  }
  return std::nullopt;
}

// Every index is checked before use, so a thing that points past the vehicle's lists gives no
// shape instead of a bad read. Things carried by a mount take the whole mount's circle, which does
// not change as it turns.
std::optional<Shape> shape(const Vehicle& v, const Thing& t) {
  return std::visit(
      [&](const auto& k) -> std::optional<Shape> {
        using K = std::decay_t<decltype(k)>;
        if constexpr (std::is_same_v<K, Thing::Breech>) {
          if (k.index >= v.guns.size()) return std::nullopt;
          return mount_circle(v, v.guns[k.index].mount);
        } else if constexpr (std::is_same_v<K, Thing::Mount>) {
          return mount_circle(v, k.index);
        } else if constexpr (std::is_same_v<K, Thing::Rack>) {
          if (k.index >= v.racks.size()) return std::nullopt;
          const CompiledRack& r = v.racks[k.index];
          if (r.mount_pose) return mount_circle(v, r.mount_pose->first);
          // A rack in the hull counts 0.2 farther than its outline; one placed in a mount has no
          // such margin.
          return polygon(r.rack.outline(), 0.6 - 0.4);
        } else if constexpr (std::is_same_v<K, Thing::Tank>) {
          if (k.index >= v.tanks.size()) return std::nullopt;
          const FuelTank& f = v.tanks[k.index];
          return polygon(rectangle(f.pos, f.angle, f.length, f.width));
        } else if constexpr (std::is_same_v<K, Thing::Engine>) {
          if (k.index >= v.engines.size()) return std::nullopt;
          return polygon(v.engines[k.index].outline());
        } else if constexpr (std::is_same_v<K, Thing::Track>) {
          if (k.index >= v.tracks.size()) return std::nullopt;
          return polygon(v.tracks[k.index].outline());
        } else if constexpr (std::is_same_v<K, Thing::Wound>) {
          // A wound brings its own two ends, so it needs no index into the vehicle and always has
          // a shape.
          return Shape{Shape::Segment{k.a, k.b}};
        } else if constexpr (std::is_same_v<K, Thing::Arm>) {
          if (k.index >= v.arms.size()) return std::nullopt;
          return Shape{Shape::Circle{automation::rating(v.arms[k.index].class_).pedestal_half_width, v.arms[k.index].pos}};
        } else if constexpr (std::is_same_v<K, Thing::Rail>) {
          if (k.index >= v.rails.size()) return std::nullopt;
          return Shape{Shape::Polyline{v.rails[k.index].rail.points}};
        } else if constexpr (std::is_same_v<K, Thing::RailStop>) {
          if (k.rail >= v.rails.size() || k.stop >= v.rails[k.rail].stop_distances.size()) return std::nullopt;
          const CompiledRail& r = v.rails[k.rail];
          return Shape{Shape::Circle{0.0, stop_point(r.rail.points, r.stop_distances[k.stop])}};
        } else if constexpr (std::is_same_v<K, Thing::Wheel>) {
          if (k.index >= v.wheels.size()) return std::nullopt;
          const Wheel& w = v.wheels[k.index];
          // The wheel at its built angle, with no steering applied.
          return polygon(rectangle(w.pos, w.angle, w.diameter, w.width));
        } else if constexpr (std::is_same_v<K, Thing::Door>) {
          if (k.index >= v.doors.size()) return std::nullopt;
          return polygon(v.doors[k.index].quad);
        } else if constexpr (std::is_same_v<K, Thing::MedBay>) {
          if (k.index >= v.medbays.size()) return std::nullopt;
          const MedBay& b = v.medbays[k.index];
          return polygon(rectangle(b.pos, b.angle, b.length, b.width));
        } else {
          // Scrap bins come last. The list of mounts is tested first because it decides which
          // shape applies: the mount's circle for a placed bin, else the bin's own outline, which
          // needs an index valid in both lists.
          if (k.index >= v.scrap_bin_mounts.size()) return std::nullopt;
          if (const auto& placed = v.scrap_bin_mounts[k.index]) return mount_circle(v, placed->first);
          if (k.index >= v.scrap_bins.size()) return std::nullopt;
          return polygon(v.scrap_bins[k.index].outline());
        }
      },
      t.value);
}

double distance_to(const Vehicle& v, const Thing& t, Vec2 p) {
  const std::optional<Shape> s = shape(v, t);
  // A thing without a shape is infinitely far away, so a test for the nearest or for reach passes
  // it over.
  return s ? s->distance(p) : inf;
}

std::vector<std::pair<std::vector<Vec2>, SolidKind>> tagged_solids(const Vehicle& v, std::span<const bool> crewed) {
  // A mount past the end of crewed counts as not crewed, so an empty span is a valid way to ask
  // for the vehicle without turret crews.
  const auto is_crewed = [&](std::size_t m) { return m < crewed.size() && crewed[m]; };
  std::vector<std::pair<std::vector<Vec2>, SolidKind>> out;
  // Copies the corners, since several of the outlines are temporaries that end with the call.
  const auto add = [&](auto&& pts, SolidKind k) { out.emplace_back(corners(pts), k); };
  for (const Engine& e : v.engines) add(e.outline(), SolidKind::Solid);
  for (const FuelTank& f : v.tanks) add(rectangle(f.pos, f.angle, f.length, f.width), SolidKind::Solid);
  for (const CompiledRack& r : v.racks)
    add(r.rack.outline(), r.mount_pose && is_crewed(r.mount_pose->first) ? SolidKind::CrewedTurret : SolidKind::Solid);
  for (const MedBay& b : v.medbays) add(rectangle(b.pos, b.angle, b.length, b.width), SolidKind::Solid);
  for (std::size_t s = 0; s < std::min(v.scrap_bins.size(), v.scrap_bin_mounts.size()); ++s) {
    const auto& placed = v.scrap_bin_mounts[s];
    const ScrapBin& bin = v.scrap_bins[s];
    add(rectangle(bin.pos, bin.angle, bin.length, bin.width),
        placed && is_crewed(placed->first) ? SolidKind::CrewedTurret : SolidKind::Solid);
  }
  for (const Track& t : v.tracks) add(t.outline(), SolidKind::RunningGear);
  for (const Wheel& w : v.wheels)
    for (const auto& o : w.swept_outlines()) add(o, SolidKind::RunningGear);
  for (const LoaderArm& a : v.arms) add(a.pedestal_outline(), SolidKind::Solid);
  for (std::size_t m = 0; m < v.mounts.size(); ++m) {
    const CompiledMount& mount = v.mounts[m];
    const bool c = is_crewed(m);
    const SolidKind k = c ? SolidKind::CrewedTurret : SolidKind::Solid;
    const double rest = mount.traverse.centre;
    const Arrangement& arr = mount.hull.arrangement;
    // Begins at face 1, and a face with no material entry or with the default id is passed over,
    // so it leaves no solid. The rest are added piece by piece, turned to the mount's rest angle
    // and moved to its pivot.
    for (std::size_t f = 1; f < arr.faces.size(); ++f) {
      if (f >= mount.hull.face_material.size() || mount.hull.face_material[f] == MaterialId{}) continue;
      for (const auto& q : arr.fill_quads(f)) {
        std::vector<Vec2> pts;
        for (const Vec2 p : q) pts.push_back(mount.pivot + p.rotated(rest));
        out.emplace_back(std::move(pts), k);
      }
    }
    for (const std::size_t gi : mount.guns) {
      if (gi >= v.guns.size()) continue;
      const CompiledGun& g = v.guns[gi];
      const GunFrame f = gun_frame(v, g);
      // For a calibre of 0.1, a breech 0.6 long and a recoil of 0.3, the breech covers x from -0.6
      // to 0 and the recoil space from -0.9 to -0.6, both 0.15 to either side. The barrel runs
      // forward from 0 and is 0.08 to either side.
      const double cal = g.gun.caliber, h = 1.5 * cal, b = g.gun.breech_length;
      out.emplace_back(f.box(-b, 0.0, h), k);
      out.emplace_back(f.box(-(b + g.gun.recoil_length), -b, h), c ? SolidKind::CrewedTurret : SolidKind::Recoil);
      // In a crewed mount the breech and recoil space are tagged as the turret, and the barrel is
      // left out altogether.
      if (!c) out.emplace_back(f.box(0.0, g.gun.barrel_length, 0.8 * cal), SolidKind::Barrel);
    }
  }
  return out;
}

std::vector<std::vector<Vec2>> floor_solids(const Vehicle& v, std::span<const bool> crewed) {
  std::vector<std::vector<Vec2>> out;
  for (auto& [pts, kind] : tagged_solids(v, crewed))
    if (kind < SolidKind::Recoil) out.push_back(std::move(pts));
  return out;
}

bool needs_loader(const Vehicle& v, std::size_t g) {
  if (g >= v.guns.size()) return false;
  const Gun& gun = v.guns[g].gun;
  // An autoloader settles the question before any time is worked out.
  if (std::holds_alternative<Feed::Autoloader>(gun.feed.value)) return false;
  const double c = gun.caliber;
  // Otherwise the calibre decides: a gun that takes half a second or more to load needs someone.
  // The second argument grows with the cube of the calibre, 16 for a calibre of 0.1 and 2 for
  // 0.05.
  return mount::loading_time(c, 16000.0 * (c * c * c)) >= 0.5;
}

std::optional<std::array<Vec2, 4>> breech_outline(const Vehicle& v, std::size_t g) {
  if (g >= v.guns.size() || v.guns[g].mount >= v.mounts.size()) return std::nullopt;
  const CompiledGun& gun = v.guns[g];
  const GunFrame f = gun_frame(v, gun);
  // One quad over the breech and the recoil space behind it, the two boxes that tagged_solids
  // lists apart, at the mount's rest angle.
  const double h = 1.5 * gun.gun.caliber, l = gun.gun.breech_length + gun.gun.recoil_length;
  return std::array<Vec2, 4>{f.at(-l, -h), f.at(0.0, -h), f.at(0.0, h), f.at(-l, h)};
}

std::optional<std::array<Vec2, 4>> barrel_outline_at(const Vehicle& v, std::size_t g, double angle) {
  if (g >= v.guns.size() || v.guns[g].mount >= v.mounts.size()) return std::nullopt;
  const CompiledGun& gun = v.guns[g];
  // Builds the frame by hand because gun_frame knows only the rest angle. Given that angle, the
  // result is the same box as the barrel in tagged_solids.
  const GunFrame f{v.mounts[gun.mount].pivot + gun.offset.rotated(angle), angle + gun.angle};
  const double h = 0.8 * gun.gun.caliber, l = gun.gun.barrel_length;
  return std::array<Vec2, 4>{f.at(0.0, -h), f.at(l, -h), f.at(l, h), f.at(0.0, h)};
}

}  // namespace crew

TAVROSEL_JSON_DEFINE(Thing);

}  // namespace sim

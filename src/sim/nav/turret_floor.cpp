// Building a turret's walking floor, and the clearance, claim and reach
// questions asked about it.

#include "sim/nav/turret_floor.hpp"

#include <algorithm>
#include <cmath>
#include <compare>
#include <limits>
#include <numbers>

#include "sim/core/json.hpp"
#include "sim/core/maths.hpp"
#include "sim/core/minmax.hpp"
#include "sim/fittings/rack.hpp"
#include "sim/fittings/stores.hpp"
#include "sim/nav/convex_hull.hpp"
#include "sim/vehicle/vehicle.hpp"

namespace sim {

namespace {

// Shapes count within this margin of a point: the clear distance plus 5 cm.
constexpr double SHAPE_MARGIN = 0.155 + 0.05;

Vec2 place(Vec2 p, Vec2 pos, double angle) { return pos + p.rotated(angle); }

std::vector<Vec2> placed_box(double x0, double x1, double h, Vec2 pos, double angle) {
  return {place({x0, -h}, pos, angle), place({x1, -h}, pos, angle), place({x1, h}, pos, angle),
          place({x0, h}, pos, angle)};
}

bool armoured(const Hull& hull, FaceId f) {
  return f != 0 && f < hull.face_material.size() && hull.face_material[f] != MaterialId{};
}

Box2 box_of(std::span<const Vec2> pts) {
  if (pts.empty()) return {{0, 0}, {0, 0}};
  Vec2 lo = pts[0], hi = pts[0];
  for (const Vec2 p : pts) {
    lo = {geom::min_num(lo.x, p.x), geom::min_num(lo.y, p.y)};
    hi = {geom::max_num(hi.x, p.x), geom::max_num(hi.y, p.y)};
  }
  return {lo, hi};
}

// Cells of a grid in the window around a box grown by `grow`, rows then columns ascending.
template <class F>
void window(const NavGrid& g, Vec2 lo, Vec2 hi, double grow, F&& f) {
  if (g.cols == 0 || g.rows == 0) return;
  const double c0 = geom::max_num(std::floor((lo.x - grow - g.origin.x) / g.cell), 0.0);
  const double c1 = geom::min_num(std::ceil((hi.x + grow - g.origin.x) / g.cell), static_cast<double>(g.cols - 1));
  const double r0 = geom::max_num(std::floor((lo.y - grow - g.origin.y) / g.cell), 0.0);
  const double r1 = geom::min_num(std::ceil((hi.y + grow - g.origin.y) / g.cell), static_cast<double>(g.rows - 1));
  if (!(c1 >= c0) || !(r1 >= r0)) return;
  for (std::size_t r = static_cast<std::size_t>(r0); r <= static_cast<std::size_t>(r1); ++r)
    for (std::size_t c = static_cast<std::size_t>(c0); c <= static_cast<std::size_t>(c1); ++c) f(r * g.cols + c);
}

}  // namespace

namespace nav {

std::optional<Shape> local_shape(const Vehicle& v, const Thing& t) {
  if (const auto* b = std::get_if<Thing::Breech>(&t.value)) {
    const auto s = TurretFloor::breech_shape(v.guns, b->index);
    if (!s) return std::nullopt;
    return Shape{Shape::Polygon{0.0, {s->begin(), s->end()}}};
  }
  if (const auto* r = std::get_if<Thing::Rack>(&t.value)) {
    if (r->index >= v.racks.size() || !v.racks[r->index].mount_pose) return std::nullopt;
    const CompiledRack& rack = v.racks[r->index];
    const Pose& pose = rack.mount_pose->second;
    const double l = rack.rack.length, w = rack.rack.width;
    return Shape{Shape::Polygon{0.6 - 0.4, placed_box(-l / 2, l / 2, w / 2, pose.pos, pose.angle)}};
  }
  if (const auto* s = std::get_if<Thing::ScrapBin>(&t.value)) {
    if (s->index >= v.scrap_bins.size() || s->index >= v.scrap_bin_mounts.size() || !v.scrap_bin_mounts[s->index])
      return std::nullopt;
    const ScrapBin& bin = v.scrap_bins[s->index];
    const Pose& pose = v.scrap_bin_mounts[s->index]->second;
    return Shape{Shape::Polygon{0.0, placed_box(-bin.length / 2, bin.length / 2, bin.width / 2, pose.pos, pose.angle)}};
  }
  return std::nullopt;
}

std::optional<std::array<Vec2, 4>> recoil_path(const Vehicle& v, std::size_t g) {
  if (g >= v.guns.size() || v.guns[g].mount >= v.mounts.size()) return std::nullopt;
  const CompiledGun& gun = v.guns[g];
  const CompiledMount& m = v.mounts[gun.mount];
  const double a = m.traverse.centre;
  const Vec2 base = m.pivot + gun.offset.rotated(a);
  const double b = gun.gun.breech_length, r = gun.gun.recoil_length, w = gun.gun.caliber * 3.0 * 0.5;
  const Vec2 local[4] = {{-(b + r), -w}, {-b, -w}, {-b, w}, {-(b + r), w}};
  std::array<Vec2, 4> out;
  for (int k = 0; k < 4; ++k) out[k] = base + local[k].rotated(gun.angle + a);
  return out;
}

}  // namespace nav

std::optional<std::array<Vec2, 4>> TurretFloor::recoil_local(std::span<const CompiledGun> guns, std::size_t g) {
  if (g >= guns.size()) return std::nullopt;
  const CompiledGun& gun = guns[g];
  const double b = gun.gun.breech_length, r = gun.gun.recoil_length, w = gun.gun.caliber * 3.0 * 0.5;
  const auto pts = placed_box(-(b + r), -b, w, gun.offset, gun.angle);
  return std::array<Vec2, 4>{pts[0], pts[1], pts[2], pts[3]};
}

std::optional<std::array<Vec2, 4>> TurretFloor::breech_shape(std::span<const CompiledGun> guns, std::size_t g) {
  if (g >= guns.size()) return std::nullopt;
  const CompiledGun& gun = guns[g];
  const auto pts = placed_box(-gun.gun.breech_length, 0.0, gun.gun.caliber * 3.0 * 0.5, gun.offset, gun.angle);
  return std::array<Vec2, 4>{pts[0], pts[1], pts[2], pts[3]};
}

bool TurretFloor::usable(std::size_t c) const {
  return grid.is_floor(c) && grid.tier[c] < 2 && (c >= grid.hazard.size() || grid.hazard[c] == 0);
}

std::vector<std::uint32_t> TurretFloor::reaching(const Thing& t) const {
  for (const auto& [thing, pieces] : reach)
    if (thing == t) return pieces;
  return {};
}

std::optional<TurretFloor> TurretFloor::build(const Vehicle& v, std::size_t m) {
  // 1. The mount.
  if (m >= v.mounts.size()) return std::nullopt;
  const CompiledMount& mount = v.mounts[m];
  const Hull& armour = mount.hull;
  const Arrangement& arr = armour.arrangement;
  TurretFloor floor;
  floor.mount = m;
  std::vector<Vec2> outline_points;
  std::vector<nav::Polygon> solids, hazards;

  // 2. Guns: breech, barrel and recoil zone in the slot frame.
  for (const std::size_t g : mount.guns) {
    if (g >= v.guns.size()) return std::nullopt;
    const CompiledGun& gun = v.guns[g];
    const double b = gun.gun.breech_length, r = gun.gun.recoil_length, l = gun.gun.barrel_length;
    const double w = gun.gun.caliber * 3.0 * 0.5, bv = gun.gun.caliber * 1.6 * 0.5;
    auto breech = placed_box(-b, 0.0, w, gun.offset, gun.angle);
    auto barrel = placed_box(0.0, l, bv, gun.offset, gun.angle);
    auto recoil = placed_box(-(b + r), -b, w, gun.offset, gun.angle);
    outline_points.insert(outline_points.end(), breech.begin(), breech.end());
    outline_points.insert(outline_points.end(), recoil.begin(), recoil.end());
    solids.push_back(breech);
    solids.push_back(barrel);
    hazards.push_back(recoil);
    floor.shapes.push_back(std::move(breech));
    floor.shapes.push_back(std::move(barrel));
    floor.shapes.push_back(std::move(recoil));
  }

  // 3. Carried racks, then scrap bins.
  std::vector<Thing> carried;
  for (std::size_t r = 0; r < v.racks.size(); ++r)
    if (v.racks[r].mount_pose && v.racks[r].mount_pose->first == m) carried.push_back(Thing{Thing::Rack{r}});
  for (std::size_t s = 0; s < v.scrap_bin_mounts.size(); ++s)
    if (v.scrap_bin_mounts[s] && v.scrap_bin_mounts[s]->first == m) carried.push_back(Thing{Thing::ScrapBin{s}});
  for (const Thing& t : carried) {
    const auto s = nav::local_shape(v, t);
    if (!s) continue;
    const auto& pts = std::get<Shape::Polygon>(s->value).points;
    outline_points.insert(outline_points.end(), pts.begin(), pts.end());
    solids.push_back(pts);
    floor.shapes.push_back(pts);
  }

  // 4. Armour edges; 5. the outline.
  for (const Edge& e : arr.edges)
    if (armoured(armour, e.left) || armoured(armour, e.right)) {
      outline_points.push_back(e.a);
      outline_points.push_back(e.b);
    }
  floor.outline = nav::convex_hull(outline_points);
  if (floor.outline.size() < 3) return std::nullopt;

  // 6. Faces: armour quads, room quads and the room quads that touch the outside.
  std::vector<nav::Quad> armour_quads, room_quads, exit_quads;
  for (FaceId f = 1; f < arr.faces.size(); ++f) {
    const auto quads = arr.fill_quads(f);
    if (armoured(armour, f)) {
      for (const auto& q : quads) {
        armour_quads.push_back(q);
        floor.shapes.push_back({q.begin(), q.end()});
      }
      continue;
    }
    room_quads.insert(room_quads.end(), quads.begin(), quads.end());
    const bool outer = std::any_of(arr.edges.begin(), arr.edges.end(), [&](const Edge& e) {
      return (e.left == f && e.right == 0) || (e.right == f && e.left == 0);
    });
    if (outer) exit_quads.insert(exit_quads.end(), quads.begin(), quads.end());
  }

  // 7. Room walls: between an empty inner face and the outside or armour.
  std::vector<nav::Segment> room_walls, armour_walls;
  for (const Edge& e : arr.edges) {
    const auto empty_inner = [&](FaceId f) { return f != 0 && !armoured(armour, f); };
    const auto bound = [&](FaceId f) { return f == 0 || armoured(armour, f); };
    if ((empty_inner(e.left) && bound(e.right)) || (empty_inner(e.right) && bound(e.left))) room_walls.push_back({e.a, e.b});
    if (armoured(armour, e.left) != armoured(armour, e.right)) armour_walls.push_back({e.a, e.b});
  }
  for (std::size_t k = 0; k < floor.outline.size(); ++k)
    armour_walls.push_back({floor.outline[k], floor.outline[(k + 1) % floor.outline.size()]});

  // 8. Rooms grid; 9. outline grid.
  FloorPlan rooms_plan;
  rooms_plan.floors = room_quads;
  rooms_plan.walls = std::move(room_walls);
  rooms_plan.solids = solids;
  rooms_plan.hazards = hazards;
  NavGrid rooms = NavGrid::build(std::move(rooms_plan));
  FloorPlan outline_plan;
  outline_plan.floors = std::move(room_quads);
  outline_plan.walls = std::move(armour_walls);
  outline_plan.solids = std::move(solids);
  outline_plan.outline = floor.outline;
  outline_plan.cuts = std::move(armour_quads);
  outline_plan.exits = std::move(exit_quads);
  outline_plan.hazards = std::move(hazards);
  NavGrid open = NavGrid::build(std::move(outline_plan));

  // 10. Walking out from cells both inside and outside that lie on the rooms grid's floor.
  std::vector<std::size_t> seeds;
  for (std::size_t c = 0; c < open.size() && !open.flags.empty(); ++c) {
    const std::uint8_t both = NavGrid::FLAG_INSIDE | NavGrid::FLAG_OUTSIDE;
    if (!open.is_floor(c) || (open.flags[c] & both) != both || rooms.cols == 0) continue;
    const Vec2 p = open.centre(c);
    const double cx = std::round((p.x - rooms.origin.x) / rooms.cell), cy = std::round((p.y - rooms.origin.y) / rooms.cell);
    if (!(cx >= 0.0) || !(cy >= 0.0) || cx >= static_cast<double>(rooms.cols) || cy >= static_cast<double>(rooms.rows)) continue;
    if (rooms.is_floor(static_cast<std::size_t>(cy) * rooms.cols + static_cast<std::size_t>(cx))) seeds.push_back(c);
  }
  const bool walks_out = !seeds.empty() && open.walks_out_from(seeds);

  // 11. Choice.
  floor.enclosed = rooms.piece_count != 0 && !walks_out && !open.opens_hull();
  floor.grid = floor.enclosed ? std::move(rooms) : std::move(open);

  // 12. At least one clear floor cell.
  bool clear = false;
  for (std::size_t c = 0; c < floor.grid.size() && !clear; ++c) clear = floor.grid.is_floor(c) && floor.grid.tier[c] == 0;
  if (!clear) return std::nullopt;

  // 13. Shape boxes; 14. buckets.
  for (const auto& s : floor.shapes) floor.shape_boxes.push_back(box_of(s));
  if (!floor.shape_boxes.empty()) {
    const double e = SHAPE_MARGIN;
    Vec2 lo = floor.shape_boxes[0].first, hi = floor.shape_boxes[0].second;
    for (const auto& [bl, bh] : floor.shape_boxes) {
      lo = {geom::min_num(lo.x, bl.x), geom::min_num(lo.y, bl.y)};
      hi = {geom::max_num(hi.x, bh.x), geom::max_num(hi.y, bh.y)};
    }
    SolidBuckets& sb = floor.solids;
    sb.origin = lo - Vec2{e, e};
    sb.size = 0.25;
    const double fc = std::floor((hi.x + e - sb.origin.x) * 4.0), fr = std::floor((hi.y + e - sb.origin.y) * 4.0);
    // Compiled vehicles are finite and a turret spans metres; a box beyond reason keeps no buckets.
    if (!(fc >= 0.0 && fr >= 0.0 && (fc + 1.0) * (fr + 1.0) <= static_cast<double>(nav::MAX_CELLS))) return std::nullopt;
    sb.cols = static_cast<std::size_t>(fc) + 1;
    sb.rows = static_cast<std::size_t>(fr) + 1;
    sb.cells.assign(sb.cols * sb.rows, {});
    const auto index = [](double v, std::size_t n) {
      return static_cast<std::size_t>(geom::min_num(geom::max_num(v, 0.0), static_cast<double>(n - 1)));
    };
    for (std::size_t k = 0; k < floor.shape_boxes.size(); ++k) {
      const auto [bl, bh] = floor.shape_boxes[k];
      const std::size_t c0 = index(std::floor((bl.x - e - sb.origin.x) * 4.0), sb.cols);
      const std::size_t c1 = index(std::floor((bh.x + e - sb.origin.x) * 4.0), sb.cols);
      const std::size_t r0 = index(std::floor((bl.y - e - sb.origin.y) * 4.0), sb.rows);
      const std::size_t r1 = index(std::floor((bh.y + e - sb.origin.y) * 4.0), sb.rows);
      for (std::size_t r = r0; r <= r1; ++r)
        for (std::size_t c = c0; c <= c1; ++c) sb.cells[r * sb.cols + c].push_back(static_cast<std::uint32_t>(k));
    }
  }

  // 15. Radius.
  const auto farther = [&](Vec2 p) { floor.radius = geom::max_num(floor.radius, std::sqrt(p.x * p.x + p.y * p.y)); };
  for (const auto& s : floor.shapes)
    for (const Vec2 p : s) farther(p);
  for (const Vec2 p : floor.outline) farther(p);

  // 16. Step-off cells; 17. anchors.
  const NavGrid& g = floor.grid;
  if (!floor.enclosed)
    for (std::size_t c = 0; c < g.size(); ++c)
      if (floor.usable(c) && c < g.flags.size() && (g.flags[c] & NavGrid::FLAG_OPEN)) floor.open_cells.push_back(c);
  std::vector<std::size_t> best(g.piece_count, nav::NO_CELL);
  std::vector<double> best_d(g.piece_count, inf);
  for (std::size_t c = 0; c < g.size(); ++c) {
    if (!floor.usable(c) || g.piece[c] >= g.piece_count) continue;
    const Vec2 p = g.centre(c);
    const double d = std::sqrt(p.y * p.y + p.x * p.x);
    const std::uint32_t pc = g.piece[c];
    if (best[pc] == nav::NO_CELL || std::strong_order(d, best_d[pc]) < 0) {
      best[pc] = c;
      best_d[pc] = d;
    }
  }
  for (const std::size_t c : best)
    if (c != nav::NO_CELL) floor.anchors.push_back(c);

  // 18. Reach of each breech, rack and bin.
  std::vector<Thing> tended;
  for (const std::size_t gi : mount.guns) tended.push_back(Thing{Thing::Breech{gi}});
  tended.insert(tended.end(), carried.begin(), carried.end());
  for (const Thing& t : tended) {
    const auto s = nav::local_shape(v, t);
    if (!s) continue;
    std::vector<std::uint32_t> pieces;
    const auto [lo, hi] = s->bounds();
    window(g, lo, hi, 0.6, [&](std::size_t c) {
      if (!g.is_floor(c) || std::find(pieces.begin(), pieces.end(), g.piece[c]) != pieces.end()) return;
      if (s->distance(g.centre(c)) <= 0.6) pieces.push_back(g.piece[c]);
    });
    std::sort(pieces.begin(), pieces.end());
    floor.reach.emplace_back(t, std::move(pieces));
  }
  return floor;
}

// ---- clearance ----

namespace {

// The shapes listed in the bucket of p, or none off the buckets.
std::span<const std::uint32_t> bucket_of(const SolidBuckets& sb, Vec2 p) {
  if (sb.cells.empty()) return {};
  const double fx = (p.x - sb.origin.x) / sb.size, fy = (p.y - sb.origin.y) / sb.size;
  if (!(fx >= 0.0) || !(fy >= 0.0)) return {};
  const double cx = std::floor(fx), cy = std::floor(fy);
  if (!(cx < static_cast<double>(sb.cols)) || !(cy < static_cast<double>(sb.rows))) return {};
  return sb.cells[static_cast<std::size_t>(cx) + static_cast<std::size_t>(cy) * sb.cols];
}

bool outside_grown(const Box2& b, Vec2 p) {
  const double e = SHAPE_MARGIN;
  return b.second.x + e < p.x || p.x < b.first.x - e || b.second.y + e < p.y || p.y < b.first.y - e;
}

int clearance_class(double v) { return (v >= 0.08) + (v >= nav::CLOSE_FROM) + (v >= 0.155); }

}  // namespace

double TurretFloor::room_at(Vec2 p) const {
  double best = inf;
  for (const std::uint32_t k : bucket_of(solids, p)) {
    if (outside_grown(shape_boxes[k], p)) continue;
    const double d = geom::point_convex_distance(p, shapes[k]);
    if (d == d) best = geom::min_num(best, d);
  }
  return best;
}

RoomRaster RoomRaster::make(const TurretFloor& floor) {
  RoomRaster r;
  if (floor.shape_boxes.empty()) return r;
  Vec2 lo = floor.shape_boxes[0].first, hi = floor.shape_boxes[0].second;
  for (const auto& [bl, bh] : floor.shape_boxes) {
    lo = {geom::min_num(lo.x, bl.x), geom::min_num(lo.y, bl.y)};
    hi = {geom::max_num(hi.x, bh.x), geom::max_num(hi.y, bh.y)};
  }
  r.origin = lo - Vec2{0.225, 0.225};
  const double nx = std::ceil((hi.x + 0.225 - r.origin.x) / 0.02), ny = std::ceil((hi.y + 0.225 - r.origin.y) / 0.02);
  if (!(nx >= 0.0 && ny >= 0.0 && (nx + 1.0) * (ny + 1.0) <= 16.0 * static_cast<double>(nav::MAX_CELLS))) return RoomRaster{};
  r.step = 0.02;
  r.cols = static_cast<std::size_t>(nx) + 1;
  r.rows = static_cast<std::size_t>(ny) + 1;
  r.values.resize(r.cols * r.rows);
  for (std::size_t row = 0; row < r.rows; ++row)
    for (std::size_t c = 0; c < r.cols; ++c)
      r.values[row * r.cols + c] =
          floor.room_at({static_cast<double>(c) * 0.02 + r.origin.x, static_cast<double>(row) * 0.02 + r.origin.y});
  // A point rounds to a node at most half a diagonal away, and the clearance
  // changes by no more than the distance moved.
  const double a = r.step * (std::numbers::sqrt2 / 2.0) + 1e-9;
  r.classes.resize(r.values.size());
  for (std::size_t i = 0; i < r.values.size(); ++i) {
    const double v = r.values[i];
    const int lo = clearance_class(geom::min_num(v, SHAPE_MARGIN) - a), hi = clearance_class(v + a);
    r.classes[i] = lo == hi ? static_cast<std::uint8_t>(lo) : RoomRaster::UNDECIDED;
  }
  return r;
}

const RoomRaster& TurretFloor::raster() const {
  std::call_once(raster_->once, [&] { raster_->raster = RoomRaster::make(*this); });
  return raster_->raster;
}

double TurretFloor::room_class_near(const RoomRaster& r, Vec2 p, std::size_t node, double cx, double cy) const {
  // Undecided for the farthest point that rounds to the node; most points
  // lie nearer, and the clearance differs by no more than that.
  const double v = r.values[node];
  const Vec2 at{cx * 0.02 + r.origin.x, cy * 0.02 + r.origin.y};
  const double a = geom::length(p - at) + 1e-9;
  const int lo = clearance_class(geom::min_num(v, SHAPE_MARGIN) - a), hi = clearance_class(v + a);
  if (lo == hi) return ROOM_CLASS_VALUE[lo];
  return room_class_measured(p);
}

namespace {

// How far a clearance known to lie in [lo, hi] may change with its class
// standing: to the bounds of the class `room`.
double class_margin(int room, double lo, double hi) {
  switch (room) {
    case 0: return 0.08 - hi;
    case 1: return geom::min_num(lo - 0.08, nav::CLOSE_FROM - hi);
    case 2: return geom::min_num(lo - nav::CLOSE_FROM, 0.155 - hi);
    default: return lo - 0.155;
  }
}

}  // namespace

TurretFloor::RoomClass TurretFloor::room_class_margin(const RoomRaster& r, Vec2 p) const {
  // Every bound rests on the clearance changing by no more than the distance
  // moved. The raster's value at a node bounds the clearance there from
  // above, and from below up to SHAPE_MARGIN, past which no shape is listed.
  if (!r.values.empty()) {
    const double cx = nav::round_half_away((p.x - r.origin.x) / r.step);
    const double cy = nav::round_half_away((p.y - r.origin.y) / r.step);
    if (!(cx >= 0.0 && cy >= 0.0 && cx < static_cast<double>(r.cols) && cy < static_cast<double>(r.rows)))
      return {3, SHAPE_MARGIN - 0.155};  // off the raster: more than SHAPE_MARGIN from every shape
    // Each of the four nodes round p bounds the clearance there by its own
    // bounds widened by its distance from p. The nearest node is among
    // them, so every point its class decides is decided, with a margin at
    // least as wide; the others decide many of the points it leaves open.
    const double x0 = std::floor((p.x - r.origin.x) / r.step), y0 = std::floor((p.y - r.origin.y) / r.step);
    double lo = -inf, hi = inf;
    for (int k = 0; k < 4; ++k) {
      const double nx = x0 + static_cast<double>(k & 1), ny = y0 + static_cast<double>(k >> 1);
      if (!(nx >= 0.0 && ny >= 0.0 && nx < static_cast<double>(r.cols) && ny < static_cast<double>(r.rows))) continue;
      const double v = r.values[static_cast<std::size_t>(ny) * r.cols + static_cast<std::size_t>(nx)];
      const Vec2 at{nx * 0.02 + r.origin.x, ny * 0.02 + r.origin.y};
      const double a = geom::length(p - at) + 1e-9;
      lo = geom::max_num(lo, geom::min_num(v, SHAPE_MARGIN) - a);
      hi = geom::min_num(hi, v + a);
    }
    const int low = clearance_class(lo), high = clearance_class(hi);
    if (low == high) return {static_cast<std::uint8_t>(low), class_margin(low, lo, hi)};
  }
  // The exact measure: from 0.08 m to 0.155 m it is the least distance
  // itself; below, a distance at least as great as the least (it stops at
  // the first shape that closes the floor); at 0.155 m it only bounds the
  // least from below, so the least is measured on up to SHAPE_MARGIN, past
  // which no shape is listed, for the margin of a clear point.
  const double h = room_class_measured(p);
  const int room = clearance_class(h);
  if (room == 3) return {3, room_up_to(p, SHAPE_MARGIN) - 0.155};
  return {static_cast<std::uint8_t>(room), class_margin(room, room == 0 ? 0.0 : h, h)};
}

double TurretFloor::room_up_to(Vec2 p, double most, double enough) const {
  double h = most;
  for (const std::uint32_t k : bucket_of(solids, p)) {
    if (!(h >= enough)) break;
    const Box2& b = shape_boxes[k];
    if (outside_grown(b, p)) continue;
    const double dx = geom::max_num(geom::max_num(p.x - b.second.x, b.first.x - p.x), 0.0);
    const double dy = geom::max_num(geom::max_num(p.y - b.second.y, b.first.y - p.y), 0.0);
    const double w = h + 1e-9;
    if (w < dx || w < dy || w * w < dx * dx + dy * dy) continue;
    h = geom::min_num(h, geom::point_convex_distance(p, shapes[k]));
  }
  return h;
}

// Below 0.08 m the class is decided, whatever the shapes left.
double TurretFloor::room_class_measured(Vec2 p) const { return room_up_to(p, 0.155, 0.08); }

std::optional<Vec2> TurretFloor::claims(std::span<const CompiledMount> mounts, Vec2 p) const {
  if (mount >= mounts.size() || outline.empty()) return std::nullopt;
  const CompiledMount& m = mounts[mount];
  const Vec2 q = (p - m.pivot).rotated(-m.traverse.centre);
  bool inside = false;
  for (std::size_t i = 0, j = outline.size() - 1; i < outline.size(); j = i++) {
    const Vec2 a = outline[i], b = outline[j];
    if ((q.y < a.y) != (q.y < b.y) && q.x < (b.x - a.x) * ((q.y - a.y) / (b.y - a.y)) + a.x) inside = !inside;
  }
  if (!inside || grid.nearest_floor(q, 0.15) == nav::NO_CELL) return std::nullopt;
  return q;
}

// ---- reach across floors ----

namespace nav {

double reach_distance(std::span<const TurretFloor> floors, const Vehicle& v, const std::optional<Aboard>& aboard,
                      Vec2 p, const Thing& target) {
  if (const auto m = crew::carrying_mount(v, target)) {
    const bool on_crewed = std::any_of(floors.begin(), floors.end(),
                                       [&](const TurretFloor& f) { return f.crewed && f.mount == *m; });
    if (on_crewed) {
      if (!aboard || aboard->mount != *m) return inf;
      const auto s = local_shape(v, target);
      return s ? s->distance(aboard->at) : inf;
    }
  }
  if (const auto* mt = std::get_if<Thing::Mount>(&target.value); mt && aboard && aboard->mount == mt->index) return 0.0;
  if (!aboard) return crew::distance_to(v, target, p);
  return inf;
}

}  // namespace nav

TAVROSEL_JSON_DEFINE(Aboard);

}  // namespace sim

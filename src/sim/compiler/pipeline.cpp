// The compile pipeline: the placed copy of a design, the stages in their
// fixed order, and the orderings of the issue lists between them.

#include <cmath>

#include "sim/compiler/compiler.hpp"
#include "sim/compiler/work.hpp"
#include "sim/core/maths.hpp"
#include "sim/fittings/door.hpp"
#include "sim/fittings/drivetrain.hpp"
#include "sim/fittings/rack.hpp"
#include "sim/fittings/station.hpp"
#include "sim/fittings/stores.hpp"
#include "sim/vehicle/part.hpp"

namespace sim {

Vehicle Blueprint::compile_vehicle() const { return compiler::compile_vehicle(*this); }

Vehicle Blueprint::compile_placed(const Blueprint& stored) const { return compiler::compile_placed(*this, stored); }

namespace compiler {

namespace {

// Whether the boxes round the two outlines stand apart (or touch). Convex
// outlines whose boxes do so are disjoint, and then an edge normal of one of
// them separates them: their separation is not below 0. NaN corners say no.
bool boxes_apart(std::span<const Vec2> a, std::span<const Vec2> b) {
  if (a.empty() || b.empty()) return false;
  const auto box = [](std::span<const Vec2> p, Vec2& lo, Vec2& hi) {
    lo = hi = p[0];
    bool finite = true;
    for (const Vec2 q : p) {
      finite = finite && q.x == q.x && q.y == q.y;
      lo = {q.x < lo.x ? q.x : lo.x, q.y < lo.y ? q.y : lo.y};
      hi = {q.x > hi.x ? q.x : hi.x, q.y > hi.y ? q.y : hi.y};
    }
    return finite;
  };
  Vec2 alo, ahi, blo, bhi;
  if (!box(a, alo, ahi) || !box(b, blo, bhi)) return false;
  return ahi.x <= blo.x || bhi.x <= alo.x || ahi.y <= blo.y || bhi.y <= alo.y;
}

// The part of the convex outline inside the convex quad, by clipping it
// against each of the quad's edges in turn; empty when they do not meet.
std::vector<Vec2> clipped(std::span<const Vec2> outline, const Quad& q) {
  const double turn = geom::signed_area(q) < 0.0 ? -1.0 : 1.0;
  std::vector<Vec2> out(outline.begin(), outline.end()), in;
  for (std::size_t k = 0; k < q.size() && !out.empty(); ++k) {
    const Vec2 a = q[k], b = q[(k + 1) % q.size()];
    const auto side = [&](Vec2 p) { return turn * ((b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x)); };
    in.swap(out);
    out.clear();
    for (std::size_t i = 0; i < in.size(); ++i) {
      const Vec2 p = in[i], n = in[(i + 1) % in.size()];
      const double sp = side(p), sn = side(n);
      if (sp >= 0.0) out.push_back(p);
      if ((sp >= 0.0) != (sn >= 0.0)) out.push_back(p + (n - p) * (sp / (sp - sn)));
    }
  }
  return out;
}

}  // namespace

std::optional<std::string_view> in_armour(std::span<const Vec2> outline, std::span<const SolidQuad> quads) {
  if (!first_overlap(outline, quads)) return std::nullopt;
  const double whole = std::abs(geom::signed_area(outline));
  double covered = 0.0;
  for (const SolidQuad& q : quads)
    if (std::abs(geom::signed_area(q.first)) > 1e-12 && overlaps(outline, q.first))
      covered += std::abs(geom::signed_area(clipped(outline, q.first)));
  if (std::isfinite(whole) && whole > 0.0 && covered >= whole * (1.0 - 1e-6)) return "inside armour";
  return "partly inside armour";
}

namespace {

// Running gear of this box stands apart from a hull drawn as `drawing`
// whose armour (door leaves too) is `solids`.
bool apart(const Arrangement& drawing, std::span<const SolidQuad> solids, Vec2 pos, double angle, double length,
           double width) {
  if (drawing.locate(pos) != 0) return false;
  const double grow = 2.0 * issue::beside_hull;
  return first_overlap(stores::box_outline(pos, angle, length + grow, width + grow), solids) == nullptr;
}

}  // namespace

bool apart_from_hull(const Work& w, Vec2 pos, double angle, double length, double width) {
  return apart(w.first_hull.arrangement, w.solids, pos, angle, length, width);
}

std::vector<bool> tracks_apart(const Vehicle& v) {
  // The solids as the hull stage leaves them: the hull's armour, then the door leaves'.
  std::vector<SolidQuad> solids = solid_quads(v.hull);
  for (const CompiledDoor& door : v.doors)
    for (auto& q : solid_quads(door.hull)) solids.push_back(q);
  std::vector<bool> out;
  out.reserve(v.tracks.size());
  for (const Track& t : v.tracks) {
    const Vec2 d = t.b - t.a;
    out.push_back(apart(v.hull.arrangement, solids, (t.a + t.b) * 0.5, maths::atan2(d.y, d.x), t.length(), t.width));
  }
  return out;
}

bool overlaps(std::span<const Vec2> a, std::span<const Vec2> b) {
  if (boxes_apart(a, b)) return false;
  const double sep = geom::convex_separation(a, b);
  return std::isfinite(sep) && sep < -1e-6;
}

const SolidQuad* first_overlap(std::span<const Vec2> outline, std::span<const SolidQuad> quads) {
  for (const SolidQuad& q : quads)
    if (overlaps(outline, q.first)) return &q;
  return nullptr;
}

geom::Box box_of(Vec2 pos, double angle, double length, double width) {
  return stores::box_outline(pos, angle, length, width);
}

bool store_size_ok(Vec2 pos, double angle, double length, double width) {
  const bool finite = std::isfinite(pos.x) && std::isfinite(pos.y) && std::isfinite(angle) &&
                      std::isfinite(length) && std::isfinite(width);
  return finite && length >= 0.05 && width >= 0.05;
}

std::uint32_t u32(std::size_t i) {
  // Subjects carry 32-bit indices; the design reader admits far fewer items.
  return static_cast<std::uint32_t>(i);
}

std::optional<Vec2> at_if_finite(Vec2 p) {
  if (!std::isfinite(p.x)) return std::nullopt;
  return p;
}

Vec2 at_rest(const Mount& mount, Vec2 p) { return mount.pivot + p.rotated(mount.rest_angle); }

namespace {

template <class Item>
void place_item(const std::vector<Mount>& mounts, Item& item, bool turns) {
  if (!item.mount || *item.mount >= mounts.size()) return;
  const Mount& m = mounts[*item.mount];
  item.pos = at_rest(m, item.pos);
  if constexpr (requires { item.angle; }) {
    if (turns) item.angle = item.angle + m.rest_angle;
  }
}

template <class Item>
std::vector<ContentFrame> frames_of(const std::vector<Item>& items, std::size_t mounts) {
  std::vector<ContentFrame> out;
  out.reserve(items.size());
  for (const Item& item : items) {
    if (item.mount && *item.mount < mounts) {
      out.emplace_back(std::pair{static_cast<std::size_t>(*item.mount), Pose{item.pos, item.angle}});
    } else {
      out.emplace_back(std::nullopt);
    }
  }
  return out;
}

}  // namespace

Blueprint placed_copy(const Blueprint& design) {
  Blueprint copy = design;
  for (CrewStation& s : copy.stations) place_item(copy.mounts, s, false);
  for (AmmoRack& r : copy.racks) place_item(copy.mounts, r, true);
  for (ScrapBin& b : copy.scrap_bins) place_item(copy.mounts, b, true);
  return copy;
}

Vehicle compile_vehicle(const Blueprint& design) {
  if (!design.has_contents()) return compile_placed(design, design);
  const Blueprint placed = placed_copy(design);
  return compile_placed(placed, design);
}

Vehicle empty_vehicle() {
  // A function-local static is built once, by the first thread that asks;
  // others wait for it. Every caller gets a copy, sharing its caches.
  static const Vehicle prototype = compile_vehicle(Blueprint(""));
  return prototype;
}

Vehicle compile_placed(const Blueprint& placed, const Blueprint& stored) {
  Vehicle v;
  v.name = placed.name;
  v.crew = placed.crew;
  v.steering = placed.steering;
  v.parts.clear();
  Work w(placed, stored, v);
  w.asked_scrap = std::isfinite(placed.scrap) ? geom::max_num(placed.scrap, 0.0) : 0.0;
  w.rack_frames = frames_of(stored.racks, stored.mounts.size());
  w.bin_frames = frames_of(stored.scrap_bins, stored.mounts.size());

  hull_and_doors(w);         // 1
  engines_check(w);          // 2
  tracks_check(w);           // 3
  stores_outlines(w);        // 4
  wheels_check(w);           // 5
  stores_membership(w);      // 6
  turrets(w);                // 7
  mounts(w);                 // 8
  engines_and_tracks(w);     // 9
  shells_and_gun_rounds(w);  // 10
  stores_placement(w);       // 11
  racks_and_scrap(w);        // 12
  arms_and_rails(w);         // 13
  medbays(w);                // 14
  mass(w);                   // 15
  stations(w);               // 16
  issue::sort(v.issues);     // 17
  issue::sort(v.warnings);
  v.list_parts();            // 18: the vehicle assembled
  blocks(w);
  wheels_finish(w);          // 19
  autoloader_check(w);       // 20
  return v;
}

}  // namespace compiler
}  // namespace sim

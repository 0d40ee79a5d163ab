// Assembling a vehicle's floors at given turret angles: masking the hull
// grid under the turrets, step-across and climb links, walks across floors,
// and the per-unit cache.

#include "sim/nav/floors.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "sim/core/maths.hpp"
#include "sim/core/minmax.hpp"
#include "sim/core/result.hpp"
#include "sim/nav/search.hpp"
#include "sim/vehicle/vehicle.hpp"

namespace sim {

namespace {

bool even_odd_inside(Vec2 q, std::span<const Vec2> outline) {
  bool inside = false;
  for (std::size_t i = 0, j = outline.size() - 1; i < outline.size(); j = i++) {
    const Vec2 a = outline[i], b = outline[j];
    if ((q.y < a.y) != (q.y < b.y) && q.x < (b.x - a.x) * ((q.y - a.y) / (b.y - a.y)) + a.x) inside = !inside;
  }
  return !outline.empty() && inside;
}

// The hull cell under a hull-frame point by rounding, or NO_CELL.
std::size_t rounded_cell(const NavGrid& g, Vec2 p) { return g.cell_at(p); }

bool good_hull_cell(const NavGrid& g, std::size_t c) {
  return g.is_floor(c) && g.tier[c] < 2 && (c >= g.hazard.size() || g.hazard[c] == 0) && g.door_of(c) == nav::NO_DOOR;
}

// Vec2::rotated with its sine and cosine taken once for many points: the
// same products, so the same bits.
struct PoseTurn {
  double s, c;
  explicit PoseTurn(double a) : s(maths::sin(a)), c(maths::cos(a)) {}
  Vec2 operator()(Vec2 v) const { return {(v.x * c) - (v.y * s), (v.y * c) + (v.x * s)}; }
};

}  // namespace

namespace nav {

std::vector<PosedFloor> turret_poses(std::span<const TurretFloor> floors, const Vehicle& v, std::span<const double> angles) {
  std::vector<PosedFloor> out;
  for (const TurretFloor& f : floors) {
    if (!f.crewed) continue;
    if (f.mount >= v.mounts.size()) panic("a turret floor names a mount the vehicle does not have");
    const CompiledMount& m = v.mounts[f.mount];
    out.push_back({&f, Pose{m.pivot, f.mount < angles.size() ? angles[f.mount] : m.traverse.centre}});
  }
  return out;
}

namespace {

// Calls visit(row, first column, last column) for runs of the cells of g
// whose centres lie in a bucket of the posed floor's shapes that lists any
// (or within a micrometre of one), row by row and along each row, each
// cell once. Each row of buckets is taken as its runs of listing buckets,
// rectangles that the pose turns into quadrilaterals; each quadrilateral's
// columns are found row by row where the row's centre line crosses it, and
// the spans of one row are merged, so no cell is visited twice.
template <class Visit>
void each_bucket_span(const NavGrid& g, const TurretFloor& floor, const Pose& pose, Visit&& visit) {
  const SolidBuckets& sb = floor.solids;
  if (!(sb.size > 0.0) || g.cols == 0 || g.rows == 0) return;
  struct Span {
    std::size_t row, c0, c1;
  };
  thread_local std::vector<Span> spans, sorted;
  thread_local std::vector<std::size_t> starts;
  spans.clear();
  const double s = maths::sin(pose.angle), c = maths::cos(pose.angle);
  const auto turned = [&](double x, double y) { return pose.pos + Vec2{(x * c) - (y * s), (y * c) + (x * s)}; };
  constexpr double pad = 1e-6;
  const double last_row = static_cast<double>(g.rows - 1), last_col = static_cast<double>(g.cols - 1);
  std::size_t low_row = g.rows, high_row = 0;
  for (std::size_t r = 0; r < sb.rows; ++r) {
    const std::vector<std::uint32_t>* const row = sb.cells.data() + r * sb.cols;
    for (std::size_t b = 0; b < sb.cols;) {
      if (row[b].empty()) {
        ++b;
        continue;
      }
      std::size_t e = b + 1;
      while (e < sb.cols && !row[e].empty()) ++e;
      const double x0 = sb.origin.x + static_cast<double>(b) * sb.size - pad;
      const double x1 = sb.origin.x + static_cast<double>(e) * sb.size + pad;
      const double y0 = sb.origin.y + static_cast<double>(r) * sb.size - pad;
      const double y1 = sb.origin.y + static_cast<double>(r + 1) * sb.size + pad;
      b = e;
      const Vec2 q[4] = {turned(x0, y0), turned(x1, y0), turned(x1, y1), turned(x0, y1)};
      double lo = q[0].y, hi = q[0].y;
      for (const Vec2& v : q) {
        lo = geom::min_num(lo, v.y);
        hi = geom::max_num(hi, v.y);
      }
      const double r0 = geom::max_num(std::ceil((lo - g.origin.y) / g.cell), 0.0);
      const double r1 = geom::min_num(std::floor((hi - g.origin.y) / g.cell), last_row);
      if (!(r1 >= r0)) continue;
      // Per edge, once: the rows it spans (its ends' least and greatest y,
      // which a row's line meets it between, both included), and its run
      // per rise (the same quotient for every row) or, level, its ends' x.
      struct Edge {
        double ylo, yhi, ux, uy, slope, xlo, xhi;
        bool level;
      };
      Edge edges[4];
      for (int k = 0; k < 4; ++k) {
        const Vec2 u = q[k], v = q[(k + 1) % 4];
        Edge& ed = edges[k];
        ed.ylo = u.y <= v.y ? u.y : v.y;
        ed.yhi = u.y <= v.y ? v.y : u.y;
        ed.ux = u.x;
        ed.uy = u.y;
        ed.level = u.y == v.y;
        ed.slope = ed.level ? 0.0 : (v.x - u.x) / (v.y - u.y);
        ed.xlo = geom::min_num(u.x, v.x);
        ed.xhi = geom::max_num(u.x, v.x);
      }
      for (std::size_t gr = static_cast<std::size_t>(r0); gr <= static_cast<std::size_t>(r1); ++gr) {
        const double y = static_cast<double>(gr) * g.cell + g.origin.y;
        double left = inf, right = -inf;
        for (const Edge& ed : edges) {
          if (!(ed.ylo <= y && y <= ed.yhi)) continue;
          if (ed.level) {
            left = geom::min_num(left, ed.xlo);
            right = geom::max_num(right, ed.xhi);
          } else {
            const double x = ed.ux + (y - ed.uy) * ed.slope;
            left = geom::min_num(left, x);
            right = geom::max_num(right, x);
          }
        }
        const double c0 = geom::max_num(std::ceil((left - pad - g.origin.x) / g.cell), 0.0);
        const double c1 = geom::min_num(std::floor((right + pad - g.origin.x) / g.cell), last_col);
        if (!(c1 >= c0)) continue;
        spans.push_back({gr, static_cast<std::size_t>(c0), static_cast<std::size_t>(c1)});
        low_row = std::min(low_row, gr);
        high_row = std::max(high_row, gr);
      }
    }
  }
  if (spans.empty()) return;
  // Ordered by row (counted into place, in the order found), then each
  // row's few spans by first column: spans of one row and first column
  // visit the same cells in whichever order they come.
  starts.assign(high_row - low_row + 2, 0);
  for (const Span& sp : spans) ++starts[sp.row - low_row + 1];
  for (std::size_t k = 1; k < starts.size(); ++k) starts[k] += starts[k - 1];
  sorted.resize(spans.size());
  for (const Span& sp : spans) sorted[starts[sp.row - low_row]++] = sp;
  for (std::size_t k = 1; k < sorted.size(); ++k) {
    const Span sp = sorted[k];
    std::size_t j = k;
    for (; j > 0 && sorted[j - 1].row == sp.row && sorted[j - 1].c0 > sp.c0; --j) sorted[j] = sorted[j - 1];
    sorted[j] = sp;
  }
  std::size_t at_row = nav::NO_CELL, from = 0;  // the first column not yet visited on the row
  for (const Span& sp : sorted) {
    if (sp.row != at_row) {
      at_row = sp.row;
      from = 0;
    }
    const std::size_t first = std::max(sp.c0, from);
    if (first <= sp.c1) visit(sp.row, first, sp.c1);
    from = std::max(from, sp.c1 + 1);
  }
}

// What the posed turrets' parts do to the floor of g: per cell they take
// out or make tighter, in the order met, the tier it gets (OFF_FLOOR for none).
//
// Each turret is asked only about the cells in its own listing buckets: a
// cell outside them lies in a bucket of its shapes that lists none (or off
// the buckets), more than 0.205 m from every shape, which the turret finds
// clear however it is asked; a cell less than 0.155 m from a shape lies
// 0.05 m inside the listing buckets, far beyond any rounding of the pose. A cell several turrets reach takes the least clearance class of
// them, as if each had been asked. Without marks of the caller's, the
// thread's own are used.
constexpr std::uint8_t OFF_FLOOR = 0xFF;
// The float nearest t not above it (NaN stays NaN, which no turn passes).
float float_below(double t) {
  float f = static_cast<float>(t);
  if (static_cast<double>(f) > t) f = std::nextafter(f, -std::numeric_limits<float>::infinity());
  return f;
}
using Changes = std::vector<std::pair<std::size_t, std::uint8_t>>;
void mask_changes(const NavGrid& g, std::span<const PosedFloor> posed, MaskScratch* given, Changes& out) {
  out.clear();
  thread_local MaskScratch own;
  MaskScratch& marks = given ? *given : own;
  // What the caller's scratch learned of the clearance stands for the cells
  // whose class cannot have changed since: the turret turned less than
  // their margin allows at their distance from the pivot.
  if (given) marks.turrets.resize(posed.size());
  const bool several = posed.size() > 1;
  if (several) {
    if (marks.visited.size() != g.size() || marks.generation == std::numeric_limits<std::uint32_t>::max()) {
      marks.visited.assign(g.size(), 0);
      marks.least.assign(g.size(), inf);
      marks.generation = 0;
    }
    ++marks.generation;
    marks.met.clear();
  }
  const auto apply = [&](std::size_t i, double q) {
    if (q >= 0.155) return;
    out.emplace_back(i, q < 0.08 ? OFF_FLOOR : q >= CLOSE_FROM ? 1 : 2);
  };
  for (std::size_t k = 0; k < posed.size(); ++k) {
    const PosedFloor& p = posed[k];
    // The pose turned once, not per cell.
    const TurretFloor& floor = *p.floor;
    const RoomRaster& raster = floor.raster();
    const Vec2 pos = p.pose.pos;
    const double angle = p.pose.angle;
    const double s = maths::sin(-angle), c = maths::cos(-angle);
    const double reach = floor.radius + 0.155 + 0.05;
    // Past this the root of the squared distance is past the reach too,
    // whatever the rounding (by a margin of 1e-14 of it).
    const double reach_squared = reach * reach * (1.0 + 1e-14);
    MaskScratch::Learned* learned = nullptr;
    if (given) {
      MaskScratch::Turret& t = marks.turrets[k];
      std::shared_ptr<const void> shapes = floor.shapes_key();
      if (t.shapes != shapes || t.cells.size() != g.size()) {
        t.shapes = std::move(shapes);
        t.cells.assign(g.size(), MaskScratch::Learned{});
      }
      learned = t.cells.data();
    }
    // What the scratch did not know of cell i (at column col of row r),
    // measured and learned: its class.
    const auto learn = [&](std::size_t i, std::size_t r, std::size_t col) -> std::uint8_t {
      // The cell's offset from the pivot, worked out only when asked.
      const Vec2 d = g.centre_of(col, r) - pos;
      // A point at distance |d| from the pivot moves no farther than
      // |d| times the turn (and a rounding far below the 1e-9 m kept).
      const double far = geom::length(d);
      if (!(d.x * d.x + d.y * d.y > reach_squared || far > reach)) {
        const TurretFloor::RoomClass room =
            floor.room_class_margin(raster, Vec2{(d.x * c) - (d.y * s), (d.y * c) + (d.x * s)});
        learned[i] = {angle, float_below((room.margin - 1e-9) / (far * (1.0 + 1e-9))), room.room};
        return room.room;
      }
      learned[i] = {angle, std::numeric_limits<float>::infinity(), 3};
      return 3;
    };
    each_bucket_span(g, floor, p.pose, [&](std::size_t r, std::size_t c0, std::size_t c1) {
      const std::size_t base = r * g.cols;
      const std::uint32_t* const piece = g.piece.data() + base;
      if (learned && !several) {
        // One turret with what the scratch learned: a class read per cell,
        // the tier it gives (blocked off the floor, tight, close) written
        // for every class but clear, as `apply` writes it.
        static constexpr std::uint8_t TIER_OF_CLASS[3] = {OFF_FLOOR, 2, 1};
        const MaskScratch::Learned* const known = learned + base;
        for (std::size_t col = c0; col <= c1; ++col) {
          if (piece[col] == NONE) continue;
          const std::uint8_t room = std::fabs(angle - known[col].angle) < known[col].turn ? known[col].room
                                                                                          : learn(base + col, r, col);
          if (room < 3) out.emplace_back(base + col, TIER_OF_CLASS[room]);
        }
        return;
      }
      for (std::size_t col = c0; col <= c1; ++col) {
        const std::size_t i = base + col;
        if (piece[col] == NONE) continue;
        double q = inf;
        if (learned && std::fabs(angle - learned[i].angle) < learned[i].turn) {
          q = TurretFloor::ROOM_CLASS_VALUE[learned[i].room];
        } else if (learned) {
          const std::uint8_t room = learn(i, r, col);
          if (room < 3) q = TurretFloor::ROOM_CLASS_VALUE[room];
        } else {
          const Vec2 d = g.centre_of(col, r) - pos;
          if (!(d.x * d.x + d.y * d.y > reach_squared || geom::length(d) > reach)) {
            // Surely beyond the reach without the root; near it, measured.
            const double h = floor.room_class_in(raster, Vec2{(d.x * c) - (d.y * s), (d.y * c) + (d.x * s)});
            if (h == h) q = h;
          }
        }
        if (!several) {
          apply(i, q);
          continue;
        }
        if (marks.visited[i] != marks.generation) {
          marks.visited[i] = marks.generation;
          marks.least[i] = q;
          marks.met.push_back(i);
        } else {
          marks.least[i] = geom::min_num(marks.least[i], q);
        }
      }
    });
  }
  if (several)
    for (const std::size_t i : marks.met) apply(i, marks.least[i]);
}

// Writes the changes into g (a copy of the grid they were found on), noting
// their cells in `touched`.
void apply_changes(NavGrid& g, const Changes& changes, std::vector<std::size_t>& touched) {
  const std::size_t at = touched.size();
  touched.resize(at + changes.size());
  std::size_t* out = touched.data() + at;
  for (const auto& [i, tier] : changes) {
    if (tier == OFF_FLOOR) g.piece[i] = NONE;
    else g.tier[i] = std::max(g.tier[i], tier);
    *out++ = i;
  }
}

Changes& thread_changes() {
  thread_local Changes changes;
  return changes;
}

void relabel(NavGrid& g, std::span<const std::uint8_t> floor) {
  const std::size_t doors = g.door_rooms.size();
  g.door_rooms.clear();
  g.label(floor, doors);
}

// The cells of a floor mask the numbering of g left off the floor.
std::vector<std::size_t> dropped_cells(const NavGrid& g, const std::vector<std::uint8_t>& floor) {
  std::vector<std::size_t> out;
  for (std::size_t i = 0; i < floor.size() && i < g.piece.size(); ++i)
    if (floor[i] && g.piece[i] == NONE) out.push_back(i);
  return out;
}

// Each piece's first roomy cell and count of cells, as a masking keeps them.
void tally_pieces(const NavGrid& g, Floors::Masking& m) {
  m.first.assign(g.piece_count, NO_CELL);
  m.count.assign(g.piece_count, 0);
  const std::size_t n = std::min(g.piece.size(), g.tier.size());
  for (std::size_t i = 0; i < n;) {
    const std::uint32_t p = g.piece[i];
    std::size_t j = i + 1;
    while (j < n && g.piece[j] == p) ++j;
    if (p < g.piece_count) {
      m.count[p] += j - i;
      if (m.first[p] == NO_CELL)
        for (std::size_t c = i; c < j; ++c)
          if (g.tier[c] < 2) {
            m.first[p] = c;
            break;
          }
    }
    i = j;
  }
}

// The largest piece (the lowest of equals) by the masking's counts.
std::uint32_t largest_counted(const Floors::Masking& m) {
  std::uint32_t main_piece = 0;
  for (std::uint32_t p = 1; p < m.count.size(); ++p)
    if (m.count[p] > m.count[main_piece]) main_piece = p;
  return main_piece;
}

// The masked hull grid and what the masking did.
std::pair<NavGrid, std::shared_ptr<const Floors::Masking>> masked_noted(const NavGrid& hull,
                                                                       std::span<const PosedFloor> posed,
                                                                       MaskScratch* scratch) {
  auto masking = std::make_shared<Floors::Masking>();
  if (posed.empty()) return {hull, std::move(masking)};
  NavGrid g = hull;
  if (g.cols == 0 || g.rows == 0) return {std::move(g), std::move(masking)};
  Changes& changes = thread_changes();
  mask_changes(g, posed, scratch, changes);
  if (changes.empty()) return {std::move(g), std::move(masking)};
  apply_changes(g, changes, masking->cells);
  masking->floor = std::make_shared<const std::vector<std::uint8_t>>(g.floor_mask());
  relabel(g, *masking->floor);
  masking->dropped = dropped_cells(g, *masking->floor);
  tally_pieces(g, *masking);
  return {std::move(g), std::move(masking)};
}

}  // namespace

NavGrid masked_hull(const NavGrid& hull, std::span<const PosedFloor> posed, MaskScratch* scratch) {
  return masked_noted(hull, posed, scratch).first;
}

std::vector<std::pair<std::size_t, std::size_t>> crossings(const TurretFloor& floor, const NavGrid& hull, const Pose& pose) {
  std::vector<std::pair<std::size_t, std::size_t>> out;
  if (hull.cols == 0) return out;
  const PoseTurn turn(pose.angle);
  // The step-off cells are listed in ascending order: each one's column
  // and row follow from the last one's by counting whole rows instead of a
  // division (which a jump of many rows, or back, still takes).
  const NavGrid& t = floor.grid;
  std::size_t at = 0, col = 0, row = 0;
  for (const std::size_t g : floor.open_cells) {
    if (g < at || g - at >= 4 * t.cols) {
      col = g % t.cols;
      row = g / t.cols;
    } else {
      col += g - at;
      while (col >= t.cols) {
        col -= t.cols;
        ++row;
      }
    }
    at = g;
    const Vec2 p = pose.pos + turn(t.centre_of(col, row));
    const std::size_t h = rounded_cell(hull, p);
    if (h != NO_CELL && good_hull_cell(hull, h)) out.emplace_back(g, h);
  }
  return out;
}

namespace {

// The square of the radius of a disk round a turret's pivot that lies
// inside its outline (a micrometre short of the outline), 0 when the pivot
// is not inside: a point in the disk is covered, whatever the turret's angle.
double inner_squared(std::span<const Vec2> o) {
  if (!even_odd_inside({0.0, 0.0}, o)) return 0.0;
  double r = inf;
  for (std::size_t i = 0; i < o.size(); ++i) r = geom::min_num(r, geom::point_segment_distance({0.0, 0.0}, o[i], o[(i + 1) % o.size()]));
  r = r - 1e-6;
  return r > 0.0 ? r * r : 0.0;
}

// even_odd_inside for a convex outline whose corners turn counter-clockwise
// round the origin, which it holds: the corner fan round the origin is
// halved down to the wedge of the point, whose one edge decides. A point
// more than 1e-9 m off that edge's line gets the even-odd answer (a point
// near a wedge's ray may be put in the next wedge, where the edge decides
// alike unless the point lies at the corner); nearer, the even-odd test
// itself answers. Not `usable` for another outline, which even_odd_inside
// then always answers.
struct Fan {
  std::span<const Vec2> o;
  std::vector<double> length;  // per edge o[i] to o[i + 1]
  bool usable = false;

  explicit Fan(std::span<const Vec2> outline) : o(outline) {
    const std::size_t n = o.size();
    if (n < 3) return;
    usable = true;
    length.resize(n);
    for (std::size_t i = 0; i < n && usable; ++i) {
      const Vec2 a = o[i], b = o[(i + 1) % n], c = o[(i + 2) % n];
      usable = geom::cross(a, b) > 0.0 && geom::cross(b - a, c - b) > 0.0;
      length[i] = geom::length(b - a);
    }
    // Once round: the corners come in turn from the first.
    for (std::size_t i = 1; i + 1 < n && usable; ++i) usable = before(o[i], o[i + 1]);
  }
  // Where round the origin from the first corner: the half turn, then the cross product.
  bool before(Vec2 a, Vec2 b) const {
    const auto half = [&](Vec2 x) {
      const double k = geom::cross(o[0], x);
      return k > 0.0 || (k == 0.0 && geom::dot(o[0], x) > 0.0) ? 0 : 1;
    };
    const int ha = half(a), hb = half(b);
    return ha != hb ? ha < hb : geom::cross(a, b) > 0.0;
  }
  bool inside(Vec2 q) const {
    if (!usable) return even_odd_inside(q, o);
    // The last corner not after q.
    std::size_t lo = 0, hi = o.size() - 1;
    while (lo < hi) {
      const std::size_t mid = (lo + hi + 1) / 2;
      if (before(q, o[mid])) hi = mid - 1;
      else lo = mid;
    }
    const Vec2 a = o[lo], b = o[(lo + 1) % o.size()];
    const double side = geom::cross(b - a, q - a), margin = 1e-9 * length[lo];
    if (side > margin) return true;
    if (side < -margin) return false;
    return even_odd_inside(q, o);
  }
};

// What covers the hull at the posed floors, worked out once for all the
// climb targets of one set of floors: each floor's inner disk, the turn
// back into its frame and its outline's fan.
// What a turret's outline alone decides of its cover (its inner disk and
// fan), worked out from a copy of the outline the fan reads.
struct OutlineCover {
  std::vector<Vec2> outline;
  Fan fan;
  double inner;

  explicit OutlineCover(std::span<const Vec2> o) : outline(o.begin(), o.end()), fan(outline), inner(inner_squared(outline)) {}
};

// The outline's cover, kept per thread for the last outlines met and found
// again by the outline's exact bits: every set of floors of a turning
// turret has the same outlines, and a cover made anew from equal bits is
// the same cover.
std::shared_ptr<const OutlineCover> outline_cover(std::span<const Vec2> o) {
  static_assert(sizeof(Vec2) == 2 * sizeof(double));
  constexpr std::size_t KEPT = 32;
  thread_local std::vector<std::shared_ptr<const OutlineCover>> kept;
  thread_local std::size_t next = 0;
  for (const auto& e : kept)
    if (e->outline.size() == o.size() && (o.empty() || std::memcmp(e->outline.data(), o.data(), o.size_bytes()) == 0))
      return e;
  auto made = std::make_shared<const OutlineCover>(o);
  if (kept.size() < KEPT) {
    kept.push_back(made);
  } else {
    kept[next] = made;
    next = (next + 1) % KEPT;
  }
  return made;
}

struct Cover {
  std::span<const PosedFloor> posed;
  std::vector<std::shared_ptr<const OutlineCover>> outlines;  // per posed floor
  std::vector<PoseTurn> back;

  explicit Cover(std::span<const PosedFloor> p) : posed(p) {
    for (const PosedFloor& f : posed) {
      outlines.push_back(outline_cover(f.floor->outline));
      back.emplace_back(-f.pose.angle);
    }
  }
  bool in_disk(std::size_t k, Vec2 c) const {
    const Vec2 d = c - posed[k].pose.pos;
    return d.x * d.x + d.y * d.y < outlines[k]->inner;
  }
  bool covered(Vec2 c) const {
    for (std::size_t k = 0; k < posed.size(); ++k) {
      const PosedFloor& f = posed[k];
      if (in_disk(k, c)) return true;
      if (geom::length(c - f.pose.pos) <= f.floor->radius && outlines[k]->fan.inside(back[k](c - f.pose.pos)))
        return true;
    }
    return false;
  }
};

// The nearest good hull cell to P within X by rings outward, or NO_CELL.
// Given a cell that serves (`hint`, say the one the last angles found), no
// cell farther than it can be the nearest: the box of cells round P a cell
// wider than its distance is searched row by row instead, for the least
// (distance, index) as the rings find it.
std::size_t climb_target(const NavGrid& hull, const Cover& cover, Vec2 p, double reach,
                         std::optional<std::uint32_t> main_piece, std::size_t hint = NO_CELL) {
  std::span<const PosedFloor> posed = cover.posed;
  const auto in_disk = [&](std::size_t k, Vec2 c) { return cover.in_disk(k, c); };
  const double fc = std::floor((p.x - hull.origin.x) / hull.cell), fr = std::floor((p.y - hull.origin.y) / hull.cell);
  // An anchor is near its vehicle; a point beyond any grid finds nothing.
  if (!(std::fabs(fc) < 1e12) || !(std::fabs(fr) < 1e12) || !std::isfinite(reach)) return NO_CELL;
  const std::int64_t c0 = static_cast<std::int64_t>(fc), r0 = static_cast<std::int64_t>(fr);
  const std::int64_t cols = static_cast<std::int64_t>(hull.cols), rows = static_cast<std::int64_t>(hull.rows);
  const std::int64_t last = static_cast<std::int64_t>(std::ceil(reach / hull.cell)) + 1;
  std::size_t best = NO_CELL;
  double best_d = inf, best_beyond = inf;
  const double reach_beyond = reach * reach * (1.0 + 1e-14);
  // A cell's claim: past these the root is past the reach, or the best,
  // too, whatever the rounding (by a margin of 1e-14 of them): no root is
  // taken. A cell off the floor is no good cell.
  const auto visit = [&](std::int64_t r, std::int64_t c, double oy) __attribute__((always_inline)) {
    const double ox = (static_cast<double>(c) * hull.cell + hull.origin.x) - p.x;
    const double squared = ox * ox + oy * oy;
    if (squared > reach_beyond || (best != NO_CELL && squared > best_beyond)) return;
    const std::size_t i = static_cast<std::size_t>(r) * hull.cols + static_cast<std::size_t>(c);
    if (!good_hull_cell(hull, i) || (main_piece && hull.piece[i] != *main_piece)) return;
    const double d = std::sqrt(squared);
    if (!(d <= reach)) return;
    if (best != NO_CELL && !(d < best_d || (d == best_d && i < best))) return;
    // The centre as NavGrid::centre gives it.
    const Vec2 centre{static_cast<double>(c) * hull.cell + hull.origin.x, static_cast<double>(r) * hull.cell + hull.origin.y};
    if (cover.covered(centre)) return;
    best = i;
    best_d = d;
    best_beyond = d * d * (1.0 + 1e-14);
  };
  const auto passed_over = [&](double o) {
    const double squared = o * o;
    return squared > reach_beyond || (best != NO_CELL && squared > best_beyond);
  };
  const auto row_offset = [&](std::int64_t r) { return (static_cast<double>(r) * hull.cell + hull.origin.y) - p.y; };
  // The cells of row r from column lo to hi that are on the floor, each
  // visited; most of a row near a turret is off the floor: eight such
  // cells at a time are passed over by one test (NONE has every bit set).
  static_assert(NONE == 0xFFFFFFFFu);
  const auto row_cells = [&](std::int64_t r, std::int64_t lo, std::int64_t hi, double oy) __attribute__((always_inline)) {
    const std::uint32_t* const row_piece = hull.piece.data() + static_cast<std::size_t>(r) * hull.cols;
    for (std::int64_t c = lo; c <= hi;) {
      if (c + 7 <= hi) {
        const std::uint32_t* const q = row_piece + c;
        if ((q[0] & q[1] & q[2] & q[3] & q[4] & q[5] & q[6] & q[7]) == NONE) {
          c += 8;
          continue;
        }
      }
      if (row_piece[c] != NONE) visit(r, c, oy);
      ++c;
    }
  };
  if (hint < hull.size() && rows > 0 && cols > 0) {
    const std::int64_t hc = static_cast<std::int64_t>(hint % hull.cols), hr = static_cast<std::int64_t>(hint / hull.cols);
    visit(hr, hc, row_offset(hr));
    if (best == hint) {
      // Every cell outside the box lies more than a cell farther from P
      // along a row or a column than the hint does in all.
      const std::int64_t span = static_cast<std::int64_t>(std::ceil(best_d / hull.cell)) + 2;
      const std::int64_t rlo = std::max(r0 - span, std::int64_t{0}), rhi = std::min(r0 + span, rows - 1);
      const std::int64_t clo = std::max(c0 - span, std::int64_t{0}), chi = std::min(c0 + span, cols - 1);
      for (std::int64_t r = rlo; r <= rhi; ++r) {
        const double oy = row_offset(r);
        if (passed_over(oy)) continue;
        // Of the row, only the columns within the best's distance in all
        // (and a cell more each way, far past any rounding): the best only
        // comes nearer along the scan.
        const double w = std::sqrt(geom::max_num(best_beyond - oy * oy, 0.0));
        const double x = p.x - hull.origin.x;
        const std::int64_t from = static_cast<std::int64_t>(std::floor((x - w) / hull.cell)) - 1;
        const std::int64_t to = static_cast<std::int64_t>(std::ceil((x + w) / hull.cell)) + 1;
        row_cells(r, std::max(clo, from), std::min(chi, to), oy);
      }
      return best;
    }
  }
  // Rings nearer than the grid hold none of its cells.
  const std::int64_t first = std::max({std::int64_t{0}, c0 - (cols - 1), -c0, r0 - (rows - 1), -r0});
  for (std::int64_t rho = first; rho <= last; ++rho) {
    if (best != NO_CELL && best_d < static_cast<double>(rho - 1) * hull.cell) break;
    // A ring wholly round the grid means every later one is too.
    if (r0 - rho < 0 && r0 + rho >= rows && c0 - rho < 0 && c0 + rho >= cols) break;
    // A ring whose corners lie in a turret's inner disk is covered whole.
    const auto corner = [&](std::int64_t c, std::int64_t r) {
      return Vec2{static_cast<double>(c) * hull.cell + hull.origin.x, static_cast<double>(r) * hull.cell + hull.origin.y};
    };
    bool hidden = false;
    for (std::size_t k = 0; k < posed.size() && !hidden; ++k)
      hidden = in_disk(k, corner(c0 - rho, r0 - rho)) && in_disk(k, corner(c0 + rho, r0 - rho)) &&
               in_disk(k, corner(c0 - rho, r0 + rho)) && in_disk(k, corner(c0 + rho, r0 + rho));
    if (hidden) continue;
    // The ring's top row, the two side columns between, its bottom row, in
    // the order of the cells. A row (or column) whose square of its offset
    // from P is past the reach, or the best, is passed over whole: a
    // cell's square is never less than that part of it.
    const auto edge_row = [&](std::int64_t r) __attribute__((always_inline)) {
      if (r < 0 || r >= rows) return;
      const double oy = row_offset(r);
      if (passed_over(oy)) return;
      row_cells(r, std::max(c0 - rho, std::int64_t{0}), std::min(c0 + rho, cols - 1), oy);
    };
    edge_row(r0 - rho);
    if (rho > 0) {
      const std::int64_t left = c0 - rho, right = c0 + rho;
      // A side column too far from P in its own offset holds no cell to take.
      const auto column_in = [&](std::int64_t c) {
        return c >= 0 && c < cols && !passed_over((static_cast<double>(c) * hull.cell + hull.origin.x) - p.x);
      };
      const bool has_left = column_in(left), has_right = column_in(right);
      const std::int64_t lo = std::max(r0 - rho + 1, std::int64_t{0}), hi = std::min(r0 + rho - 1, rows - 1);
      if ((has_left || has_right) && lo <= hi) {
        const std::uint32_t* const piece = hull.piece.data();
        const std::size_t stride = hull.cols;
        for (std::int64_t r = lo; r <= hi; ++r) {
          const std::size_t row = static_cast<std::size_t>(r) * stride;
          const bool l = has_left && piece[row + static_cast<std::size_t>(left)] != NONE;
          const bool g = has_right && piece[row + static_cast<std::size_t>(right)] != NONE;
          if (!l && !g) continue;
          const double oy = row_offset(r);
          if (l) visit(r, left, oy);
          if (g) visit(r, right, oy);
        }
      }
      edge_row(r0 + rho);
    }
  }
  return best;
}

}  // namespace

namespace {

std::uint32_t largest_piece(const NavGrid& h) {
  // Counted run by run: a row holds long runs of one piece, and counting
  // each cell into memory makes every count wait for the one before.
  std::vector<std::size_t> counts(h.piece_count, 0);
  for (std::size_t i = 0; i < h.piece.size();) {
    const std::uint32_t p = h.piece[i];
    std::size_t j = i + 1;
    while (j < h.piece.size() && h.piece[j] == p) ++j;
    if (p < counts.size()) counts[p] += j - i;
    i = j;
  }
  std::uint32_t main_piece = 0;
  for (std::uint32_t p = 1; p < counts.size(); ++p)
    if (counts[p] > counts[main_piece]) main_piece = p;
  return main_piece;
}

// `last` holds the links of floors at other angles, whose climb targets
// are tried first as the bound of the search for each anchor's.
Floors floors_with(std::vector<PosedFloor> posed, std::shared_ptr<const NavGrid> hull,
                   std::optional<std::uint32_t> main_piece_hint, std::span<const FloorLink> last = {}) {
  Floors f;
  const NavGrid& h = *hull;
  for (std::size_t k = 0; k < posed.size(); ++k)
    for (const auto& [g, c] : crossings(*posed[k].floor, h, posed[k].pose)) f.links.push_back({k + 1, g, 0, c, 0.5, false});
  const std::uint32_t main_piece = main_piece_hint ? *main_piece_hint : largest_piece(h);
  f.main_piece = main_piece;
  const Cover cover(posed);
  for (std::size_t k = 0; k < posed.size() && h.cols > 0 && h.rows > 0; ++k) {
    const TurretFloor& tf = *posed[k].floor;
    const PoseTurn turn(posed[k].pose.angle);
    for (const std::size_t a : tf.anchors) {
      const Vec2 p = posed[k].pose.pos + turn(tf.grid.centre(a));
      const double reach = tf.radius + 3.0;
      std::size_t hint = NO_CELL;
      for (const FloorLink& l : last)
        if (l.climb && l.from_floor == k + 1 && l.from_cell == a) hint = l.to_cell;
      std::size_t b = climb_target(h, cover, p, reach, main_piece, hint);
      if (b == NO_CELL) b = climb_target(h, cover, p, reach, std::nullopt, hint);
      if (b != NO_CELL) f.links.push_back({k + 1, a, 0, b, 40.0, true});
    }
  }
  f.floors = std::move(posed);
  f.hull = std::move(hull);
  return f;
}

}  // namespace

Floors floors_from(std::vector<PosedFloor> posed, std::shared_ptr<const NavGrid> hull) {
  return floors_with(std::move(posed), std::move(hull), std::nullopt);
}

Floors floors(const NavGrid& hull, std::span<const TurretFloor> turret_floors, const Vehicle& v,
              std::span<const double> angles) {
  std::vector<PosedFloor> posed = turret_poses(turret_floors, v, angles);
  auto [masked, masking] = masked_noted(hull, posed, nullptr);
  Floors f = floors_with(std::move(posed), std::make_shared<const NavGrid>(std::move(masked)), std::nullopt);
  f.masking = std::move(masking);
  return f;
}

namespace {

// A copy of `was`, the grid a masking starts from: the scratch's spare
// storage rewritten where it differs when `was` is the scratch's last grid
// and nothing else holds the spare any more (it belongs to floors gone by).
NavGrid copy_of(const NavGrid& was, MaskScratch* scratch) {
  if (!scratch || scratch->made.get() != &was || !scratch->spare || scratch->spare.use_count() != 1) return was;
  NavGrid g = std::move(*scratch->spare);
  scratch->spare.reset();
  if (g.piece.size() != was.piece.size() || g.tier.size() != was.tier.size()) return was;
  for (const std::size_t c : scratch->made_changed) {
    g.piece[c] = was.piece[c];
    g.tier[c] = was.tier[c];
  }
  // The last grid was made from the spare numbered near its changed cells
  // or keeping its numbering, which leaves the doors, rooms, flags and
  // hazards as they were: the spare holds them already.
  g.origin = was.origin;
  g.cell = was.cell;
  g.cols = was.cols;
  g.rows = was.rows;
  g.piece_count = was.piece_count;
  g.room_count = was.room_count;
#ifndef NDEBUG
  if (!(g == was)) panic("a masking's spare grid, rewritten where it differs, is not the grid it copies");
#endif
  return g;
}

// The grid made from `was` as the scratch's last, with the cells where
// they may differ (none when they may differ anywhere).
std::shared_ptr<const NavGrid> note_made(NavGrid g, const NavGrid& was, MaskScratch* scratch,
                                         std::optional<std::vector<std::size_t>> changed) {
  auto made = std::make_shared<NavGrid>(std::move(g));
  if (scratch) {
    scratch->spare = scratch->made.get() == &was && changed ? std::move(scratch->made) : nullptr;
    scratch->made = made;
    if (changed) scratch->made_changed = std::move(*changed);
    else scratch->made_changed.clear();
  }
  return made;
}

// The changed cells of a renumbering, kept by the thread so a turning
// turret allocates no list per step.
std::vector<std::size_t>& thread_changed() {
  thread_local std::vector<std::size_t> cells;
  return cells;
}

}  // namespace

Floors floors_after(const Floors& before, const NavGrid& hull, std::span<const TurretFloor> turret_floors,
                    const Vehicle& v, std::span<const double> angles, MaskScratch* scratch) {
  std::vector<PosedFloor> posed = turret_poses(turret_floors, v, angles);
  const NavGrid* was = before.hull.get();
  bool same_layout = was && before.masking && !posed.empty() && before.floors.size() == posed.size() &&
                     hull.cols > 0 && hull.rows > 0 && was->cols == hull.cols && was->rows == hull.rows &&
                     was->origin == hull.origin && was->cell == hull.cell && was->piece.size() == hull.size() &&
                     was->tier.size() == hull.size() && hull.piece.size() == hull.size() &&
                     hull.tier.size() == hull.size();
  for (std::size_t k = 0; same_layout && k < posed.size(); ++k) same_layout = before.floors[k].floor == posed[k].floor;
  for (std::size_t k = 0; same_layout && k < before.masking->cells.size(); ++k)
    same_layout = before.masking->cells[k] < hull.size();
  if (!same_layout) return floors(hull, turret_floors, v, angles);

  auto masking = std::make_shared<Floors::Masking>();
  Changes& changes = thread_changes();
  // Floors whose masking changed nothing hold the hull's own grid: the new
  // masking reads it there, and when it changes nothing either, the grid
  // and its largest piece stand.
  if (before.masking->cells.empty() && !before.masking->floor) {
    mask_changes(hull, posed, scratch, changes);
    if (changes.empty()) {
      Floors f = floors_with(std::move(posed), before.hull, before.main_piece, before.links);
      f.masking = std::move(masking);
      return f;
    }
  }
  // The grid as the hull has it in the cells the earlier masking changed:
  // then every cell stands as in the hull, numbering apart, which the
  // numbering below decides afresh.
  NavGrid g = copy_of(*was, scratch);
  for (const std::size_t i : before.masking->cells) {
    g.piece[i] = hull.piece[i];
    g.tier[i] = hull.tier[i];
  }
  if (!(before.masking->cells.empty() && !before.masking->floor)) mask_changes(g, posed, scratch, changes);
  if (changes.empty()) {
    Floors f = floors_with(std::move(posed), std::make_shared<const NavGrid>(hull), std::nullopt, before.links);
    f.masking = std::move(masking);
    return f;
  }
  masking->cells.reserve(changes.size());
  apply_changes(g, changes, masking->cells);
  // The numbering reads the floor cells and which of them are tight (tier
  // 2): when both are as before, it gives what it gave before. Off the cells
  // either masking changed, g holds the earlier grid's cells, so only those
  // cells and the ones the earlier numbering dropped can differ.
  const std::vector<std::uint8_t>* floor_before = before.masking->floor.get();
  const bool numbered_before = floor_before && floor_before->size() == g.size();
  const auto holds = [&](std::size_t i) {
    const bool floor = g.piece[i] != NONE;
    return floor == ((*floor_before)[i] != 0) && (!floor || (g.tier[i] < 2) == (was->tier[i] < 2));
  };
  const auto all_hold = [&](std::span<const std::size_t> cells) {
    for (const std::size_t i : cells)
      if (i >= g.size() || !holds(i)) return false;
    return true;
  };
  // The cells of either masking whose floor or roominess differ from the
  // earlier grid's, in the order the lists meet them (a cell on both lists
  // may come twice). Only these, and the earlier numbering's dropped ones,
  // can take other numbers: every other cell of the lists is a floor cell
  // roomy or tight as before, or off the floor as before, and its
  // neighbours that differ are among these.
  std::vector<std::size_t>& changed = thread_changed();
  changed.clear();
  bool same_numbering = false;
  std::optional<std::uint32_t> main_piece;
  // Where g may come to differ from `was`, for the scratch: the cells
  // either masking changed that differ or whose tier does, the earlier
  // numbering's dropped ones and those numbered anew near them (every
  // other cell of the lists takes back was's number); anywhere when
  // numbered whole, as without an earlier numbering.
  std::optional<std::vector<std::size_t>> differs;
  if (numbered_before) {
    if (scratch) differs.emplace();
    // The grids' cells read through plain pointers, which the lists
    // growing cannot move: holds(i) as above.
    const std::uint32_t* const piece = g.piece.data();
    const std::uint8_t* const tier = g.tier.data();
    const std::uint8_t* const tier_before = was->tier.data();
    const std::uint8_t* const floor_was = floor_before->data();
    std::vector<std::size_t>* const differ = differs ? &*differs : nullptr;
    const auto sort_out = [&](std::span<const std::size_t> cells) {
      for (const std::size_t i : cells) {
        const bool floor = piece[i] != NONE;
        const std::uint8_t t = tier[i], was_t = tier_before[i];
        if (floor != (floor_was[i] != 0) || (floor && (t < 2) != (was_t < 2))) {
          changed.push_back(i);
          if (differ) differ->push_back(i);
        } else if (differ && t != was_t) {
          differ->push_back(i);
        }
      }
    };
    sort_out(before.masking->cells);
    sort_out(masking->cells);
    same_numbering = changed.empty() && all_hold(before.masking->dropped);
    if (differs) differs->insert(differs->end(), before.masking->dropped.begin(), before.masking->dropped.end());
  }
  if (same_numbering) {
    // Everywhere else g's numbering is the earlier grid's already.
    masking->floor = before.masking->floor;
    masking->dropped = before.masking->dropped;
    masking->first = before.masking->first;
    masking->count = before.masking->count;
    for (const std::size_t i : before.masking->cells) g.piece[i] = was->piece[i];
    for (const std::size_t i : masking->cells) g.piece[i] = was->piece[i];
    for (const std::size_t i : before.masking->dropped) g.piece[i] = was->piece[i];
    main_piece = before.main_piece;
    masking->since = before.hull;
    masking->renumbered.emplace();
  } else {
    // Off the differing cells (and the earlier numbering's dropped ones,
    // which are asked about too and whose floor is read as g has it) g's
    // floor cells are those the earlier numbering started from.
    changed.insert(changed.end(), before.masking->dropped.begin(), before.masking->dropped.end());
    std::shared_ptr<std::vector<std::uint8_t>> floor;
    if (numbered_before) {
      floor = std::make_shared<std::vector<std::uint8_t>>(*floor_before);
      for (const std::size_t i : changed)
        if (i < g.size()) (*floor)[i] = g.piece[i] != NONE;
      // The lists' other cells keep the earlier numbers, which the
      // numbering near the differing cells reads there; the differing and
      // dropped cells it numbers itself.
      for (const std::size_t i : before.masking->cells) g.piece[i] = was->piece[i];
      for (const std::size_t i : masking->cells) g.piece[i] = was->piece[i];
    } else {
      floor = std::make_shared<std::vector<std::uint8_t>>(g.floor_mask());
    }
    Renumbering near{before.masking->first, before.masking->count, {}, {}};
    if (floor_before && renumber_near(g, *was, *floor_before, *floor, changed, near)) {
      masking->first = std::move(near.first);
      masking->count = std::move(near.count);
      masking->dropped = std::move(near.dropped);
      masking->since = before.hull;
      masking->renumbered = std::move(near.renumbered);
      if (differs) differs->insert(differs->end(), masking->renumbered->begin(), masking->renumbered->end());
      main_piece = largest_counted(*masking);
    } else {
      differs.reset();
      relabel(g, *floor);
      masking->dropped = dropped_cells(g, *floor);
      tally_pieces(g, *masking);
      main_piece = largest_counted(*masking);
    }
    masking->floor = std::move(floor);
  }
  Floors f = floors_with(std::move(posed), note_made(std::move(g), *was, scratch, std::move(differs)), main_piece,
                         before.links);
  f.masking = std::move(masking);
  return f;
}

bool goal_on(std::span<const TurretFloor> turret_floors, const Vehicle& v, std::span<const PosedFloor> posed,
             std::size_t k, Vec2 q, const Goal& goal) {
  if (k >= 1) {
    if (k - 1 >= posed.size()) return false;
    const std::size_t m = posed[k - 1].floor->mount;
    if (std::holds_alternative<Goal::Point>(goal.value)) return false;
    if (const auto* n = std::get_if<Goal::Near>(&goal.value))
      return reach_distance(turret_floors, v, Aboard{m, q}, q, n->thing) <= 0.6;
    const auto& a = std::get<Goal::Aboard>(goal.value);
    return a.mount == m && geom::length(q - a.at) <= 0.05;
  }
  if (const auto* p = std::get_if<Goal::Point>(&goal.value)) return geom::length(q - p->spot) <= 0.05;
  if (const auto* n = std::get_if<Goal::Near>(&goal.value))
    return reach_distance(turret_floors, v, std::nullopt, q, n->thing) <= 0.6;
  return false;
}

}  // namespace nav

// ---- walks across floors ----

std::optional<std::pair<std::size_t, std::size_t>> Floors::start(const std::optional<Aboard>& aboard, Vec2 p,
                                                                 double radius) const {
  if (aboard) {
    for (std::size_t k = 0; k < floors.size(); ++k) {
      if (floors[k].floor->mount != aboard->mount) continue;
      const std::size_t c = floors[k].floor->grid.nearest_floor(aboard->at, radius);
      if (c == nav::NO_CELL) return std::nullopt;
      return std::pair{k + 1, c};
    }
    return std::nullopt;
  }
  const std::size_t c = hull->nearest_floor(p, radius);
  if (c == nav::NO_CELL) return std::nullopt;
  return std::pair{std::size_t{0}, c};
}

double JointRoute::length() const {
  double total = -0.0;
  for (const Leg& leg : legs) {
    double sum = -0.0;
    for (std::size_t i = 0; i + 1 < leg.path.size(); ++i) {
      const Vec2 d = leg.path[i + 1] - leg.path[i];
      sum += std::sqrt(d.x * d.x + d.y * d.y);
    }
    total += sum;
  }
  return total;
}

double JointRoute::effort(const Floors& floors) const {
  double total = -0.0;
  for (const Leg& leg : legs)
    if (leg.floor <= floors.floors.size()) total += floors.grid(leg.floor).walk_length(leg.path);
  return total;
}

// ---- the cache ----

CrewNav::CrewNav(const CrewNav& o) : hull(o.hull), joint(o.joint), floors(o.floors), plans(o.plans) {
  const std::lock_guard held(o.lock_);
  recalled_ = o.recalled_;
}

CrewNav& CrewNav::operator=(const CrewNav& o) {
  if (this == &o) return *this;
  Recalled copy;
  {
    const std::lock_guard held(o.lock_);
    copy = o.recalled_;
  }
  hull = o.hull;
  joint = o.joint;
  floors = o.floors;
  plans = o.plans;
  const std::lock_guard mine(lock_);
  recalled_ = std::move(copy);
  return *this;
}

namespace {

template <class T>
bool same_key(const std::optional<std::pair<CrewNav::Key, T>>& entry, std::span<const std::uint64_t> key) {
  return entry && std::equal(entry->first.begin(), entry->first.end(), key.begin(), key.end());
}

}  // namespace

std::shared_ptr<const NavGrid> CrewNav::hull_for(std::span<const std::uint64_t> key) const {
  return same_key(hull, key) ? hull->second : nullptr;
}

std::shared_ptr<const NavGrid> CrewNav::recalled_hull(std::span<const std::uint64_t> key) const {
  const std::lock_guard held(lock_);
  return same_key(recalled_.hull, key) ? recalled_.hull->second : nullptr;
}

std::shared_ptr<const Joint> CrewNav::recalled_joint(std::span<const std::uint64_t> key) const {
  const std::lock_guard held(lock_);
  return same_key(recalled_.joint, key) ? recalled_.joint->second : nullptr;
}

void CrewNav::recall_hull(Key key, std::shared_ptr<const NavGrid> grid) const {
  const std::lock_guard held(lock_);
  recalled_.hull = std::pair{std::move(key), std::move(grid)};
}

void CrewNav::recall_joint(Key key, std::shared_ptr<const Joint> joint) const {
  const std::lock_guard held(lock_);
  recalled_.joint = std::pair{std::move(key), std::move(joint)};
}

std::shared_ptr<const Floors> CrewNav::floors_for(std::span<const std::uint64_t> key) const {
  if (same_key(floors, key)) return floors->second;
  const std::lock_guard held(lock_);
  return same_key(recalled_.floors, key) ? recalled_.floors->second : nullptr;
}

void CrewNav::recall_floors(Key key, std::shared_ptr<const Floors> fresh) const {
  const std::lock_guard held(lock_);
  recalled_.floors = std::pair{std::move(key), std::move(fresh)};
}

std::unique_lock<std::mutex> CrewNav::take_scratch(nav::MaskScratch*& scratch) const {
  std::unique_lock held(scratch_lock_, std::try_to_lock);
  scratch = nullptr;
  if (!held.owns_lock()) return held;
  if (!scratch_) scratch_ = std::make_unique<nav::MaskScratch>();
  scratch = scratch_.get();
  return held;
}

}  // namespace sim

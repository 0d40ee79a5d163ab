// Carving openings out of a drawing's armour. Apart from the outline records
// because only design fixes and turret slot carving need it.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "sim/armour/blueprint.hpp"
#include "sim/armour/outline_fit.hpp"

namespace sim::blueprint {

namespace {

// The sine of the angle between two edges below which their corner is not
// found as the crossing of their moved lines.
constexpr double near_parallel = 1e-3;

}  // namespace

std::vector<Vec2> grown_by(std::span<const Vec2> polygon, double distance) {
  const std::size_t n = polygon.size();
  if (n == 0) return {};
  double twice_area = 0.0;
  for (std::size_t i = 0; i < n; ++i) twice_area += geom::cross(polygon[i], polygon[(i + 1) % n]);
  const double k = twice_area * 0.5 >= 0.0 ? -distance : distance;
  const double turning = twice_area * 0.5 >= 0.0 ? 1.0 : -1.0;  // the sign of a convex corner's turn
  std::vector<Vec2> dir(n);
  std::vector<Vec2> moved(n);
  for (std::size_t i = 0; i < n; ++i) {
    const Vec2 e = polygon[(i + 1) % n] - polygon[i];
    const double len = geom::length(e);
    dir[i] = len < 1e-12 ? Vec2{} : Vec2{e.x / len, e.y / len};
    moved[i] = {polygon[i].x - k * dir[i].y, polygon[i].y + k * dir[i].x};
  }
  const double reach = mitre_limit * std::fabs(distance);
  std::vector<Vec2> out;
  out.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    const std::size_t j = (i + n - 1) % n;
    const Vec2 uj = dir[j];
    const Vec2 ui = dir[i];
    const double c = uj.x * ui.y - uj.y * ui.x;
    if (std::fabs(c) < 1e-12) {
      out.push_back(moved[i]);
      continue;
    }
    // Two edges nearly in line: their moved lines meet where rounding of
    // the crossing below (the error over the sine of the angle between
    // them) moved the corner along the edges by more than a short edge is
    // long, so that a convex polygon came out with a corner turned back,
    // which the next grow made a spike kilometres long. The same corner
    // from the two moved starts' offsets and the cosine of the angle is
    // exact to the rounding of its coordinates.
    if (std::fabs(c) < near_parallel && geom::dot(uj, ui) > 0.0) {
      const double cosine = geom::dot(uj, ui);
      const Vec2 off_j = moved[j] - polygon[j], off_i = moved[i] - polygon[i];
      out.push_back(polygon[i] + (off_j + off_i) * (1.0 / (1.0 + cosine)));
      continue;
    }
    // Where the two moved edges meet.
    const double t = ((moved[i].x - moved[j].x) * ui.y - (moved[i].y - moved[j].y) * ui.x) / c;
    const Vec2 mitre{uj.x * t + moved[j].x, uj.y * t + moved[j].y};
    const Vec2 out_along = mitre - polygon[i];
    const double far = geom::length(out_along);
    // A sharp outward corner is cut square at the limit: still every point
    // within the distance of the corner, not a spike along the edges.
    if (distance > 0.0 && c * turning > 0.0 && far > reach && std::isfinite(far)) {
      const Vec2 b{out_along.x / far, out_along.y / far};
      const double in_j = geom::dot(uj, b), in_i = geom::dot(ui, b);
      if (std::fabs(in_j) > 1e-12 && std::fabs(in_i) > 1e-12) {
        const Vec2 from_j = moved[j] + uj * ((reach - geom::dot(moved[j] - polygon[i], b)) / in_j);
        const Vec2 from_i = moved[i] + ui * ((reach - geom::dot(moved[i] - polygon[i], b)) / in_i);
        out.push_back(from_j);
        out.push_back(from_i);
        continue;
      }
    }
    out.push_back(mitre);
  }
  return out;
}

std::vector<Vec2> inflated(std::span<const Vec2> polygon) { return grown_by(polygon, 0.0005); }

namespace {

constexpr double near_line = 0.0002;

bool near_segment(Vec2 a, Vec2 b, Vec2 p0, Vec2 p1) {
  return geom::point_segment_distance(a, p0, p1) <= near_line && geom::point_segment_distance(b, p0, p1) <= near_line;
}

// A segment's box grown well past near_line: a point outside it is surely
// farther than near_line from the segment, so the exact distances are
// worked out only for the few pairs of lines that lie close (a cut along a
// whole turn holds thousands of edges against thousands of lines).
//
// The box must never skip a pair the exact test would call near, rounding
// included. Within a kilometre of the origin the distance is worked out to
// far better than a micrometre, so a point four near_lines outside the box
// never rounds to within near_line; points farther out, or not finite, go
// to the exact test always.
bool tame(Vec2 p) { return std::fabs(p.x) <= 1000.0 && std::fabs(p.y) <= 1000.0; }

struct NearBox {
  Vec2 lo, hi;
  bool exact = false;  // a segment with a corner that is not tame: always the exact test
  explicit NearBox(Vec2 p0, Vec2 p1) : exact(!tame(p0) || !tame(p1)) {
    constexpr double pad = 5.0 * near_line;
    lo = {std::min(p0.x, p1.x) - pad, std::min(p0.y, p1.y) - pad};
    hi = {std::max(p0.x, p1.x) + pad, std::max(p0.y, p1.y) + pad};
  }
  bool holds(Vec2 p) const { return p.x >= lo.x && p.x <= hi.x && p.y >= lo.y && p.y <= hi.y; }
};

// Even-odd crossing test, the ray running to +x.
bool inside(Vec2 p, const std::vector<Vec2>& poly) {
  bool in = false;
  const std::size_t n = poly.size();
  for (std::size_t k = 0, i = n - 1; k < n; i = k++) {
    const Vec2 pj = poly[k];
    const Vec2 pi = poly[i];
    if ((p.y < pj.y) != (p.y < pi.y) && p.x < (pi.x - pj.x) * (p.y - pj.y) / (pi.y - pj.y) + pj.x) in = !in;
  }
  return in;
}

// Where a carve reads a face of its arrangements. The mark of a kept face
// goes at the mean of the corners of its first trapezoid. Its material and
// whether it lies in an opening are read there too when that point stands
// at least a millimetre inside the trapezoid; but a first trapezoid may be a
// sliver along a slanted side, and the arrangement's corners stand on a
// grid of 0.1 mm, so its middle can lie a few hundredths of a millimetre
// across the true edge of an opening and read the other side: a face inside
// an opening then kept its armour (the turret rings of a design sitting on
// a solid hull kept pieces of it under every quad). Such a face is read at
// the middle of its trapezoid whose middle lies deepest inside it, the first
// of equals.
struct FaceSample {
  Vec2 mark;
  Vec2 judged;
};

constexpr double sure_depth = 0.001;

// How far the mean of the corners lies from the nearest side.
double depth_in(const Quad& q) {
  const Vec2 c = geom::box_centre(q);
  double depth = std::numeric_limits<double>::infinity();
  for (std::size_t k = 0; k < 4; ++k) depth = std::min(depth, geom::point_segment_distance(c, q[k], q[(k + 1) % 4]));
  return depth;
}

// None for a face without trapezoids.
std::optional<FaceSample> face_sample(const Arrangement& arr, FaceId face) {
  const std::optional<Quad> first = arr.first_quad(face);
  if (!first) return std::nullopt;
  FaceSample out{geom::box_centre(*first), geom::box_centre(*first)};
  if (depth_in(*first) >= sure_depth) return out;
  double best = -1.0;
  for (const Quad& q : arr.fill_quads(face))
    if (const double d = depth_in(q); d > best) {
      best = d;
      out.judged = geom::box_centre(q);
    }
  return out;
}

// How deep inside another opening a stretch of an edge's must lie to be
// held by it, not part of the rim: a stretch running along another
// opening's edge is not held, so the rim has it (from the first of the two
// openings only, see shared_stretches).
constexpr double held_depth = 1e-9;

// The stretches (t0, t1) of the segment p + (q - p) t, 0 <= t <= 1, that
// run along an edge of the polygon (its ends within held_depth of the
// segment's line) with the polygon's inside on the same side as the inside
// of the opening the segment bounds (`side`, as `winding` gives it; `turn`
// is the polygon's). Two openings whose edges lie along each other (the
// trapezoids of one chord of a circle, grown alike) give that stretch of
// rim twice, from ends a grid point apart, which came out as a zigzag of
// loops a tenth of a millimetre wide: only the first opening keeps it.
void shared_stretches(Vec2 p, Vec2 q, double side, const std::vector<Vec2>& poly, double turn,
                      std::vector<std::pair<double, double>>& out) {
  const Vec2 d = q - p;
  const double len2 = geom::dot(d, d);
  if (!(len2 > 1e-24)) return;
  const double len = std::sqrt(len2);
  for (std::size_t k = 0; k < poly.size(); ++k) {
    const Vec2 u = poly[k], v = poly[(k + 1) % poly.size()];
    if (!(side * turn * geom::dot(d, v - u) > 0.0)) continue;
    if (!(std::fabs(geom::cross(d, u - p)) / len <= held_depth && std::fabs(geom::cross(d, v - p)) / len <= held_depth))
      continue;
    const double tu = geom::dot(u - p, d) / len2, tv = geom::dot(v - p, d) / len2;
    const double lo = std::max(std::min(tu, tv), 0.0), hi = std::min(std::max(tu, tv), 1.0);
    if (lo < hi) out.emplace_back(lo, hi);
  }
}

// +1 for a convex polygon wound counter-clockwise, -1 for one wound
// clockwise, 0 for one that is not convex (or has no area).
double convex_turn(const std::vector<Vec2>& poly) {
  double sign = 0.0;
  const std::size_t n = poly.size();
  for (std::size_t i = 0; i < n; ++i) {
    const double c = geom::cross(poly[(i + 1) % n] - poly[i], poly[(i + 2) % n] - poly[(i + 1) % n]);
    if (c == 0.0) continue;
    if (!std::isfinite(c)) return 0.0;
    const double s = c > 0.0 ? 1.0 : -1.0;
    if (sign == 0.0) sign = s;
    else if (s != sign) return 0.0;
  }
  return sign;
}

// A convex polygon's edges as the lines that bound it: a corner of each
// edge and its inward unit normal (edges shorter than 1e-12 m left out),
// worked out once for the thousands of edges asked against it.
struct Bounds {
  std::vector<Vec2> corner, inward;
};

Bounds bounds_of(const std::vector<Vec2>& poly, double turn) {
  Bounds out;
  for (std::size_t k = 0; k < poly.size(); ++k) {
    const Vec2 u = poly[k];
    const Vec2 e = poly[(k + 1) % poly.size()] - u;
    const double len = geom::length(e);
    if (!(len > 1e-12)) continue;
    out.corner.push_back(u);
    out.inward.push_back({-e.y * turn / len, e.x * turn / len});
  }
  return out;
}

// The stretch (t0, t1) of the segment p + (q - p) t, 0 <= t <= 1, that
// lies at least `depth` inside the convex polygon: the segment clipped by
// each edge's line pushed inward by the depth.
std::optional<std::pair<double, double>> deep_stretch(Vec2 p, Vec2 q, const Bounds& bounds, double depth) {
  const Vec2 d = q - p;
  double lo = 0.0, hi = 1.0;
  for (std::size_t k = 0; k < bounds.corner.size(); ++k) {
    const Vec2 n = bounds.inward[k];
    const double at = geom::dot(n, p - bounds.corner[k]) - depth;  // how far p lies inside the pushed line
    const double rate = geom::dot(n, d);
    if (rate > 0.0) lo = std::max(lo, -at / rate);
    else if (rate < 0.0) hi = std::min(hi, -at / rate);
    else if (!(at >= 0.0)) return std::nullopt;
    if (!(lo <= hi)) return std::nullopt;
  }
  return std::pair{lo, hi};
}

// Whether segments pq and uv come within `reach` of each other: they
// cross, or an end of one lies that near the other.
bool segments_within(Vec2 p, Vec2 q, Vec2 u, Vec2 v, double reach) {
  if (geom::segment_segment(p, q, u, v)) return true;
  return geom::point_segment_distance(p, u, v) <= reach || geom::point_segment_distance(q, u, v) <= reach ||
         geom::point_segment_distance(u, p, q) <= reach || geom::point_segment_distance(v, p, q) <= reach;
}

struct Box {
  Vec2 lo, hi;
};

Box box_of(std::span<const Vec2> points) {
  Box b{points.front(), points.front()};
  for (const Vec2 p : points) {
    b.lo = {std::min(b.lo.x, p.x), std::min(b.lo.y, p.y)};
    b.hi = {std::max(b.hi.x, p.x), std::max(b.hi.y, p.y)};
  }
  return b;
}

// Boxes that are not strictly apart (a box with a corner that is not a
// number is never apart).
bool apart(const Box& a, const Box& b) { return a.hi.x < b.lo.x || b.hi.x < a.lo.x || a.hi.y < b.lo.y || b.hi.y < a.lo.y; }

// Boxes in a grid of about one box a cell, so that a question about a small
// box looks only at the boxes in the cells it covers: a turn's sweep holds
// tens of thousands of shapes, each asked about by every edge of every
// other. Every box that is not apart from the asked one is among those
// handed out; boxes with a corner that is not tame (or that cover much of
// the grid) are handed out for every question, and so are all of them for
// an asked box that is not tame.
class BoxIndex {
 public:
  explicit BoxIndex(std::vector<Box> boxes) : boxes_(std::move(boxes)), seen_(boxes_.size(), 0) {
    bool any = false;
    for (const Box& b : boxes_) {
      if (!tame(b.lo) || !tame(b.hi)) continue;
      if (!any) {
        lo_ = b.lo;
        hi_ = b.hi;
        any = true;
      }
      lo_ = {std::min(lo_.x, b.lo.x), std::min(lo_.y, b.lo.y)};
      hi_ = {std::max(hi_.x, b.hi.x), std::max(hi_.y, b.hi.y)};
    }
    side_ = std::clamp<std::size_t>(static_cast<std::size_t>(std::sqrt(static_cast<double>(boxes_.size()))), 1, 512);
    cell_x_ = std::max((hi_.x - lo_.x) / static_cast<double>(side_), 1e-9);
    cell_y_ = std::max((hi_.y - lo_.y) / static_cast<double>(side_), 1e-9);
    cells_.resize(side_ * side_);
    for (std::uint32_t i = 0; i < boxes_.size(); ++i) {
      const Box& b = boxes_[i];
      if (!tame(b.lo) || !tame(b.hi)) {
        loose_.push_back(i);
        continue;
      }
      const std::size_t x0 = cell(b.lo.x, lo_.x, cell_x_), x1 = cell(b.hi.x, lo_.x, cell_x_);
      const std::size_t y0 = cell(b.lo.y, lo_.y, cell_y_), y1 = cell(b.hi.y, lo_.y, cell_y_);
      if ((x1 - x0 + 1) * (y1 - y0 + 1) > 64) {
        loose_.push_back(i);
        continue;
      }
      for (std::size_t y = y0; y <= y1; ++y)
        for (std::size_t x = x0; x <= x1; ++x) cells_[y * side_ + x].push_back(i);
    }
  }

  // Hands `f` each box that may meet `asked`, each once, until `f` says
  // true; whether it did.
  template <class F>
  bool any(const Box& asked, F&& f) const {
    if (++round_ == 0) {
      std::ranges::fill(seen_, 0u);
      round_ = 1;
    }
    const auto once = [&](std::uint32_t i) {
      if (seen_[i] == round_) return false;
      seen_[i] = round_;
      return !apart(asked, boxes_[i]) && f(static_cast<std::size_t>(i));
    };
    if (!tame(asked.lo) || !tame(asked.hi)) {
      for (std::uint32_t i = 0; i < boxes_.size(); ++i)
        if (once(i)) return true;
      return false;
    }
    if (std::ranges::any_of(loose_, once)) return true;
    if (asked.hi.x < lo_.x || hi_.x < asked.lo.x || asked.hi.y < lo_.y || hi_.y < asked.lo.y) return false;
    const std::size_t x0 = cell(asked.lo.x, lo_.x, cell_x_), x1 = cell(asked.hi.x, lo_.x, cell_x_);
    const std::size_t y0 = cell(asked.lo.y, lo_.y, cell_y_), y1 = cell(asked.hi.y, lo_.y, cell_y_);
    for (std::size_t y = y0; y <= y1; ++y)
      for (std::size_t x = x0; x <= x1; ++x)
        if (std::ranges::any_of(cells_[y * side_ + x], once)) return true;
    return false;
  }

 private:
  // Never decreasing in v, so a box's cells hold the cell of every point in it.
  std::size_t cell(double v, double lo, double size) const {
    const double c = std::floor((v - lo) / size);
    return static_cast<std::size_t>(std::clamp(c, 0.0, static_cast<double>(side_ - 1)));
  }

  std::vector<Box> boxes_;
  std::vector<std::uint32_t> loose_;
  std::vector<std::vector<std::uint32_t>> cells_;
  Vec2 lo_, hi_;
  std::size_t side_ = 1;
  double cell_x_ = 1.0, cell_y_ = 1.0;
  mutable std::vector<std::uint32_t> seen_;  // the question that last handed out each box
  mutable std::uint32_t round_ = 0;
};

// The lines with their NearBoxes in a BoxIndex, so that an edge looks only
// at the lines whose boxes hold its first corner (both corners must lie in
// a line's box for the two to be near). Whether an edge lies along any
// line does not depend on the order they are tried.
class NearLines {
 public:
  explicit NearLines(std::span<const StructLine> lines) : lines_(lines), index_(boxes_of(lines)) {}

  // Whether the edge lies along one of the lines.
  bool along_any(Vec2 a, Vec2 b) const { return along_which(a, b).has_value(); }

  // The first line found that the edge lies along.
  std::optional<std::size_t> along_which(Vec2 a, Vec2 b) const {
    // An edge with a corner that is not tame goes to the exact test with every line.
    if (!tame(a) || !tame(b)) {
      for (std::size_t i = 0; i < lines_.size(); ++i)
        if (near_segment(a, b, lines_[i].a, lines_[i].b)) return i;
      return std::nullopt;
    }
    std::optional<std::size_t> found;
    index_.any(Box{a, a}, [&](std::size_t i) {
      const NearBox box(lines_[i].a, lines_[i].b);
      if (!box.exact && !(box.holds(a) && box.holds(b))) return false;
      if (!near_segment(a, b, lines_[i].a, lines_[i].b)) return false;
      found = i;
      return true;
    });
    return found;
  }

 private:
  // A line with a corner that is not tame gets a box of no number, which
  // the index hands out for every question.
  static std::vector<Box> boxes_of(std::span<const StructLine> lines) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    std::vector<Box> out;
    out.reserve(lines.size());
    for (const StructLine& l : lines) {
      const NearBox b(l.a, l.b);
      out.push_back(b.exact ? Box{{nan, nan}, {nan, nan}} : Box{b.lo, b.hi});
    }
    return out;
  }

  std::span<const StructLine> lines_;
  BoxIndex index_;
};

std::vector<Box> boxes_of(std::span<const std::vector<Vec2>> polygons) {
  std::vector<Box> out;
  out.reserve(polygons.size());
  // A polygon of fewer than three corners is no opening: a box that meets nothing.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (const std::vector<Vec2>& poly : polygons) out.push_back(poly.size() >= 3 ? box_of(poly) : Box{{nan, nan}, {nan, nan}});
  return out;
}

// The grown openings, asked whether a point lies in one of them (the
// even-odd test of each, as the carve's rule has it).
class Openings {
 public:
  explicit Openings(std::span<const std::vector<Vec2>> grown) : grown_(grown), index_(boxes_of(grown)) {}

  bool hold(Vec2 p) const {
    return index_.any(Box{p, p}, [&](std::size_t i) { return grown_[i].size() >= 3 && inside(p, grown_[i]); });
  }

 private:
  std::span<const std::vector<Vec2>> grown_;
  BoxIndex index_;
};

// The old shape's armour, as the trapezoids of its armoured faces, asked
// whether a line comes within a millimetre of it. A line farther out runs
// through open space only: every edge it makes there has open faces on both
// sides and borders no armour, and the points where it crosses other lines
// lie out there too, so the edges a cut is made of are the same without it;
// what it costs is the crossings. A whole turn of a gun sweeps far more open
// space than wall. A line with a corner that is not finite counts as near.
class NearArmour {
 public:
  explicit NearArmour(const Hull& old) : pieces_(pieces_of(old)), index_(grown_boxes(pieces_)) {}

  bool near(Vec2 a, Vec2 b) const {
    if (!std::isfinite(a.x) || !std::isfinite(a.y) || !std::isfinite(b.x) || !std::isfinite(b.y)) return true;
    const Vec2 ends[] = {a, b};
    return index_.any(box_of(ends), [&](std::size_t i) {
      const std::vector<Vec2>& corners = pieces_[i];
      if (inside(a, corners)) return true;
      for (std::size_t k = 0; k < 4; ++k)
        if (segments_within(a, b, corners[k], corners[(k + 1) % 4], reach)) return true;
      return false;
    });
  }

 private:
  static constexpr double reach = 0.001;

  static std::vector<std::vector<Vec2>> pieces_of(const Hull& old) {
    std::vector<std::vector<Vec2>> out;
    for (FaceId f = 1; f < old.arrangement.faces.size(); ++f) {
      if (f >= old.face_material.size() || old.face_material[f].value == 0) continue;
      for (const Quad& q : old.arrangement.fill_quads(f)) out.emplace_back(q.begin(), q.end());
    }
    return out;
  }
  // Each piece's box grown by the reach.
  static std::vector<Box> grown_boxes(std::span<const std::vector<Vec2>> pieces) {
    std::vector<Box> out;
    out.reserve(pieces.size());
    for (const std::vector<Vec2>& p : pieces) {
      Box b = box_of(p);
      out.push_back({b.lo - Vec2{reach, reach}, b.hi + Vec2{reach, reach}});
    }
    return out;
  }

  std::vector<std::vector<Vec2>> pieces_;
  BoxIndex index_;
};

// The points of a set of pieces, numbered in grid order (x, then y), each once.
class PointIds {
 public:
  explicit PointIds(std::span<const std::pair<Vec2, Vec2>> pieces) {
    for (const auto& [a, b] : pieces) {
      points_.push_back(a);
      points_.push_back(b);
    }
    std::ranges::sort(points_, before);
    points_.erase(std::unique(points_.begin(), points_.end()), points_.end());
  }
  std::size_t size() const { return points_.size(); }
  std::size_t id(Vec2 p) const { return static_cast<std::size_t>(std::ranges::lower_bound(points_, p, before) - points_.begin()); }
  Vec2 at(std::size_t i) const { return points_[i]; }
  bool has(Vec2 p) const {
    const std::size_t i = id(p);
    return i < points_.size() && points_[i] == p;
  }

 private:
  static bool before(Vec2 l, Vec2 r) { return l.x != r.x ? l.x < r.x : l.y < r.y; }
  std::vector<Vec2> points_;
};

// How far a cut's drawn lines and arcs may stray from the rim they stand
// for. The rim's corners stand on the arrangement's grid of 0.1 mm (up to
// 0.07 mm off the true rim), and the rim of a turn's swept shapes is
// scalloped by the sweep's chord error of up to 0.3 mm: 0.2 mm holds both,
// where 0.05 mm broke a circle's rim into a line for every few corners, and
// what the cut keeps stays clear of the parts the openings were grown from.
constexpr double cut_tolerance = 0.0002;
// How far a cut reaches past the drawing's lines where it meets them, so
// that the new faces close however the crossing is rounded.
constexpr double cut_overlap = 3.0 * 0.0001;

// The cut drawn: the pieces joined into chains that run between the corners
// where the drawing's own lines and arcs meet the cut or where the cut
// branches (closed loops where it meets neither), each chain drawn as few
// lines and arcs as keep within cut_tolerance of it. Inside a chain the
// pieces share its corners, which stand on the arrangement's grid, so they
// meet exactly; where a chain meets the drawing's lines it reaches
// cut_overlap past them.
outline_fit::Drawn cut_drawing(std::span<const std::pair<Vec2, Vec2>> pieces, const std::vector<bool>& fixed_corner,
                               const PointIds& ids) {
  std::vector<std::vector<std::size_t>> at(ids.size());
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    at[ids.id(pieces[i].first)].push_back(i);
    at[ids.id(pieces[i].second)].push_back(i);
  }
  const auto stop = [&](std::size_t v) { return fixed_corner[v] || at[v].size() != 2; };
  std::vector<bool> used(pieces.size(), false);
  outline_fit::Drawn out;
  std::vector<Vec2> chain;
  const auto other_end = [&](std::size_t piece, std::size_t v) {
    const std::size_t a = ids.id(pieces[piece].first);
    return a == v ? ids.id(pieces[piece].second) : a;
  };
  // From corner v along piece i until a corner that stops the chain (or v again).
  const auto walk = [&](std::size_t v, std::size_t i) {
    chain.assign({ids.at(v)});
    std::size_t corner = v;
    std::size_t piece = i;
    for (;;) {
      used[piece] = true;
      corner = other_end(piece, corner);
      chain.push_back(ids.at(corner));
      if (corner == v || stop(corner)) break;
      const std::size_t next = at[corner][0] == piece ? at[corner][1] : at[corner][0];
      if (used[next]) break;
      piece = next;
    }
    if (chain.size() > 2 && corner == v) {
      chain.pop_back();
      outline_fit::draw_chain(chain, true, 0.0, 0.0, cut_tolerance, out);
    } else {
      outline_fit::draw_chain(chain, false, fixed_corner[v] ? cut_overlap : 0.0, fixed_corner[corner] ? cut_overlap : 0.0,
                              cut_tolerance, out);
    }
  };
  for (std::size_t v = 0; v < ids.size(); ++v)
    if (stop(v))
      for (const std::size_t i : at[v])
        if (!used[i]) walk(v, i);
  for (std::size_t i = 0; i < pieces.size(); ++i)
    if (!used[i]) walk(ids.id(pieces[i].first), i);
  // Two paths between the same corners that keep to one line within the
  // tolerance are drawn once.
  std::vector<std::size_t> order(out.lines.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  const auto key = [&](std::size_t i) {
    const StructLine& l = out.lines[i];
    const bool swap = l.b.x < l.a.x || (l.b.x == l.a.x && l.b.y < l.a.y);
    const Vec2 lo = swap ? l.b : l.a, hi = swap ? l.a : l.b;
    return std::array<double, 4>{lo.x, lo.y, hi.x, hi.y};
  };
  std::ranges::stable_sort(order, [&](std::size_t l, std::size_t r) { return key(l) < key(r); });
  std::vector<bool> again(out.lines.size(), false);
  for (std::size_t k = 1; k < order.size(); ++k)
    if (key(order[k]) == key(order[k - 1])) again[order[k]] = true;
  std::size_t kept = 0;
  for (std::size_t i = 0; i < out.lines.size(); ++i)
    if (!again[i]) out.lines[kept++] = out.lines[i];
  out.lines.resize(kept);
  return out;
}

// The drawing's own lines and the chords of its arcs.
std::vector<StructLine> drawn_segments(std::span<const StructLine> lines, std::span<const StructArc> arcs) {
  std::vector<StructLine> out(lines.begin(), lines.end());
  for (const StructArc& arc : arcs)
    for (const auto& [a, b] : arc.segments()) out.push_back({a, b, 0});
  return out;
}

// Which of the drawing's pieces each of drawn_segments' segments belongs
// to: line i is piece i, arc j piece lines.size() + j.
std::vector<std::size_t> drawn_pieces(std::span<const StructLine> lines, std::span<const StructArc> arcs) {
  std::vector<std::size_t> out(lines.size());
  for (std::size_t i = 0; i < lines.size(); ++i) out[i] = i;
  for (std::size_t j = 0; j < arcs.size(); ++j) out.insert(out.end(), arcs[j].segments().size(), lines.size() + j);
  return out;
}

// Where segment pq (as p + (q - p) t) crosses segment uv, 0 < t < 1; none
// when they are parallel or miss.
std::optional<double> crossing_at(Vec2 p, Vec2 q, Vec2 u, Vec2 v) {
  const Vec2 d = q - p, e = v - u;
  const double denom = geom::cross(d, e);
  if (!(std::fabs(denom) > 1e-18)) return std::nullopt;
  const double t = geom::cross(u - p, e) / denom;
  const double s = geom::cross(u - p, d) / denom;
  if (t > 0.0 && t < 1.0 && s >= 0.0 && s <= 1.0) return t;
  return std::nullopt;
}

// Where a corner of another shape lies on segment pq (within a nanometre),
// 0 < t < 1: where two openings' edges run along each other, each is cut
// at the other's corners, so that the stretches they share begin and end
// at the same points on both and come out as one piece on the grid.
std::optional<double> corner_at(Vec2 p, Vec2 q, Vec2 c) {
  const Vec2 d = q - p;
  const double len2 = geom::dot(d, d);
  if (!(len2 > 1e-24) || !(geom::point_segment_distance(c, p, q) <= 1e-9)) return std::nullopt;
  const double t = geom::dot(c - p, d) / len2;
  if (t > 0.0 && t < 1.0) return t;
  return std::nullopt;
}

// Whether p lies inside the polygon (even-odd) farther than a nanometre
// from its edges: a stretch of one opening's edge running along another's
// is not inside it, so both keep it and the rim has it.
bool strictly_inside(Vec2 p, const std::vector<Vec2>& poly) {
  if (!inside(p, poly)) return false;
  for (std::size_t k = 0; k < poly.size(); ++k)
    if (!(geom::point_segment_distance(p, poly[k], poly[(k + 1) % poly.size()]) > 1e-9)) return false;
  return true;
}

// +1 for a polygon wound counter-clockwise, -1 for one wound clockwise, 0
// for one without area: which side of its edges its inside lies.
double winding(const std::vector<Vec2>& poly) {
  double twice = 0.0;
  for (std::size_t k = 0; k < poly.size(); ++k) twice += geom::cross(poly[k], poly[(k + 1) % poly.size()]);
  return twice > 0.0 ? 1.0 : twice < 0.0 ? -1.0 : 0.0;
}

// The part of a convex opening deeper inside it than `depth`: the opening
// clipped by each edge's line moved that far in (empty when it is thinner).
std::vector<Vec2> core_of(const std::vector<Vec2>& poly, double turn, double depth) {
  std::vector<Vec2> core = poly, kept;
  for (std::size_t k = 0; k < poly.size() && core.size() >= 3; ++k) {
    const Vec2 u = poly[k];
    const Vec2 e = poly[(k + 1) % poly.size()] - u;
    const double len = geom::length(e);
    if (!(len > 1e-12)) continue;
    const Vec2 n{-e.y * turn / len, e.x * turn / len};
    const auto level = [&](Vec2 x) { return geom::dot(n, x - u) - depth; };
    kept.clear();
    for (std::size_t i = 0; i < core.size(); ++i) {
      const Vec2 a = core[i], b = core[(i + 1) % core.size()];
      const double la = level(a), lb = level(b);
      if (la >= 0.0) kept.push_back(a);
      if ((la < 0.0) != (lb < 0.0)) kept.push_back(a + (b - a) * (la / (la - lb)));
    }
    std::swap(core, kept);
  }
  if (core.size() < 3) core.clear();
  return core;
}

// How far armour left to a boundary already drawn stays clear of what the
// holes must clear, at the least.
constexpr double keep_clear = 0.00005;

// How far armour kept may reach into an opening's core: the carve asks
// about the armour at points a millimetre apart along the rim, and a
// sweep's shapes meet at corners a few hundredths of a millimetre off.
constexpr double core_slack = 0.0001;

// What the holes stand for, for a rim cut that may leave armour to a
// boundary already drawn: the part of each convex opening deeper than the
// reuse depth (the holes' room and the half millimetre grown here), which
// must be left with no armour: for the clear path, the hulls of the turning
// parts at neighbouring steps.
class Cores {
 public:
  Cores(const std::vector<std::vector<Vec2>>& grown, double depth) : cores_(cores_of(grown, depth)), index_(boxes_of(cores_)) {}

  // Whether p lies in a core.
  bool hold(Vec2 p) const {
    return index_.any(Box{p, p}, [&](std::size_t i) { return !cores_[i].empty() && inside(p, cores_[i]); });
  }
  // Whether a convex piece overlaps a core by more than core_slack.
  bool meet(std::span<const Vec2> piece) const {
    return index_.any(box_of(piece), [&](std::size_t i) {
      const double sep = geom::convex_separation(piece, cores_[i]);
      return std::isfinite(sep) && sep < -core_slack;
    });
  }

 private:
  static std::vector<std::vector<Vec2>> cores_of(const std::vector<std::vector<Vec2>>& grown, double depth) {
    std::vector<std::vector<Vec2>> out;
    out.reserve(grown.size());
    for (const std::vector<Vec2>& g : grown) {
      const double turn = convex_turn(g);
      out.push_back(turn == 0.0 ? std::vector<Vec2>{} : core_of(g, turn, depth));
    }
    return out;
  }

  std::vector<std::vector<Vec2>> cores_;
  BoxIndex index_;
};

// How long a stretch of the rim is, at most, where the carve asks whether
// the armour inside it was bounded already.
constexpr double probe_step = 0.001;
// How far past a drawn segment the carve looks for the armour's end: the
// faces' boundaries stand on the grid, up to 0.07 mm off the segment.
constexpr double past_boundary = 0.00015;

// The cut along the rim of the openings together, worked out on the
// openings themselves rather than on an arrangement of them: each edge of
// each grown opening is cut where the others' edges and the drawing's own
// lines and arcs cross it, and a stretch is part of the cut when no other
// opening holds its middle and armour lies there. The ends are then put on
// the arrangement's grid, where the stretches that meet share a corner
// exactly. (An arrangement of all the openings rounds each crossing to its
// 0.1 mm grid: two sides of neighbouring openings that run a degree or two
// apart then cross a millimetre or more from where they do, or not at all,
// and the armour outside leaked into the opening.)
//
// Given cores, a stretch over armour that a boundary already drawn bounds
// outside them (the nearest drawn segment, with no armour past it, its
// point nearest the stretch in no core) is left to that boundary, millimetre
// by millimetre along the stretch, and the sliver stays; where the cut
// stops beside it, it is joined to the nearest drawn segment. A second cut
// of a turret ring for a wider range otherwise drew the whole ring again
// 1.5 mm outside the first.
class RimCutter {
 public:
  RimCutter(std::span<const StructLine> lines, std::span<const StructArc> arcs, const std::vector<std::vector<Vec2>>& grown,
            const Hull& old, const Cores* cores, double reach)
      : lines_(lines), grown_(grown), old_(old), cores_(cores), reach_(reach), armour_(old), openings_(boxes_of(grown)),
        drawn_(drawn_segments(lines, arcs)), piece_of_(drawn_pieces(lines, arcs)), drawing_(segment_boxes(drawn_)),
        near_existing_(lines),
        turns_(grown.size()), sides_(grown.size()), bounds_(grown.size()) {
    for (std::size_t b = 0; b < grown.size(); ++b) {
      turns_[b] = convex_turn(grown[b]);
      sides_[b] = winding(grown[b]);
      if (turns_[b] != 0.0) bounds_[b] = bounds_of(grown[b], turns_[b]);
    }
    recent_.fill(grown.size());
  }

  struct Result {
    outline_fit::Drawn drawn;
    bool reused = false;  // some stretch over armour was left to a boundary already drawn
  };

  Result cut() {
    for (std::size_t a = 0; a < grown_.size(); ++a)
      for (std::size_t k = 0; k < grown_[a].size(); ++k) edge(a, grown_[a][k], grown_[a][(k + 1) % grown_[a].size()]);
    return drawing();
  }

 private:
  // ---- One edge: the stretches other openings hold, where it is cut, and
  // the stretches it gives the cut.
  void edge(std::size_t a, Vec2 p, Vec2 q) {
    if (!armour_.near(p, q)) return;
    if (held_whole(a, p, q)) return;
    const std::optional<Box> open = open_box(p, q);
    if (!open) return;
    cut_points(p, q, *open);
    take_stretches(p, q);
  }

  // In a sweep most edges lie wholly inside the shape of the step before
  // or after (the openings next in the list), or of one that held the last
  // edge: then no stretch of them is rim. Else the others whose boxes meet
  // the edge's are gathered, with the stretches the convex ones hold
  // (merged, in order along the edge), and those that are not convex.
  bool held_whole(std::size_t a, Vec2 p, Vec2 q) {
    const auto holds_whole = [&](std::size_t b) {
      if (b >= grown_.size() || b == a || turns_[b] == 0.0) return false;
      const auto span = deep_stretch(p, q, bounds_[b], held_depth);
      return span && *span == std::pair{0.0, 1.0};
    };
    if (holds_whole(a - 1) || holds_whole(a + 1) || std::ranges::any_of(recent_, holds_whole)) return true;
    others_.clear();
    spans_.clear();
    bent_.clear();
    const Vec2 ends[] = {p, q};
    const bool whole = openings_.any(box_of(ends), [&](std::size_t b) {
      if (b == a) return false;
      others_.push_back(b);
      if (turns_[b] == 0.0) {
        bent_.push_back(b);
        return false;
      }
      if (b < a) shared_stretches(p, q, sides_[a], grown_[b], turns_[b], spans_);
      const auto span = deep_stretch(p, q, bounds_[b], held_depth);
      if (!span) return false;
      spans_.push_back(*span);
      if (!(*span == std::pair{0.0, 1.0})) return false;
      recent_[next_recent_++ % recent_.size()] = b;
      return true;
    });
    if (whole) return true;
    std::sort(spans_.begin(), spans_.end());
    std::size_t merged = 0;
    for (const auto& span : spans_) {
      if (merged > 0 && span.first <= spans_[merged - 1].second)
        spans_[merged - 1].second = std::max(spans_[merged - 1].second, span.second);
      else spans_[merged++] = span;
    }
    spans_.resize(merged);
    return false;
  }

  // The box of the edge outside the stretches the convex openings hold,
  // none when they hold it all: where it crosses the others and the
  // drawing matters only there (a stretch inside one is held however it is
  // cut), and most of an edge of a sweep lies in the shapes beside it.
  std::optional<Box> open_box(Vec2 p, Vec2 q) const {
    const Vec2 ends[] = {p, q};
    if (!tame(p) || !tame(q)) return box_of(ends);
    std::optional<Box> open;
    const auto add = [&](double t0, double t1) {
      if (!(t1 > t0)) return;
      const Vec2 part[] = {p + (q - p) * t0, p + (q - p) * t1};
      const Box b = box_of(part);
      open = open ? Box{{std::min(open->lo.x, b.lo.x), std::min(open->lo.y, b.lo.y)},
                        {std::max(open->hi.x, b.hi.x), std::max(open->hi.y, b.hi.y)}}
                  : b;
    };
    double from = 0.0;
    for (const auto& span : spans_) {
      add(from, span.first);
      from = std::max(from, span.second);
    }
    add(from, 1.0);
    // Room for the crossings at the held stretches' ends, found apart from them.
    constexpr double grace = 1e-6;
    if (open) *open = {open->lo - Vec2{grace, grace}, open->hi + Vec2{grace, grace}};
    return open;
  }

  // Where the others' edges and corners and the drawing's segments and
  // their ends cut the edge, in order along it.
  void cut_points(Vec2 p, Vec2 q, const Box& open) {
    cuts_.assign({{0.0, false}, {1.0, false}});
    for (const std::size_t b : others_) {
      const std::vector<Vec2>& other = grown_[b];
      for (std::size_t j = 0; j < other.size(); ++j) {
        const Vec2 ends[] = {other[j], other[(j + 1) % other.size()]};
        if (apart(box_of(ends), open)) continue;
        if (const auto t = crossing_at(p, q, ends[0], ends[1])) cuts_.push_back({*t, false});
        if (const auto t = corner_at(p, q, other[j])) cuts_.push_back({*t, false});
      }
    }
    drawing_.any(open, [&](std::size_t i) {
      if (const auto t = crossing_at(p, q, drawn_[i].a, drawn_[i].b)) cuts_.push_back({*t, true, piece_of_[i]});
      for (const Vec2 end : {drawn_[i].a, drawn_[i].b})
        if (const auto t = corner_at(p, q, end)) cuts_.push_back({*t, true, piece_of_[i]});
      return false;
    });
    std::sort(cuts_.begin(), cuts_.end(), [](const Cut& l, const Cut& r) { return l.t != r.t ? l.t < r.t : l.drawing < r.drawing; });
  }

  // Each stretch between two cuts that no other opening holds at its
  // middle and that lies over armour: left to the drawing where it runs
  // along a line of it or (in parts of probe_step at most, a run of parts
  // alike taken as one) where a boundary drawn already bounds its armour,
  // else a piece of the cut.
  void take_stretches(Vec2 p, Vec2 q) {
    std::size_t next_span = 0;
    const Vec2 d = q - p;
    const double edge_length = geom::length(d);
    const bool probes = cores_ && std::isfinite(edge_length);
    for (std::size_t c = 0; c + 1 < cuts_.size(); ++c) {
      const double t0 = cuts_[c].t, t1 = cuts_[c + 1].t;
      if (!(t1 > t0)) continue;
      const double t = (t0 + t1) * 0.5;
      const Vec2 mid = p + d * t;
      while (next_span < spans_.size() && spans_[next_span].second < t) ++next_span;
      const bool held = (next_span < spans_.size() && spans_[next_span].first <= t) ||
                        std::ranges::any_of(bent_, [&](std::size_t b) { return strictly_inside(mid, grown_[b]); });
      if (held || old_.material_at(mid).value == 0) continue;
      const std::size_t parts =
          probes ? static_cast<std::size_t>(std::clamp(std::ceil(edge_length * (t1 - t0) / probe_step), 1.0, 1e6)) : 1;
      bounded_.assign(parts, false);
      if (probes) {
        // The drawing's lines and arcs the stretch ends on are where its
        // cut ends, not a boundary beside it: near a wall the rim crosses
        // at a slant, every point of the rim lies within the reach of that
        // wall, and the stretch was left to it, so that the cut stopped
        // short of the wall and a bridge closed the gap.
        ends_on_.clear();
        for (const Cut& cut : cuts_)
          if (cut.drawing && (cut.t == t0 || cut.t == t1)) ends_on_.push_back(cut.piece);
        for (std::size_t k = 0; k < parts; ++k)
          bounded_[k] = bounded(p + d * (t0 + (t1 - t0) * ((static_cast<double>(k) + 0.5) / static_cast<double>(parts))));
        // Where the cut begins beside a sliver, the sliver is left to the
        // drawing only up to the middle of its last part but one, so that
        // what stays ends between two parts asked about, not half a part
        // past the last.
        std::vector<bool> kept = bounded_;
        for (std::size_t k = 0; k < parts; ++k)
          if (bounded_[k] && ((k > 0 && !bounded_[k - 1]) || (k + 1 < parts && !bounded_[k + 1]))) kept[k] = false;
        bounded_ = std::move(kept);
      }
      for (std::size_t k = 0; k < parts;) {
        std::size_t e = k + 1;
        while (e < parts && bounded_[e] == bounded_[k]) ++e;
        const double ta = k == 0 ? t0 : t0 + (t1 - t0) * (static_cast<double>(k) / static_cast<double>(parts));
        const double tb = e == parts ? t1 : t0 + (t1 - t0) * (static_cast<double>(e) / static_cast<double>(parts));
        take(Arrangement::grid_point(p + d * ta), Arrangement::grid_point(p + d * tb), bounded_[k],
             k == 0 && cuts_[c].drawing, e == parts && cuts_[c + 1].drawing);
        k = e;
      }
    }
  }

  void take(Vec2 from, Vec2 to, bool left, bool meets_from, bool meets_to) {
    if (from == to) return;
    if (left) {
      reused_ = true;
      for (const Vec2 corner : {from, to})
        if (const auto i = nearest_drawn(corner)) bridges_.push_back({corner, drawn_[*i].a, drawn_[*i].b});
      return;
    }
    if (const auto along = near_existing_.along_which(from, to)) {
      bridges_.push_back({from, lines_[*along].a, lines_[*along].b});
      bridges_.push_back({to, lines_[*along].a, lines_[*along].b});
      return;
    }
    pieces_.emplace_back(from, to);
    if (meets_from) met_.push_back(from);
    if (meets_to) met_.push_back(to);
  }

  // Whether the armour at a point of the rim is bounded already: a drawn
  // segment, of no line or arc the stretch ends on, lies within the reach, no armour but an opening lies just past
  // the point of it nearest the rim, and that point is in no core. The
  // nearest way out, not straight across the rim: the short edges where a
  // sweep's shapes meet face every way.
  bool bounded(Vec2 at) const {
    return drawing_.any(Box{at - Vec2{reach_, reach_}, at + Vec2{reach_, reach_}}, [&](std::size_t i) {
      if (std::ranges::find(ends_on_, piece_of_[i]) != ends_on_.end()) return false;
      const Vec2 foot = geom::closest_on_segment(at, drawn_[i].a, drawn_[i].b);
      const Vec2 out = foot - at;
      const double far = geom::length(out);
      if (!(far <= reach_) || !(far > 0.0)) return false;
      const Vec2 past = foot + out * (past_boundary / far);
      if (old_.material_at(past).value != 0 || !opened(past)) return false;
      return !cores_->hold(foot - out * (std::min(core_slack, far) / far));
    });
  }

  bool opened(Vec2 x) const {
    return openings_.any(Box{x, x}, [&](std::size_t b) { return grown_[b].size() >= 3 && inside(x, grown_[b]); });
  }

  // The drawn segment nearest a corner within the reach and a probe's step
  // (the first of equals in the drawing's order).
  std::optional<std::size_t> nearest_drawn(Vec2 corner) const {
    const double bridge = reach_ + probe_step;
    std::optional<std::size_t> best;
    double best_d = bridge;
    drawing_.any(Box{corner - Vec2{bridge, bridge}, corner + Vec2{bridge, bridge}}, [&](std::size_t i) {
      const double d = geom::point_segment_distance(corner, drawn_[i].a, drawn_[i].b);
      if (d < best_d || (d == best_d && best && i < *best)) {
        best_d = d;
        best = i;
      }
      return false;
    });
    return best;
  }

  // ---- The pieces drawn, and the bridges to what was left to the drawing.
  Result drawing() {
    // Openings that share an edge give it twice.
    for (auto& piece : pieces_)
      if (piece.second.x < piece.first.x || (piece.second.x == piece.first.x && piece.second.y < piece.first.y))
        std::swap(piece.first, piece.second);
    const auto before = [](const std::pair<Vec2, Vec2>& l, const std::pair<Vec2, Vec2>& r) {
      if (l.first.x != r.first.x) return l.first.x < r.first.x;
      if (l.first.y != r.first.y) return l.first.y < r.first.y;
      if (l.second.x != r.second.x) return l.second.x < r.second.x;
      return l.second.y < r.second.y;
    };
    std::sort(pieces_.begin(), pieces_.end(), before);
    pieces_.erase(std::unique(pieces_.begin(), pieces_.end()), pieces_.end());

    const PointIds ids(pieces_);
    std::vector<bool> fixed_corner(ids.size(), false);
    for (const Vec2 m : met_)
      if (ids.has(m)) fixed_corner[ids.id(m)] = true;
    Result out{cut_drawing(pieces_, fixed_corner, ids), reused_};
    add_bridges(ids, out.drawn.lines);
    return out;
  }

  // A stretch left to the drawing is the drawing's, but the cut that stops
  // where it starts ends short of the drawn segment (up to 0.2 mm beside a
  // line, up to the reach across a sliver): a corner with one piece there,
  // or a corner of the grid next to it (the two edges meeting there may
  // round their crossing to neighbouring points), is joined to the segment
  // by a bridge that crosses it by cut_overlap, so the faces close.
  void add_bridges(const PointIds& ids, std::vector<StructLine>& out) const {
    std::vector<std::size_t> degree(ids.size(), 0);
    for (const auto& [a, b] : pieces_) {
      ++degree[ids.id(a)];
      ++degree[ids.id(b)];
    }
    const auto loose_end = [&](Vec2 corner) -> std::optional<std::size_t> {
      constexpr double step = 0.0001;
      for (const Vec2 off : {Vec2{0, 0}, Vec2{-step, 0}, Vec2{step, 0}, Vec2{0, -step}, Vec2{0, step}, Vec2{-step, -step},
                             Vec2{step, -step}, Vec2{-step, step}, Vec2{step, step}}) {
        const Vec2 near = Arrangement::grid_point(corner + off);
        if (ids.has(near) && degree[ids.id(near)] == 1) return ids.id(near);
      }
      return std::nullopt;
    };
    for (const Bridge& bridge : bridges_) {
      const auto end = loose_end(bridge.corner);
      if (!end) continue;
      degree[*end] = 0;  // bridged once
      const Vec2 corner = ids.at(*end);
      const Vec2 along = bridge.b - bridge.a;
      const double length2 = along.x * along.x + along.y * along.y;
      const double t =
          length2 < 1e-18 ? 0.0 : std::clamp(((corner - bridge.a).x * along.x + (corner - bridge.a).y * along.y) / length2, 0.0, 1.0);
      const Vec2 foot = bridge.a + along * t;
      const Vec2 across = foot - corner;
      const double reach = geom::length(across);
      if (reach >= 1e-9) {
        out.push_back({corner, foot + across * (cut_overlap / reach), 0});
      } else if (length2 >= 1e-18) {
        // On the segment already: a short cross through it.
        const Vec2 normal = Vec2{-along.y, along.x} * (cut_overlap / std::sqrt(length2));
        out.push_back({corner - normal, corner + normal, 0});
      }
    }
  }

  static std::vector<Box> segment_boxes(std::span<const StructLine> segments) {
    std::vector<Box> out;
    out.reserve(segments.size());
    for (const StructLine& l : segments) {
      const Vec2 ends[] = {l.a, l.b};
      out.push_back(box_of(ends));
    }
    return out;
  }

  // A corner of the rim where a stretch was left to the drawing, and the
  // drawn segment the cut is joined to there when no piece carries on from it.
  struct Bridge {
    Vec2 corner;
    Vec2 a, b;
  };
  struct Cut {
    double t;
    bool drawing;               // a segment of the drawing crosses or ends there
    std::size_t piece = none;   // the drawing's piece it belongs to, when drawing
  };
  static constexpr std::size_t none = std::numeric_limits<std::size_t>::max();

  std::span<const StructLine> lines_;
  const std::vector<std::vector<Vec2>>& grown_;
  const Hull& old_;
  const Cores* cores_;  // none: nothing is left to the drawing but stretches along its lines
  double reach_;        // how far from the rim a boundary that bounds its armour may lie
  NearArmour armour_;
  BoxIndex openings_;
  std::vector<StructLine> drawn_;  // the drawing's lines and its arcs' chords
  std::vector<std::size_t> piece_of_;  // per drawn segment: the line or arc it is of
  BoxIndex drawing_;
  NearLines near_existing_;
  std::vector<double> turns_, sides_;  // per opening: convex_turn, winding
  std::vector<Bounds> bounds_;         // per convex opening
  // The openings that last held an edge whole, tried first for the next:
  // the shapes of a sweep come in order of the step and the part swept.
  std::array<std::size_t, 8> recent_;
  std::size_t next_recent_ = 0;

  // Of the edge being cut.
  std::vector<std::size_t> others_;               // the openings whose boxes meet it
  std::vector<std::pair<double, double>> spans_;  // the stretches the convex ones hold
  std::vector<std::size_t> bent_;                 // the others that are not convex
  std::vector<Cut> cuts_;
  std::vector<bool> bounded_;  // per part of a stretch
  std::vector<std::size_t> ends_on_;  // the drawing's pieces the stretch ends on

  // The cut so far.
  std::vector<std::pair<Vec2, Vec2>> pieces_;
  std::vector<Vec2> met_;  // where the cut crosses the drawing, on the grid
  std::vector<Bridge> bridges_;
  bool reused_ = false;
};

// The cut along every edge of every opening that borders armour.
std::vector<StructLine> every_edge_cut(std::span<const StructLine> lines, std::span<const StructArc> arcs,
                                       const std::vector<std::vector<Vec2>>& grown, const Hull& old) {
  std::vector<StructLine> hole_lines;
  for (const std::vector<Vec2>& g : grown)
    for (std::size_t i = 0; i < g.size(); ++i) hole_lines.push_back({g[i], g[(i + 1) % g.size()], 0});
  std::vector<StructLine> trial(lines.begin(), lines.end());
  trial.insert(trial.end(), hole_lines.begin(), hole_lines.end());
  const Arrangement first = build_arrangement(trial, arcs);

  std::vector<bool> armoured(first.faces.size(), false);
  for (FaceId f = 1; f < first.faces.size(); ++f)
    if (const auto p = face_sample(first, f)) armoured[f] = old.material_at(p->judged).value != 0;

  const NearLines near_hole(hole_lines);
  const NearLines near_existing(lines);
  std::vector<StructLine> cuts;
  for (const Edge& e : first.edges) {
    // Most edges of a wide cut lie inside it, with no armour on either side:
    // the cheap test first.
    const bool borders_armour = (e.left < armoured.size() && armoured[e.left]) ||
                                (e.right < armoured.size() && armoured[e.right]);
    if (!borders_armour) continue;
    if (!near_hole.along_any(e.a, e.b) || near_existing.along_any(e.a, e.b)) continue;
    const Vec2 v = e.b - e.a;
    const double len = geom::length(v);
    // Each cut overlaps its neighbours by 0.3 mm so the new faces close.
    const Vec2 d = len < 1e-12 ? Vec2{} : Vec2{v.x / len, v.y / len} * (3.0 * 0.0001);
    cuts.push_back({e.a - d, e.b + d, 0});
  }
  return cuts;
}

// The polygon without a corner that repeats the one before it (the last
// compared with the first): a trapezoid of a circle's tip has two corners
// in one place, and the zero edge between them would leave that corner
// ungrown.
std::vector<Vec2> without_repeats(std::span<const Vec2> polygon) {
  std::vector<Vec2> out;
  for (const Vec2 p : polygon)
    if (out.empty() || !(p == out.back())) out.push_back(p);
  while (out.size() > 1 && out.back() == out.front()) out.pop_back();
  return out;
}

// The drawing with a cut drawn in, its faces read for what they were: the
// marks of the armoured faces outside every opening, and the area of those
// inside one.
struct Carved {
  std::vector<StructLine> lines;
  std::vector<StructArc> arcs;
  std::vector<PaintMark> marks;
  double removed = 0.0;
  Arrangement arrangement;
  std::vector<FaceId> kept;  // the armoured faces outside every opening
};

Carved with_cut(std::span<const StructLine> lines, std::span<const StructArc> arcs, outline_fit::Drawn cut,
                const Hull& old, const Openings& openings) {
  Carved out;
  out.lines.assign(lines.begin(), lines.end());
  out.lines.insert(out.lines.end(), cut.lines.begin(), cut.lines.end());
  out.arcs.assign(arcs.begin(), arcs.end());
  out.arcs.insert(out.arcs.end(), cut.arcs.begin(), cut.arcs.end());
  out.arrangement = build_arrangement(out.lines, out.arcs);
  for (FaceId f = 1; f < out.arrangement.faces.size(); ++f) {
    const auto p = face_sample(out.arrangement, f);
    if (!p) continue;
    const std::uint16_t material = old.material_at(p->judged).value;
    if (material == 0) continue;
    if (openings.hold(p->judged)) {
      out.removed += out.arrangement.faces[f].net_area;
    } else {
      out.marks.push_back({p->mark, MaterialId{material}});
      out.kept.push_back(f);
    }
  }
  return out;
}

// Whether no armour the cut keeps meets a core. A sliver left to a
// boundary already drawn is judged from the rim beside it; where a piece of
// armour bounded along the rim runs on into the opening, or where the cut
// stops beside a sliver that thickens, what stays would reach into the
// core, and this finds it.
bool kept_out_of(const Carved& carved, const Cores& cores) {
  for (const FaceId f : carved.kept)
    for (const Quad& q : carved.arrangement.fill_quads(f))
      if (cores.meet(q)) return false;
  return true;
}

}  // namespace

bool carve(std::vector<StructLine>& lines, std::vector<StructArc>& arcs, std::vector<PaintMark>& paints,
           std::span<const std::vector<Vec2>> holes, const MaterialTable& materials, CutAlong along,
           std::optional<double> room) {
  if (std::ranges::none_of(holes, [](const std::vector<Vec2>& h) { return h.size() >= 3; })) return false;
  return carve(lines, arcs, paints, holes, compile_shape(lines, arcs, paints, materials.materials), along, room);
}

bool carve(std::vector<StructLine>& lines, std::vector<StructArc>& arcs, std::vector<PaintMark>& paints,
           std::span<const std::vector<Vec2>> holes, const Hull& old, CutAlong along, std::optional<double> room) {
  std::vector<std::vector<Vec2>> grown;
  for (const std::vector<Vec2>& h : holes)
    if (h.size() >= 3) grown.push_back(inflated(without_repeats(h)));
  if (grown.empty()) return false;

  const Openings openings(grown);
  Carved carved;
  if (along == CutAlong::Rim && !room) {
    carved = with_cut(lines, arcs, RimCutter(lines, arcs, grown, old, nullptr, 0.0).cut().drawn, old, openings);
  } else if (along == CutAlong::Rim) {
    // Armour may stay where it lies no deeper inside an opening than the
    // room the holes were given and the half millimetre grown here, less
    // what it keeps clear.
    const double reuse = std::max(*room, 0.0) + 0.0005;
    const Cores cores(grown, reuse - keep_clear);
    RimCutter::Result cut = RimCutter(lines, arcs, grown, old, &cores, reuse).cut();
    const bool reused = cut.reused;
    carved = with_cut(lines, arcs, std::move(cut.drawn), old, openings);
    // A sliver that turns out to reach a core is cut along the rim as the
    // rest is, with nothing left to the drawing.
    if (reused && !kept_out_of(carved, cores))
      carved = with_cut(lines, arcs, RimCutter(lines, arcs, grown, old, nullptr, 0.0).cut().drawn, old, openings);
  } else {
    outline_fit::Drawn cut;
    cut.lines = every_edge_cut(lines, arcs, grown, old);
    carved = with_cut(lines, arcs, std::move(cut), old, openings);
  }
  if (!(carved.removed >= 1e-9)) return false;
  lines = std::move(carved.lines);
  arcs = std::move(carved.arcs);
  paints = std::move(carved.marks);
  return true;
}

}  // namespace sim::blueprint

// Carving openings out of a drawing's armour. Apart from the outline records
// because only design fixes and turret slot carving need it.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "sim/armour/blueprint.hpp"

namespace sim::blueprint {

std::vector<Vec2> inflated(std::span<const Vec2> polygon) {
  const std::size_t n = polygon.size();
  if (n == 0) return {};
  double twice_area = 0.0;
  for (std::size_t i = 0; i < n; ++i) twice_area += geom::cross(polygon[i], polygon[(i + 1) % n]);
  const double s = twice_area * 0.5 >= 0.0 ? -1.0 : 1.0;
  std::vector<Vec2> dir(n);
  std::vector<Vec2> moved(n);
  for (std::size_t i = 0; i < n; ++i) {
    const Vec2 e = polygon[(i + 1) % n] - polygon[i];
    const double len = geom::length(e);
    dir[i] = len < 1e-12 ? Vec2{} : Vec2{e.x / len, e.y / len};
    moved[i] = {polygon[i].x - (s * 0.0005) * dir[i].y, polygon[i].y + (s * 0.0005) * dir[i].x};
  }
  std::vector<Vec2> out(n);
  for (std::size_t i = 0; i < n; ++i) {
    const std::size_t j = (i + n - 1) % n;
    const Vec2 uj = dir[j];
    const Vec2 ui = dir[i];
    const double c = uj.x * ui.y - uj.y * ui.x;
    if (std::fabs(c) < 1e-12) {
      out[i] = moved[i];
      continue;
    }
    // Where the two moved edges meet.
    const double t = ((moved[i].x - moved[j].x) * ui.y - (moved[i].y - moved[j].y) * ui.x) / c;
    out[i] = {uj.x * t + moved[j].x, uj.y * t + moved[j].y};
  }
  return out;
}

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

// The lines with their NearBoxes in a grid of about one line a cell, so
// that an edge looks only at the lines whose boxes hold its first corner
// (both corners must lie in a line's box for the two to be near). Whether
// an edge lies along any line does not depend on the order they are tried.
class NearLines {
 public:
  explicit NearLines(std::span<const StructLine> lines) : lines_(lines) {
    boxes_.reserve(lines.size());
    bool any = false;
    for (const StructLine& l : lines) {
      const NearBox& b = boxes_.emplace_back(l.a, l.b);
      if (b.exact) continue;
      if (!any) {
        lo_ = b.lo;
        hi_ = b.hi;
        any = true;
      }
      lo_ = {std::min(lo_.x, b.lo.x), std::min(lo_.y, b.lo.y)};
      hi_ = {std::max(hi_.x, b.hi.x), std::max(hi_.y, b.hi.y)};
    }
    side_ = std::clamp<std::size_t>(static_cast<std::size_t>(std::sqrt(static_cast<double>(lines.size()))), 1, 256);
    cell_x_ = std::max((hi_.x - lo_.x) / static_cast<double>(side_), 1e-9);
    cell_y_ = std::max((hi_.y - lo_.y) / static_cast<double>(side_), 1e-9);
    cells_.resize(side_ * side_);
    for (std::size_t i = 0; i < lines.size(); ++i) {
      const NearBox& b = boxes_[i];
      if (b.exact) {
        loose_.push_back(i);
        continue;
      }
      const std::size_t x0 = cell(b.lo.x, lo_.x, cell_x_), x1 = cell(b.hi.x, lo_.x, cell_x_);
      const std::size_t y0 = cell(b.lo.y, lo_.y, cell_y_), y1 = cell(b.hi.y, lo_.y, cell_y_);
      // A line across much of the grid is tried for every edge instead.
      if ((x1 - x0 + 1) * (y1 - y0 + 1) > 64) {
        loose_.push_back(i);
        continue;
      }
      for (std::size_t y = y0; y <= y1; ++y)
        for (std::size_t x = x0; x <= x1; ++x) cells_[y * side_ + x].push_back(i);
    }
  }

  // Whether the edge lies along one of the lines.
  bool along_any(Vec2 a, Vec2 b) const {
    const auto near = [&](std::size_t i) {
      const NearBox& box = boxes_[i];
      if (!box.exact && !(box.holds(a) && box.holds(b))) return false;
      return near_segment(a, b, lines_[i].a, lines_[i].b);
    };
    // An edge with a corner that is not tame goes to the exact test with every line.
    if (!tame(a) || !tame(b)) {
      for (std::size_t i = 0; i < lines_.size(); ++i)
        if (near_segment(a, b, lines_[i].a, lines_[i].b)) return true;
      return false;
    }
    if (std::ranges::any_of(loose_, near)) return true;
    // Outside the grid no boxed line's box holds the corner.
    if (!(a.x >= lo_.x && a.x <= hi_.x && a.y >= lo_.y && a.y <= hi_.y)) return false;
    return std::ranges::any_of(cells_[cell(a.y, lo_.y, cell_y_) * side_ + cell(a.x, lo_.x, cell_x_)], near);
  }

 private:
  // Never decreasing in v, so a box's cells hold the cell of every point in it.
  std::size_t cell(double v, double lo, double size) const {
    const double c = std::floor((v - lo) / size);
    return static_cast<std::size_t>(std::clamp(c, 0.0, static_cast<double>(side_ - 1)));
  }

  std::span<const StructLine> lines_;
  std::vector<NearBox> boxes_;
  std::vector<std::size_t> loose_;  // tried for every edge
  std::vector<std::vector<std::size_t>> cells_;
  Vec2 lo_, hi_;  // the boxed lines' boxes together
  std::size_t side_ = 1;
  double cell_x_ = 1.0, cell_y_ = 1.0;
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

// The mean of the corners of a face's first trapezoid; none without any.
std::optional<Vec2> sample_point(const Arrangement& arr, FaceId face) {
  const std::optional<Quad> first = arr.first_quad(face);
  if (!first) return std::nullopt;
  return geom::box_centre(*first);
}

// Whether p lies inside the polygon farther than a micrometre from its
// edges: an edge that runs along another polygon's edge is not inside it,
// so two polygons that share an edge both keep it.
bool well_inside(Vec2 p, const std::vector<Vec2>& poly) {
  if (!inside(p, poly)) return false;
  for (std::size_t k = 0; k < poly.size(); ++k)
    if (!(geom::point_segment_distance(p, poly[k], poly[(k + 1) % poly.size()]) > 1e-6)) return false;
  return true;
}

// The stretches of the segment p + (q - p) t, 0 < t < 1, inside the
// polygon, appended as (t0, t1): the segment is cut where it crosses the
// polygon's edges and each piece is tried at its middle.
void inside_stretches(Vec2 p, Vec2 q, const std::vector<Vec2>& poly, std::vector<double>& cuts,
                      std::vector<std::pair<double, double>>& out) {
  const Vec2 d = q - p;
  cuts.assign({0.0, 1.0});
  for (std::size_t k = 0; k < poly.size(); ++k) {
    const Vec2 u = poly[k];
    const Vec2 e = poly[(k + 1) % poly.size()] - u;
    const double denom = geom::cross(d, e);
    if (!(std::fabs(denom) > 1e-18)) continue;
    const double t = geom::cross(u - p, e) / denom;
    const double s = geom::cross(u - p, d) / denom;
    if (t > 0.0 && t < 1.0 && s >= 0.0 && s <= 1.0) cuts.push_back(t);
  }
  std::sort(cuts.begin(), cuts.end());
  for (std::size_t k = 0; k + 1 < cuts.size(); ++k)
    if (cuts[k + 1] > cuts[k] && well_inside(p + d * ((cuts[k] + cuts[k + 1]) * 0.5), poly))
      out.emplace_back(cuts[k], cuts[k + 1]);
}

// Whether segments pq and uv come within `reach` of each other: they
// cross, or an end of one lies that near the other.
bool segments_within(Vec2 p, Vec2 q, Vec2 u, Vec2 v, double reach) {
  if (geom::segment_segment(p, q, u, v)) return true;
  return geom::point_segment_distance(p, u, v) <= reach || geom::point_segment_distance(q, u, v) <= reach ||
         geom::point_segment_distance(u, p, q) <= reach || geom::point_segment_distance(v, p, q) <= reach;
}

// The old shape's armour, as the trapezoids of its armoured faces, asked
// whether a line comes within a millimetre of it. A line farther out runs
// through open space only: every edge it makes there has open faces on both
// sides and borders no armour, and the points where it crosses other lines
// lie out there too, so the edges a cut is made of are the same without it;
// what it costs is the crossings. A whole turn of a gun sweeps far more open
// space than wall. A line with a corner that is not finite counts as near.
class NearArmour {
 public:
  explicit NearArmour(const Hull& old) {
    for (FaceId f = 1; f < old.arrangement.faces.size(); ++f) {
      if (f >= old.face_material.size() || old.face_material[f].value == 0) continue;
      for (const Quad& q : old.arrangement.fill_quads(f)) {
        Piece piece{std::vector<Vec2>(q.begin(), q.end()), q[0], q[0]};
        for (const Vec2 c : q) {
          piece.lo = {std::min(piece.lo.x, c.x), std::min(piece.lo.y, c.y)};
          piece.hi = {std::max(piece.hi.x, c.x), std::max(piece.hi.y, c.y)};
        }
        piece.lo = piece.lo - Vec2{reach, reach};
        piece.hi = piece.hi + Vec2{reach, reach};
        pieces_.push_back(std::move(piece));
      }
    }
  }

  bool near(Vec2 a, Vec2 b) const {
    if (!std::isfinite(a.x) || !std::isfinite(a.y) || !std::isfinite(b.x) || !std::isfinite(b.y)) return true;
    const Vec2 lo{std::min(a.x, b.x), std::min(a.y, b.y)};
    const Vec2 hi{std::max(a.x, b.x), std::max(a.y, b.y)};
    for (const Piece& piece : pieces_) {
      if (hi.x < piece.lo.x || piece.hi.x < lo.x || hi.y < piece.lo.y || piece.hi.y < lo.y) continue;
      if (inside(a, piece.corners)) return true;
      for (std::size_t k = 0; k < 4; ++k)
        if (segments_within(a, b, piece.corners[k], piece.corners[(k + 1) % 4], reach)) return true;
    }
    return false;
  }

 private:
  static constexpr double reach = 0.001;
  struct Piece {
    std::vector<Vec2> corners;
    Vec2 lo, hi;  // its box grown by the reach
  };
  std::vector<Piece> pieces_;
};

// outline_lines, trying only the edges `consider` keeps.
template <class Consider>
std::vector<StructLine> outline_lines_of(std::span<const std::vector<Vec2>> polygons, Consider&& consider) {
  struct Box {
    Vec2 lo, hi;
  };
  const auto box_of = [](std::span<const Vec2> points) {
    Box b{points.front(), points.front()};
    for (const Vec2 p : points) {
      b.lo = {std::min(b.lo.x, p.x), std::min(b.lo.y, p.y)};
      b.hi = {std::max(b.hi.x, p.x), std::max(b.hi.y, p.y)};
    }
    return b;
  };
  const auto apart = [](const Box& a, const Box& b) {
    return a.hi.x < b.lo.x || b.hi.x < a.lo.x || a.hi.y < b.lo.y || b.hi.y < a.lo.y;
  };
  std::vector<Box> boxes;
  for (const std::vector<Vec2>& poly : polygons) boxes.push_back(poly.size() >= 3 ? box_of(poly) : Box{});
  std::vector<StructLine> out;
  std::vector<double> cuts;
  std::vector<std::pair<double, double>> covered;
  for (std::size_t a = 0; a < polygons.size(); ++a) {
    const std::vector<Vec2>& poly = polygons[a];
    if (poly.size() < 3) continue;
    for (std::size_t k = 0; k < poly.size(); ++k) {
      const Vec2 p = poly[k];
      const Vec2 q = poly[(k + 1) % poly.size()];
      if (!consider(p, q)) continue;
      const Vec2 corners[] = {p, q};
      const Box edge = box_of(corners);
      covered.clear();
      // An edge wholly inside one other polygon (crossing none of its
      // edges) is covered whatever the rest hold: in a sweep most inner
      // edges lie inside the next hull.
      bool inside_one = false;
      for (std::size_t b = 0; b < polygons.size() && !inside_one; ++b) {
        if (b == a || polygons[b].size() < 3 || apart(edge, boxes[b])) continue;
        inside_stretches(p, q, polygons[b], cuts, covered);
        inside_one = !covered.empty() && covered.back() == std::pair{0.0, 1.0};
      }
      if (inside_one) continue;
      // Whether the stretches together cover the whole edge.
      std::sort(covered.begin(), covered.end());
      double reach = 0.0;
      for (const auto& [t0, t1] : covered) {
        if (t0 > reach) break;
        reach = std::max(reach, t1);
      }
      if (reach < 1.0) out.push_back({p, q, 0});
    }
  }
  return out;
}

}  // namespace

std::vector<StructLine> outline_lines(std::span<const std::vector<Vec2>> polygons) {
  return outline_lines_of(polygons, [](Vec2, Vec2) { return true; });
}

bool carve(std::vector<StructLine>& lines, std::span<const StructArc> arcs, std::vector<PaintMark>& paints,
           std::span<const std::vector<Vec2>> holes, const MaterialTable& materials) {
  if (std::ranges::none_of(holes, [](const std::vector<Vec2>& h) { return h.size() >= 3; })) return false;
  return carve(lines, arcs, paints, holes, compile_shape(lines, arcs, paints, materials.materials));
}

bool carve(std::vector<StructLine>& lines, std::span<const StructArc> arcs, std::vector<PaintMark>& paints,
           std::span<const std::vector<Vec2>> holes, const Hull& old, CutAlong along) {
  std::vector<std::vector<Vec2>> grown;
  for (const std::vector<Vec2>& h : holes)
    if (h.size() >= 3) grown.push_back(inflated(h));
  if (grown.empty()) return false;

  const auto old_material = [&](Vec2 p) { return old.material_at(p).value; };

  std::vector<StructLine> hole_lines;
  std::optional<NearArmour> armour;
  if (along == CutAlong::Outline) {
    armour.emplace(old);
    hole_lines = outline_lines_of(grown, [&](Vec2 p, Vec2 q) { return armour->near(p, q); });
  } else {
    for (const std::vector<Vec2>& g : grown)
      for (std::size_t i = 0; i < g.size(); ++i) hole_lines.push_back({g[i], g[(i + 1) % g.size()], 0});
  }
  std::vector<StructLine> trial = lines;
  trial.insert(trial.end(), hole_lines.begin(), hole_lines.end());
  // Along an outline the first arrangement keeps only the pieces near the
  // armour, by the reasoning that keeps only the lines near it: a piece
  // farther out has open faces on both sides, so every face it bounds is
  // open and no cut is made of it or of them. The kept lines still cross one
  // another out there (the edges of a whole turn's sweep, thousands of
  // times), and each crossing is still found, so the pieces near the armour
  // are cut exactly as before; what the pieces out there no longer cost is
  // their faces and their sample points.
  const Arrangement first = armour ? build_arrangement(trial, arcs, [&](Vec2 a, Vec2 b) { return armour->near(a, b); })
                                   : build_arrangement(trial, arcs);

  std::vector<bool> armoured(first.faces.size(), false);
  for (FaceId f = 1; f < first.faces.size(); ++f)
    if (const auto p = sample_point(first, f)) armoured[f] = old_material(*p) != 0;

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

  std::vector<StructLine> result = lines;
  result.insert(result.end(), cuts.begin(), cuts.end());
  const Arrangement second = build_arrangement(result, arcs);
  std::vector<PaintMark> marks;
  double removed = 0.0;
  for (FaceId f = 1; f < second.faces.size(); ++f) {
    const auto p = sample_point(second, f);
    if (!p) continue;
    const std::uint16_t material = old_material(*p);
    if (material == 0) continue;
    bool in_hole = false;
    for (const std::vector<Vec2>& g : grown) {
      if (inside(*p, g)) {
        in_hole = true;
        break;
      }
    }
    if (in_hole) {
      removed += second.faces[f].net_area;
    } else {
      marks.push_back({*p, MaterialId{material}});
    }
  }
  if (!(removed >= 1e-9)) return false;
  lines = std::move(result);
  paints = std::move(marks);
  return true;
}

}  // namespace sim::blueprint

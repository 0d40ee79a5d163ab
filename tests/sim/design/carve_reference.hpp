#pragma once
// Carving as first written, step for step: the drawing compiled again for
// its old materials, every edge of every grown hole in the trial
// arrangement, each of its edges held against every hole line and every
// line of the drawing, every face of the result against every grown hole,
// every face read at its sample point worked out from all its trapezoids.
// Along the rim, the cut is chained and drawn with a plain walk over the
// pieces. blueprint::carve passes over pairs that stand apart, leaves out
// the edges that cannot make a cut and takes the shape it is given; the
// tests hold it to the same lines and marks, bit for bit.

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <utility>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "sim/armour/blueprint.hpp"
#include "sim/armour/material.hpp"

namespace sim::carve_reference {

inline bool near_segment(Vec2 a, Vec2 b, Vec2 p0, Vec2 p1) {
  constexpr double near_line = 0.0002;
  return geom::point_segment_distance(a, p0, p1) <= near_line && geom::point_segment_distance(b, p0, p1) <= near_line;
}

inline bool inside(Vec2 p, const std::vector<Vec2>& poly) {
  bool in = false;
  const std::size_t n = poly.size();
  for (std::size_t k = 0, i = n - 1; k < n; i = k++) {
    const Vec2 pj = poly[k];
    const Vec2 pi = poly[i];
    if ((p.y < pj.y) != (p.y < pi.y) && p.x < (pi.x - pj.x) * (p.y - pj.y) / (pi.y - pj.y) + pj.x) in = !in;
  }
  return in;
}

// Where a face is read: the middle of its first trapezoid, or, when that
// lies within a millimetre of a side of it, the middle of the trapezoid
// whose middle lies deepest in it (the first of equals). The mark goes at
// the first's middle.
struct Sample {
  Vec2 mark;
  Vec2 judged;
};

inline double depth_in(const Quad& q) {
  const Vec2 c = geom::box_centre(q);
  double depth = std::numeric_limits<double>::infinity();
  for (std::size_t k = 0; k < 4; ++k) depth = std::min(depth, geom::point_segment_distance(c, q[k], q[(k + 1) % 4]));
  return depth;
}

inline std::optional<Sample> sample_point(const Arrangement& arr, FaceId face) {
  const std::vector<Quad> quads = arr.fill_quads(face);
  if (quads.empty()) return std::nullopt;
  Sample s{geom::box_centre(quads.front()), geom::box_centre(quads.front())};
  if (depth_in(quads.front()) >= 0.001) return s;
  std::size_t deepest = 0;
  for (std::size_t k = 1; k < quads.size(); ++k)
    if (depth_in(quads[k]) > depth_in(quads[deepest])) deepest = k;
  s.judged = geom::box_centre(quads[deepest]);
  return s;
}

inline bool in_any(Vec2 p, const std::vector<std::vector<Vec2>>& grown) {
  for (const std::vector<Vec2>& g : grown)
    if (inside(p, g)) return true;
  return false;
}

// The corners of the chain kept within 0.05 mm of it, between from and to.
inline void keep_corners(const std::vector<Vec2>& chain, std::size_t from, std::size_t to, std::vector<std::size_t>& kept) {
  double worst = 0.0;
  std::size_t at = from;
  for (std::size_t k = from + 1; k < to; ++k) {
    const double d = geom::point_segment_distance(chain[k], chain[from], chain[to]);
    if (d > worst) {
      worst = d;
      at = k;
    }
  }
  if (!(worst > 0.00005)) return;
  keep_corners(chain, from, at, kept);
  kept.push_back(at);
  keep_corners(chain, at, to, kept);
}

// The rim's pieces drawn as lines: chained between the corners where the
// drawing's lines meet them or where they branch (or round a loop, split at
// its corner farthest from the start), each chain drawn by its kept corners,
// 0.3 mm longer at an end that meets the drawing's lines.
inline std::vector<StructLine> rim_lines(const std::vector<std::pair<Vec2, Vec2>>& pieces,
                                         const std::vector<Vec2>& fixed) {
  const auto before = [](Vec2 l, Vec2 r) { return l.x != r.x ? l.x < r.x : l.y < r.y; };
  std::vector<Vec2> corners;
  for (const auto& [a, b] : pieces) {
    corners.push_back(a);
    corners.push_back(b);
  }
  std::sort(corners.begin(), corners.end(), before);
  corners.erase(std::unique(corners.begin(), corners.end()), corners.end());
  const auto touching = [&](Vec2 c) {
    std::vector<std::size_t> out;
    for (std::size_t i = 0; i < pieces.size(); ++i)
      if (pieces[i].first == c || pieces[i].second == c) out.push_back(i);
    return out;
  };
  const auto stops = [&](Vec2 c) {
    if (touching(c).size() != 2) return true;
    for (const Vec2 f : fixed)
      if (f == c) return true;
    return false;
  };
  std::vector<bool> used(pieces.size(), false);
  std::vector<StructLine> out;
  const auto walk = [&](Vec2 start, std::size_t first) {
    std::vector<Vec2> chain{start};
    Vec2 corner = start;
    std::size_t piece = first;
    for (;;) {
      used[piece] = true;
      corner = pieces[piece].first == corner ? pieces[piece].second : pieces[piece].first;
      chain.push_back(corner);
      if (corner == start || stops(corner)) break;
      const std::vector<std::size_t> two = touching(corner);
      const std::size_t next = two[0] == piece ? two[1] : two[0];
      if (used[next]) break;
      piece = next;
    }
    std::vector<std::size_t> kept{0};
    if (chain.size() > 2 && corner == start) {
      std::size_t far = 1;
      for (std::size_t k = 1; k + 1 < chain.size(); ++k)
        if (geom::length(chain[k] - chain[0]) > geom::length(chain[far] - chain[0])) far = k;
      keep_corners(chain, 0, far, kept);
      kept.push_back(far);
      keep_corners(chain, far, chain.size() - 1, kept);
    } else {
      keep_corners(chain, 0, chain.size() - 1, kept);
    }
    kept.push_back(chain.size() - 1);
    const auto is_fixed = [&](Vec2 c) { return std::find(fixed.begin(), fixed.end(), c) != fixed.end(); };
    const bool closed = chain.size() > 2 && corner == start;
    for (std::size_t k = 0; k + 1 < kept.size(); ++k) {
      Vec2 a = chain[kept[k]], b = chain[kept[k + 1]];
      const double len = geom::length(b - a);
      const Vec2 d = len < 1e-12 ? Vec2{} : Vec2{(b - a).x / len, (b - a).y / len} * (3.0 * 0.0001);
      if (k == 0 && !closed && is_fixed(start)) a = a - d;
      if (k + 2 == kept.size() && !closed && is_fixed(corner)) b = b + d;
      out.push_back({a, b, 0});
    }
  };
  for (const Vec2 c : corners)
    if (stops(c))
      for (const std::size_t i : touching(c))
        if (!used[i]) walk(c, i);
  for (std::size_t i = 0; i < pieces.size(); ++i)
    if (!used[i]) walk(pieces[i].first, i);
  return out;
}

inline bool carve(std::vector<StructLine>& lines, std::span<const StructArc> arcs, std::vector<PaintMark>& paints,
                  std::span<const std::vector<Vec2>> holes, const MaterialTable& materials,
                  blueprint::CutAlong along = blueprint::CutAlong::EveryEdge) {
  std::vector<std::vector<Vec2>> grown;
  for (const std::vector<Vec2>& h : holes)
    if (h.size() >= 3) {
      // Corners repeating the one before them are left out first.
      std::vector<Vec2> distinct;
      for (const Vec2 p : h)
        if (distinct.empty() || !(p == distinct.back())) distinct.push_back(p);
      while (distinct.size() > 1 && distinct.back() == distinct.front()) distinct.pop_back();
      grown.push_back(blueprint::inflated(distinct));
    }
  if (grown.empty()) return false;

  const Hull old = blueprint::compile_shape(lines, arcs, paints, materials.materials);
  const auto old_material = [&](Vec2 p) { return old.material_at(p).value; };

  std::vector<StructLine> hole_lines;
  for (const std::vector<Vec2>& g : grown)
    for (std::size_t i = 0; i < g.size(); ++i) hole_lines.push_back({g[i], g[(i + 1) % g.size()], 0});
  std::vector<StructLine> cuts;
  if (along == blueprint::CutAlong::Rim) {
    // Each edge of each opening cut where any other opening's edge or any
    // line or arc chord of the drawing crosses it; a stretch no other
    // opening holds, over armour, is part of the cut, its ends on the grid.
    std::vector<StructLine> drawn = lines;
    for (const StructArc& arc : arcs)
      for (const auto& [a, b] : arc.segments()) drawn.push_back({a, b, 0});
    const auto crossing = [](Vec2 p, Vec2 q, Vec2 u, Vec2 v, std::vector<std::pair<double, bool>>& at, bool drawing) {
      const Vec2 d = q - p, e = v - u;
      const double denom = geom::cross(d, e);
      if (!(std::fabs(denom) > 1e-18)) return;
      const double t = geom::cross(u - p, e) / denom;
      const double s = geom::cross(u - p, d) / denom;
      if (t > 0.0 && t < 1.0 && s >= 0.0 && s <= 1.0) at.emplace_back(t, drawing);
    };
    const auto corner = [](Vec2 p, Vec2 q, Vec2 c, std::vector<std::pair<double, bool>>& at, bool drawing) {
      const Vec2 d = q - p;
      const double len2 = geom::dot(d, d);
      if (!(len2 > 1e-24) || !(geom::point_segment_distance(c, p, q) <= 1e-9)) return;
      const double t = geom::dot(c - p, d) / len2;
      if (t > 0.0 && t < 1.0) at.emplace_back(t, drawing);
    };
    // Held by another opening: for a convex one, at least a nanometre inside
    // each of its edges' lines; for any other, inside by the even-odd rule
    // and more than a nanometre from its edges.
    const auto turn_of = [](const std::vector<Vec2>& poly) {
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
    };
    const auto span_in = [](Vec2 p, Vec2 q, const std::vector<Vec2>& poly, double turn) -> std::optional<std::pair<double, double>> {
      const Vec2 d = q - p;
      double lo = 0.0, hi = 1.0;
      for (std::size_t k = 0; k < poly.size(); ++k) {
        const Vec2 u = poly[k];
        const Vec2 e = poly[(k + 1) % poly.size()] - u;
        const double len = geom::length(e);
        if (!(len > 1e-12)) continue;
        const Vec2 n{-e.y * turn / len, e.x * turn / len};
        const double at = geom::dot(n, p - u) - 1e-9;
        const double rate = geom::dot(n, d);
        if (rate > 0.0) lo = std::max(lo, -at / rate);
        else if (rate < 0.0) hi = std::min(hi, -at / rate);
        else if (!(at >= 0.0)) return std::nullopt;
        if (!(lo <= hi)) return std::nullopt;
      }
      return std::pair{lo, hi};
    };
    const auto strictly_inside = [](Vec2 p, const std::vector<Vec2>& poly) {
      if (!inside(p, poly)) return false;
      for (std::size_t k = 0; k < poly.size(); ++k)
        if (!(geom::point_segment_distance(p, poly[k], poly[(k + 1) % poly.size()]) > 1e-9)) return false;
      return true;
    };
    std::vector<std::pair<Vec2, Vec2>> pieces;
    std::vector<Vec2> fixed;
    std::vector<std::pair<Vec2, std::size_t>> bridges;  // ends of stretches along a drawn line, with the line
    for (std::size_t a = 0; a < grown.size(); ++a)
      for (std::size_t k = 0; k < grown[a].size(); ++k) {
        const Vec2 p = grown[a][k], q = grown[a][(k + 1) % grown[a].size()];
        std::vector<std::pair<double, bool>> at{{0.0, false}, {1.0, false}};
        for (std::size_t b = 0; b < grown.size(); ++b)
          if (b != a)
            for (std::size_t j = 0; j < grown[b].size(); ++j) {
              crossing(p, q, grown[b][j], grown[b][(j + 1) % grown[b].size()], at, false);
              corner(p, q, grown[b][j], at, false);
            }
        for (const StructLine& l : drawn) {
          crossing(p, q, l.a, l.b, at, true);
          corner(p, q, l.a, at, true);
          corner(p, q, l.b, at, true);
        }
        std::sort(at.begin(), at.end());
        for (std::size_t c = 0; c + 1 < at.size(); ++c) {
          if (!(at[c + 1].first > at[c].first)) continue;
          const double t = (at[c].first + at[c + 1].first) * 0.5;
          const Vec2 mid = p + (q - p) * t;
          bool held = false;
          for (std::size_t b = 0; b < grown.size() && !held; ++b) {
            if (b == a) continue;
            if (const double turn = turn_of(grown[b]); turn == 0.0) {
              held = strictly_inside(mid, grown[b]);
            } else if (const auto span = span_in(p, q, grown[b], turn)) {
              held = span->first <= t && t <= span->second;
            }
          }
          if (held || old_material(mid) == 0) continue;
          const Vec2 from = Arrangement::grid_point(p + (q - p) * at[c].first);
          const Vec2 to = Arrangement::grid_point(p + (q - p) * at[c + 1].first);
          if (from == to) continue;
          std::optional<std::size_t> along;
          for (std::size_t i = 0; i < lines.size() && !along; ++i)
            if (near_segment(from, to, lines[i].a, lines[i].b)) along = i;
          if (along) {
            bridges.push_back({from, *along});
            bridges.push_back({to, *along});
            continue;
          }
          pieces.emplace_back(from, to);
          if (at[c].second) fixed.push_back(from);
          if (at[c + 1].second) fixed.push_back(to);
        }
      }
    const auto before = [](Vec2 l, Vec2 r) { return l.x != r.x ? l.x < r.x : l.y < r.y; };
    for (auto& piece : pieces)
      if (before(piece.second, piece.first)) std::swap(piece.first, piece.second);
    std::sort(pieces.begin(), pieces.end(), [&](const auto& l, const auto& r) {
      if (l.first != r.first) return before(l.first, r.first);
      return before(l.second, r.second);
    });
    pieces.erase(std::unique(pieces.begin(), pieces.end()), pieces.end());
    cuts = rim_lines(pieces, fixed);
    // A corner of one piece where a stretch along a drawn line was left out
    // is joined to that line, 0.3 mm across it.
    std::vector<Vec2> bridged;
    for (const auto& [c, i] : bridges) {
      std::size_t touching = 0;
      for (const auto& [a, b] : pieces) touching += (a == c) + (b == c);
      if (touching != 1 || std::find(bridged.begin(), bridged.end(), c) != bridged.end()) continue;
      bridged.push_back(c);
      const Vec2 along = lines[i].b - lines[i].a;
      const double len2 = geom::dot(along, along);
      const double t = len2 < 1e-18 ? 0.0 : std::clamp(geom::dot(c - lines[i].a, along) / len2, 0.0, 1.0);
      const Vec2 foot = lines[i].a + along * t;
      const double reach = geom::length(foot - c);
      if (reach >= 1e-9) {
        cuts.push_back({c, foot + (foot - c) * (3.0 * 0.0001 / reach), 0});
      } else if (len2 >= 1e-18) {
        const Vec2 normal = Vec2{-along.y, along.x} * (3.0 * 0.0001 / std::sqrt(len2));
        cuts.push_back({c - normal, c + normal, 0});
      }
    }
  } else {
    std::vector<StructLine> trial = lines;
    trial.insert(trial.end(), hole_lines.begin(), hole_lines.end());
    const Arrangement first = blueprint::build_arrangement(trial, arcs);
    std::vector<bool> armoured(first.faces.size(), false);
    for (FaceId f = 1; f < first.faces.size(); ++f)
      if (const auto p = sample_point(first, f)) armoured[f] = old_material(p->judged) != 0;
    for (const Edge& e : first.edges) {
      bool on_hole = false;
      for (const StructLine& h : hole_lines) on_hole = on_hole || near_segment(e.a, e.b, h.a, h.b);
      bool existing = false;
      for (const StructLine& l : lines) existing = existing || near_segment(e.a, e.b, l.a, l.b);
      if (existing || !on_hole) continue;
      const bool borders_armour = (e.left < armoured.size() && armoured[e.left]) ||
                                  (e.right < armoured.size() && armoured[e.right]);
      if (!borders_armour) continue;
      const Vec2 v = e.b - e.a;
      const double len = geom::length(v);
      const Vec2 d = len < 1e-12 ? Vec2{} : Vec2{v.x / len, v.y / len} * (3.0 * 0.0001);
      cuts.push_back({e.a - d, e.b + d, 0});
    }
  }

  std::vector<StructLine> result = lines;
  result.insert(result.end(), cuts.begin(), cuts.end());
  const Arrangement second = blueprint::build_arrangement(result, arcs);
  std::vector<PaintMark> marks;
  double removed = 0.0;
  for (FaceId f = 1; f < second.faces.size(); ++f) {
    const auto p = sample_point(second, f);
    if (!p) continue;
    const std::uint16_t material = old_material(p->judged);
    if (material == 0) continue;
    if (in_any(p->judged, grown)) {
      removed += second.faces[f].net_area;
    } else {
      marks.push_back({p->mark, MaterialId{material}});
    }
  }
  if (!(removed >= 1e-9)) return false;
  lines = std::move(result);
  paints = std::move(marks);
  return true;
}

}  // namespace sim::carve_reference

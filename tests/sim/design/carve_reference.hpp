#pragma once
// Carving as first written, step for step: the drawing compiled again for
// its old materials, every edge of every grown hole in the trial
// arrangement, each of its edges held against every hole line and every
// line of the drawing, every face of the result against every grown hole,
// every face read at its sample point worked out from all its trapezoids.
// Along the rim, every edge of every opening is cut at every other
// opening's edges and every segment of the drawing, every stretch is held
// against every other opening, asked how deep its armour goes against
// every segment of the drawing and every opening, and the cut is chained
// with a plain walk over the pieces (each chain drawn by
// outline_fit::draw_chain, whose own tests hold it to its tolerance); a
// sliver left is checked against every trapezoid kept. blueprint::carve
// passes over pairs that stand apart, leaves out the edges that cannot make
// a cut and takes the shape it is given; the tests hold it to the same
// lines, arcs and marks, bit for bit.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "sim/armour/blueprint.hpp"
#include "sim/armour/material.hpp"
#include "sim/armour/outline_fit.hpp"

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

// ---- Along the rim ------------------------------------------------------------

// +1 for a convex polygon wound counter-clockwise, -1 clockwise, 0 for
// any other.
inline double turn_of(const std::vector<Vec2>& poly) {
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

// +1 wound counter-clockwise, -1 clockwise, 0 without area.
inline double winding_of(const std::vector<Vec2>& poly) {
  double twice = 0.0;
  for (std::size_t k = 0; k < poly.size(); ++k) twice += geom::cross(poly[k], poly[(k + 1) % poly.size()]);
  return twice > 0.0 ? 1.0 : twice < 0.0 ? -1.0 : 0.0;
}

// The stretch of p + (q - p) t a nanometre or more inside a convex polygon.
inline std::optional<std::pair<double, double>> span_in(Vec2 p, Vec2 q, const std::vector<Vec2>& poly, double turn) {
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
}

// The stretches of p + (q - p) t running along an edge of a convex polygon
// (its ends a nanometre or less off the line) with the polygon's inside on
// the side `side` says.
inline std::vector<std::pair<double, double>> shared_with(Vec2 p, Vec2 q, double side, const std::vector<Vec2>& poly,
                                                          double turn) {
  std::vector<std::pair<double, double>> out;
  const Vec2 d = q - p;
  const double len2 = geom::dot(d, d);
  if (!(len2 > 1e-24)) return out;
  const double len = std::sqrt(len2);
  for (std::size_t k = 0; k < poly.size(); ++k) {
    const Vec2 u = poly[k], v = poly[(k + 1) % poly.size()];
    if (!(side * turn * geom::dot(d, v - u) > 0.0)) continue;
    if (!(std::fabs(geom::cross(d, u - p)) / len <= 1e-9 && std::fabs(geom::cross(d, v - p)) / len <= 1e-9)) continue;
    const double tu = geom::dot(u - p, d) / len2, tv = geom::dot(v - p, d) / len2;
    const double lo = std::max(std::min(tu, tv), 0.0), hi = std::min(std::max(tu, tv), 1.0);
    if (lo < hi) out.emplace_back(lo, hi);
  }
  return out;
}

inline bool strictly_inside(Vec2 p, const std::vector<Vec2>& poly) {
  if (!inside(p, poly)) return false;
  for (std::size_t k = 0; k < poly.size(); ++k)
    if (!(geom::point_segment_distance(p, poly[k], poly[(k + 1) % poly.size()]) > 1e-9)) return false;
  return true;
}

// The part of a convex polygon deeper inside it than `depth`.
inline std::vector<Vec2> core_of(const std::vector<Vec2>& poly, double turn, double depth) {
  std::vector<Vec2> core = poly;
  for (std::size_t k = 0; k < poly.size() && core.size() >= 3; ++k) {
    const Vec2 u = poly[k];
    const Vec2 e = poly[(k + 1) % poly.size()] - u;
    const double len = geom::length(e);
    if (!(len > 1e-12)) continue;
    const Vec2 n{-e.y * turn / len, e.x * turn / len};
    std::vector<Vec2> kept;
    for (std::size_t i = 0; i < core.size(); ++i) {
      const Vec2 a = core[i], b = core[(i + 1) % core.size()];
      const double la = geom::dot(n, a - u) - depth, lb = geom::dot(n, b - u) - depth;
      if (la >= 0.0) kept.push_back(a);
      if ((la < 0.0) != (lb < 0.0)) kept.push_back(a + (b - a) * (la / (la - lb)));
    }
    core = kept;
  }
  if (core.size() < 3) core.clear();
  return core;
}

// The rim's pieces chained between the corners where the drawing's lines
// meet them or where they branch (or round a loop), each chain drawn by
// outline_fit within 0.2 mm, 0.3 mm longer at an end that meets the
// drawing's lines; a line drawn twice kept once.
inline outline_fit::Drawn rim_drawing(const std::vector<std::pair<Vec2, Vec2>>& pieces, const std::vector<Vec2>& fixed) {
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
  const auto is_fixed = [&](Vec2 c) { return std::find(fixed.begin(), fixed.end(), c) != fixed.end(); };
  const auto stops = [&](Vec2 c) { return touching(c).size() != 2 || is_fixed(c); };
  std::vector<bool> used(pieces.size(), false);
  outline_fit::Drawn out;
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
    if (chain.size() > 2 && corner == start) {
      chain.pop_back();
      outline_fit::draw_chain(chain, true, 0.0, 0.0, 0.0002, out);
    } else {
      outline_fit::draw_chain(chain, false, is_fixed(start) ? 3.0 * 0.0001 : 0.0, is_fixed(corner) ? 3.0 * 0.0001 : 0.0,
                              0.0002, out);
    }
  };
  for (const Vec2 c : corners)
    if (stops(c))
      for (const std::size_t i : touching(c))
        if (!used[i]) walk(c, i);
  for (std::size_t i = 0; i < pieces.size(); ++i)
    if (!used[i]) walk(pieces[i].first, i);
  const auto same = [](const StructLine& l, const StructLine& r) {
    return (l.a == r.a && l.b == r.b) || (l.a == r.b && l.b == r.a);
  };
  std::vector<StructLine> once;
  for (std::size_t i = 0; i < out.lines.size(); ++i) {
    bool again = false;
    for (std::size_t j = 0; j < i && !again; ++j) again = same(out.lines[j], out.lines[i]);
    if (!again) once.push_back(out.lines[i]);
  }
  out.lines = once;
  return out;
}

// The cut along the rim. Given cores, a stretch over armour whose nearest
// drawn segment within `reach`, with an opening and no armour 0.15 mm past
// it, lies (0.1 mm nearer) in no core is left to the drawing, in parts a
// millimetre long at most, the last part of such a run beside the cut
// taken as cut. A segment of a line or arc the stretch ends on bounds none of it.
inline outline_fit::Drawn rim_cut(const std::vector<StructLine>& lines, std::span<const StructArc> arcs,
                                  const std::vector<std::vector<Vec2>>& grown, const Hull& old,
                                  const std::vector<std::vector<Vec2>>* cores, double reach, bool& reused) {
  std::vector<StructLine> drawn = lines;
  std::vector<std::size_t> piece_of;  // per drawn segment: line i, or arc j as lines.size() + j
  for (std::size_t i = 0; i < lines.size(); ++i) piece_of.push_back(i);
  for (std::size_t j = 0; j < arcs.size(); ++j)
    for (const auto& [a, b] : arcs[j].segments()) {
      drawn.push_back({a, b, 0});
      piece_of.push_back(lines.size() + j);
    }
  constexpr std::size_t no_piece = std::numeric_limits<std::size_t>::max();
  struct At {
    double t;
    bool drawing;
    std::size_t piece;
  };
  const auto crossing = [](Vec2 p, Vec2 q, Vec2 u, Vec2 v, std::vector<At>& at, bool drawing, std::size_t piece) {
    const Vec2 d = q - p, e = v - u;
    const double denom = geom::cross(d, e);
    if (!(std::fabs(denom) > 1e-18)) return;
    const double t = geom::cross(u - p, e) / denom;
    const double s = geom::cross(u - p, d) / denom;
    if (t > 0.0 && t < 1.0 && s >= 0.0 && s <= 1.0) at.push_back({t, drawing, piece});
  };
  const auto corner = [](Vec2 p, Vec2 q, Vec2 c, std::vector<At>& at, bool drawing, std::size_t piece) {
    const Vec2 d = q - p;
    const double len2 = geom::dot(d, d);
    if (!(len2 > 1e-24) || !(geom::point_segment_distance(c, p, q) <= 1e-9)) return;
    const double t = geom::dot(c - p, d) / len2;
    if (t > 0.0 && t < 1.0) at.push_back({t, drawing, piece});
  };
  const auto in_core = [&](Vec2 p) {
    for (const std::vector<Vec2>& c : *cores)
      if (!c.empty() && inside(p, c)) return true;
    return false;
  };
  std::vector<std::size_t> ends_on;
  const auto bounded = [&](Vec2 at) {
    for (std::size_t i = 0; i < drawn.size(); ++i) {
      if (std::ranges::find(ends_on, piece_of[i]) != ends_on.end()) continue;
      const StructLine& s = drawn[i];
      const Vec2 foot = geom::closest_on_segment(at, s.a, s.b);
      const double far = geom::length(foot - at);
      if (!(far <= reach) || !(far > 0.0)) continue;
      const Vec2 past = foot + (foot - at) * (0.00015 / far);
      if (old.material_at(past).value != 0 || !in_any(past, grown)) continue;
      if (!in_core(foot - (foot - at) * (std::min(0.0001, far) / far))) return true;
    }
    return false;
  };
  // The drawn segment nearest a corner, short of the reach and a millimetre.
  const auto nearest = [&](Vec2 c) -> std::optional<std::size_t> {
    std::optional<std::size_t> best;
    double best_d = reach + 0.001;
    for (std::size_t i = 0; i < drawn.size(); ++i) {
      const double d = geom::point_segment_distance(c, drawn[i].a, drawn[i].b);
      if (d < best_d) {
        best_d = d;
        best = i;
      }
    }
    return best;
  };

  std::vector<std::pair<Vec2, Vec2>> pieces;
  std::vector<Vec2> fixed;
  struct Bridge {
    Vec2 corner, a, b;
  };
  std::vector<Bridge> bridges;
  for (std::size_t a = 0; a < grown.size(); ++a)
    for (std::size_t k = 0; k < grown[a].size(); ++k) {
      const Vec2 p = grown[a][k], q = grown[a][(k + 1) % grown[a].size()];
      std::vector<At> at{{0.0, false, no_piece}, {1.0, false, no_piece}};
      for (std::size_t b = 0; b < grown.size(); ++b)
        if (b != a)
          for (std::size_t j = 0; j < grown[b].size(); ++j) {
            crossing(p, q, grown[b][j], grown[b][(j + 1) % grown[b].size()], at, false, no_piece);
            corner(p, q, grown[b][j], at, false, no_piece);
          }
      for (std::size_t i = 0; i < drawn.size(); ++i) {
        const StructLine& l = drawn[i];
        crossing(p, q, l.a, l.b, at, true, piece_of[i]);
        corner(p, q, l.a, at, true, piece_of[i]);
        corner(p, q, l.b, at, true, piece_of[i]);
      }
      std::sort(at.begin(), at.end(), [](const At& l, const At& r) { return l.t != r.t ? l.t < r.t : l.drawing < r.drawing; });
      const double edge_length = geom::length(q - p);
      for (std::size_t c = 0; c + 1 < at.size(); ++c) {
        const double t0 = at[c].t, t1 = at[c + 1].t;
        if (!(t1 > t0)) continue;
        const double t = (t0 + t1) * 0.5;
        const Vec2 mid = p + (q - p) * t;
        bool held = false;
        for (std::size_t b = 0; b < grown.size() && !held; ++b) {
          if (b == a) continue;
          if (const double turn = turn_of(grown[b]); turn == 0.0) {
            held = strictly_inside(mid, grown[b]);
          } else {
            if (const auto span = span_in(p, q, grown[b], turn)) held = span->first <= t && t <= span->second;
            if (b < a)
              for (const auto& [lo, hi] : shared_with(p, q, winding_of(grown[a]), grown[b], turn))
                held = held || (lo <= t && t <= hi);
          }
        }
        if (held || old.material_at(mid).value == 0) continue;
        // In parts a millimetre long at most, runs of parts alike.
        const bool probes = cores && std::isfinite(edge_length);
        const std::size_t parts =
            probes ? static_cast<std::size_t>(std::clamp(std::ceil(edge_length * (t1 - t0) / 0.001), 1.0, 1e6)) : 1;
        std::vector<bool> asked(parts, false), thin(parts, false);
        ends_on.clear();
        for (const At& x : at)
          if (x.drawing && (x.t == t0 || x.t == t1)) ends_on.push_back(x.piece);
        if (probes)
          for (std::size_t i = 0; i < parts; ++i)
            asked[i] = bounded(p + (q - p) * (t0 + (t1 - t0) * ((static_cast<double>(i) + 0.5) / static_cast<double>(parts))));
        for (std::size_t i = 0; i < parts; ++i)
          thin[i] = asked[i] && !(i > 0 && !asked[i - 1]) && !(i + 1 < parts && !asked[i + 1]);
        for (std::size_t i = 0; i < parts;) {
          std::size_t e = i + 1;
          while (e < parts && thin[e] == thin[i]) ++e;
          const double ta = i == 0 ? t0 : t0 + (t1 - t0) * (static_cast<double>(i) / static_cast<double>(parts));
          const double tb = e == parts ? t1 : t0 + (t1 - t0) * (static_cast<double>(e) / static_cast<double>(parts));
          const bool left = thin[i], meets_from = i == 0 && at[c].drawing, meets_to = e == parts && at[c + 1].drawing;
          i = e;
          const Vec2 from = Arrangement::grid_point(p + (q - p) * ta), to = Arrangement::grid_point(p + (q - p) * tb);
          if (from == to) continue;
          if (left) {
            reused = true;
            for (const Vec2 end : {from, to})
              if (const auto s = nearest(end)) bridges.push_back({end, drawn[*s].a, drawn[*s].b});
            continue;
          }
          std::optional<std::size_t> along;
          for (std::size_t l = 0; l < lines.size() && !along; ++l)
            if (near_segment(from, to, lines[l].a, lines[l].b)) along = l;
          if (along) {
            bridges.push_back({from, lines[*along].a, lines[*along].b});
            bridges.push_back({to, lines[*along].a, lines[*along].b});
            continue;
          }
          pieces.emplace_back(from, to);
          if (meets_from) fixed.push_back(from);
          if (meets_to) fixed.push_back(to);
        }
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
  outline_fit::Drawn out = rim_drawing(pieces, fixed);
  // A corner of one piece (or a grid point next to the one asked) where a
  // stretch was left to the drawing is joined to the drawn segment, 0.3 mm
  // across it.
  std::vector<std::pair<Vec2, std::size_t>> degree;  // corners with their piece counts
  for (const auto& [a, b] : pieces)
    for (const Vec2 c : {a, b}) {
      auto it = std::find_if(degree.begin(), degree.end(), [&](const auto& d) { return d.first == c; });
      if (it == degree.end()) degree.push_back({c, 1});
      else ++it->second;
    }
  for (const Bridge& bridge : bridges) {
    std::optional<Vec2> at;
    for (const Vec2 off : {Vec2{0, 0}, Vec2{-0.0001, 0}, Vec2{0.0001, 0}, Vec2{0, -0.0001}, Vec2{0, 0.0001},
                           Vec2{-0.0001, -0.0001}, Vec2{0.0001, -0.0001}, Vec2{-0.0001, 0.0001}, Vec2{0.0001, 0.0001}}) {
      const Vec2 c = Arrangement::grid_point(bridge.corner + off);
      auto it = std::find_if(degree.begin(), degree.end(), [&](const auto& d) { return d.first == c; });
      if (it != degree.end() && it->second == 1) {
        it->second = 0;
        at = c;
        break;
      }
    }
    if (!at) continue;
    const Vec2 c = *at;
    const Vec2 along = bridge.b - bridge.a;
    const double len2 = geom::dot(along, along);
    const double t = len2 < 1e-18 ? 0.0 : std::clamp(geom::dot(c - bridge.a, along) / len2, 0.0, 1.0);
    const Vec2 foot = bridge.a + along * t;
    const double reach = geom::length(foot - c);
    if (reach >= 1e-9) {
      out.lines.push_back({c, foot + (foot - c) * (3.0 * 0.0001 / reach), 0});
    } else if (len2 >= 1e-18) {
      const Vec2 normal = Vec2{-along.y, along.x} * (3.0 * 0.0001 / std::sqrt(len2));
      out.lines.push_back({c - normal, c + normal, 0});
    }
  }
  return out;
}

inline bool carve(std::vector<StructLine>& lines, std::vector<StructArc>& arcs, std::vector<PaintMark>& paints,
                  std::span<const std::vector<Vec2>> holes, const MaterialTable& materials,
                  blueprint::CutAlong along = blueprint::CutAlong::EveryEdge, std::optional<double> room = 0.0) {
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

  // The drawing with a cut drawn in and its faces read: the marks of the
  // armoured faces outside every opening, which faces they are, and the
  // area of those inside one.
  struct Carved {
    std::vector<StructLine> lines;
    std::vector<StructArc> arcs;
    std::vector<PaintMark> marks;
    std::vector<FaceId> kept;
    Arrangement arrangement;
    double removed = 0.0;
  };
  const auto with_cut = [&](const outline_fit::Drawn& cut) {
    Carved out{lines, std::vector<StructArc>(arcs.begin(), arcs.end()), {}, {}, {}, 0.0};
    out.lines.insert(out.lines.end(), cut.lines.begin(), cut.lines.end());
    out.arcs.insert(out.arcs.end(), cut.arcs.begin(), cut.arcs.end());
    out.arrangement = blueprint::build_arrangement(out.lines, out.arcs);
    for (FaceId f = 1; f < out.arrangement.faces.size(); ++f) {
      const auto p = sample_point(out.arrangement, f);
      if (!p) continue;
      const std::uint16_t material = old_material(p->judged);
      if (material == 0) continue;
      if (in_any(p->judged, grown)) {
        out.removed += out.arrangement.faces[f].net_area;
      } else {
        out.marks.push_back({p->mark, MaterialId{material}});
        out.kept.push_back(f);
      }
    }
    return out;
  };

  Carved carved;
  if (along == blueprint::CutAlong::Rim) {
    bool reused = false;
    if (room) {
      // The part of every convex opening deeper than the room, the half
      // millimetre and less 0.05 mm; every trapezoid kept against every
      // core (0.1 mm of slack): the rim cut whole if one meets it.
      const double reuse = std::max(*room, 0.0) + 0.0005;
      std::vector<std::vector<Vec2>> cores;
      for (const std::vector<Vec2>& g : grown) {
        const double turn = turn_of(g);
        cores.push_back(turn == 0.0 ? std::vector<Vec2>{} : core_of(g, turn, reuse - 0.00005));
      }
      carved = with_cut(rim_cut(lines, arcs, grown, old, &cores, reuse, reused));
      bool clear = true;
      if (reused)
        for (const FaceId f : carved.kept)
          for (const Quad& q : carved.arrangement.fill_quads(f))
            for (const std::vector<Vec2>& core : cores)
              if (!core.empty()) {
                const double sep = geom::convex_separation(q, core);
                clear = clear && !(std::isfinite(sep) && sep < -0.0001);
              }
      if (!clear) reused = false;
      if (!clear) carved = with_cut(rim_cut(lines, arcs, grown, old, nullptr, 0.0, reused));
    } else {
      carved = with_cut(rim_cut(lines, arcs, grown, old, nullptr, 0.0, reused));
    }
  } else {
    std::vector<StructLine> hole_lines;
    for (const std::vector<Vec2>& g : grown)
      for (std::size_t i = 0; i < g.size(); ++i) hole_lines.push_back({g[i], g[(i + 1) % g.size()], 0});
    std::vector<StructLine> trial = lines;
    trial.insert(trial.end(), hole_lines.begin(), hole_lines.end());
    const Arrangement first = blueprint::build_arrangement(trial, arcs);
    std::vector<bool> armoured(first.faces.size(), false);
    for (FaceId f = 1; f < first.faces.size(); ++f)
      if (const auto p = sample_point(first, f)) armoured[f] = old_material(p->judged) != 0;
    outline_fit::Drawn cut;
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
      cut.lines.push_back({e.a - d, e.b + d, 0});
    }
    carved = with_cut(cut);
  }
  if (!(carved.removed >= 1e-9)) return false;
  lines = std::move(carved.lines);
  arcs = std::move(carved.arcs);
  paints = std::move(carved.marks);
  return true;
}

}  // namespace sim::carve_reference

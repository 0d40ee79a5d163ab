#include "sim/geom/arrangement.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>

#include "sim/core/maths.hpp"
#include "sim/core/minmax.hpp"
#include "sim/core/result.hpp"
#include "sim/core/union_find.hpp"

namespace sim {
namespace {

using i64 = std::int64_t;
using i128 = __int128;

constexpr double kGridStep = 1e-4;  // metres per grid unit
constexpr double kMinArea = 1e-12;  // m²; a ring at or below this is no face

// Grid coordinates are kept within ±kGridLimit. A difference of two such
// coordinates is at most 2^63 − 2 and fits 64 bits; a cross or dot product of
// two differences stays below 8 × (2^62)² = 2^127 and fits 128 bits. The
// limit is about ±4.6e14 m, far beyond any drawing. Clamping rather than
// dropping such a segment keeps every drawing whole: a coordinate read as
// infinity still draws a line towards the far edge.
constexpr i64 kGridLimit = (i64{1} << 62) - 1;
constexpr double kGridLimitAsDouble = 4611686018427387904.0;  // 2^62

// Half-edge numbers (two per piece) and segment numbers are 32-bit.
constexpr std::size_t kMaxSegments = std::size_t{1} << 31;
constexpr std::size_t kMaxPieces = std::size_t{1} << 30;

struct GridPt {
  i64 x = 0;
  i64 y = 0;
  auto operator<=>(const GridPt&) const = default;
};

// Rounds half away from zero, as the C runtime's round does, with NaN as 0
// and everything beyond the limit (the infinities included) clamped to it.
i64 grid_round(double v) {
  const double r = std::round(v);
  if (std::isnan(r)) return 0;
  if (r >= kGridLimitAsDouble) return kGridLimit;
  if (r <= -kGridLimitAsDouble) return -kGridLimit;
  return static_cast<i64>(r);
}

// A true division by the step, not a multiplication by 10000: the two round
// differently for some coordinates, and the grid decides the topology.
GridPt snap(Vec2 p) { return {grid_round(p.x / kGridStep), grid_round(p.y / kGridStep)}; }

Vec2 position(GridPt g) {
  return {static_cast<double>(g.x) * kGridStep, static_cast<double>(g.y) * kGridStep};
}

i128 cross(i64 ax, i64 ay, i64 bx, i64 by) { return i128{ax} * by - i128{ay} * bx; }
i128 dot(i64 ax, i64 ay, i64 bx, i64 by) { return i128{ax} * bx + i128{ay} * by; }

bool box_holds(Vec2 min, Vec2 max, Vec2 p) {
  return min.x <= p.x && p.x <= max.x && min.y <= p.y && p.y <= max.y;
}

// Even-odd rule; a crossing counts when strictly right of the point, and an
// edge counts when exactly one of its ends lies above the point.
bool ring_holds(std::span<const Vec2> ring, Vec2 p) {
  const std::size_t n = ring.size();
  if (n == 0) return false;
  bool inside = false;
  std::size_t j = n - 1;
  for (std::size_t i = 0; i < n; j = i++) {
    const Vec2 pi = ring[i];
    const Vec2 pj = ring[j];
    if ((pi.y > p.y) != (pj.y > p.y)) {
      const double x = (pj.x - pi.x) * ((p.y - pi.y) / (pj.y - pi.y)) + pi.x;
      if (x > p.x) inside = !inside;
    }
  }
  return inside;
}

// Half the shoelace sum, the closing term added last.
double ring_area(std::span<const Vec2> ring) {
  const std::size_t n = ring.size();
  double sum = 0.0;
  for (std::size_t i = 0; i < n; ++i) {
    const Vec2 a = ring[i];
    const Vec2 b = ring[i + 1 < n ? i + 1 : 0];
    sum += a.x * b.y - a.y * b.x;
  }
  return sum * 0.5;
}

double quad_area(const Quad& q) { return std::fabs(ring_area(q)); }

// ---------------------------------------------------------------------------
// Build steps
//
//  1. Snap the segments to the grid; drop zero-length and repeated ones.
//  2. Find where each pair crosses or overlaps (exact 128-bit tests; only a
//     crossing's position is rounded back to the grid).
//  3. Cut the segments there into pieces, each stretch once.
//  4. Vertices: the piece ends in grid order.
//  5. Edges: the pieces in grid order, each two half-edges.
//  6. Sort the half-edges leaving each vertex by angle.
//  7. Trace the boundary cycles.
//  8. Group the vertices into connected pieces of the drawing.
//  9. Shoelace area of each cycle.
// 10. Counter-clockwise cycles of real area become faces.
// 11. Every other cycle becomes a hole of the face around it.
// 12. Each edge takes the faces of its two half-edges.
// 13. Bounds of the vertices.
//
// Vertex, edge and face numbers follow grid order and the scan order of the
// half-edges, never addresses or hashing, so they are the same on every
// machine; the input order matters only for which of two segments a
// crossing is computed along (the earlier) and which repeat is kept.

// A kept input segment, ends in grid order, with its box for quick rejection.
struct Segment {
  GridPt p1;
  GridPt p2;
  i64 dx = 0;
  i64 dy = 0;
  i64 min_y = 0;
  i64 max_y = 0;
};

// A point at which a segment is cut; key orders it along the segment.
struct SplitPoint {
  i128 key = 0;
  GridPt at;
  std::uint32_t segment = 0;
};

struct Piece {
  GridPt a;
  GridPt b;
  auto operator<=>(const Piece&) const = default;
};

// Step 1: snap, drop zero-length segments and keep only the first of equal ones.
std::vector<Segment> snap_segments(std::span<const std::pair<Vec2, Vec2>> input) {
  std::vector<Segment> snapped;
  snapped.reserve(input.size());
  for (const auto& [u, v] : input) {
    GridPt a = snap(u);
    GridPt b = snap(v);
    if (a == b) continue;
    if (b < a) std::swap(a, b);
    snapped.push_back({a, b, b.x - a.x, b.y - a.y, std::min(a.y, b.y), std::max(a.y, b.y)});
  }
  // Sorting indices by end pairs finds repeats in n log n; the first of each
  // run of equal pairs (lowest index) is the one kept.
  std::vector<std::uint32_t> order(snapped.size());
  for (std::uint32_t i = 0; i < order.size(); ++i) order[i] = i;
  std::sort(order.begin(), order.end(), [&](std::uint32_t l, std::uint32_t r) {
    const Segment& sl = snapped[l];
    const Segment& sr = snapped[r];
    if (sl.p1 != sr.p1) return sl.p1 < sr.p1;
    if (sl.p2 != sr.p2) return sl.p2 < sr.p2;
    return l < r;
  });
  std::vector<char> keep(snapped.size(), 1);
  for (std::size_t k = 1; k < order.size(); ++k) {
    const Segment& prev = snapped[order[k - 1]];
    const Segment& cur = snapped[order[k]];
    if (prev.p1 == cur.p1 && prev.p2 == cur.p2) keep[order[k]] = 0;
  }
  std::vector<Segment> kept;
  kept.reserve(snapped.size());
  for (std::size_t i = 0; i < snapped.size(); ++i) {
    if (keep[i]) kept.push_back(snapped[i]);
  }
  return kept;
}

void add_split(std::vector<SplitPoint>& splits, const std::vector<Segment>& segs, std::uint32_t s,
               GridPt at) {
  const Segment& seg = segs[s];
  splits.push_back({dot(seg.dx, seg.dy, at.x - seg.p1.x, at.y - seg.p1.y), at, s});
}

// The crossing or overlap points of one pair; p is the earlier segment, the
// one along which a crossing is computed.
void split_pair(std::vector<SplitPoint>& splits, const std::vector<Segment>& segs, std::uint32_t i,
                std::uint32_t j) {
  const Segment& p = segs[i];
  const Segment& q = segs[j];
  const i64 wx = q.p1.x - p.p1.x;
  const i64 wy = q.p1.y - p.p1.y;
  const i128 den = cross(p.dx, p.dy, q.dx, q.dy);
  if (den != 0) {
    const i128 t_num = cross(wx, wy, q.dx, q.dy);
    const i128 u_num = cross(wx, wy, p.dx, p.dy);
    const bool meet = den > 0 ? (0 <= t_num && t_num <= den && 0 <= u_num && u_num <= den)
                              : (den <= t_num && t_num <= 0 && den <= u_num && u_num <= 0);
    if (!meet) return;
    const double t = static_cast<double>(t_num) / static_cast<double>(den);
    const GridPt at{grid_round(static_cast<double>(p.dx) * t + static_cast<double>(p.p1.x)),
                    grid_round(static_cast<double>(p.dy) * t + static_cast<double>(p.p1.y))};
    add_split(splits, segs, i, at);
    add_split(splits, segs, j, at);
  } else if (cross(p.dx, p.dy, wx, wy) == 0) {
    const i128 pp = dot(p.dx, p.dy, p.dx, p.dy);
    const i128 qq = dot(q.dx, q.dy, q.dx, q.dy);
    const i128 k1 = dot(p.dx, p.dy, wx, wy);
    const i128 k2 = dot(p.dx, p.dy, q.p2.x - p.p1.x, q.p2.y - p.p1.y);
    if (0 < k1 && k1 < pp) splits.push_back({k1, q.p1, i});
    if (0 < k2 && k2 < pp) splits.push_back({k2, q.p2, i});
    const i128 m1 = dot(q.dx, q.dy, -wx, -wy);
    const i128 m2 = dot(q.dx, q.dy, p.p2.x - q.p1.x, p.p2.y - q.p1.y);
    if (0 < m1 && m1 < qq) splits.push_back({m1, p.p1, j});
    if (0 < m2 && m2 < qq) splits.push_back({m2, p.p2, j});
  }
}

// Step 2: every pair of kept segments that can meet. Two segments whose
// boxes do not touch neither cross nor overlap, so only pairs whose x ranges
// touch are visited (a sweep over the segments by their first x) and pairs
// whose y ranges do not touch are skipped. What a pair adds does not depend
// on the order pairs are visited in, because step 3 sorts each segment's
// points, so the result is that of testing every pair in list order.
//
// visit(earlier, later) is called for each pair whose boxes touch, after
// tested(1) for every pair visited at all; either returning false ends the
// sweep.
template <class Tested, class Visit>
void sweep_pairs(const std::vector<Segment>& segs, Tested&& tested, Visit&& visit) {
  std::vector<std::uint32_t> by_x(segs.size());
  for (std::uint32_t s = 0; s < segs.size(); ++s) by_x[s] = s;
  std::sort(by_x.begin(), by_x.end(), [&](std::uint32_t l, std::uint32_t r) {
    if (segs[l].p1.x != segs[r].p1.x) return segs[l].p1.x < segs[r].p1.x;
    return l < r;
  });
  for (std::size_t a = 0; a < by_x.size(); ++a) {
    const Segment& p = segs[by_x[a]];
    for (std::size_t b = a + 1; b < by_x.size(); ++b) {
      const Segment& q = segs[by_x[b]];
      if (q.p1.x > p.p2.x) break;  // and so for every later one
      if (!tested()) return;
      if (q.min_y > p.max_y || p.min_y > q.max_y) continue;
      if (!visit(std::min(by_x[a], by_x[b]), std::max(by_x[a], by_x[b]))) return;
    }
  }
}

std::vector<SplitPoint> find_splits(const std::vector<Segment>& segs) {
  std::vector<SplitPoint> splits;
  splits.reserve(segs.size() * 4);
  for (std::uint32_t s = 0; s < segs.size(); ++s) {
    const Segment& seg = segs[s];
    splits.push_back({0, seg.p1, s});
    splits.push_back({dot(seg.dx, seg.dy, seg.dx, seg.dy), seg.p2, s});
  }
  sweep_pairs(
      segs, [] { return true; },
      [&](std::uint32_t i, std::uint32_t j) {
        split_pair(splits, segs, i, j);
        return true;
      });
  return splits;
}

// Step 3: cut each segment at its split points; the pieces, ends in grid
// order, sorted and without repeats (overlapping segments share pieces).
std::vector<Piece> cut_pieces(std::vector<SplitPoint>& splits, std::size_t segment_count) {
  // In segment order by counting, then each segment's points by their key
  // and place: the order of one sort by all three, in fewer comparisons
  // (points equal in all three are equal points).
  std::vector<std::size_t> begin(segment_count + 1, 0);
  for (const SplitPoint& p : splits) ++begin[p.segment + 1];
  for (std::size_t s = 0; s < segment_count; ++s) begin[s + 1] += begin[s];
  std::vector<SplitPoint> by_segment(splits.size());
  {
    std::vector<std::size_t> next(begin.begin(), begin.end() - 1);
    for (const SplitPoint& p : splits) by_segment[next[p.segment]++] = p;
  }
  for (std::size_t s = 0; s < segment_count; ++s)
    std::sort(by_segment.begin() + static_cast<std::ptrdiff_t>(begin[s]),
              by_segment.begin() + static_cast<std::ptrdiff_t>(begin[s + 1]),
              [](const SplitPoint& l, const SplitPoint& r) {
                if (l.key != r.key) return l.key < r.key;
                return l.at < r.at;
              });
  splits = std::move(by_segment);
  std::vector<Piece> pieces;
  pieces.reserve(splits.size());
  for (std::size_t k = 1; k < splits.size(); ++k) {
    const SplitPoint& prev = splits[k - 1];
    const SplitPoint& cur = splits[k];
    // Equal points sit next to each other after the sort, so skipping a
    // repeat leaves prev as the last distinct point before cur.
    if (prev.segment != cur.segment || prev.at == cur.at) continue;
    Piece piece{prev.at, cur.at};
    if (piece.b < piece.a) std::swap(piece.a, piece.b);
    pieces.push_back(piece);
  }
  std::sort(pieces.begin(), pieces.end());
  pieces.erase(std::unique(pieces.begin(), pieces.end()), pieces.end());
  return pieces;
}

// Steps 6 and 7 work on half-edges: 2k runs along edge k from its first
// vertex to its second, 2k + 1 runs back.
struct HalfEdges {
  std::vector<std::uint32_t> from;      // start vertex of each half-edge
  std::vector<std::uint32_t> offset;    // out[offset[v] .. offset[v + 1]) leave vertex v
  std::vector<std::uint32_t> out;       // outgoing half-edges by angle, then number
  std::vector<std::uint32_t> position;  // index of each half-edge within its vertex's run
};

// ends[h] is the vertex half-edge h arrives at.
HalfEdges sort_around_vertices(const std::vector<GridPt>& grid, const std::vector<std::uint32_t>& ends) {
  const std::size_t count = ends.size();
  HalfEdges he;
  he.from.resize(count);
  for (std::size_t h = 0; h < count; ++h) he.from[h] = ends[h ^ 1];
  he.offset.assign(grid.size() + 1, 0);
  for (std::size_t h = 0; h < count; ++h) ++he.offset[he.from[h] + 1];
  for (std::size_t v = 0; v < grid.size(); ++v) he.offset[v + 1] += he.offset[v];
  he.out.resize(count);
  std::vector<std::uint32_t> fill(he.offset.begin(), he.offset.end() - 1);
  for (std::uint32_t h = 0; h < count; ++h) he.out[fill[he.from[h]]++] = h;

  // Angles of the integer differences, from the portable arc tangent so that
  // ties between nearly equal directions fall the same way everywhere.
  std::vector<double> angle(count);
  for (std::size_t h = 0; h < count; ++h) {
    const GridPt a = grid[he.from[h]];
    const GridPt b = grid[ends[h]];
    angle[h] = maths::atan2(static_cast<double>(b.y - a.y), static_cast<double>(b.x - a.x));
  }
  he.position.resize(count);
  for (std::size_t v = 0; v < grid.size(); ++v) {
    const auto first = he.out.begin() + he.offset[v];
    const auto last = he.out.begin() + he.offset[v + 1];
    std::sort(first, last, [&](std::uint32_t l, std::uint32_t r) {
      if (angle[l] != angle[r]) return angle[l] < angle[r];
      return l < r;
    });
    for (auto it = first; it != last; ++it) he.position[*it] = static_cast<std::uint32_t>(it - first);
  }
  return he;
}

struct Cycles {
  std::vector<std::uint32_t> of;     // cycle of each half-edge
  std::vector<std::size_t> begin;    // points[begin[c] .. begin[c + 1]) belong to cycle c
  std::vector<Vec2> points;          // start vertex positions along each cycle
  std::vector<std::uint32_t> start;  // start vertex of each cycle
};

// Step 7. Leaving each vertex by the half-edge just before the twin keeps the
// face on the left; the choice is a permutation of the half-edges, so every
// walk closes.
Cycles trace_cycles(const HalfEdges& he, const std::vector<Vec2>& pos) {
  constexpr std::uint32_t kUnassigned = std::numeric_limits<std::uint32_t>::max();
  const std::size_t count = he.from.size();
  Cycles cy;
  cy.of.assign(count, kUnassigned);
  cy.points.reserve(count);
  cy.begin.push_back(0);
  for (std::uint32_t h0 = 0; h0 < count; ++h0) {
    if (cy.of[h0] != kUnassigned) continue;
    const auto id = static_cast<std::uint32_t>(cy.start.size());
    cy.start.push_back(he.from[h0]);
    std::uint32_t h = h0;
    do {
      cy.of[h] = id;
      cy.points.push_back(pos[he.from[h]]);
      const std::uint32_t twin = h ^ 1;
      const std::uint32_t v = he.from[twin];
      const std::uint32_t base = he.offset[v];
      const std::uint32_t degree = he.offset[v + 1] - base;
      h = he.out[base + (he.position[twin] + degree - 1) % degree];
    } while (h != h0);
    cy.begin.push_back(cy.points.size());
  }
  return cy;
}

// Step 8 joins pieces with sim::UnionFind (its roots are the lowest vertices).

}  // namespace

// ---------------------------------------------------------------------------

namespace {

// Below this many edges a ray cast tries every edge: the blocks would not pay.
constexpr std::size_t kBlockedFrom = 32;

// The edges binned by their middles on a square grid over the bounds, some
// eight to a cell; each cell that holds any is a block.
EdgeBlocks edge_blocks(std::span<const Edge> edges, Vec2 lo, Vec2 hi) {
  EdgeBlocks out;
  if (edges.size() < kBlockedFrom || edges.size() > std::numeric_limits<std::uint32_t>::max()) return out;
  const std::size_t side = static_cast<std::size_t>(std::ceil(std::sqrt(static_cast<double>(edges.size()) / 8.0)));
  const double w = hi.x - lo.x, h = hi.y - lo.y;
  const auto cell_of = [&](double v, double from, double size) {
    if (!(size > 0.0)) return std::size_t{0};
    const double c = std::floor((v - from) / size * static_cast<double>(side));
    return c <= 0.0 ? std::size_t{0} : std::min(static_cast<std::size_t>(c), side - 1);
  };
  std::vector<std::uint32_t> count(side * side + 1, 0);
  std::vector<std::uint32_t> cell(edges.size());
  for (std::size_t k = 0; k < edges.size(); ++k) {
    const Vec2 m = (edges[k].a + edges[k].b) * 0.5;
    cell[k] = static_cast<std::uint32_t>(cell_of(m.y, lo.y, h) * side + cell_of(m.x, lo.x, w));
    ++count[cell[k] + 1];
  }
  for (std::size_t c = 1; c < count.size(); ++c) count[c] += count[c - 1];
  out.order.resize(edges.size());
  std::vector<std::uint32_t> next(count.begin(), count.end() - 1);
  for (std::size_t k = 0; k < edges.size(); ++k) out.order[next[cell[k]]++] = static_cast<std::uint32_t>(k);
  for (std::size_t c = 0; c + 1 < count.size(); ++c) {
    if (count[c] == count[c + 1]) continue;
    EdgeBlocks::Block b{edges[out.order[count[c]]].a, edges[out.order[count[c]]].a, count[c], count[c + 1]};
    for (std::uint32_t j = b.begin; j < b.end; ++j)
      for (const Vec2 p : {edges[out.order[j]].a, edges[out.order[j]].b}) {
        b.lo = {geom::min_num(b.lo.x, p.x), geom::min_num(b.lo.y, p.y)};
        b.hi = {geom::max_num(b.hi.x, p.x), geom::max_num(b.hi.y, p.y)};
      }
    out.blocks.push_back(b);
  }
  return out;
}

}  // namespace

Arrangement Arrangement::build(std::span<const std::pair<Vec2, Vec2>> segments) {
  return build_kept(segments, nullptr);
}

Arrangement Arrangement::build(std::span<const std::pair<Vec2, Vec2>> segments, FunctionRef<bool(Vec2, Vec2)> keep) {
  return build_kept(segments, &keep);
}

Arrangement Arrangement::build_kept(std::span<const std::pair<Vec2, Vec2>> segments,
                                    const FunctionRef<bool(Vec2, Vec2)>* keep) {
  Arrangement arr;
  // Indices below are 32-bit. Crossings grow with the square of the segment
  // count, so the reader of a drawing bounds its size long before this.
  if (segments.size() > kMaxSegments) panic("too many segments for one arrangement");
  const std::vector<Segment> segs = snap_segments(segments);
  std::vector<SplitPoint> splits = find_splits(segs);
  std::vector<Piece> pieces = cut_pieces(splits, segs.size());
  // Left out only after the cuts, so that the kept pieces are cut as if
  // none were; they stay in grid order.
  if (keep) std::erase_if(pieces, [&](const Piece& p) { return !(*keep)(position(p.a), position(p.b)); });
  if (pieces.empty()) return arr;
  if (pieces.size() > kMaxPieces) panic("too many pieces for one arrangement");

  // Step 4: vertices in grid order. The pieces are sorted by their first
  // ends already, so only the second ends need sorting before the merge.
  std::vector<GridPt> grid;
  {
    std::vector<GridPt> firsts, seconds;
    firsts.reserve(pieces.size());
    seconds.reserve(pieces.size());
    for (const Piece& p : pieces) {
      if (firsts.empty() || firsts.back() != p.a) firsts.push_back(p.a);
      seconds.push_back(p.b);
    }
    std::sort(seconds.begin(), seconds.end());
    grid.resize(firsts.size() + seconds.size());
    grid.erase(std::merge(firsts.begin(), firsts.end(), seconds.begin(), seconds.end(), grid.begin()), grid.end());
    grid.erase(std::unique(grid.begin(), grid.end()), grid.end());
  }
  arr.vertices.reserve(grid.size());
  for (const GridPt& g : grid) arr.vertices.push_back(position(g));

  // Step 5: the pieces are already in edge order.
  const auto vertex_of = [&](GridPt g) {
    return static_cast<std::uint32_t>(std::lower_bound(grid.begin(), grid.end(), g) - grid.begin());
  };
  std::vector<std::uint32_t> ends(pieces.size() * 2);
  std::uint32_t first = 0;  // the first ends come in grid order: a walk finds them
  for (std::size_t k = 0; k < pieces.size(); ++k) {
    while (grid[first] < pieces[k].a) ++first;
    ends[2 * k] = vertex_of(pieces[k].b);
    ends[2 * k + 1] = first;
  }

  const HalfEdges he = sort_around_vertices(grid, ends);
  const Cycles cy = trace_cycles(he, arr.vertices);
  const std::size_t cycle_count = cy.start.size();

  UnionFind pieces_of(grid.size());
  for (std::size_t k = 0; k < pieces.size(); ++k) pieces_of.unite(ends[2 * k + 1], ends[2 * k]);

  // Steps 9 and 10: counter-clockwise rings of real area become faces.
  constexpr std::uint32_t kNoRoot = std::numeric_limits<std::uint32_t>::max();
  std::vector<double> area(cycle_count);
  std::vector<FaceId> face_of_cycle(cycle_count, 0);
  std::vector<std::uint32_t> face_root{kNoRoot};
  const auto ring = [&](std::size_t c) {
    return std::span<const Vec2>(cy.points.data() + cy.begin[c], cy.begin[c + 1] - cy.begin[c]);
  };
  for (std::size_t c = 0; c < cycle_count; ++c) {
    area[c] = ring_area(ring(c));
    if (!(area[c] > kMinArea)) continue;
    Face face;
    face.outer.assign(ring(c).begin(), ring(c).end());
    face.area = area[c];
    face.net_area = area[c];
    face.min = face.max = face.outer.front();
    for (const Vec2& p : face.outer) {
      face.min = {geom::min_num(face.min.x, p.x), geom::min_num(face.min.y, p.y)};
      face.max = {geom::max_num(face.max.x, p.x), geom::max_num(face.max.y, p.y)};
    }
    face_of_cycle[c] = arr.faces.size();
    arr.faces.push_back(std::move(face));
    face_root.push_back(pieces_of.find(cy.start[c]));
  }

  // Step 11: every other ring goes to the smallest face of another piece
  // that holds its first point, or to the outside.
  for (std::size_t c = 0; c < cycle_count; ++c) {
    if (area[c] > kMinArea) continue;
    const std::uint32_t root = pieces_of.find(cy.start[c]);
    const Vec2 probe = ring(c).front();
    FaceId best = 0;
    for (FaceId f = 1; f < arr.faces.size(); ++f) {
      const Face& face = arr.faces[f];
      if (face_root[f] == root) continue;
      if (best != 0 && !(face.area < arr.faces[best].area)) continue;
      if (box_holds(face.min, face.max, probe) && ring_holds(face.outer, probe)) best = f;
    }
    face_of_cycle[c] = best;
    Face& host = arr.faces[best];
    host.holes.emplace_back(ring(c).begin(), ring(c).end());
    if (best != 0) host.net_area -= std::fabs(area[c]);
  }

  // Step 12: each edge's sides are the faces of its two half-edges.
  arr.edges.reserve(pieces.size());
  for (std::size_t k = 0; k < pieces.size(); ++k) {
    arr.edges.push_back({arr.vertices[ends[2 * k + 1]], arr.vertices[ends[2 * k]],
                         face_of_cycle[cy.of[2 * k]], face_of_cycle[cy.of[2 * k + 1]]});
  }

  // Step 13: bounds.
  Vec2 lo = arr.vertices.front();
  Vec2 hi = lo;
  for (const Vec2& v : arr.vertices) {
    lo = {geom::min_num(lo.x, v.x), geom::min_num(lo.y, v.y)};
    hi = {geom::max_num(hi.x, v.x), geom::max_num(hi.y, v.y)};
  }
  arr.bounds = std::pair{lo, hi};
  arr.blocks = edge_blocks(arr.edges, lo, hi);
  return arr;
}

Arrangement::Cost Arrangement::cost(std::span<const std::pair<Vec2, Vec2>> segments, std::uint64_t max_tests,
                                    std::uint64_t max_crossings) {
  Cost cost;
  if (segments.size() > kMaxSegments) {
    cost.tests = max_tests + 1;
    return cost;
  }
  const std::vector<Segment> segs = snap_segments(segments);
  std::vector<SplitPoint> found;
  sweep_pairs(
      segs, [&] { return ++cost.tests <= max_tests; },
      [&](std::uint32_t i, std::uint32_t j) {
        found.clear();
        split_pair(found, segs, i, j);
        const bool cuts = std::any_of(found.begin(), found.end(), [&](const SplitPoint& p) {
          const Segment& seg = segs[p.segment];
          return p.key > 0 && p.key < dot(seg.dx, seg.dy, seg.dx, seg.dy);
        });
        if (cuts) ++cost.crossings;
        return cost.crossings <= max_crossings;
      });
  return cost;
}

// ---------------------------------------------------------------------------
// Queries

Vec2 Arrangement::grid_point(Vec2 p) { return position(snap(p)); }

FaceId Arrangement::locate(Vec2 point) const {
  if (!bounds || !box_holds(bounds->first, bounds->second, point)) return 0;
  FaceId best = 0;
  double best_area = std::numeric_limits<double>::infinity();
  for (FaceId f = 1; f < faces.size(); ++f) {
    const Face& face = faces[f];
    if (!(face.area < best_area)) continue;
    if (!box_holds(face.min, face.max, point) || !ring_holds(face.outer, point)) continue;
    best = f;
    best_area = face.area;
  }
  return best;
}

namespace {

// The ray's parameter interval inside the grown box along one axis; false
// when a ray parallel to the axis passes outside. min_num and max_num ignore
// NaN.
bool slab(double lo, double hi, double o, double d, double& enter, double& exit) {
  constexpr double kGrow = 1e-6;
  if (std::fabs(d) < 1e-300) {
    if (!(lo - kGrow <= o && o <= hi + kGrow)) return false;
    enter = 0.0;
    exit = std::numeric_limits<double>::infinity();
    return true;
  }
  const double t1 = (lo - kGrow - o) / d;
  const double t2 = (hi + kGrow - o) / d;
  enter = geom::max_num(geom::min_num(t1, t2), 0.0);
  exit = geom::max_num(t1, t2);
  return true;
}

}  // namespace

std::optional<RayHit> Arrangement::raycast(Vec2 origin, Vec2 direction, double min_t) const {
  std::optional<RayHit> hit = crossing(origin, direction, min_t);
  if (hit) hit->face = locate(hit->point + direction * 1e-5);
  return hit;
}

std::optional<RayHit> Arrangement::crossing(Vec2 origin, Vec2 direction, double min_t) const {
  if (!bounds) return std::nullopt;
  const auto& [lo, hi] = *bounds;
  double enter_x = 0.0, exit_x = 0.0, enter_y = 0.0, exit_y = 0.0;
  if (!slab(lo.x, hi.x, origin.x, direction.x, enter_x, exit_x)) return std::nullopt;
  if (!slab(lo.y, hi.y, origin.y, direction.y, enter_y, exit_y)) return std::nullopt;
  const double enter = geom::max_num(enter_x, enter_y);
  const double exit = geom::min_num(exit_x, exit_y);
  if (enter > exit || min_t > exit) return std::nullopt;

  const Vec2 d = direction;
  bool found = false;
  double best_t = 0.0;
  std::size_t best_edge = 0;
  // With min_t at or above zero only a t above zero passes, and a quotient
  // is above zero only when its two terms are, signs made alike.
  const bool forward = min_t >= 0.0;
  // The nearest edge wins, the lowest numbered of equally near ones (as a
  // scan in edge order keeping only strictly nearer ones finds it).
  const auto try_edge = [&](std::size_t k) {
    const Edge& e = edges[k];
    const double ex = e.b.x - e.a.x;
    const double ey = e.b.y - e.a.y;
    const double den = d.x * ey - d.y * ex;
    const double wx = e.a.x - origin.x;
    const double wy = e.a.y - origin.y;
    // Most edges fail on their quotients' sides and sizes alone, told
    // without dividing. Rounding to nearest is monotone and keeps a sign
    // unless the quotient is below 2^-1075: a numerator below
    // -|den| * 2^-960 (exact, |den| being at least 1e-14) gives an s below
    // zero, and one above |den| * (1 + 2^-50) (rounded) an s above
    // 1 + 2^-52, which no rounding brings back to 1. Every edge left over
    // is tried in full below, as every edge once was. The tests are joined
    // without branching, as their outcomes follow no pattern a branch
    // predictor could learn; the one branch is seldom taken.
    // Both numerators take den's sign off (times 1 or -1, exact).
    const double ad = std::fabs(den);
    const double sign = std::copysign(1.0, den);
    const double tn = (ey * wx - ex * wy) * sign;
    const double sn = (wx * d.y - wy * d.x) * sign;
    const bool crossing = !(ad < 1e-14);
    const bool ahead = !forward || tn > 0.0;
    const bool from_start = !(sn < -(ad * 0x1p-960));
    const bool before_end = !(sn > ad * (1.0 + 0x1p-50));
    const bool left_over = crossing & ahead & from_start & before_end;
    if (!left_over) return;
    // The tests are a conjunction of pure expressions, so s is left
    // uncomputed for edges behind the ray or beyond the best hit.
    const double t = (ey * wx - ex * wy) / den;
    if (!(t >= 0.0 && t > min_t) || (found && !(t < best_t || (t == best_t && k < best_edge)))) return;
    const double s = (wx * d.y - wy * d.x) / den;
    if (!(s >= 0.0 && s <= 1.0)) return;
    found = true;
    best_t = t;
    best_edge = k;
  };
  const bool numbers = std::isfinite(origin.x) && std::isfinite(origin.y) && std::isfinite(d.x) && std::isfinite(d.y);
  if (blocks.order.size() != edges.size() || !numbers) {
    for (std::size_t k = 0; k < edges.size(); ++k) try_edge(k);
  } else {
    // A block whose box lies wholly to one side of the ray's line, by a
    // margin of 1e-12 of the ray's reach across the box (a thousand times
    // the rounding of any cross product here), has every edge with both
    // ends on that side: each edge's crossing parameter then comes out
    // below 0 or above 1 + 1e-13 however it rounds, and the edge is passed
    // over as its own test would. A ray whose products near overflow passes
    // over no block; one that is not all finite numbers tries every edge.
    const double dmax = geom::max_num(std::fabs(d.x), std::fabs(d.y));
    for (const EdgeBlocks::Block& b : blocks.blocks) {
      const Vec2 corners[4] = {b.lo, {b.hi.x, b.lo.y}, b.hi, {b.lo.x, b.hi.y}};
      double lowest = std::numeric_limits<double>::infinity(), highest = -lowest, reach = 0.0;
      for (const Vec2& c : corners) {
        const double cx = c.x - origin.x, cy = c.y - origin.y;
        const double side = cx * d.y - cy * d.x;
        lowest = geom::min_num(lowest, side);
        highest = geom::max_num(highest, side);
        reach = geom::max_num(reach, std::fabs(cx) + std::fabs(cy));
      }
      const double span = reach * dmax;
      const double margin = span * 1e-12;
      if (span < 1e300 && (lowest > margin || highest < -margin)) continue;
      for (std::uint32_t j = b.begin; j < b.end; ++j) try_edge(blocks.order[j]);
    }
  }
  if (!found) return std::nullopt;

  const Edge& e = edges[best_edge];
  const double ex = e.b.x - e.a.x;
  const double ey = e.b.y - e.a.y;
  RayHit hit;
  hit.point = origin + d * best_t;
  const double len = geom::length({ex, ey});
  if (!(len < 1e-12)) {
    hit.normal = {-ey / len, ex / len};
    if (geom::dot(hit.normal, d) > 0.0) hit.normal = -hit.normal;
  }
  hit.t = best_t;
  hit.edge = best_edge;
  return hit;
}

namespace {

// Where the ring edge from `lower` up to `upper` is at height y.
double x_at(Vec2 lower, Vec2 upper, double y) {
  return lower.x + (upper.x - lower.x) * ((y - lower.y) / (upper.y - lower.y));
}

// The trapezoids of a face in fill_quads' order, each handed to `take`
// until it returns false: a caller that wants one trapezoid is spared the
// slabs above it.
template <class Take>
void each_fill_quad(const Face& f, Take&& take) {
  // Non-horizontal ring edges, lower end first, and every corner height.
  struct Span {
    Vec2 lower;
    Vec2 upper;
  };
  std::vector<double> heights;
  std::vector<Span> spans;
  const auto record = [&](const std::vector<Vec2>& ring) {
    for (std::size_t j = 0; j < ring.size(); ++j) {
      const Vec2 p = ring[j];
      const Vec2 q = ring[j + 1 < ring.size() ? j + 1 : 0];
      heights.push_back(p.y);
      if (p.y != q.y) spans.push_back(p.y < q.y ? Span{p, q} : Span{q, p});
    }
  };
  std::size_t corners = f.outer.size();
  for (const auto& hole : f.holes) corners += hole.size();
  heights.reserve(corners);
  spans.reserve(corners);
  record(f.outer);
  for (const auto& hole : f.holes) record(hole);
  std::sort(heights.begin(), heights.end());
  heights.erase(std::unique(heights.begin(), heights.end()), heights.end());

  const auto span_x = [](const Span& s, double y) { return x_at(s.lower, s.upper, y); };
  // Spans crossing the slab with their x at mid-height; ordering by (x,
  // recorded index) is the stable order without a stable sort's buffer.
  struct Crossing {
    double x;
    std::uint32_t span;
  };
  // The spans crossing a slab are those begun at or below its bottom and
  // ending above it (every span end is a height, so none ends inside one):
  // kept as a list in recorded order, entered by their lower end and left
  // once their upper end is reached, rather than sought among all spans for
  // every slab.
  std::vector<std::uint32_t> by_lower(spans.size());
  for (std::uint32_t s = 0; s < spans.size(); ++s) by_lower[s] = s;
  std::sort(by_lower.begin(), by_lower.end(), [&](std::uint32_t l, std::uint32_t r) {
    if (spans[l].lower.y != spans[r].lower.y) return spans[l].lower.y < spans[r].lower.y;
    return l < r;
  });
  std::size_t entered = 0;
  std::vector<std::uint32_t> active;
  std::vector<Crossing> row;
  active.reserve(spans.size());
  row.reserve(spans.size());
  for (std::size_t k = 0; k + 1 < heights.size(); ++k) {
    const double y0 = heights[k];
    const double y1 = heights[k + 1];
    const double ym = (y0 + y1) * 0.5;
    for (; entered < by_lower.size() && spans[by_lower[entered]].lower.y <= y0; ++entered)
      active.insert(std::upper_bound(active.begin(), active.end(), by_lower[entered]), by_lower[entered]);
    std::erase_if(active, [&](std::uint32_t s) { return !(spans[s].upper.y >= y1); });
    row.clear();
    for (const std::uint32_t s : active) {
      if (spans[s].lower.y <= y0 && spans[s].upper.y >= y1) row.push_back({span_x(spans[s], ym), s});
    }
    std::sort(row.begin(), row.end(), [](const Crossing& l, const Crossing& r) {
      if (l.x != r.x) return l.x < r.x;
      return l.span < r.span;
    });
    for (std::size_t i = 0; i + 1 < row.size(); i += 2) {
      const Span& left = spans[row[i].span];
      const Span& right = spans[row[i + 1].span];
      const Quad q{Vec2{span_x(left, y0), y0}, Vec2{span_x(right, y0), y0}, Vec2{span_x(right, y1), y1},
                   Vec2{span_x(left, y1), y1}};
      if (quad_area(q) > kMinArea && !take(q)) return;
    }
  }
}

}  // namespace

std::vector<Quad> Arrangement::fill_quads(FaceId face) const {
  std::vector<Quad> quads;
  if (face == 0 || face >= faces.size() || faces[face].outer.empty()) return quads;
  each_fill_quad(faces[face], [&](const Quad& q) {
    quads.push_back(q);
    return true;
  });
  return quads;
}

namespace {

// The first trapezoid of a face when it lies in the face's lowest slab, as
// each_fill_quad would find it, without its lists: a carve samples every
// face of an arrangement of thousands, and nearly every face's first
// trapezoid is in its lowest slab, crossed by two edges. Nullopt when the
// lowest slab gives none or has more crossings than fit here; the caller
// then asks each_fill_quad.
std::optional<Quad> lowest_slab_quad(const Face& f) {
  // The lowest height and the next one above it.
  double y0 = std::numeric_limits<double>::infinity();
  double y1 = y0;
  const auto heights = [&](const std::vector<Vec2>& ring) {
    for (const Vec2& p : ring) {
      if (p.y < y0) {
        y1 = y0;
        y0 = p.y;
      } else if (p.y > y0 && p.y < y1) {
        y1 = p.y;
      }
    }
  };
  heights(f.outer);
  for (const auto& hole : f.holes) heights(hole);
  if (!(y1 < std::numeric_limits<double>::infinity())) return std::nullopt;

  // The spans crossing the slab, numbered as each_fill_quad records them.
  struct Crossing {
    double x;
    std::uint32_t span;
    Vec2 lower;
    Vec2 upper;
  };
  std::array<Crossing, 8> row;
  std::size_t count = 0;
  std::uint32_t span = 0;
  bool overflow = false;
  const double ym = (y0 + y1) * 0.5;
  const auto crossings = [&](const std::vector<Vec2>& ring) {
    for (std::size_t j = 0; j < ring.size(); ++j) {
      const Vec2 p = ring[j];
      const Vec2 q = ring[j + 1 < ring.size() ? j + 1 : 0];
      if (p.y == q.y) continue;
      const Vec2 lower = p.y < q.y ? p : q;
      const Vec2 upper = p.y < q.y ? q : p;
      if (lower.y <= y0 && upper.y >= y1) {
        if (count == row.size()) overflow = true;
        else row[count++] = {x_at(lower, upper, ym), span, lower, upper};
      }
      ++span;
    }
  };
  crossings(f.outer);
  for (const auto& hole : f.holes) crossings(hole);
  if (overflow) return std::nullopt;
  // At most eight, by x and then by span (no two share a span, so the order
  // is total): an insertion sort, which also spares gcc's range analysis
  // the sixteen-element step of std::sort that it takes for a read past
  // the array.
  const auto before = [](const Crossing& l, const Crossing& r) { return l.x != r.x ? l.x < r.x : l.span < r.span; };
  for (std::size_t i = 1; i < count; ++i) {
    const Crossing c = row[i];
    std::size_t j = i;
    for (; j > 0 && before(c, row[j - 1]); --j) row[j] = row[j - 1];
    row[j] = c;
  }
  for (std::size_t i = 0; i + 1 < count; i += 2) {
    const Crossing& left = row[i];
    const Crossing& right = row[i + 1];
    const Quad q{Vec2{x_at(left.lower, left.upper, y0), y0}, Vec2{x_at(right.lower, right.upper, y0), y0},
                 Vec2{x_at(right.lower, right.upper, y1), y1}, Vec2{x_at(left.lower, left.upper, y1), y1}};
    if (quad_area(q) > kMinArea) return q;
  }
  return std::nullopt;
}

}  // namespace

std::optional<Quad> Arrangement::first_quad(FaceId face) const {
  if (face == 0 || face >= faces.size() || faces[face].outer.empty()) return std::nullopt;
  if (const auto quick = lowest_slab_quad(faces[face])) return quick;
  std::optional<Quad> first;
  each_fill_quad(faces[face], [&](const Quad& q) {
    first = q;
    return false;
  });
  return first;
}

Vec2 Arrangement::face_centroid(FaceId face) const {
  Vec2 weighted;
  double total = 0.0;
  for (const Quad& q : fill_quads(face)) {
    const double a = quad_area(q);
    const Vec2 centre = (q[0] + q[1] + q[2] + q[3]) * 0.25;
    weighted += centre * a;
    total += a;
  }
  if (!(total > 0.0)) return {};
  return weighted * (1.0 / total);
}

}  // namespace sim

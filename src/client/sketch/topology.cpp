/*
 * Welds line and arc ends that lie within a tenth of a millimetre of each other into shared
 * points, and numbers the unknowns a sketch solve works on. The numbering runs two coordinates per
 * point first, then the centre, and for a full circle the radius, of the arcs the sketch names.
 * Topology::build goes through the pieces once and fills the tables; the lookups then turn ids and
 * references into slots of that numbering, and the value functions read the matching numbers out
 * of pieces with the same layout.
 */
#include "client/sketch/topology.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "sim/core/result.hpp"
#include "sim/core/angles.hpp"

namespace client::sketch {

using sim::Vec2;

namespace {

constexpr double whole_turn = sim::two_pi;
// Must not be smaller than weld_distance: two ends that close then differ by at most one cell in
// each direction, so a search of nine cells finds every candidate.
constexpr double cell_size = 0.0002;
constexpr double weld_distance = 0.0001;
constexpr std::uint32_t none = 0xFFFFFFFFu;

// Converting a double outside the integer's range is undefined, hence the clamps. The bound is
// 2^63, one more than the largest int64, so the comparison has to include equality.
std::int64_t saturated(double v) {
  if (std::isnan(v)) return 0;
  if (v >= 9.2233720368547758e18) return std::numeric_limits<std::int64_t>::max();
  if (v <= -9.2233720368547758e18) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(v);
}

// Stays put at the limits instead of overflowing. The neighbour search may then visit one cell
// twice, which changes nothing because it only reads.
std::int64_t step(std::int64_t c, int by) {
  if (by > 0 && c == std::numeric_limits<std::int64_t>::max()) return c;
  if (by < 0 && c == std::numeric_limits<std::int64_t>::min()) return c;
  return c + by;
}

// The weld grid: cells of 0.2 mm, each holding the points created in it in
// the order they were created. An open-addressing table of cells (the
// number of points bounds the number of cells, so it never fills) with each
// cell's points chained through `next`: welding allocates nothing per end.
class WeldGrid {
 public:
  explicit WeldGrid(std::size_t ends) {
    // A power of two, so that the mask can stand in for a modulo, and more than twice the ends, so
    // that a probe always meets an empty cell: 10 ends need 22 and get 32.
    std::size_t size = 16;
    while (size < 2 * ends + 2) size *= 2;
    cells_.assign(size, Cell{});
    mask_ = size - 1;
    positions_.reserve(ends);
    next_.reserve(ends);
  }

  // The point the end at `at` joins, or a new one.
  std::uint32_t weld(Vec2 at, bool& created) {
    const std::int64_t cx = saturated(std::floor(at.x / cell_size));
    const std::int64_t cy = saturated(std::floor(at.y / cell_size));
    if (!positions_.empty()) {
      for (int dx = -1; dx <= 1; ++dx) {
        for (int dy = -1; dy <= 1; ++dy) {
          const Cell* c = find(step(cx, dx), step(cy, dy));
          if (c == nullptr) continue;
          // The first point within reach wins, not the nearest, so the order of the cells and of
          // each chain decides which point an end joins.
          for (std::uint32_t p = c->head; p != none; p = next_[p]) {
            const double ex = positions_[p].x - at.x, ey = positions_[p].y - at.y;
            // Measured to the point's first end, so welding does not chain: of ends at x = 0,
            // 0.00008 and 0.00016 m, entered in that order, the second joins the first but the
            // third starts a new point.
            if (std::sqrt(ex * ex + ey * ey) <= weld_distance) {
              created = false;
              return p;
            }
          }
        }
      }
    }
    const auto p = static_cast<std::uint32_t>(positions_.size());
    positions_.push_back(at);
    next_.push_back(none);
    Cell& c = slot(cx, cy);
    // A cell counts as empty while its head is none, so the head must be set before the next
    // lookup. Appending at the tail keeps the chain in order of creation.
    if (c.head == none) c.head = p;
    else next_[c.tail] = p;
    c.tail = p;
    created = true;
    return p;
  }

 private:
  struct Cell {
    std::int64_t x = 0, y = 0;
    std::uint32_t head = none, tail = none;
  };

  std::size_t hash(std::int64_t x, std::int64_t y) const {
    std::uint64_t h = static_cast<std::uint64_t>(x) * 0x9E3779B97F4A7C15ull ^ static_cast<std::uint64_t>(y);
    // The mask keeps only the low bits, so the shifts fold the high ones down into them. A
    // collision costs extra probes but no wrong match, since the lookups compare both coordinates.
    h ^= h >> 31;
    h *= 0xBF58476D1CE4E5B9ull;
    h ^= h >> 29;
    return static_cast<std::size_t>(h) & mask_;
  }

  // Linear probing. Cells are never removed, so the first empty one proves that the coordinates
  // are absent.
  const Cell* find(std::int64_t x, std::int64_t y) const {
    for (std::size_t i = hash(x, y);; i = (i + 1) & mask_) {
      const Cell& c = cells_[i];
      if (c.head == none) return nullptr;
      if (c.x == x && c.y == y) return &c;
    }
  }

  // Finds the cell or claims an empty one. A claimed cell still has no head, and the caller has to
  // give it one.
  Cell& slot(std::int64_t x, std::int64_t y) {
    for (std::size_t i = hash(x, y);; i = (i + 1) & mask_) {
      Cell& c = cells_[i];
      if (c.head == none) {
        c.x = x;
        c.y = y;
        return c;
      }
      if (c.x == x && c.y == y) return c;
    }
  }

  std::vector<Cell> cells_;
  std::size_t mask_ = 0;
  std::vector<Vec2> positions_;     // each point's first end, which never moves while welding
  std::vector<std::uint32_t> next_;  // the next point of the same cell
};

// Drops id 0, which stands for a piece without an id; repeats are kept.
void name_pieces(const std::vector<std::uint32_t>& ids, std::vector<std::uint32_t>& out) {
  for (const std::uint32_t id : ids)
    if (id != 0) out.push_back(id);
}

}  // namespace

Vec2 arc_start(const sim::StructArc& arc) { return arc.center + Vec2::from_angle(arc.start) * arc.radius; }

Vec2 arc_end(const sim::StructArc& arc) {
  // A sweep beyond a whole turn is cut to one, which puts the end back at the start, up to
  // rounding.
  return arc.center + Vec2::from_angle(arc.start + std::min(arc.sweep, whole_turn)) * arc.radius;
}

// Points are numbered as they are created, lines before arcs and starts before ends, so reordering
// the pieces or these loops renumbers the unknowns.
Topology Topology::build(ScopePieces pieces, const sim::Sketch& sketch) {
  Topology t;
  const std::size_t ends = 2 * (pieces.lines.size() + pieces.arcs.size());
  WeldGrid grid(ends);
  // Each end in weld order with its point; the owners are grouped afterwards.
  std::vector<std::pair<std::uint32_t, PieceEnd>> welded;
  welded.reserve(ends);
  std::uint32_t points = 0;
  const auto weld = [&](Vec2 at, PieceEnd end) {
    bool created = false;
    const std::uint32_t p = grid.weld(at, created);
    if (created) ++points;
    welded.push_back({p, end});
    return p;
  };

  t.line_ends.reserve(pieces.lines.size());
  for (std::size_t i = 0; i < pieces.lines.size(); ++i) {
    const Piece piece{Piece::Kind::Line, i};
    const std::uint32_t a = weld(pieces.lines[i].a, {piece, PieceEnd::End::Start});
    const std::uint32_t b = weld(pieces.lines[i].b, {piece, PieceEnd::End::End});
    t.line_ends.push_back({a, b});
  }
  t.arc_ends.reserve(pieces.arcs.size());
  for (std::size_t i = 0; i < pieces.arcs.size(); ++i) {
    const sim::StructArc& arc = pieces.arcs[i];
    if (arc.is_full_circle()) {
      // A full circle has no ends to weld; the empty entry keeps arc_ends indexed by arc.
      t.arc_ends.emplace_back();
      continue;
    }
    const Piece piece{Piece::Kind::Arc, i};
    const std::uint32_t s = weld(arc_start(arc), {piece, PieceEnd::End::Start});
    const std::uint32_t e = weld(arc_end(arc), {piece, PieceEnd::End::End});
    t.arc_ends.push_back(std::array<std::uint32_t, 2>{s, e});
  }

  // Owners point by point, in weld order within each point.
  t.owner_start.assign(points + 1, 0);
  // Counts are stored one place ahead, so the running sum turns them into start offsets: points
  // with 2, 1 and 3 ends give 0, 2, 1, 3 and then 0, 2, 3, 6. The last entry is the total.
  for (const auto& [p, end] : welded) ++t.owner_start[p + 1];
  for (std::uint32_t p = 0; p < points; ++p) t.owner_start[p + 1] += t.owner_start[p];
  t.ends_welded.resize(welded.size());
  std::vector<std::uint32_t> fill(t.owner_start.begin(), t.owner_start.end() - 1);
  // Keeping weld order puts the end that created a point first among its owners, which values_into
  // relies on.
  for (const auto& [p, end] : welded) t.ends_welded[fill[p]++] = end;

  // Ids: the first line holding an id, else the first arc.
  for (std::size_t i = 0; i < pieces.lines.size(); ++i)
    if (pieces.lines[i].id != 0) t.ids.push_back({pieces.lines[i].id, Piece{Piece::Kind::Line, i}});
  for (std::size_t i = 0; i < pieces.arcs.size(); ++i)
    if (pieces.arcs[i].id != 0) t.ids.push_back({pieces.arcs[i].id, Piece{Piece::Kind::Arc, i}});
  // Stable: of equal ids the first entered (lines before arcs, list order) stays.
  std::stable_sort(t.ids.begin(), t.ids.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  t.ids.erase(std::unique(t.ids.begin(), t.ids.end(), [](const auto& a, const auto& b) { return a.first == b.first; }),
              t.ids.end());

  // Arcs the sketch names, and the numbering after the points.
  std::vector<std::uint32_t> mentioned;
  for (const sim::Constraint& c : sketch.constraints) name_pieces(c.pieces(), mentioned);
  for (const sim::Dimension& d : sketch.dimensions) name_pieces(d.measure.pieces(), mentioned);
  std::sort(mentioned.begin(), mentioned.end());
  // With 3 points, a named partial arc and then a named full circle, the points take 0 to 5, the
  // arc's centre 6 and 7, the circle's centre 8 and 9 and its radius 10, so count is 11.
  std::uint32_t counter = 2 * points;
  t.named.assign(pieces.arcs.size(), false);
  t.centre.assign(pieces.arcs.size(), std::nullopt);
  t.radius.assign(pieces.arcs.size(), std::nullopt);
  for (std::size_t i = 0; i < pieces.arcs.size(); ++i) {
    const std::uint32_t id = pieces.arcs[i].id;
    if (id == 0 || !std::binary_search(mentioned.begin(), mentioned.end(), id)) continue;
    t.named[i] = true;
    t.centre[i] = counter;
    counter += 2;
    // A partial arc gets no radius unknown, because its radius follows from its centre and its
    // start point.
    if (pieces.arcs[i].is_full_circle()) t.radius[i] = counter++;
  }
  t.count = counter;
  return t;
}

// The point must be below the point count; the extra last offset lets the final point be handled
// like the others.
std::span<const PieceEnd> Topology::owners(std::size_t point) const {
  return std::span<const PieceEnd>(ends_welded).subspan(owner_start[point], owner_start[point + 1] - owner_start[point]);
}

std::vector<double> Topology::values(ScopePieces pieces) const {
  std::vector<double> out;
  values_into(pieces, out);
  return out;
}

void Topology::values_into(ScopePieces pieces, std::vector<double>& out) const {
  // Compares the counts alone. The pieces must also be in the order the topology was built from,
  // with the same arcs being full circles.
  if (pieces.lines.size() != line_ends.size() || pieces.arcs.size() != arc_ends.size())
    sim::panic("sketch values asked of pieces that are not the topology's");
  out.assign(count, 0.0);
  for (std::size_t p = 0; p < point_count(); ++p) {
    // Every point was created by an end, so this entry exists. The other ends welded to it may lie
    // up to weld_distance away, and their own positions are not read.
    const PieceEnd& first = ends_welded[owner_start[p]];
    Vec2 at;
    if (first.piece.kind == Piece::Kind::Line) {
      const sim::StructLine& l = pieces.lines[first.piece.index];
      at = first.end == PieceEnd::End::Start ? l.a : l.b;
    } else {
      const sim::StructArc& a = pieces.arcs[first.piece.index];
      at = first.end == PieceEnd::End::Start ? arc_start(a) : arc_end(a);
    }
    out[2 * p] = at.x;
    out[2 * p + 1] = at.y;
  }
  for (std::size_t i = 0; i < pieces.arcs.size(); ++i) {
    if (centre[i]) {
      out[*centre[i]] = pieces.arcs[i].center.x;
      out[*centre[i] + 1] = pieces.arcs[i].center.y;
    }
    if (radius[i]) out[*radius[i]] = pieces.arcs[i].radius;
  }
}

std::optional<Piece> Topology::piece(std::uint32_t id) const {
  if (id == 0) return std::nullopt;
  // Needs the ids ascending and without repeats, as build leaves them.
  const auto it = std::lower_bound(ids.begin(), ids.end(), id, [](const auto& e, std::uint32_t v) { return e.first < v; });
  if (it == ids.end() || it->first != id) return std::nullopt;
  return it->second;
}

namespace {

PointSlots point_slots(std::uint32_t p) { return {Slot::unknown(2 * p), Slot::unknown(2 * p + 1)}; }

}  // namespace

// Gives nothing for an unknown id, the centre of a line or of an arc the sketch does not name, and
// the start or end of a full circle. The origin becomes constants, so no equation can move it.
std::optional<PointSlots> Topology::point(const sim::PointRef& ref) const {
  if (ref.is_origin()) return PointSlots{Slot::fixed(0.0), Slot::fixed(0.0)};
  const auto p = piece(ref.owner());
  if (!p) return std::nullopt;
  if (std::holds_alternative<sim::PointRef::Centre>(ref.value)) {
    if (p->kind != Piece::Kind::Arc || !centre[p->index]) return std::nullopt;
    const std::uint32_t c = *centre[p->index];
    return PointSlots{Slot::unknown(c), Slot::unknown(c + 1)};
  }
  const std::size_t which = std::holds_alternative<sim::PointRef::Start>(ref.value) ? 0 : 1;
  if (p->kind == Piece::Kind::Line) return point_slots(line_ends[p->index][which]);
  if (!arc_ends[p->index]) return std::nullopt;
  return point_slots((*arc_ends[p->index])[which]);
}

// An axis is given as two fixed points, the origin and one unit along it, so equations can treat
// it like a drawn line.
std::optional<LineSlots> Topology::line(const sim::LineRef& ref) const {
  if (std::holds_alternative<sim::LineRef::XAxis>(ref.value))
    return LineSlots{Slot::fixed(0.0), Slot::fixed(0.0), Slot::fixed(1.0), Slot::fixed(0.0)};
  if (std::holds_alternative<sim::LineRef::YAxis>(ref.value))
    return LineSlots{Slot::fixed(0.0), Slot::fixed(0.0), Slot::fixed(0.0), Slot::fixed(1.0)};
  const auto p = piece(ref.owner());
  if (!p || p->kind != Piece::Kind::Line) return std::nullopt;
  const PointSlots a = point_slots(line_ends[p->index][0]), b = point_slots(line_ends[p->index][1]);
  return LineSlots{a[0], a[1], b[0], b[1]};
}

std::optional<CircleSlots> Topology::circle(std::uint32_t id) const {
  const auto p = piece(id);
  if (!p || p->kind != Piece::Kind::Arc || !centre[p->index]) return std::nullopt;
  CircleSlots c;
  c.centre = {Slot::unknown(*centre[p->index]), Slot::unknown(*centre[p->index] + 1)};
  if (radius[p->index]) {
    c.radius = Slot::unknown(*radius[p->index]);
  } else {
    // A named arc without a radius unknown is a partial arc, which has ends.
    c.through = true;
    c.point = point_slots((*arc_ends[p->index])[0]);
  }
  return c;
}

// Point numbers, not slots: point p has its coordinates at unknowns 2p and 2p + 1. A full circle
// gives nothing, while an arc need not be named by the sketch.
std::optional<std::array<std::uint32_t, 2>> Topology::ends(std::uint32_t id) const {
  const auto p = piece(id);
  if (!p) return std::nullopt;
  if (p->kind == Piece::Kind::Line) return line_ends[p->index];
  return arc_ends[p->index];
}

// The values must follow this topology's numbering. For a partial arc the radius is the distance
// from centre to start: centre (1, 2) and start (4, 6) give 5. An id without circle slots gives 0.
double circle_radius_now(const Topology& topology, std::uint32_t id, std::span<const double> values) {
  const auto c = topology.circle(id);
  if (!c) return 0.0;
  if (!c->through) return slot_value(c->radius, values);
  const double dx = slot_value(c->point[0], values) - slot_value(c->centre[0], values);
  const double dy = slot_value(c->point[1], values) - slot_value(c->centre[1], values);
  return std::sqrt(dx * dx + dy * dy);
}

}  // namespace client::sketch

#include "client/editor/snap.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "client/editor/editor_state.hpp"
#include "sim/core/maths.hpp"
#include "sim/core/angles.hpp"

namespace client {

using sim::Vec2;

namespace {

// Within this of a line, an end or an arc point, a vertex counts as on it.
constexpr double near_tolerance = 0.0003;
// The cell of the arc point and end hashes; larger than the tolerance, so
// a point's own cell and the eight around it hold everything near it.
constexpr double hash_cell = 0.001;

std::int64_t cell_index(double v) {
  if (std::isnan(v)) return 0;
  const double f = std::floor(v);
  constexpr double limit = 4.611686018427388e18;  // 2^62: neighbours stay in range
  if (f > limit) return static_cast<std::int64_t>(limit);
  if (f < -limit) return -static_cast<std::int64_t>(limit);
  return static_cast<std::int64_t>(f);
}

struct Cell {
  std::int64_t x = 0, y = 0;
  bool operator==(const Cell&) const = default;
  auto operator<=>(const Cell&) const = default;
};

Cell cell_of(Vec2 p) { return {cell_index(p.x / hash_cell), cell_index(p.y / hash_cell)}; }

// Points binned by 1 mm cells and sorted by cell, column by column. A query
// looks in its own column and the two beside it, each a short run found by
// binary search; the arrangement hands its vertices over in the same order,
// so successive queries land near one another.
class PointIndex {
 public:
  explicit PointIndex(std::span<const Vec2> points) {
    binned_.reserve(points.size());
    for (const Vec2& p : points) binned_.push_back({cell_of(p), p});
    std::sort(binned_.begin(), binned_.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  }

  // Whether a point lies within the tolerance of v: its own cell and the
  // eight around it hold every such point.
  bool near(Vec2 v) const {
    const Cell c = cell_of(v);
    for (std::int64_t dx = -1; dx <= 1; ++dx) {
      const Cell from{c.x + dx, c.y - 1};
      auto it = std::lower_bound(binned_.begin(), binned_.end(), from,
                                 [](const auto& entry, const Cell& key) { return entry.first < key; });
      for (; it != binned_.end() && it->first.x == from.x && it->first.y <= c.y + 1; ++it)
        if (sim::geom::length(v - it->second) <= near_tolerance) return true;
    }
    return false;
  }

 private:
  std::vector<std::pair<Cell, Vec2>> binned_;
};

// The part of segment a-b inside the box, as parameters (t0, t1); none
// when it misses the box.
std::optional<std::pair<double, double>> clip(Vec2 a, Vec2 b, Vec2 lo, Vec2 hi) {
  double t0 = 0.0, t1 = 1.0;
  const Vec2 d = b - a;
  const auto edge = [&](double p, double q) {
    if (p == 0.0) return q >= 0.0;
    const double r = q / p;
    if (p < 0.0) t0 = std::max(t0, r);
    else t1 = std::min(t1, r);
    return t0 <= t1;
  };
  if (!(edge(-d.x, a.x - lo.x) && edge(d.x, hi.x - a.x) && edge(-d.y, a.y - lo.y) && edge(d.y, hi.y - a.y)))
    return std::nullopt;
  if (!(t0 <= t1)) return std::nullopt;
  return std::pair{t0, t1};
}

// Marks the listed vertices that lie within the tolerance of some line. The
// vertices are binned in a grid over their box, about one cell a vertex
// (from 8 x 8 to 256 x 256 cells), and each line visits only the cells along
// its path, so the cost follows the length of the lines within that box
// rather than lines times vertices.
void mark_near_lines(std::span<const Vec2> vertices, std::span<const std::size_t> which,
                     std::span<const sim::StructLine> lines, std::vector<bool>& keep) {
  if (which.empty() || lines.empty()) return;
  Vec2 lo = vertices[which[0]], hi = lo;
  for (const std::size_t i : which) {
    lo = {std::min(lo.x, vertices[i].x), std::min(lo.y, vertices[i].y)};
    hi = {std::max(hi.x, vertices[i].x), std::max(hi.y, vertices[i].y)};
  }
  const std::size_t side =
      std::clamp<std::size_t>(static_cast<std::size_t>(std::ceil(std::sqrt(static_cast<double>(which.size())))), 8, 256);
  const double extent = std::max(hi.x - lo.x, hi.y - lo.y);
  const double g = std::max(extent / static_cast<double>(side), hash_cell);
  const auto column = [&](double v, double origin) {
    const double c = std::floor((v - origin) / g);
    return c < 0.0 ? std::size_t{0} : std::min(static_cast<std::size_t>(c), side - 1);
  };
  // The cells as runs of one list, each in the order of `which`: cell c
  // holds binned[first[c]] up to binned[first[c + 1]]. Not a list per cell:
  // the grid is made at every rebuild of the design.
  std::vector<std::size_t> cell(which.size());
  std::vector<std::uint32_t> first(side * side + 1, 0);
  for (std::size_t k = 0; k < which.size(); ++k) {
    cell[k] = column(vertices[which[k]].y, lo.y) * side + column(vertices[which[k]].x, lo.x);
    ++first[cell[k] + 1];
  }
  for (std::size_t c = 0; c < side * side; ++c) first[c + 1] += first[c];
  std::vector<std::size_t> binned(which.size());
  {
    std::vector<std::uint32_t> next(first.begin(), first.end() - 1);
    for (std::size_t k = 0; k < which.size(); ++k) binned[next[cell[k]]++] = which[k];
  }

  const Vec2 margin{near_tolerance + g, near_tolerance + g};
  for (const sim::StructLine& line : lines) {
    const auto span = clip(line.a, line.b, lo - margin, hi + margin);
    if (!span) continue;
    const Vec2 p0 = line.a + (line.b - line.a) * span->first;
    const Vec2 p1 = line.a + (line.b - line.a) * span->second;
    // Samples at most half a cell apart: every point within the tolerance of
    // the line lies in a cell next to some sample's. (The clipped line is at
    // most 2.83 (side + 2.6) half cells long, within the cap from 8 cells a
    // side up.)
    const double steps = std::ceil(sim::geom::length(p1 - p0) / (g / 2.0));
    const std::size_t n = steps > 1.0 ? static_cast<std::size_t>(std::min(steps, 4.0 * side)) : 1;
    std::optional<std::pair<std::size_t, std::size_t>> last;
    for (std::size_t s = 0; s <= n; ++s) {
      const Vec2 q = p0 + (p1 - p0) * (static_cast<double>(s) / static_cast<double>(n));
      const std::pair<std::size_t, std::size_t> here{column(q.x, lo.x), column(q.y, lo.y)};
      if (last == here) continue;
      last = here;
      for (std::size_t cy = here.second == 0 ? 0 : here.second - 1; cy <= std::min(here.second + 1, side - 1); ++cy)
        for (std::size_t cx = here.first == 0 ? 0 : here.first - 1; cx <= std::min(here.first + 1, side - 1); ++cx)
          for (std::uint32_t k = first[cy * side + cx]; k < first[cy * side + cx + 1]; ++k)
            if (const std::size_t i = binned[k];
                !keep[i] && sim::geom::point_segment_distance(vertices[i], line.a, line.b) <= near_tolerance)
              keep[i] = true;
    }
  }
}

}  // namespace

std::vector<Vec2> snap_points(std::span<const Vec2> vertices, std::span<const sim::StructLine> lines,
                              std::span<const sim::StructArc> arcs) {
  if (arcs.empty()) return {vertices.begin(), vertices.end()};

  std::vector<Vec2> end_list;
  for (const sim::StructLine& l : lines) {
    end_list.push_back(l.a);
    end_list.push_back(l.b);
  }
  for (const sim::StructArc& a : arcs) {
    if (!(a.sweep < full_turn)) continue;  // a full circle has no ends
    end_list.push_back(a.center + Vec2::from_angle(a.start) * a.radius);
    end_list.push_back(a.center + Vec2::from_angle(a.start + std::min(a.sweep, two_pi)) * a.radius);
  }
  const PointIndex ends(end_list);
  std::vector<Vec2> cut;
  for (const sim::StructArc& a : arcs) {
    const std::vector<Vec2> p = a.points();
    cut.insert(cut.end(), p.begin(), p.end());
  }
  const PointIndex arc_points(cut);

  std::vector<bool> keep(vertices.size(), false);
  std::vector<std::size_t> undecided;
  for (std::size_t i = 0; i < vertices.size(); ++i) {
    if (!arc_points.near(vertices[i]) || ends.near(vertices[i])) keep[i] = true;
    else undecided.push_back(i);
  }
  mark_near_lines(vertices, undecided, lines, keep);

  std::vector<Vec2> out;
  for (std::size_t i = 0; i < vertices.size(); ++i)
    if (keep[i]) out.push_back(vertices[i]);
  return out;
}

Vec2 snap_among(std::span<const Vec2> candidates, Vec2 point, double radius, double grid_step) {
  const Vec2* best = nullptr;
  double best_d = 0.0;
  for (const Vec2& c : candidates) {
    const double d = sim::geom::length(c - point);
    if (!(d <= radius)) continue;
    if (!best || d < best_d) {
      best = &c;
      best_d = d;
    }
  }
  if (best) return *best;
  if (grid_step > 0.0) return on_grid(point, grid_step);
  return point;
}

// ---- The editor's snapping -------------------------------------------------------

namespace {

void add_arc_centres(std::vector<Vec2>& out, std::span<const sim::StructArc> arcs) {
  for (const sim::StructArc& a : arcs) out.push_back(a.center);
}

// The hull's candidates, leaving out the pivot of mount `skip`.
std::vector<Vec2> hull_candidates(const EditorState& e, std::optional<std::size_t> skip) {
  std::vector<Vec2> out = e.compiled.hull_snaps;
  add_arc_centres(out, e.design.arcs);
  for (std::size_t k = 0; k < e.design.mounts.size(); ++k)
    if (k != skip) out.push_back(e.design.mounts[k].pivot);
  return out;
}

// Turret t's candidates, leaving out gun slot `skip`.
std::vector<Vec2> turret_candidates(const EditorState& e, std::size_t t, std::optional<std::size_t> skip) {
  std::vector<Vec2> out;
  if (t >= e.design.turrets.size()) return out;
  if (t < e.compiled.turret_snaps.size()) out = e.compiled.turret_snaps[t];
  const sim::Turret& turret = e.design.turrets[t];
  add_arc_centres(out, turret.arcs);
  out.push_back({0.0, 0.0});
  for (std::size_t s = 0; s < turret.guns.size(); ++s)
    if (s != skip) out.push_back(turret.guns[s].offset);
  return out;
}

}  // namespace

Vec2 EditorState::snap(Vec2 point, double radius) const {
  const double step = grid_snap ? grid_step : 0.0;
  if (!scope.turret) return snap_among(hull_candidates(*this, std::nullopt), point, radius, step);
  return snap_among(turret_candidates(*this, *scope.turret, std::nullopt), to_scope(point), radius, step);
}

Vec2 EditorState::snap_hull(Vec2 point, double radius) const {
  return snap_among(hull_candidates(*this, std::nullopt), point, radius, grid_snap ? grid_step : 0.0);
}

Vec2 EditorState::snap_free(const Picked& dragged, Vec2 point) const {
  const double step = grid_snap ? grid_step : 0.0;
  switch (dragged.kind) {
    case Picked::Kind::Gun:
      if (dragged.index >= design.mounts.size()) return point;
      return snap_among(turret_candidates(*this, design.mounts[dragged.index].turret, dragged.slot), point,
                        snap_radius, step);
    case Picked::Kind::Mount:
      return snap_among(hull_candidates(*this, dragged.index), point, snap_radius, step);
    default:
      return snap_among(hull_candidates(*this, std::nullopt), point, snap_radius, step);
  }
}

}  // namespace client

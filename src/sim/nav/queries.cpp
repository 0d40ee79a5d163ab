// Read-only questions asked of a finished walking grid.

#include <algorithm>
#include <cmath>
#include <limits>

#include "sim/nav/nav_grid.hpp"

namespace sim {

namespace {

using nav::NO_CELL;
using nav::NO_DOOR;

// A rounded coordinate as a signed cell number, saturating; NaN gives 0.
std::int64_t signed_cell(double v) {
  if (v != v) return 0;
  if (v >= 9.0e18) return std::numeric_limits<std::int64_t>::max() / 4;
  if (v <= -9.0e18) return std::numeric_limits<std::int64_t>::min() / 4;
  return static_cast<std::int64_t>(v);
}

}  // namespace

namespace {

// The nearest floor cell of `nearest_floor` is the last best of a scan of the
// square round the point in cell order, a cell taking over only when nearer
// by more than 1e-12 m. Searched instead in rings of growing Chebyshev
// distance round the point's cell, most queries are settled by the first two
// rings. The scan's answer is kept exactly:
// - the rings (and each side of a ring) are left once every cell in them is
//   farther than the nearest found, d_min, by more than the margin below;
//   what they met within the margin of d_min they keep;
// - of those, the cells within X of the nearest are scanned in cell order by
//   the same rule, X being d_min or grown past near-ties until no candidate
//   lies in (X, X + 2e-12]. The first such cell the whole scan meets takes
//   over from any farther best (nearer by over 1e-12), and after it no cell
//   beyond X + 2e-12 can; so the whole scan and the scan of these end alike.
// A query the rings cannot settle so (a point or radius that is no number or
// far out, a very wide square, a long run of near-ties) is scanned whole.
constexpr double ring_margin = 1e-9;
constexpr std::int64_t ring_span = 192;  // widest square the rings search
constexpr std::size_t ring_kept = 48;    // cells within the margin they keep

// One query: the square round the point (rows r0..r1, columns c0..c1) and
// the bound past which a squared distance is surely past the radius.
struct NearestQuery {
  const NavGrid& g;
  Vec2 p;
  double radius;
  std::optional<std::uint32_t> piece_number;
  std::int64_t cx, cy;  // the point's cell
  std::int64_t r0, r1, c0, c1;
  double beyond;

  double dx_at(std::int64_t c) const { return (g.origin.x + static_cast<double>(c) * g.cell) - p.x; }
  double dy_at(std::int64_t r) const { return (g.origin.y + static_cast<double>(r) * g.cell) - p.y; }
  bool wanted(std::uint32_t here) const { return here != nav::NONE && (!piece_number || here == *piece_number); }

  // The whole square in cell order.
  std::size_t scan() const {
    std::size_t best = NO_CELL;
    double best_d = 0.0;
    double best_beyond = 0.0;
    // A cell's squared distance is never below either of its two squares, so
    // the columns and rows whose own square is already past the bound are
    // left out whole: the cells they hold would all be passed over.
    std::int64_t first = c0, last = c1;
    while (first <= last && dx_at(first) * dx_at(first) > beyond) ++first;
    while (last >= first && dx_at(last) * dx_at(last) > beyond) --last;
    // The columns' squares, worked out once rather than on every row (the
    // same products, so the same bits).
    constexpr std::int64_t kept_columns = 64;
    double column_squared[kept_columns];
    const bool kept = last - first < kept_columns;
    if (kept)
      for (std::int64_t c = first; c <= last; ++c) column_squared[c - first] = dx_at(c) * dx_at(c);
    for (std::int64_t r = r0; r <= r1; ++r) {
      const double dy = dy_at(r);
      const double dy_squared = dy * dy;
      if (dy_squared > beyond || (best != NO_CELL && dy_squared > best_beyond)) continue;
      const std::uint32_t* row_piece = g.piece.data() + static_cast<std::size_t>(r) * g.cols;
      for (std::int64_t c = first; c <= last; ++c) {
        if (!wanted(row_piece[c])) continue;
        const double dx_squared = kept ? column_squared[c - first] : dx_at(c) * dx_at(c);
        const double squared = dy_squared + dx_squared;
        if (squared > beyond || (best != NO_CELL && squared > best_beyond)) continue;
        const std::size_t i = static_cast<std::size_t>(r) * g.cols + static_cast<std::size_t>(c);
        const double d = std::sqrt(squared);
        if (!(d <= radius)) continue;
        if (best == NO_CELL || d < best_d - 1e-12) {
          best = i;
          best_d = d;
          best_beyond = d * d * (1.0 + 1e-14);  // surely no nearer past this
        }
      }
    }
    return best;
  }

  // The rings round the point's cell (column mc, row mr of the square).
  std::size_t rings() const {
    const std::int64_t nc = c1 - c0 + 1, nr = r1 - r0 + 1;
    const std::int64_t mc = std::clamp(cx, c0, c1) - c0, mr = std::clamp(cy, r0, r1) - r0;
    const std::int64_t count = std::max({mc, nc - 1 - mc, mr, nr - 1 - mr}) + 1;
    // The squares of the columns and rows, as the scan works them out, each
    // when its ring is first met. Outwards of the point the offsets only
    // grow (each step of the scan's sum rounds monotonically), so no cell of
    // a ring's side or beyond it is nearer than that side's own square: a
    // sum of squares is never below either. An offset running the other way
    // (or no number) leaves the query to the scan.
    double column_squared[ring_span], row_squared[ring_span];
    struct Near {
      std::size_t cell;
      double d;
    } near[ring_kept];
    std::size_t kept = 0;
    double nearest = 0.0;
    bool found = false;
    // Whether a side whose cells are no nearer than this square may hold one
    // within the margin of the nearest.
    const auto open = [&](double squared) { return !found || !(std::sqrt(squared) > nearest + ring_margin); };
    // Meets cell (r, c) of the square; false when the kept cells ran out.
    const auto meet = [&](std::int64_t r, std::int64_t c) {
      const std::size_t i = static_cast<std::size_t>(r0 + r) * g.cols + static_cast<std::size_t>(c0 + c);
      if (!wanted(g.piece[i])) return true;
      const double squared = row_squared[r] + column_squared[c];
      if (squared > beyond) return true;
      const double d = std::sqrt(squared);
      if (!(d <= radius)) return true;
      if (found && !(d <= nearest + ring_margin)) return true;
      if (!found || d < nearest) {
        nearest = d;
        found = true;
        // What the new nearest leaves past the margin is dropped.
        std::size_t n = 0;
        for (std::size_t e = 0; e < kept; ++e)
          if (near[e].d <= nearest + ring_margin) near[n++] = near[e];
        kept = n;
      }
      if (kept == ring_kept) return false;
      near[kept++] = {i, d};
      return true;
    };
    // A column's or row's square; false when it runs the wrong way.
    const auto square = [](double offset, double away, double& out) {
      out = offset * offset;
      return std::isfinite(out) && !(offset * away < 0.0);
    };
    if (!square(dx_at(c0 + mc), 0.0, column_squared[mc]) || !square(dy_at(r0 + mr), 0.0, row_squared[mr])) return scan();
    if (!meet(mr, mc)) return scan();
    for (std::int64_t j = 1; j < count; ++j) {
      const std::int64_t left = mc - j, right = mc + j, top = mr - j, bottom = mr + j;
      // This ring's squares, and the sides it has within the square.
      if (left >= 0 && !square(dx_at(c0 + left), -1.0, column_squared[left])) return scan();
      if (right < nc && !square(dx_at(c0 + right), 1.0, column_squared[right])) return scan();
      if (top >= 0 && !square(dy_at(r0 + top), -1.0, row_squared[top])) return scan();
      if (bottom < nr && !square(dy_at(r0 + bottom), 1.0, row_squared[bottom])) return scan();
      const bool left_open = left >= 0 && open(column_squared[left]);
      const bool right_open = right < nc && open(column_squared[right]);
      const bool top_open = top >= 0 && open(row_squared[top]);
      const bool bottom_open = bottom < nr && open(row_squared[bottom]);
      // Every later ring lies beyond these sides: past them nothing is met.
      if (!left_open && !right_open && !top_open && !bottom_open) break;
      const std::int64_t from = std::max<std::int64_t>(left, 0), to = std::min(right, nc - 1);
      if (top_open)
        for (std::int64_t c = from; c <= to; ++c)
          if (!meet(top, c)) return scan();
      if (bottom_open)
        for (std::int64_t c = from; c <= to; ++c)
          if (!meet(bottom, c)) return scan();
      const std::int64_t below = std::max<std::int64_t>(top + 1, 0), above = std::min(bottom - 1, nr - 1);
      if (left_open)
        for (std::int64_t r = below; r <= above; ++r)
          if (!meet(r, left)) return scan();
      if (right_open)
        for (std::int64_t r = below; r <= above; ++r)
          if (!meet(r, right)) return scan();
    }
    if (!found) return NO_CELL;

    // X: the nearest, grown past every candidate within 2e-12 of it.
    std::sort(near, near + kept, [](const Near& a, const Near& b) { return a.d < b.d; });
    double x = nearest;
    std::size_t within = 0;
    while (within < kept && near[within].d <= x) ++within;
    while (within < kept && near[within].d <= x + 2e-12) {
      x = near[within].d;
      while (within < kept && near[within].d <= x) ++within;
    }
    // The gap above X must lie inside what the rings kept.
    if (!(x + 2e-12 <= nearest + ring_margin)) return scan();
    std::sort(near, near + within, [](const Near& a, const Near& b) { return a.cell < b.cell; });
    std::size_t best = near[0].cell;
    double best_d = near[0].d;
    for (std::size_t e = 1; e < within; ++e)
      if (near[e].d < best_d - 1e-12) {
        best = near[e].cell;
        best_d = near[e].d;
      }
    return best;
  }

};

}  // namespace

std::size_t NavGrid::nearest_floor(Vec2 p, double radius, std::optional<std::uint32_t> piece_number) const {
  if (cols == 0 || rows == 0) return NO_CELL;
  const std::int64_t k = signed_cell(std::ceil(radius / cell));
  const std::int64_t cx = signed_cell(std::round((p.x - origin.x) / cell));
  const std::int64_t cy = signed_cell(std::round((p.y - origin.y) / cell));
  const std::int64_t r0 = std::max<std::int64_t>(cy - k - 1, 0);
  const std::int64_t r1 = std::min<std::int64_t>(cy + k + 1, static_cast<std::int64_t>(rows) - 1);
  const std::int64_t c0 = std::max<std::int64_t>(cx - k - 1, 0);
  const std::int64_t c1 = std::min<std::int64_t>(cx + k + 1, static_cast<std::int64_t>(cols) - 1);
  if (r0 > r1 || c0 > c1) return NO_CELL;
  // Past this the root of a squared distance is past the radius too,
  // whatever the rounding (by a margin of 1e-14 of it): no root is taken.
  const NearestQuery q{*this, p, radius, piece_number, cx, cy, r0, r1, c0, c1, radius * radius * (1.0 + 1e-14)};
  if (!std::isfinite(p.x) || !std::isfinite(p.y) || !(radius >= 0.0 && radius <= 100.0) || !(cell > 0.0) ||
      c1 - c0 >= ring_span || r1 - r0 >= ring_span)
    return q.scan();
  return q.rings();
}

bool NavGrid::box_cells(const std::optional<std::pair<Vec2, Vec2>>& box, std::size_t& col0, std::size_t& col1,
                        std::size_t& row0, std::size_t& row1) const {
  if (cols == 0 || rows == 0) return false;
  double c0 = 0.0, c1 = static_cast<double>(cols - 1), r0 = 0.0, r1 = static_cast<double>(rows - 1);
  if (box) {
    c0 = geom::max_num(std::floor((box->first.x - origin.x) / cell), 0.0);
    c1 = geom::min_num(geom::max_num(std::ceil((box->second.x - origin.x) / cell), 0.0), c1);
    r0 = geom::max_num(std::floor((box->first.y - origin.y) / cell), 0.0);
    r1 = geom::min_num(geom::max_num(std::ceil((box->second.y - origin.y) / cell), 0.0), r1);
  }
  if (!(c1 >= c0) || !(r1 >= r0)) return false;
  col0 = static_cast<std::size_t>(c0);
  col1 = static_cast<std::size_t>(c1);
  row0 = static_cast<std::size_t>(r0);
  row1 = static_cast<std::size_t>(r1);
  return true;
}

bool NavGrid::any_floor(std::optional<std::pair<Vec2, Vec2>> box, const std::function<bool(Vec2)>& test) const {
  return any_floor_where(box, test);
}

bool NavGrid::clear_line(Vec2 from, Vec2 to, std::uint8_t allowed_tier) const {
  if (cols == 0) return false;
  const Vec2 v = to - from;
  const double len = std::sqrt(v.y * v.y + v.x * v.x);
  const double steps = geom::max_num(std::ceil(len / (0.5 * cell)), 1.0);
  // A walk too long to sample is not a walk on this floor.
  if (!(steps <= static_cast<double>(4 * (cols + rows) + 16))) return false;
  const std::size_t k = static_cast<std::size_t>(steps);
  const std::size_t start = cell_at(from), end = cell_at(to);
  for (std::size_t i = 0; i <= k; ++i) {
    const Vec2 q = v * (static_cast<double>(i) / static_cast<double>(k)) + from;
    const std::size_t c = cell_at(q);
    if (c == NO_CELL || piece[c] == nav::NONE) return false;
    if (tier[c] > 0 && tier[c] > allowed_tier && c != start && c != end) return false;
  }
  return true;
}

double NavGrid::walk_length(std::span<const Vec2> path) const {
  if (path.size() < 2) return 0.0;
  double sum = 0.0;
  for (std::size_t j = 0; j + 1 < path.size(); ++j) {
    const Vec2 p = path[j], q = path[j + 1];
    const double len = std::sqrt((p.y - q.y) * (p.y - q.y) + (p.x - q.x) * (p.x - q.x));
    const double steps = cols == 0 ? 1.0 : geom::max_num(std::ceil(len / (0.5 * cell)), 1.0);
    // A leg far longer than the grid leaves it at once: off the grid every
    // sample weighs 1, so the leg is its plain length.
    if (!(steps <= static_cast<double>(4 * (cols + rows) + 16))) {
      sum += len;
      continue;
    }
    const std::size_t n = static_cast<std::size_t>(steps);
    for (std::size_t i = 0; i < n; ++i) {
      const Vec2 s = (q - p) * ((static_cast<double>(i) + 0.5) / static_cast<double>(n)) + p;
      const std::size_t c = cell_at(s);
      const double w = (c != NO_CELL && piece[c] != nav::NONE && tier[c] != 0) ? 0.4 : 1.0;
      sum += (len / static_cast<double>(n)) / w;
    }
  }
  return sum;
}

std::vector<std::size_t> NavGrid::doors_on(std::span<const std::size_t> path) const {
  std::vector<std::size_t> out;
  for (const std::size_t c : path) {
    if (c >= door.size() || door[c] == NO_DOOR) continue;
    if (std::find(out.begin(), out.end(), door[c]) == out.end()) out.push_back(door[c]);
  }
  return out;
}

std::vector<std::uint8_t> NavGrid::pass_mask() const {
  std::vector<std::uint8_t> m(size());
  for (std::size_t i = 0; i < m.size(); ++i) m[i] = piece[i] != nav::NONE && tier[i] < 2;
  return m;
}

std::vector<std::uint8_t> NavGrid::floor_mask() const {
  std::vector<std::uint8_t> m(size());
  for (std::size_t i = 0; i < m.size(); ++i) m[i] = piece[i] != nav::NONE;
  return m;
}

namespace {

template <class Qualifies>
std::vector<NavGrid::Rect> rects(const NavGrid& g, Qualifies&& q) {
  std::vector<NavGrid::Rect> out;
  if (g.rows == 0 || g.cols == 0) return out;
  const double half = g.cell / 2.0;
  for (std::size_t r = 0; r < g.rows; ++r)
    for (std::size_t c = 0; c < g.cols;) {
      if (!q(r * g.cols + c)) {
        ++c;
        continue;
      }
      const std::size_t c0 = c;
      while (c < g.cols && q(r * g.cols + c)) ++c;
      const double y = g.origin.y + static_cast<double>(r) * g.cell;
      out.push_back({{g.origin.x + static_cast<double>(c0) * g.cell - half, y - half},
                     {g.origin.x + static_cast<double>(c - 1) * g.cell + half, y + half}});
    }
  return out;
}

}  // namespace

std::vector<NavGrid::Rect> NavGrid::hazard_rects() const {
  return rects(*this, [&](std::size_t i) { return piece[i] != nav::NONE && i < hazard.size() && hazard[i] == 1; });
}

std::vector<NavGrid::Rect> NavGrid::rects_of() const {
  return rects(*this, [&](std::size_t i) { return piece[i] != nav::NONE && i < flags.size() && (flags[i] & FLAG_OPEN); });
}

std::vector<NavGrid::Rect> NavGrid::rects_of_tier(std::uint8_t t) const {
  if (t != 1 && t != 2) return {};
  return rects(*this, [&](std::size_t i) {
    return piece[i] != nav::NONE && ((tier[i] == 1 && t == 1) || (tier[i] >= 2 && t == 2));
  });
}

}  // namespace sim

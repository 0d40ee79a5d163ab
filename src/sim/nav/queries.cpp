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

std::size_t NavGrid::cell_at(Vec2 p) const {
  if (cols == 0) return NO_CELL;
  const double cx = std::round((p.x - origin.x) / cell), cy = std::round((p.y - origin.y) / cell);
  // -0 counts as column 0; NaN is off the grid.
  if (!(cx >= 0.0) || !(cy >= 0.0) || cx >= static_cast<double>(cols) || cy >= static_cast<double>(rows)) return NO_CELL;
  return static_cast<std::size_t>(cy) * cols + static_cast<std::size_t>(cx);
}

namespace {

// The nearest floor cell of `nearest_floor` is the last best of a scan of the
// square round the point in cell order, a cell taking over only when nearer
// by more than 1e-12 m. Searched instead in rings of growing Chebyshev
// distance round the point's cell, most queries are settled by the first two
// rings. The scan's answer is kept exactly:
// - the rings stop once every cell left is farther than the nearest found,
//   d_min, by more than the margin below; what they met within the margin of
//   d_min they keep;
// - of those, the cells within X of the nearest are scanned in cell order by
//   the same rule, X being d_min or grown past near-ties until no candidate
//   lies in (X, X + 2e-12]. The first such cell the whole scan meets takes
//   over from any farther best (nearer by over 1e-12), and after it no cell
//   beyond X + 2e-12 can; so the whole scan and the scan of these end alike.
// A query the rings cannot settle so (a point or radius that is no number or
// far out, a very wide square, a long run of near-ties) is scanned whole.
constexpr double ring_margin = 1e-9;
constexpr std::int64_t ring_span = 192;   // widest square the rings search
constexpr std::size_t ring_kept = 48;     // cells within the margin they keep
struct RingCandidate {
  std::size_t cell;
  double d;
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
  // Past this the root of a squared distance is past the radius too,
  // whatever the rounding (by a margin of 1e-14 of it): no root is taken.
  const double beyond = radius * radius * (1.0 + 1e-14);
  const auto dx_at = [&](std::int64_t c) { return (origin.x + static_cast<double>(c) * cell) - p.x; };
  const auto dy_at = [&](std::int64_t r) { return (origin.y + static_cast<double>(r) * cell) - p.y; };

  // The whole square in cell order.
  const auto scan = [&]() -> std::size_t {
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
      const std::uint32_t* row_piece = piece.data() + static_cast<std::size_t>(r) * cols;
      for (std::int64_t c = first; c <= last; ++c) {
        const std::uint32_t here = row_piece[c];
        if (here == nav::NONE || (piece_number && here != *piece_number)) continue;
        const double dx_squared = kept ? column_squared[c - first] : dx_at(c) * dx_at(c);
        const double squared = dy_squared + dx_squared;
        if (squared > beyond || (best != NO_CELL && squared > best_beyond)) continue;
        const std::size_t i = static_cast<std::size_t>(r) * cols + static_cast<std::size_t>(c);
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
  };

  if (r0 > r1 || c0 > c1) return NO_CELL;
  if (!std::isfinite(p.x) || !std::isfinite(p.y) || !(radius >= 0.0 && radius <= 100.0) || !(cell > 0.0) ||
      c1 - c0 >= ring_span || r1 - r0 >= ring_span)
    return scan();
  // The squares of the columns and rows, as the scan works them out, each
  // worked out when its ring is first met. Outwards of the point the offsets
  // only grow (each step of the scan's sum rounds monotonically), so no cell
  // of ring j or beyond is nearer than the least square of ring j's outer
  // columns and rows: a sum of squares is never below either.
  const std::int64_t nc = c1 - c0 + 1, nr = r1 - r0 + 1;
  double column_squared[ring_span], row_squared[ring_span];
  const std::int64_t mc = std::clamp(cx, c0, c1) - c0, mr = std::clamp(cy, r0, r1) - r0;
  const std::int64_t rings = std::max({mc, nc - 1 - mc, mr, nr - 1 - mr}) + 1;
  // Ring j's squares; false when an offset runs the wrong way or is no
  // number (then the square is scanned whole).
  double ring_floor = 0.0;
  const auto open_ring = [&](std::int64_t j) -> bool {
    double least = std::numeric_limits<double>::infinity();
    const auto side = [&](std::int64_t at, std::int64_t n, double offset, double sign, double* squares) {
      if (at < 0 || at >= n) return true;
      squares[at] = offset * offset;
      if (!std::isfinite(squares[at]) || (j > 0 && offset * sign < 0.0)) return false;
      least = squares[at] < least ? squares[at] : least;
      return true;
    };
    if (!side(mc - j, nc, dx_at(c0 + mc - j), -1.0, column_squared)) return false;
    if (j > 0 && !side(mc + j, nc, dx_at(c0 + mc + j), 1.0, column_squared)) return false;
    if (!side(mr - j, nr, dy_at(r0 + mr - j), -1.0, row_squared)) return false;
    if (j > 0 && !side(mr + j, nr, dy_at(r0 + mr + j), 1.0, row_squared)) return false;
    ring_floor = least;
    return true;
  };

  RingCandidate near[ring_kept];
  std::size_t count = 0;
  double nearest = 0.0;
  bool found = false;
  const auto meet = [&](std::int64_t r, std::int64_t c) -> bool {
    const std::size_t i = static_cast<std::size_t>(r0 + r) * cols + static_cast<std::size_t>(c0 + c);
    const std::uint32_t here = piece[i];
    if (here == nav::NONE || (piece_number && here != *piece_number)) return true;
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
      for (std::size_t e = 0; e < count; ++e)
        if (near[e].d <= nearest + ring_margin) near[n++] = near[e];
      count = n;
    }
    if (count == ring_kept) return false;
    near[count++] = {i, d};
    return true;
  };
  for (std::int64_t j = 0; j < rings; ++j) {
    if (!open_ring(j)) return scan();
    if (found && std::sqrt(ring_floor) > nearest + ring_margin) break;
    bool room = true;
    for (std::int64_t r = std::max<std::int64_t>(mr - j, 0); r <= std::min(mr + j, nr - 1) && room; ++r) {
      if (r == mr - j || r == mr + j) {
        for (std::int64_t c = std::max<std::int64_t>(mc - j, 0); c <= std::min(mc + j, nc - 1) && room; ++c)
          room = meet(r, c);
      } else {
        if (mc - j >= 0) room = meet(r, mc - j);
        if (room && j > 0 && mc + j < nc) room = meet(r, mc + j);
      }
    }
    if (!room) return scan();
  }
  if (!found) return NO_CELL;

  // X: the nearest, grown past every candidate within 2e-12 of it.
  std::sort(near, near + count, [](const RingCandidate& a, const RingCandidate& b) { return a.d < b.d; });
  double x = nearest;
  std::size_t within = 0;
  while (within < count && near[within].d <= x) ++within;
  while (within < count && near[within].d <= x + 2e-12) {
    x = near[within].d;
    while (within < count && near[within].d <= x) ++within;
  }
  // The gap above X must lie inside what the rings kept.
  if (!(x + 2e-12 <= nearest + ring_margin)) return scan();
  std::sort(near, near + within, [](const RingCandidate& a, const RingCandidate& b) { return a.cell < b.cell; });
  std::size_t best = near[0].cell;
  double best_d = near[0].d;
  for (std::size_t e = 1; e < within; ++e)
    if (near[e].d < best_d - 1e-12) {
      best = near[e].cell;
      best_d = near[e].d;
    }
  return best;
}

bool NavGrid::any_floor(std::optional<std::pair<Vec2, Vec2>> box, const std::function<bool(Vec2)>& test) const {
  if (cols == 0 || rows == 0) return false;
  double c0 = 0.0, c1 = static_cast<double>(cols - 1), r0 = 0.0, r1 = static_cast<double>(rows - 1);
  if (box) {
    c0 = geom::max_num(std::floor((box->first.x - origin.x) / cell), 0.0);
    c1 = geom::min_num(geom::max_num(std::ceil((box->second.x - origin.x) / cell), 0.0), c1);
    r0 = geom::max_num(std::floor((box->first.y - origin.y) / cell), 0.0);
    r1 = geom::min_num(geom::max_num(std::ceil((box->second.y - origin.y) / cell), 0.0), r1);
  }
  if (!(c1 >= c0) || !(r1 >= r0)) return false;
  for (std::size_t r = static_cast<std::size_t>(r0); r <= static_cast<std::size_t>(r1); ++r)
    for (std::size_t c = static_cast<std::size_t>(c0); c <= static_cast<std::size_t>(c1); ++c)
      if (piece[r * cols + c] != nav::NONE && test(centre_of(c, r))) return true;
  return false;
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

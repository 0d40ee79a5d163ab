// Numbering the pieces of a masked hull grid again after a small turn, near
// the cells the turn changed only.
//
// NavGrid::label numbers the pieces from the roomy floor cells (floor, tier
// below 2): their 4-connected areas, each numbered by the order in which a
// row-major scan meets its first roomy cell; a tight floor cell takes the
// lowest number among its roomy neighbours (a diagonal one only past two
// roomy side cells), or none. A turret turning a little changes a few cells.
// When the roomy cells it adds all touch one piece, the roomy cells it takes
// away leave their piece's neighbours joined (shown by a walk within a few
// cells of them) and no piece's first roomy cell passes another's, every
// piece keeps its cells elsewhere and its number: only the changed cells
// and the tight cells beside them take numbers anew. Anything else (pieces
// joined, perhaps split, added or emptied, numbers reordered) is left to the
// whole numbering.

#include <algorithm>

#include "sim/nav/floors.hpp"

namespace sim::nav {

namespace {

// Per-cell marks of one renumbering, cleared again before it returns.
enum : std::uint8_t {
  LISTED = 1,    // among the changed cells
  DIFFERS = 2,   // floor or roominess differs
  ADDED = 4,     // roomy now, not before
  REMOVED = 8,   // roomy before, not now
  GROUPED = 16,  // met by the walk over added or removed cells
  REACHED = 32,  // met by the walk that shows a removal splits nothing
  QUEUED = 64,   // a tight cell whose number is worked out anew
};

struct RenumberScratch {
  std::vector<std::uint8_t> marks;
  std::vector<std::size_t> marked;  // every cell with a mark
  std::vector<std::size_t> listed, differing, group, queue, around, reached, tight;
  std::vector<std::pair<std::uint32_t, std::size_t>> firsts;  // (piece, its new first roomy cell)

  void mark(std::size_t c, std::uint8_t m) {
    if (marks[c] == 0) marked.push_back(c);
    marks[c] |= m;
  }
  void clear() {
    for (const std::size_t c : marked) marks[c] = 0;
    marked.clear();
  }
};

// The 4-neighbours of a cell on the grid.
template <class F>
void each_side(std::size_t cols, std::size_t rows, std::size_t c, F&& f) {
  const std::size_t col = c % cols, row = c / cols;
  if (col + 1 < cols) f(c + 1);
  if (col > 0) f(c - 1);
  if (row + 1 < rows) f(c + cols);
  if (row > 0) f(c - cols);
}

// Piece p's first roomy cell after `from`, a cell it no longer holds.
template <class Roomy, class Number>
std::size_t next_first(std::size_t n, std::size_t from, std::uint32_t p, Roomy&& roomy, Number&& number) {
  for (std::size_t c = from + 1; c < n; ++c)
    if (roomy(c) && number(c) == p) return c;
  return NO_CELL;
}

bool renumber(NavGrid& g, const NavGrid& was, std::span<const std::uint8_t> floor_before,
              std::span<const std::uint8_t> floor, std::span<const std::size_t> changed, Renumbering& out,
              RenumberScratch& s) {
  const std::size_t n = g.size(), cols = g.cols, rows = g.rows;
  const std::uint32_t pieces = was.piece_count;
  const auto roomy = [&](std::size_t c) { return floor[c] != 0 && g.tier[c] < 2; };
  const auto was_roomy = [&](std::size_t c) { return floor_before[c] != 0 && was.tier[c] < 2; };
  // The number a roomy cell has now: an added one's is written already.
  const auto number = [&](std::size_t c) { return (s.marks[c] & ADDED) ? g.piece[c] : was.piece[c]; };

  // 1. The changed cells once each, and those that differ.
  s.listed.clear();
  s.differing.clear();
  for (const std::size_t c : changed) {
    if (c >= n) return false;
    if (s.marks[c] & LISTED) continue;
    s.mark(c, LISTED);
    s.listed.push_back(c);
    const bool now = roomy(c), before = was_roomy(c);
    if (floor[c] == floor_before[c] && now == before) continue;
    s.mark(c, DIFFERS | (now && !before ? ADDED : 0) | (before && !now ? REMOVED : 0));
    s.differing.push_back(c);
  }

  // 2. Each group of added roomy cells takes the number of the one piece it touches.
  // Per piece touched: its lowest added cell (NO_CELL for none).
  s.firsts.clear();
  const auto lowest_first = [&](std::uint32_t p, std::size_t c) {
    for (auto& [q, f] : s.firsts)
      if (q == p) {
        f = std::min(f, c);
        return;
      }
    s.firsts.emplace_back(p, c);
  };
  for (const std::size_t start : s.differing) {
    if (!(s.marks[start] & ADDED) || (s.marks[start] & GROUPED)) continue;
    s.group.assign(1, start);
    s.mark(start, GROUPED);
    std::uint32_t piece = NONE;
    bool apart = true;
    for (std::size_t k = 0; k < s.group.size(); ++k)
      each_side(cols, rows, s.group[k], [&](std::size_t b) {
        if (!roomy(b)) return;
        if (s.marks[b] & ADDED) {
          if (!(s.marks[b] & GROUPED)) {
            s.mark(b, GROUPED);
            s.group.push_back(b);
          }
          return;
        }
        // Roomy now and not added: roomy before too, in its old piece.
        const std::uint32_t p = was_roomy(b) ? was.piece[b] : NONE;
        if (p >= pieces || (piece != NONE && p != piece)) apart = false;
        piece = p;
      });
    if (!apart || piece >= pieces) return false;  // a join, or a new piece
    for (const std::size_t c : s.group) {
      g.piece[c] = piece;
      lowest_first(piece, c);
    }
  }

  // 3. Each group of removed roomy cells leaves the roomy cells beside it
  // joined, shown by a walk over roomy cells within a few cells of the
  // group; an old walk through the group then goes round it.
  constexpr std::size_t MARGIN = 3;
  for (const std::size_t start : s.differing) {
    if (!(s.marks[start] & REMOVED) || (s.marks[start] & GROUPED)) continue;
    const std::uint32_t piece = was.piece[start];
    if (piece >= pieces) return false;
    s.group.assign(1, start);
    s.mark(start, GROUPED);
    s.around.clear();
    std::size_t c0 = start % cols, c1 = c0, r0 = start / cols, r1 = r0;
    bool apart = true;
    for (std::size_t k = 0; k < s.group.size(); ++k) {
      const std::size_t c = s.group[k];
      c0 = std::min(c0, c % cols);
      c1 = std::max(c1, c % cols);
      r0 = std::min(r0, c / cols);
      r1 = std::max(r1, c / cols);
      each_side(cols, rows, c, [&](std::size_t b) {
        if (s.marks[b] & REMOVED) {
          if (!(s.marks[b] & GROUPED)) {
            s.mark(b, GROUPED);
            s.group.push_back(b);
          }
          return;
        }
        if (!roomy(b)) return;
        if (number(b) != piece) apart = false;
        s.around.push_back(b);
      });
    }
    if (!apart || s.around.empty()) return false;  // a join seen, or the piece emptied
    lowest_first(piece, NO_CELL);
    c0 = c0 >= MARGIN ? c0 - MARGIN : 0;
    r0 = r0 >= MARGIN ? r0 - MARGIN : 0;
    c1 = std::min(c1 + MARGIN, cols - 1);
    r1 = std::min(r1 + MARGIN, rows - 1);
    const auto inside = [&](std::size_t c) {
      const std::size_t col = c % cols, row = c / cols;
      return col >= c0 && col <= c1 && row >= r0 && row <= r1;
    };
    s.reached.assign(1, s.around[0]);
    s.mark(s.around[0], REACHED);
    for (std::size_t k = 0; k < s.reached.size(); ++k)
      each_side(cols, rows, s.reached[k], [&](std::size_t b) {
        if ((s.marks[b] & REACHED) || !inside(b) || !roomy(b)) return;
        s.mark(b, REACHED);
        s.reached.push_back(b);
      });
    bool joined = true;
    for (const std::size_t b : s.around) joined = joined && (s.marks[b] & REACHED);
    for (const std::size_t b : s.reached) s.marks[b] &= static_cast<std::uint8_t>(~REACHED);
    if (!joined) return false;  // perhaps split
  }

  // 4. The first roomy cell of every piece touched, and the order they keep.
  for (auto& [p, f] : s.firsts) {
    const std::size_t old = out.first[p];
    std::size_t now = old;
    if (old < n && (s.marks[old] & REMOVED)) now = next_first(n, old, p, roomy, number);
    f = std::min(f, now);
    if (f >= n) return false;
  }
  for (const auto& [p, f] : s.firsts) {
    const auto first_of = [&](std::uint32_t q) {
      for (const auto& [r, h] : s.firsts)
        if (r == q) return h;
      return out.first[q];
    };
    if ((p > 0 && !(first_of(p - 1) < f)) || (p + 1 < pieces && !(f < first_of(p + 1)))) return false;
  }

  // 5. The changed cells' numbers, then the tight cells beside a difference.
  s.tight.clear();
  for (const std::size_t c : s.listed) {
    if (roomy(c)) {
      if (!(s.marks[c] & ADDED)) g.piece[c] = was.piece[c];
    } else if (floor[c] == 0) {
      g.piece[c] = NONE;
    } else {
      s.mark(c, QUEUED);
      s.tight.push_back(c);
    }
  }
  for (const std::size_t c : s.differing) {
    const std::size_t col = c % cols, row = c / cols;
    for (int k = 0; k < 8; ++k) {
      const std::ptrdiff_t nc = static_cast<std::ptrdiff_t>(col) + NEIGHBOUR_DX[k];
      const std::ptrdiff_t nr = static_cast<std::ptrdiff_t>(row) + NEIGHBOUR_DY[k];
      if (nc < 0 || nr < 0 || nc >= static_cast<std::ptrdiff_t>(cols) || nr >= static_cast<std::ptrdiff_t>(rows)) continue;
      const std::size_t b = static_cast<std::size_t>(nr) * cols + static_cast<std::size_t>(nc);
      if ((s.marks[b] & (LISTED | QUEUED)) || floor[b] == 0 || roomy(b)) continue;
      s.mark(b, QUEUED);
      s.tight.push_back(b);
    }
  }
  for (const std::size_t c : s.tight) {
    const std::ptrdiff_t col = static_cast<std::ptrdiff_t>(c % cols), row = static_cast<std::ptrdiff_t>(c / cols);
    std::uint32_t best = NONE;
    for (int k = 0; k < 8; ++k) {
      const std::ptrdiff_t nc = col + NEIGHBOUR_DX[k], nr = row + NEIGHBOUR_DY[k];
      if (nc < 0 || nr < 0 || nc >= static_cast<std::ptrdiff_t>(cols) || nr >= static_cast<std::ptrdiff_t>(rows)) continue;
      if (k >= 4 && (!roomy(static_cast<std::size_t>(row) * cols + static_cast<std::size_t>(nc)) ||
                     !roomy(static_cast<std::size_t>(nr) * cols + static_cast<std::size_t>(col))))
        continue;
      const std::size_t b = static_cast<std::size_t>(nr) * cols + static_cast<std::size_t>(nc);
      if (roomy(b)) best = std::min(best, g.piece[b]);
    }
    g.piece[c] = best;
  }

  // 6. What the new numbers leave: the counts, the cells left off the floor
  // and the cells whose numbers changed.
  for (const auto& [p, f] : s.firsts) out.first[p] = f;
  out.dropped.clear();
  out.renumbered.clear();
  const auto tally = [&](std::size_t c) {
    const std::uint32_t before = was.piece[c], now = g.piece[c];
    if (floor[c] != 0 && now == NONE) out.dropped.push_back(c);
    if (before == now) return;
    out.renumbered.push_back(c);
    if (before < pieces) --out.count[before];
    if (now < pieces) ++out.count[now];
  };
  for (const std::size_t c : s.listed) tally(c);
  for (const std::size_t c : s.tight)
    if (!(s.marks[c] & LISTED)) tally(c);
  std::sort(out.dropped.begin(), out.dropped.end());
  std::sort(out.renumbered.begin(), out.renumbered.end());
  g.piece_count = pieces;
  return true;
}

}  // namespace

bool renumber_near(NavGrid& g, const NavGrid& was, std::span<const std::uint8_t> floor_before,
                   std::span<const std::uint8_t> floor, std::span<const std::size_t> changed, Renumbering& out) {
  const std::size_t n = g.size();
  if (n == 0 || !g.door.empty() || !g.flags.empty() || !was.door.empty() || !was.flags.empty() || was.cols != g.cols ||
      was.rows != g.rows || g.piece.size() != n || g.tier.size() != n || was.piece.size() != n ||
      was.tier.size() != n || floor_before.size() != n || floor.size() != n ||
      out.first.size() != was.piece_count || out.count.size() != was.piece_count)
    return false;
  thread_local RenumberScratch scratch;
  if (scratch.marks.size() < n) {
    scratch.marks.assign(n, 0);
    scratch.marked.clear();
  }
  // The tallies change only on success: kept aside in the thread's own
  // lists, which a turning turret fills every step without allocating.
  thread_local std::vector<std::size_t> first, count;
  first.assign(out.first.begin(), out.first.end());
  count.assign(out.count.begin(), out.count.end());
  const bool done = renumber(g, was, floor_before, floor, changed, out, scratch);
  scratch.clear();
  if (!done) {
    out.first.assign(first.begin(), first.end());
    out.count.assign(count.begin(), count.end());
  }
  return done;
}

}  // namespace sim::nav

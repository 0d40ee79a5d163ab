// Pieces and rooms of a walking grid by run-length union-find, and the
// breadth-first tests of whether a floor leads outside.

#include <algorithm>
#include <cstring>
#include <deque>

#include "sim/nav/nav_grid.hpp"

namespace sim {

namespace {

using nav::NEIGHBOUR_DX;
using nav::NEIGHBOUR_DY;
using nav::NONE;
using nav::NO_DOOR;

// Runs are stored row by row and left to right, with a gap between runs of one row. The binary
// search and the row-to-row sweep in number_pieces both rest on that order.
struct Run {
  std::size_t row, c0, c1;  // columns c0 ..= c1
};

// Path halving while finding; a union points the larger root at the smaller.
std::uint32_t find(std::vector<std::uint32_t>& parent, std::uint32_t x) {
  // Links lead to equal or smaller indices, so the loop ends. With 5 -> 3 -> 1, a find from 5
  // repoints 5 straight at 1.
  while (parent[x] != x) {
    parent[x] = parent[parent[x]];
    x = parent[x];
  }
  return x;
}

void unite(std::vector<std::uint32_t>& parent, std::uint32_t a, std::uint32_t b) {
  a = find(parent, a);
  b = find(parent, b);
  if (a == b) return;
  // The smaller root wins, so a set's root is its first run in row order.
  if (a < b) parent[b] = a;
  else parent[a] = b;
}

// Calls f(neighbour index, k) for the on-grid neighbours of cell c in
// neighbour order; a diagonal one only when both side cells pass `corner`.
template <class Corner, class F>
void for_neighbours(std::size_t cols, std::size_t rows, std::size_t c, Corner&& corner, F&& f) {
  // Signed, so that a step left from column 0 gives -1 and fails the range test instead of
  // wrapping.
  const std::ptrdiff_t col = static_cast<std::ptrdiff_t>(c % cols), row = static_cast<std::ptrdiff_t>(c / cols);
  for (int k = 0; k < 8; ++k) {
    const std::ptrdiff_t nc = col + NEIGHBOUR_DX[k], nr = row + NEIGHBOUR_DY[k];
    if (nc < 0 || nr < 0 || nc >= static_cast<std::ptrdiff_t>(cols) || nr >= static_cast<std::ptrdiff_t>(rows)) continue;
    // From 4 on, the neighbour tables must hold the diagonals. For a step from column 2, row 3 to
    // column 3, row 4, the side cells are (3, 3) and (2, 4).
    if (k >= 4) {
      const std::size_t side_a = static_cast<std::size_t>(row) * cols + static_cast<std::size_t>(nc);
      const std::size_t side_b = static_cast<std::size_t>(nr) * cols + static_cast<std::size_t>(col);
      if (!corner(side_a) || !corner(side_b)) continue;
    }
    f(static_cast<std::size_t>(nr) * cols + static_cast<std::size_t>(nc), k);
  }
}

}  // namespace

namespace nav {

// Labels the nonzero cells of `a`. Those also set in `b` are seeds and join into pieces; the
// others are fringe, which take a label but join nothing. `c` tells which cells a diagonal may
// pass beside. Gives one label per cell, NONE where there is none, and the number of pieces.
std::pair<std::vector<std::uint32_t>, std::uint32_t> number_pieces(std::size_t cols, std::size_t rows,
                                                                    std::span<const std::uint8_t> a,
                                                                    std::span<const std::uint8_t> b,
                                                                    std::span<const std::uint8_t> c, bool diagonal) {
  std::vector<std::uint32_t> labels(a.size(), NONE);
  const std::size_t n = cols * rows;
  if (cols == 0 || rows == 0 || a.size() != n || b.size() != n || c.size() != n) return {std::move(labels), 0};
  // Seeds and fringe cells as 0/1 bytes, so runs are found by memchr, which
  // skips long stretches far faster than a branch per cell.
  std::vector<std::uint8_t> seeds(n), fringe(n);
  for (std::size_t i = 0; i < n; ++i) {
    // Exactly 0 or 1 whatever nonzero value the masks hold, since memchr below looks for the byte
    // 1.
    seeds[i] = static_cast<std::uint8_t>(a[i] != 0 && b[i] != 0);
    fringe[i] = static_cast<std::uint8_t>(a[i] != 0 && b[i] == 0);
  }
  const auto seed = [&](std::size_t i) { return seeds[i] != 0; };

  // Runs of seed cells, row by row; row_first[r] is the first run of row r.
  std::vector<Run> runs;
  // One entry more than there are rows, so row r's runs are row_first[r] up to row_first[r + 1],
  // the last row included.
  std::vector<std::size_t> row_first(rows + 1, 0);
  for (std::size_t r = 0; r < rows; ++r) {
    row_first[r] = runs.size();
    const std::uint8_t* row = seeds.data() + r * cols;
    for (std::size_t col = 0; col < cols;) {
      // For the row 0 1 1 0 1, the first pass finds 1 at column 1 and 0 at column 3, giving the
      // run 1..2. The second finds 1 at column 4 and no 0 after it, giving 4..4 and ending the
      // row.
      const void* on = std::memchr(row + col, 1, cols - col);
      if (!on) break;
      const std::size_t c0 = static_cast<std::size_t>(static_cast<const std::uint8_t*>(on) - row);
      const void* off = std::memchr(row + c0, 0, cols - c0);
      col = off ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(off) - row) : cols;
      runs.push_back({r, c0, col - 1});
    }
  }
  row_first[rows] = runs.size();
  std::vector<std::uint32_t> parent(runs.size());
  for (std::size_t i = 0; i < parent.size(); ++i) parent[i] = static_cast<std::uint32_t>(i);

  // The run of the row below holding a column, found by binary search.
  const auto run_at = [&](std::size_t row, std::size_t col) -> std::uint32_t {
    const auto first = runs.begin() + static_cast<std::ptrdiff_t>(row_first[row]);
    const auto last = runs.begin() + static_cast<std::ptrdiff_t>(row_first[row + 1]);
    const auto it = std::partition_point(first, last, [&](const Run& run) { return run.c1 < col; });
    if (it == last || it->c0 > col) return NONE;
    return static_cast<std::uint32_t>(it - runs.begin());
  };

  for (std::size_t r = 1; r < rows; ++r) {
    // Moves forward only: a run of row r - 1 that ends left of this run also ends left of the
    // later ones.
    std::size_t below = row_first[r - 1];
    for (std::size_t i = row_first[r]; i < row_first[r + 1]; ++i) {
      const Run& run = runs[i];
      while (below < row_first[r] && runs[below].c1 < run.c0) ++below;
      // Scans with its own index and leaves `below` in place, because one wide run can touch
      // several here: 0..9 in row r - 1 joins both 0..2 and 5..6.
      for (std::size_t j = below; j < row_first[r] && runs[j].c0 <= run.c1; ++j)
        unite(parent, static_cast<std::uint32_t>(i), static_cast<std::uint32_t>(j));
      if (!diagonal) continue;
      // Testing the two ends is enough. A diagonal from further inside the run lands over another
      // of its own cells, which the overlap sweep has joined already.
      if (run.c0 > 0 && c[r * cols + run.c0 - 1] && c[(r - 1) * cols + run.c0]) {
        const std::uint32_t j = run_at(r - 1, run.c0 - 1);
        if (j != NONE) unite(parent, static_cast<std::uint32_t>(i), j);
      }
      if (run.c1 + 1 < cols && c[r * cols + run.c1 + 1] && c[(r - 1) * cols + run.c1]) {
        const std::uint32_t j = run_at(r - 1, run.c1 + 1);
        if (j != NONE) unite(parent, static_cast<std::uint32_t>(i), j);
      }
    }
  }

  std::vector<std::uint32_t> root_label(runs.size(), NONE);
  std::uint32_t count = 0;
  for (std::size_t i = 0; i < runs.size(); ++i) {
    const std::uint32_t root = find(parent, static_cast<std::uint32_t>(i));
    // Labels are handed out as roots are first met, so they run from 0 without gaps in row order
    // of each piece's first seed cell.
    if (root_label[root] == NONE) root_label[root] = count++;
    const Run& run = runs[i];
    std::fill(labels.begin() + static_cast<std::ptrdiff_t>(run.row * cols + run.c0),
              labels.begin() + static_cast<std::ptrdiff_t>(run.row * cols + run.c1 + 1), root_label[root]);
  }

  // Fringe cells take the lowest label among their seed neighbours, never from one another.
  for (std::size_t i = 0; i < n; ++i) {
    const void* next = std::memchr(fringe.data() + i, 1, n - i);
    if (!next) break;
    i = static_cast<std::size_t>(static_cast<const std::uint8_t*>(next) - fringe.data());
    // Stays NONE for a fringe cell with no seed neighbour in reach. The minimum works because NONE
    // compares above the labels.
    std::uint32_t best = NONE;
    for_neighbours(cols, rows, i, [&](std::size_t s) { return c[s] != 0; }, [&](std::size_t nb, int) {
      if (seed(nb)) best = std::min(best, labels[nb]);
    });
    labels[i] = best;
  }
  return {std::move(labels), count};
}

}  // namespace nav

// Works in an order that matters: pieces first, then rooms cut from the pieces at the doorways,
// then FLAG_OPEN spread over whole rooms, or over pieces where there are no rooms.
void NavGrid::label(std::span<const std::uint8_t> walkable, std::size_t door_count) {
  const std::size_t n = size();
  // Byte masks are computed without branches: their cells change at every
  // wall and door, where a branch per cell mispredicts.
  std::vector<std::uint8_t> wide(walkable.size(), 0);
  const std::size_t tiered = std::min(walkable.size(), tier.size());
  // Cells of tier 2 and up, or beyond the end of `tier`, stay 0: they are fringe and cannot join
  // two pieces.
  for (std::size_t i = 0; i < tiered; ++i) wide[i] = static_cast<std::uint8_t>(walkable[i] != 0 && tier[i] < 2);
  // Without diagonals nothing is lost: corners and seeds are the same cells here, so a permitted
  // diagonal already has its ends joined through a side cell.
  auto [pieces, pc] = nav::number_pieces(cols, rows, walkable, wide, wide, false);
  piece = std::move(pieces);
  piece.resize(n, NONE);
  piece_count = pc;

  if (!door.empty() && door.size() == n) {
    std::vector<std::uint8_t> room_cell(n), room_wide(n);
    for (std::size_t i = 0; i < n; ++i) {
      const bool in = piece[i] != NONE;
      room_cell[i] = static_cast<std::uint8_t>(in & (door[i] == NO_DOOR));
      // Doorway cells stay in this mask though room_cell drops them, so two room cells can join
      // diagonally between two doorway cells. That is why the room pass asks for diagonals.
      room_wide[i] = static_cast<std::uint8_t>(in & (tier[i] < 2));
    }
    auto [rooms, rc] = nav::number_pieces(cols, rows, room_cell, room_wide, room_wide, true);
    room = std::move(rooms);
    door_rooms.assign(door_count, {});
    const auto corner = [&](std::size_t s) { return room_wide[s] != 0; };
    std::deque<std::size_t> queue;
    for (std::size_t d = 0; d < n; ++d) {
      if (piece[d] == NONE || door[d] == NO_DOOR) continue;
      for_neighbours(cols, rows, d, corner, [&](std::size_t nb, int) {
        // The room_cell test shuts out doorway cells that were given a room earlier in this loop,
        // so door_rooms lists rooms that really touch the doorway.
        if (piece[nb] == NONE || !room_cell[nb] || room[nb] == NONE) return;
        if (door[d] < door_rooms.size()) {
          auto& list = door_rooms[door[d]];
          if (std::find(list.begin(), list.end(), room[nb]) == list.end()) list.push_back(room[nb]);
        }
        // The first room in neighbour order wins, and the cell is queued once to pass it on.
        if (room[d] == NONE) {
          room[d] = room[nb];
          queue.push_back(d);
        }
      });
    }
    for (auto& list : door_rooms) std::sort(list.begin(), list.end());
    while (!queue.empty()) {
      const std::size_t d = queue.front();
      queue.pop_front();
      for_neighbours(cols, rows, d, corner, [&](std::size_t nb, int) {
        // A room spreads through cells of the same door, so adjoining doorways do not leak rooms
        // into each other.
        if (piece[nb] == NONE || room[nb] != NONE || door[nb] != door[d]) return;
        room[nb] = room[d];
        queue.push_back(nb);
      });
    }
    // Floor still without a room becomes one room per cell: with rc at 5, two such cells get 5 and
    // 6, and room_count is 7. Afterwards every cell in a piece has a room.
    for (std::size_t i = 0; i < n; ++i)
      if (piece[i] != NONE && room[i] == NONE) room[i] = rc++;
    room_count = rc;
  }

  if (!flags.empty() && flags.size() == n) {
    const bool by_room = !room.empty();
    const std::vector<std::uint32_t>& group = by_room ? room : piece;
    const std::uint32_t groups = by_room ? room_count : piece_count;
    std::vector<std::uint8_t> open(groups, 0);
    for (std::size_t i = 0; i < n; ++i) {
      // Clearing and gathering must finish before flags are set, as a group's outside cell may
      // come after its other cells. The range test also keeps NONE from indexing `open`.
      flags[i] &= static_cast<std::uint8_t>(~FLAG_OPEN);
      if ((flags[i] & FLAG_OUTSIDE) && group[i] < groups) open[group[i]] = 1;
    }
    for (std::size_t i = 0; i < n; ++i)
      if (group[i] < groups && open[group[i]]) flags[i] |= FLAG_OPEN;
  }
}

namespace {

// Breadth-first over clear floor from the queued cells until `done` holds.
template <class Done>
bool spread(const NavGrid& g, std::vector<std::uint8_t>& marked, std::deque<std::size_t>& queue, Done&& done) {
  // Stricter than the labelling, which joins cells of tier 0 and 1: here a cell must be tier 0,
  // both to be entered and to be passed diagonally.
  const auto passable = [&](std::size_t c) { return g.piece[c] != NONE && g.tier[c] == 0; };
  while (!queue.empty()) {
    const std::size_t c = queue.front();
    queue.pop_front();
    // Asked as a cell leaves the queue, so a starting cell can itself be the answer.
    if (done(g.flags[c])) return true;
    for_neighbours(g.cols, g.rows, c, passable, [&](std::size_t nb, int) {
      if (marked[nb] || !passable(nb)) return;
      // Marked when queued, not when taken out, so a cell enters the queue at most once.
      marked[nb] = 1;
      queue.push_back(nb);
    });
  }
  return false;
}

}  // namespace

bool NavGrid::walks_out_from(std::span<const std::size_t> starts) const {
  const std::size_t n = size();
  if (flags.empty() || flags.size() != n) return false;
  std::vector<std::uint8_t> marked(n, 0);
  std::deque<std::size_t> queue;
  for (const std::size_t s : starts) {
    // The range test must come first, as it guards the lookups after it. Unusable starts are
    // skipped, and with none left the answer is false.
    if (s >= n || marked[s] || piece[s] == NONE || tier[s] != 0) continue;
    marked[s] = 1;
    queue.push_back(s);
  }
  // A cell flagged both outside and inside does not end the walk, but the walk may go on through
  // it.
  return spread(*this, marked, queue, [](std::uint8_t f) { return (f & FLAG_OUTSIDE) && !(f & FLAG_INSIDE); });
}

// The reverse of walks_out_from: starts from all clear outside cells at once, those also flagged
// inside among them, and looks for a cell that is inside alone.
bool NavGrid::opens_hull() const {
  const std::size_t n = size();
  if (flags.empty() || flags.size() != n) return false;
  std::vector<std::uint8_t> marked(n, 0);
  std::deque<std::size_t> queue;
  for (std::size_t c = 0; c < n; ++c) {
    if (piece[c] == NONE || tier[c] != 0 || !(flags[c] & FLAG_OUTSIDE)) continue;
    marked[c] = 1;
    queue.push_back(c);
  }
  return spread(*this, marked, queue, [](std::uint8_t f) { return (f & FLAG_INSIDE) && !(f & FLAG_OUTSIDE); });
}

}  // namespace sim

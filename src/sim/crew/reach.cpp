// Reach between the hull floor and the things the crew tend: which pieces and
// rooms of the walking grid get within arm's length of a thing, and which
// piece is the crew's home.

#include <algorithm>
#include <cmath>
#include <numbers>

#include "sim/crew/layout.hpp"
#include "sim/vehicle/vehicle.hpp"

namespace sim {
using geom::length;

namespace {

// Labels (one per cell, NONE for none) of the cells within reach of the shape,
// ascending and each once; only the shape's widened box is visited.
std::vector<std::uint32_t> labels_reaching(const NavGrid& g, std::span<const std::uint32_t> labels,
                                           const Shape& shape) {
  std::vector<std::uint32_t> out;
  if (g.cols == 0) return out;
  auto [lo, hi] = shape.bounds();
  // The first index rounds down and the last rounds up, both held inside the grid; negative or NaN
  // input gives 0. With 0.5 m cells from origin 0, a widened box from 1.2 to 2.6 covers cells 2 to
  // 6.
  auto first = [](double v) { return v > 0.0 ? static_cast<std::size_t>(std::floor(v)) : std::size_t{0}; };
  auto last = [](double v, std::size_t n) {
    if (!(v > 0.0)) return std::size_t{0};
    double c = std::ceil(v);
    double top = n == 0 ? 0.0 : static_cast<double>(n - 1);
    return static_cast<std::size_t>(c < top ? c : top);
  };
  const std::size_t c0 = first((lo.x - crew::REACH - g.origin.x) / g.cell);
  const std::size_t c1 = last((hi.x + crew::REACH - g.origin.x) / g.cell, g.cols);
  const std::size_t r0 = first((lo.y - crew::REACH - g.origin.y) / g.cell);
  const std::size_t r1 = last((hi.y + crew::REACH - g.origin.y) / g.cell, g.rows);
  // A box beyond the far edge ends up with first above last. One before the near edge still visits
  // cell 0, where the distance test decides.
  if (c0 > c1 || r0 > r1 || g.rows == 0) return out;
  for (std::size_t r = r0; r <= r1; ++r)
    for (std::size_t c = c0; c <= c1; ++c) {
      const std::size_t i = r * g.cols + c;
      const std::uint32_t label = i < labels.size() ? labels[i] : nav::NONE;
      // A label already found skips the distance measurement, so large pieces cost little once
      // reached.
      if (label == nav::NONE || std::find(out.begin(), out.end(), label) != out.end()) continue;
      if (shape.distance(g.centre(i)) <= crew::REACH) out.push_back(label);
    }
  std::sort(out.begin(), out.end());
  return out;
}

const std::vector<std::uint32_t>* stored(const std::vector<std::pair<Thing, std::vector<std::uint32_t>>>& list,
                                         const Thing& t) {
  for (const auto& [thing, labels] : list)
    if (thing == t) return &labels;
  return nullptr;
}

// Ties go to the lowest index; none when every count is zero.
std::optional<std::uint32_t> most(std::span<const std::size_t> counts) {
  std::optional<std::uint32_t> best;
  for (std::size_t p = 0; p < counts.size(); ++p)
    if (counts[p] > 0 && (!best || counts[p] > counts[*best])) best = static_cast<std::uint32_t>(p);
  return best;
}

}  // namespace

std::vector<std::uint32_t> crew::components_reaching(const NavGrid& grid, const Shape& shape) {
  return labels_reaching(grid, grid.piece, shape);
}

// Prefers the list stored for the thing and otherwise measures its shape against the hull grid. A
// thing without a shape is reached from nowhere.
std::vector<std::uint32_t> CrewLayout::reaching(const Vehicle& v, const Thing& t) const {
  if (const auto* list = stored(reach, t)) return *list;
  if (auto s = crew::shape(v, t)) return crew::components_reaching(hull, *s);
  return {};
}

bool CrewLayout::reaches(const Vehicle& v, std::uint32_t piece, const Thing& t) const {
  const auto* list = stored(reach, t);
  // Declared outside the branch because list may point to it until the search below.
  std::vector<std::uint32_t> computed;
  if (!list) {
    computed = reaching(v, t);
    list = &computed;
  }
  return std::find(list->begin(), list->end(), piece) != list->end();
}

std::vector<std::uint32_t> CrewLayout::rooms_reaching(const Vehicle& v, const Thing& t) const {
  if (const auto* list = stored(rooms, t)) return *list;
  auto s = crew::shape(v, t);
  if (!s) return {};
  // Without room labels, each piece counts as one room.
  return labels_reaching(hull, hull.room.empty() ? hull.piece : hull.room, *s);
}

std::optional<std::uint32_t> CrewLayout::largest_component() const {
  std::vector<std::size_t> counts(hull.piece_count, 0);
  for (std::uint32_t p : hull.piece)
    if (p < counts.size()) ++counts[p];
  return most(counts);
}

// In an open layout the piece with the most open cells wins, not the largest: 12 cells with 9 open
// beat 40 with 5 open. With no open cell it falls back to the largest piece.
std::optional<std::uint32_t> CrewLayout::home_component() const {
  if (!open) return largest_component();
  std::vector<std::size_t> counts(hull.piece_count, 0);
  for (std::size_t c = 0; c < hull.piece.size(); ++c)
    if (hull.piece[c] < counts.size() && c < hull.flags.size() && (hull.flags[c] & NavGrid::FLAG_OPEN))
      ++counts[hull.piece[c]];
  if (auto best = most(counts)) return best;
  return largest_component();
}

std::optional<std::uint32_t> CrewLayout::component_at(Vec2 p) const {
  std::size_t c = hull.nearest_floor(p, 0.3);
  if (c == nav::NO_CELL || !hull.is_floor(c)) return std::nullopt;
  return hull.piece[c];
}

// Mean of the cell centres of one piece, or of all labelled cells when none is given; (0, 0) if
// nothing matches. On a bent piece the mean can lie off the floor, so use it as a target, not as a
// standing place.
Vec2 CrewLayout::floor_centre(std::optional<std::uint32_t> piece) const {
  Vec2 sum;
  std::size_t n = 0;
  if (hull.cols == 0) return sum;
  for (std::size_t c = 0; c < hull.piece.size(); ++c) {
    if (hull.piece[c] == nav::NONE || (piece && hull.piece[c] != *piece)) continue;
    sum += hull.centre(c);
    ++n;
  }
  return n == 0 ? Vec2{} : sum * (1.0 / static_cast<double>(n));
}

// The pointer refers into floors and is valid only while that list is unchanged.
const TurretFloor* CrewLayout::crewed_floor(std::size_t mount) const {
  for (const TurretFloor& f : floors)
    if (f.mount == mount && f.crewed) return &f;
  return nullptr;
}

// Instead of turning the turret, turns the point back by each sampled traverse angle and tests it
// in the turret's own frame. Floors without crew are ignored.
bool CrewLayout::swept_by_turret(const Vehicle& v, Vec2 p) const {
  constexpr double pi = std::numbers::pi, step = std::numbers::pi / 36.0;  // 5 degrees
  for (const TurretFloor& f : floors) {
    if (!f.crewed) continue;
    const CompiledMount& m = v.mounts[f.mount];
    if (length(p - m.pivot) > f.radius + 0.1) continue;
    double from = -pi, to = pi;
    if (!m.traverse.full_circle) {
      from = m.traverse.centre - m.traverse.room_neg;
      to = m.traverse.centre + m.traverse.room_pos;
    }
    const double span = to - from;
    // Steps are at most 5 degrees: a 12 degree arc takes 3 steps of 4 degrees, hence 4 angles with
    // both ends. An empty or NaN span still gets one step, which keeps the division by n valid.
    double steps = span > 0.0 ? std::ceil(span / step) : 1.0;
    if (!(steps >= 1.0)) steps = 1.0;
    const std::size_t n = static_cast<std::size_t>(steps);
    for (std::size_t k = 0; k <= n; ++k) {
      // The last angle is computed directly so that rounding cannot stop short of the traverse
      // limit.
      const double a = k == n ? from + span : from + static_cast<double>(k) * span / static_cast<double>(n);
      const Vec2 q = (p - m.pivot).rotated(-a);
      if ((f.outline.size() >= 3 && geom::point_in_outline(q, f.outline)) || f.room_at(q) < 0.125) return true;
    }
  }
  return false;
}

}  // namespace sim

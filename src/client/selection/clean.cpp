/*
 * Removes point-like and repeated lines and arcs from one scope's drawing and takes the references
 * to them along. clean builds a map from old to kept index for lines and for arcs, and from these
 * a list of id pairs. The pairs go through rename_ids into the sketch's constraints and
 * dimensions, while the maps go through follow into the selection. Everything is worked out on new
 * lists first, so a drawing with nothing to remove is left unwritten.
 */
#include "client/selection/clean.hpp"

#include <cmath>
#include <cstdint>
#include <utility>

#include "client/selection/geometry.hpp"
#include "client/selection/paint.hpp"
#include "client/sketch/scope.hpp"
#include "sim/design/design.hpp"

namespace client::select {

using sim::Vec2;

namespace {

// Where each old line or arc went: none when dropped, else its survivor's index.
using Survivors = std::vector<std::optional<std::size_t>>;

// One lookup, not a chain: with the pairs (5, 3) and (3, 1), id 5 becomes 3 and not 1. An id that
// is not listed comes back unchanged.
std::uint32_t renamed(std::uint32_t id, const std::vector<std::pair<std::uint32_t, std::uint32_t>>& ids) {
  for (const auto& [from, to] : ids)
    if (from == id) return to;
  return id;
}

void rename_point(sim::PointRef& p, const std::vector<std::pair<std::uint32_t, std::uint32_t>>& ids) {
  std::visit(
      [&](auto& v) {
        // Decided at compile time: a kind of point with an id member is renamed, and one without
        // it has nothing to rewrite.
        if constexpr (requires { v.id; }) v.id = renamed(v.id, ids);
      },
      p.value);
}

void rename_line(sim::LineRef& l, const std::vector<std::pair<std::uint32_t, std::uint32_t>>& ids) {
  // Other kinds of line reference are left as they are.
  if (auto* line = std::get_if<sim::LineRef::Line>(&l.value)) line->id = renamed(line->id, ids);
}

}  // namespace

void rename_ids(sim::Sketch& sketch, const std::vector<std::pair<std::uint32_t, std::uint32_t>>& ids) {
  using C = sim::Constraint;
  using M = sim::Measure;
  const auto id = [&](std::uint32_t& v) { v = renamed(v, ids); };
  const auto point = [&](sim::PointRef& p) { rename_point(p, ids); };
  const auto line = [&](sim::LineRef& l) { rename_line(l, ids); };
  // The branches sort constraints by what they hold: point references, line references or bare
  // ids. There is no final else, so a new kind that holds ids needs its own branch; without one it
  // would compile and keep its old ids.
  for (sim::Constraint& c : sketch.constraints)
    std::visit(
        [&](auto& k) {
          using T = std::decay_t<decltype(k)>;
          if constexpr (std::is_same_v<T, C::Horizontal> || std::is_same_v<T, C::Vertical> ||
                        std::is_same_v<T, C::Coincident>) {
            point(k.a), point(k.b);
          } else if constexpr (std::is_same_v<T, C::Parallel> || std::is_same_v<T, C::Perpendicular>) {
            line(k.a), line(k.b);
          } else if constexpr (std::is_same_v<T, C::EqualLength> || std::is_same_v<T, C::EqualRadius> ||
                               std::is_same_v<T, C::Tangent> || std::is_same_v<T, C::Concentric>) {
            id(k.a), id(k.b);
          } else if constexpr (std::is_same_v<T, C::OnLine>) {
            point(k.point), line(k.line);
          } else if constexpr (std::is_same_v<T, C::OnCircle>) {
            point(k.point), id(k.arc);
          } else if constexpr (std::is_same_v<T, C::Midpoint>) {
            point(k.point), id(k.line);
          } else if constexpr (std::is_same_v<T, C::Fix>) {
            point(k.point);
          } else if constexpr (std::is_same_v<T, C::Symmetric>) {
            point(k.a), point(k.b), line(k.axis);
          }
        },
        c.value);
  for (sim::Dimension& d : sketch.dimensions)
    std::visit(
        [&](auto& k) {
          using T = std::decay_t<decltype(k)>;
          if constexpr (std::is_same_v<T, M::Length>) {
            id(k.line);
          } else if constexpr (std::is_same_v<T, M::Distance> || std::is_same_v<T, M::HorizontalDistance> ||
                               std::is_same_v<T, M::VerticalDistance>) {
            point(k.a), point(k.b);
          } else if constexpr (std::is_same_v<T, M::PointLine>) {
            point(k.point), line(k.line);
          } else if constexpr (std::is_same_v<T, M::Angle>) {
            id(k.a), id(k.b);
          } else {
            // Any measure not named above is taken to be about one arc; a new kind without an arc
            // member fails to compile here.
            id(k.arc);
          }
        },
        d.measure.value);
}

namespace {

// The selection's indices through the survivors: gone entries dropped,
// repeats after the first dropped.
void follow(std::vector<std::size_t>& list, const Survivors& survivors) {
  // With old indices 0 and 2 both surviving as 0, and 3 as 1, the list {0, 2, 3} becomes {0, 1}.
  // The order of first appearance is kept.
  std::vector<std::size_t> out;
  for (const std::size_t i : list) {
    // The range test comes first, so an index past the old list is dropped instead of being looked
    // up.
    if (i >= survivors.size() || !survivors[i]) continue;
    if (!holds(out, *survivors[i])) out.push_back(*survivors[i]);
  }
  list = std::move(out);
}

}  // namespace

bool clean(sim::Blueprint& design, Scope scope, Selection& selection) {
  const auto owner = drawing_in(design, scope);
  if (!owner) return false;
  // These refer to the design's own lists, so everything that reads the old lines and arcs has to
  // happen before the kept ones are moved in below.
  const std::vector<sim::StructLine>& lines = *owner->lines;
  const std::vector<sim::StructArc>& arcs = *owner->arcs;

  std::vector<sim::StructLine> kept_lines;
  Survivors line_map(lines.size());
  for (std::size_t i = 0; i < lines.size(); ++i) {
    // Ends are compared after quantising, so lines that differ by less than the rounding can tell
    // apart count as the same.
    const auto a = quantise(lines[i].a), b = quantise(lines[i].b);
    if (a == b) continue;
    for (std::size_t k = 0; k < kept_lines.size() && !line_map[i]; ++k) {
      const auto ka = quantise(kept_lines[k].a), kb = quantise(kept_lines[k].b);
      // Direction does not matter. For the lines A-B, B-B, B-A the map becomes 0, none, 0 and one
      // line is kept.
      if ((ka == a && kb == b) || (ka == b && kb == a)) line_map[i] = k;
    }
    if (line_map[i]) continue;
    // Taken before the push, when the size is still the index the new entry will get.
    line_map[i] = kept_lines.size();
    kept_lines.push_back(lines[i]);
  }
  std::vector<sim::StructArc> kept_arcs;
  Survivors arc_map(arcs.size());
  for (std::size_t i = 0; i < arcs.size(); ++i) {
    if (!arc_long_enough(arcs[i])) continue;
    for (std::size_t k = 0; k < kept_arcs.size() && !arc_map[i]; ++k)
      if (same_arc(kept_arcs[k], arcs[i])) arc_map[i] = k;
    if (arc_map[i]) continue;
    arc_map[i] = kept_arcs.size();
    kept_arcs.push_back(arcs[i]);
  }
  // Entries leave the kept lists only by being dropped or merged, so equal sizes mean that nothing
  // changed.
  if (kept_lines.size() == lines.size() && kept_arcs.size() == arcs.size()) return false;

  // Line and arc pairs share one list and the lookup does not tell them apart, so within a drawing
  // an id must not stand for both a line and an arc.
  std::vector<std::pair<std::uint32_t, std::uint32_t>> ids;
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (line_map[i] && lines[i].id != kept_lines[*line_map[i]].id) ids.push_back({lines[i].id, kept_lines[*line_map[i]].id});
  for (std::size_t i = 0; i < arcs.size(); ++i)
    if (arc_map[i] && arcs[i].id != kept_arcs[*arc_map[i]].id) ids.push_back({arcs[i].id, kept_arcs[*arc_map[i]].id});

  *owner->lines = std::move(kept_lines);
  *owner->arcs = std::move(kept_arcs);

  // Built from the kept pieces, because the marks have to be judged against the faces that remain.
  // Face 0 is the outside, so marks located there go before the rest are thinned.
  const sim::Arrangement arr = arrangement_of(*owner->lines, *owner->arcs);
  std::erase_if(*owner->paints, [&](const sim::PaintMark& m) { return arr.locate(m.at) == 0; });
  *owner->paints = select::dedupe_marks(*owner->paints, arr);

  // The turret index can be used directly: a scope the design does not hold has already returned
  // at the top.
  sim::Sketch& sketch = scope.is_hull() ? design.sketch : design.turrets[*scope.turret].sketch;
  if (!ids.empty()) rename_ids(sketch, ids);

  follow(selection.lines, line_map);
  follow(selection.arcs, arc_map);
  return true;
}

}  // namespace client::select

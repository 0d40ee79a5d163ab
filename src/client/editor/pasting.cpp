// Pasting a clipboard record into the scope being edited: the copies and
// their maps, the drawing with fresh ids and no duplicates, the sketch items
// among the pasted pieces, the pasted paint, then the parts step
// (paste_parts.cpp) and one commit. Duplicating pastes a fresh record one
// small step away.
#include "client/selection/paste.hpp"

#include <algorithm>
#include <cmath>
#include <set>

#include <fmt/format.h>

#include "client/editor/editor_state.hpp"
#include "client/selection/clean.hpp"
#include "client/selection/geometry.hpp"
#include "client/selection/paint.hpp"
#include "client/sketch/analysis.hpp"
#include "client/sketch/scope.hpp"
#include "client/sketch/settling.hpp"
#include "client/sketch/sketch.hpp"
#include "sim/core/maths.hpp"
#include "sim/design/design.hpp"

namespace client {

using sim::Vec2;

namespace {

using IdMap = std::vector<std::pair<std::uint32_t, std::uint32_t>>;
using EndKeys = std::pair<std::pair<std::int64_t, std::int64_t>, std::pair<std::int64_t, std::int64_t>>;

// True if every piece named was really added by this copy. A piece dropped as a duplicate has no
// entry, so whatever refers to it is not copied.
bool all_mapped(const std::vector<std::uint32_t>& pieces, const IdMap& ids) {
  return std::all_of(pieces.begin(), pieces.end(), [&](std::uint32_t id) {
    return std::any_of(ids.begin(), ids.end(), [&](const auto& e) { return e.first == id; });
  });
}

// The ends are put in order, so a line drawn from b to a has the same key as one from a to b.
EndKeys end_keys(const sim::StructLine& l) {
  auto a = quantise(l.a), b = quantise(l.b);
  if (b < a) std::swap(a, b);
  return {a, b};
}

}  // namespace

// Builds the paste in a copy of the design and commits it once at the end, so an early return
// leaves the design untouched. None means nothing was pasted; a report with only left_out set
// means the clipboard held just parts that don't belong in this scope.
std::optional<PasteReport> EditorState::paste_clip(const Clipboard& clip, Vec2 target) {
  if (part_drag || sel_drag) return std::nullopt;
  // The copies' maps: the main copy puts the anchor on the target in the
  // scope's frame; the mirror copy follows it with the scope's mirror.
  double c = 1.0, s = 0.0, v = 1.0;
  Vec2 p;
  // In a turret the map must undo the mount's pivot, rest angle and mirroring. Without a mount the
  // identity values stand.
  if (!scope.is_hull() && mount && *mount < design.mounts.size()) {
    const sim::Mount& m = design.mounts[*mount];
    c = sim::maths::cos(m.rest_angle);
    s = sim::maths::sin(m.rest_angle);
    v = m.mirrored ? -1.0 : 1.0;
    p = m.pivot;
  }
  const Vec2 shift = target - clip.anchor - p;
  // Shifts first, then turns back by the rest angle, then flips y if mirrored; the offset is the
  // shift put through that same turn and flip. In the hull, with anchor (1, 1) and target (3, 2),
  // the point (1.5, 1) goes to (3.5, 2).
  const Affine main{{c, -v * s}, {s, v * c}, {c * shift.x + s * shift.y, -v * s * shift.x + v * c * shift.y}};
  std::vector<Affine> maps{main};
  // The same map with y negated in its result: the point that went to (3.5, 2) goes to (3.5, -2).
  if (symmetry)
    maps.push_back({{main.x_axis.x, -main.x_axis.y}, {main.y_axis.x, -main.y_axis.y}, {main.offset.x, -main.offset.y}});

  sim::Blueprint work = design;
  const auto owner = drawing_in(work, scope);
  if (!owner) return std::nullopt;
  Selection picked;
  picked.scope = scope;
  PasteReport report;
  std::vector<sim::StructLine>& lines = *owner->lines;
  std::vector<sim::StructArc>& arcs = *owner->arcs;
  const std::size_t line_count = lines.size(), arc_count = arcs.size();
  // Lines and arcs draw ids from one sequence, so the first new id is one above the highest in
  // either list, or 1 in an empty drawing.
  std::uint32_t next_id = 0;
  for (const sim::StructLine& l : lines) next_id = std::max(next_id, l.id);
  for (const sim::StructArc& a : arcs) next_id = std::max(next_id, a.id);
  ++next_id;
  std::vector<select::Source> sources = select::sources_of(scope_hull());
  std::vector<sim::PaintMark> marks = *owner->paints;
  std::set<EndKeys> drawn;
  for (const sim::StructLine& l : lines) drawn.insert(end_keys(l));
  sim::Sketch added;

  for (std::size_t k = 0; k < maps.size(); ++k) {
    const Affine& t = maps[k];
    // The map without its offset, for values that are directions or distances and not places.
    const auto linear = [&](Vec2 w) { return t.x_axis * w.x + t.y_axis * w.y; };
    // Holds the whole copy, duplicates included, because the faces found below need closed
    // outlines even where an edge was already drawn.
    std::vector<sim::StructLine> moved_lines;
    for (sim::StructLine l : clip.lines) {
      l.a = t.apply(l.a);
      l.b = t.apply(l.b);
      moved_lines.push_back(l);
    }
    std::vector<sim::StructArc> moved_arcs;
    for (const sim::StructArc& a : clip.arcs) moved_arcs.push_back(select::transform_arc(a, t));
    IdMap ids;
    for (sim::StructLine l : moved_lines) {
      // A line whose ends fall on the same quantised point has no length left.
      if (quantise(l.a) == quantise(l.b)) continue;
      // The insert both tests and records. A line from (0, 1) to (0, -1) has itself as mirror
      // image, so the mirror pass drops it here.
      if (!drawn.insert(end_keys(l)).second) continue;
      ids.emplace_back(l.id, next_id);
      l.id = next_id++;
      lines.push_back(l);
      if (k == 0) {
        picked.lines.push_back(lines.size() - 1);
        ++report.pieces;
      }
    }
    for (sim::StructArc a : moved_arcs) {
      if (!select::arc_long_enough(a)) continue;
      if (std::any_of(arcs.begin(), arcs.end(), [&](const sim::StructArc& b) { return select::same_arc(b, a); }))
        continue;
      ids.emplace_back(a.id, next_id);
      a.id = next_id++;
      arcs.push_back(a);
      if (k == 0) {
        picked.arcs.push_back(arcs.size() - 1);
        ++report.pieces;
      }
    }
    sim::Sketch copied;
    for (const sim::Constraint& con : clip.constraints)
      if (all_mapped(con.pieces(), ids)) copied.constraints.push_back(con);
    for (sim::Dimension d : clip.dimensions)
      if (all_mapped(d.measure.pieces(), ids)) {
        // A label is kept relative to its dimension, so it is turned and flipped but not shifted.
        d.label = linear(d.label);
        copied.dimensions.push_back(std::move(d));
      }
    // Must follow the two filters above, which look the pieces up by their clipboard ids.
    select::rename_ids(copied, ids);
    for (sim::Constraint& con : copied.constraints) added.constraints.push_back(std::move(con));
    for (sim::Dimension& d : copied.dimensions) added.dimensions.push_back(std::move(d));
    // The copy's own faces, painted by the last of its marks in each.
    std::vector<sim::PaintMark> copy_marks;
    for (const sim::PaintMark& m : clip.paints) copy_marks.push_back({t.apply(m.at), m.material});
    const sim::Arrangement faces = select::arrangement_of(moved_lines, moved_arcs);
    // A face that no mark falls in keeps material 0.
    std::vector<sim::MaterialId> material(faces.faces.size(), sim::MaterialId{0});
    for (const sim::PaintMark& m : copy_marks)
      if (const sim::FaceId f = faces.locate(m.at); f < material.size()) material[f] = m.material;
    for (select::Source& src : select::sources_of(
             faces, [&](std::size_t f) { return f < material.size() ? material[f] : sim::MaterialId{0}; }, 1))
      sources.push_back(std::move(src));
    marks.insert(marks.end(), copy_marks.begin(), copy_marks.end());
  }
  // If no piece was added the faces are unchanged, and the paint already there is left as it is.
  if (lines.size() != line_count || arcs.size() != arc_count)
    *owner->paints = select::transfer_paint(sources, lines, arcs, marks);

  // The sketch items among the pasted pieces, less what cannot hold or is implied.
  if (!added.empty()) {
    sim::Sketch& sketch = scope.is_hull() ? work.sketch : work.turrets[*scope.turret].sketch;
    // New items start at these indices; the older ones before them are not removed below, even if
    // they have a problem.
    const std::size_t c0 = sketch.constraints.size(), d0 = sketch.dimensions.size();
    for (sim::Constraint& con : added.constraints) sketch.constraints.push_back(std::move(con));
    for (sim::Dimension& d : added.dimensions) sketch.dimensions.push_back(std::move(d));
    const sketch::ScopePieces pieces{lines, arcs};
    const auto values = sketching::dimension_values(work, scope);
    // Judged with old and new items together, since a pasted item may clash with one already
    // there.
    const sketch::Analysis problems = sketch::analyse(pieces, sketch, values);
    std::vector<sketch::Source> fresh;
    for (std::size_t i = c0; i < sketch.constraints.size(); ++i)
      fresh.push_back(sketch::Source::constraint(static_cast<std::uint32_t>(i)));
    for (std::size_t j = d0; j < sketch.dimensions.size(); ++j)
      fresh.push_back(sketch::Source::dimension(static_cast<std::uint32_t>(j)));
    const auto implied = sketch::implied_last(pieces, sketch, sketching::options(values), fresh);
    const auto listed = [&](sketch::Source src) { return std::find(implied.begin(), implied.end(), src) != implied.end(); };
    // Runs from the back because the messages and the implied list use the indices from before any
    // removal. With d0 = 3 and five dimensions it checks 4, then 3, and erasing 4 doesn't shift 3.
    for (std::size_t j = sketch.dimensions.size(); j-- > d0;)
      if ((j < problems.dimension_messages.size() && problems.dimension_messages[j]) ||
          listed(sketch::Source::dimension(static_cast<std::uint32_t>(j))))
        sketch.dimensions.erase(sketch.dimensions.begin() + static_cast<std::ptrdiff_t>(j));
    // The constraints' indices are unaffected by the dimensions just erased, so the same findings
    // still apply.
    for (std::size_t i = sketch.constraints.size(); i-- > c0;)
      if ((i < problems.constraint_messages.size() && problems.constraint_messages[i]) ||
          listed(sketch::Source::constraint(static_cast<std::uint32_t>(i))))
        sketch.constraints.erase(sketch.constraints.begin() + static_cast<std::ptrdiff_t>(i));
  }

  paste_parts(work, clip, maps, picked, report);

  // The selection is set after the commit, because its indices point at pieces and parts that
  // exist only in the new design.
  if (report.pieces + report.parts > 0) {
    commit(std::move(work));
    clear_selection();
    set_selection(std::move(picked));
    return report;
  }
  if (report.left_out > 0) return report;
  return std::nullopt;
}

// Pastes a fresh record of the selection without any stored clipboard, a little to +x and -y so
// that the copy doesn't cover the original.
std::optional<PasteReport> EditorState::duplicate_selection() {
  const auto clip = clip_of_selection();
  if (!clip) return std::nullopt;
  // A grid step below 0.1 is used as it is, so 0.05 moves the copy by one step; a step of 0.25, or
  // none, gives 0.1.
  const double d = grid_step > 0.0 && grid_step < 0.1 ? grid_step : 0.1;
  return paste_clip(*clip, clip->anchor + Vec2{d, -d});
}

}  // namespace client

// The editor's sketch operations: re-solving an edited design's sketch,
// keeping the selected corners on their pieces while the drawing moves,
// and the one way new constraints and dimensions enter a sketch.
#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "client/editor/editor_state.hpp"
#include "client/sketch/analysis.hpp"
#include "client/sketch/expr.hpp"
#include "client/sketch/scope.hpp"
#include "client/sketch/settling.hpp"
#include "client/sketch/sketch.hpp"
#include "client/sketch/topology.hpp"

namespace client {

using sim::Vec2;

// The design is taken by value and solved in place, so the caller's copy is unaffected. No value
// means that the solver refused the edit.
std::optional<sim::Blueprint> EditorState::settle_edit(Scope scope, const sim::Blueprint& before,
                                                       const sim::Blueprint* wanted, sim::Blueprint design) {
  if (!sketching::settle_in(design, scope, before, wanted)) return std::nullopt;
  return design;
}

// Selected corners are stored as positions, so they would be left behind when a solve moves the
// drawing. Each is looked up in the old drawing and given the place of the same piece end in the
// new one.
Selection EditorState::followed_selection(const Selection& selection, const sim::Blueprint& before,
                                          const sim::Blueprint& after) {
  Selection out = selection;
  const auto was = drawing_in(before, selection.scope);
  const auto now = drawing_in(after, selection.scope);
  // Pieces are paired by index, which makes sense only if neither list has changed in length.
  // Otherwise the selection is returned as it was.
  if (!was || !now || was->lines->size() != now->lines->size() || was->arcs->size() != now->arcs->size()) return out;
  const auto near = [](Vec2 a, Vec2 b) { return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y)) <= 1e-4; };
  for (Vec2& p : out.nodes) {
    const auto follow = [&]() -> std::optional<Vec2> {
      for (std::size_t i = 0; i < was->lines->size(); ++i) {
        const sim::StructLine& l = (*was->lines)[i];
        if (near(l.a, p)) return (*now->lines)[i].a;
        if (near(l.b, p)) return (*now->lines)[i].b;
      }
      for (std::size_t i = 0; i < was->arcs->size(); ++i) {
        const sim::StructArc& a = (*was->arcs)[i];
        if (a.is_full_circle()) continue;
        if (near(sketch::arc_start(a), p)) return sketch::arc_start((*now->arcs)[i]);
        if (near(sketch::arc_end(a), p)) return sketch::arc_end((*now->arcs)[i]);
      }
      return std::nullopt;
    };
    // A position that was on no corner stays where it is.
    if (const auto q = follow()) p = *q;
  }
  return out;
}

// Appends the items, solves, removes the new ones that turn out redundant, then commits. It
// returns how many were kept; on any failure nothing is committed.
sim::Result<std::size_t> EditorState::install_items(sim::Blueprint next, std::vector<sim::Constraint> constraints,
                                                    std::vector<sim::Dimension> dimensions) {
  const auto fail = [](std::string s) { return sim::Result<std::size_t>(std::unexpect, std::move(s)); };
  if (part_drag || sel_drag || resize_drag) return fail("Finish the drag first");
  const auto drawing = drawing_in(next, scope);
  if (!drawing) return fail("Nothing to constrain here");
  // Indexes the turret without a check of its own, so it relies on the drawing having been found
  // for this scope above.
  const auto sketch_of = [&](sim::Blueprint& d) -> sim::Sketch& {
    return scope.is_hull() ? d.sketch : d.turrets[*scope.turret].sketch;
  };
  // The old counts mark the border between what was there and what is added: an index at or past
  // them belongs to a new item.
  const std::size_t c0 = sketch_of(next).constraints.size(), d0 = sketch_of(next).dimensions.size();
  {
    sim::Sketch& sk = sketch_of(next);
    for (sim::Constraint& c : constraints) sk.constraints.push_back(std::move(c));
    for (sim::Dimension& d : dimensions) sk.dimensions.push_back(std::move(d));
    sketch::prune({*drawing->lines, *drawing->arcs}, sk);
  }
  // The solver alters the design in place, so the state it starts from has to be a separate copy.
  const sim::Blueprint before = next;
  if (const auto settled = sketching::settle_in(next, scope, before); !settled) {
    // The items already there that the new ones cannot stand with: each
    // left out in turn, and kept out while the rest still refuses them, so
    // that what is named is the set in conflict, not every item the failed
    // solve left off (a rectangle's whole sketch, cut off the status line).
    const sim::Sketch& sk = sketch_of(next);
    // Pruning can have shortened the lists, so the border is held within their present size.
    const std::size_t c1 = std::min(c0, sk.constraints.size()), d1 = std::min(d0, sk.dimensions.size());
    // Tells whether the new items still cannot be solved together with just the old items in the
    // given list.
    const auto refuses = [&](const std::vector<sketch::Source>& kept) {
      sim::Blueprint trial = next;
      sim::Sketch& t = sketch_of(trial);
      const auto held = [&](sketch::Source::Kind kind, std::size_t i, std::size_t old) {
        // New items always stay in the trial; an old one stays only if it is listed.
        return i >= old || std::ranges::find(kept, sketch::Source{kind, static_cast<std::uint32_t>(i)}) != kept.end();
      };
      std::vector<sim::Constraint> constraints;
      for (std::size_t i = 0; i < t.constraints.size(); ++i)
        if (held(sketch::Source::Kind::Constraint, i, c1)) constraints.push_back(t.constraints[i]);
      std::vector<sim::Dimension> dimensions;
      for (std::size_t j = 0; j < t.dimensions.size(); ++j)
        if (held(sketch::Source::Kind::Dimension, j, d1)) dimensions.push_back(t.dimensions[j]);
      t.constraints = std::move(constraints);
      t.dimensions = std::move(dimensions);
      const sim::Blueprint start = trial;
      return !sketching::settle_in(trial, scope, start);
    };
    // The items the failed solve left off first (most of a sketch stands
    // apart from the edit), else every item already there.
    std::vector<sketch::Source> conflict;
    for (const sketch::Source& item : settled.error())
      if ((item.kind == sketch::Source::Kind::Constraint && item.index < c1) ||
          (item.kind == sketch::Source::Kind::Dimension && item.index < d1))
        conflict.push_back(item);
    // The items the solver named may not be enough to cause the failure on their own. The search
    // then starts again from every old item.
    if (!refuses(conflict)) {
      conflict.clear();
      for (std::uint32_t i = 0; i < c1; ++i) conflict.push_back(sketch::Source::constraint(i));
      for (std::uint32_t j = 0; j < d1; ++j) conflict.push_back(sketch::Source::dimension(j));
    }
    // Each item is left out once, and stays out if the failure remains without it. With A, B and C
    // where only B clashes, C goes, B stays because the solve works without it, then A goes. Going
    // backwards keeps the positions still to be visited in place.
    for (std::size_t k = conflict.size(); k-- > 0;) {
      std::vector<sketch::Source> without = conflict;
      without.erase(without.begin() + static_cast<std::ptrdiff_t>(k));
      if (refuses(without)) conflict = std::move(without);
    }
    // If even the full list does not bring the failure back, no item can be blamed, and the
    // general message is used.
    if (!refuses(conflict)) conflict.clear();
    const std::vector<std::string> names = sketching::item_names(sk, conflict);
    if (names.empty()) return fail("Cannot add: it contradicts the constraints and dimensions already there");
    return fail(fmt::format("Cannot add: it contradicts {}", fmt::join(names, ", ")));
  }
  sim::Sketch& sk = sketch_of(next);
  // The drawing is read again because the solve may have moved its pieces.
  const auto now = drawing_in(std::as_const(next), scope);
  const sketch::ScopePieces pieces{*now->lines, *now->arcs};
  const auto values = sketching::options(sketching::dimension_values(next, scope));
  std::vector<sketch::Source> fresh;
  bool any_constraint = false;
  for (std::size_t i = c0; i < sk.constraints.size(); ++i) {
    fresh.push_back(sketch::Source::constraint(static_cast<std::uint32_t>(i)));
    any_constraint = true;
  }
  for (std::size_t j = d0; j < sk.dimensions.size(); ++j)
    fresh.push_back(sketch::Source::dimension(static_cast<std::uint32_t>(j)));
  // Nothing is left past the old counts, so the added items did not survive as separate entries.
  if (fresh.empty()) return fail("That is already there");
  // Only the new items are put forward as candidates, so older ones do not give way to them.
  const auto implied = sketch::implied_last(pieces, sk, values, fresh);
  std::size_t removed = 0;
  // Removal runs from the back so that erasing one item does not shift those still to be erased,
  // which holds as long as each kind is listed in rising index order. The comparisons with the old
  // counts protect existing items.
  for (std::size_t k = implied.size(); k-- > 0;) {
    const sketch::Source& s = implied[k];
    if (s.kind == sketch::Source::Kind::Constraint && s.index >= c0 && s.index < sk.constraints.size()) {
      sk.constraints.erase(sk.constraints.begin() + s.index);
      ++removed;
    } else if (s.kind == sketch::Source::Kind::Dimension && s.index >= d0 && s.index < sk.dimensions.size()) {
      sk.dimensions.erase(sk.dimensions.begin() + s.index);
      ++removed;
    }
  }
  // The minimum keeps the unsigned subtraction from wrapping. Three new items with one implied
  // give 2.
  const std::size_t count = fresh.size() - std::min(removed, fresh.size());
  if (count == 0)
    return fail(any_constraint ? "That already holds: the other constraints say so"
                               : "That is already set by the other constraints and dimensions");
  // The facts describe the design before the change, so they are gathered ahead of the commit and
  // compared after it.
  const editor::EditFacts was = editor::facts_of(this->settled().vehicle);
  commit(std::move(next));
  note_losses(was);
  return count;
}

// Takes metres in both cases: 0.25 becomes 250 with mm in a turret scope and stays 0.25 with m for
// the hull.
std::string EditorState::dimension_text(double metres) const {
  if (!scope.is_hull()) return fmt::format("{} mm", expr::format_number(metres * 1000.0, 2));
  return fmt::format("{} m", expr::format_number(metres, 4));
}

}  // namespace client

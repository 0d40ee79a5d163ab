// The editor's sketch operations: re-solving an edited design's sketch,
// keeping the selected corners on their pieces while the drawing moves,
// and the one way new constraints and dimensions enter a sketch.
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

std::optional<sim::Blueprint> EditorState::settle_edit(Scope scope, const sim::Blueprint& before,
                                                       const sim::Blueprint* wanted, sim::Blueprint design) {
  if (!sketching::settle_in(design, scope, before, wanted)) return std::nullopt;
  return design;
}

Selection EditorState::followed_selection(const Selection& selection, const sim::Blueprint& before,
                                          const sim::Blueprint& after) {
  Selection out = selection;
  const auto was = drawing_in(before, selection.scope);
  const auto now = drawing_in(after, selection.scope);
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
    if (const auto q = follow()) p = *q;
  }
  return out;
}

sim::Result<std::size_t> EditorState::install_items(sim::Blueprint next, std::vector<sim::Constraint> constraints,
                                                    std::vector<sim::Dimension> dimensions) {
  const auto fail = [](std::string s) { return sim::Result<std::size_t>(std::unexpect, std::move(s)); };
  if (part_drag || sel_drag || resize_drag) return fail("Finish the drag first");
  const auto drawing = drawing_in(next, scope);
  if (!drawing) return fail("Nothing to constrain here");
  const auto sketch_of = [&](sim::Blueprint& d) -> sim::Sketch& {
    return scope.is_hull() ? d.sketch : d.turrets[*scope.turret].sketch;
  };
  const std::size_t c0 = sketch_of(next).constraints.size(), d0 = sketch_of(next).dimensions.size();
  {
    sim::Sketch& sk = sketch_of(next);
    for (sim::Constraint& c : constraints) sk.constraints.push_back(std::move(c));
    for (sim::Dimension& d : dimensions) sk.dimensions.push_back(std::move(d));
    sketch::prune({*drawing->lines, *drawing->arcs}, sk);
  }
  const sim::Blueprint before = next;
  if (const auto settled = sketching::settle_in(next, scope, before); !settled) {
    const sim::Sketch& sk = sketch_of(next);
    std::vector<std::string> names;
    for (const sketch::Source& s : settled.error()) {
      if (s.kind == sketch::Source::Kind::Constraint && s.index < c0 && s.index < sk.constraints.size()) {
        std::string name = sketching::constraint_label(sk.constraints[s.index]);
        for (char& ch : name)
          if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
        names.push_back(std::move(name));
      } else if (s.kind == sketch::Source::Kind::Dimension && s.index < d0) {
        names.push_back(fmt::format("dimension {}", s.index + 1));
      }
    }
    if (names.empty()) return fail("Cannot add: it contradicts the constraints and dimensions already there");
    return fail(fmt::format("Cannot add: it contradicts {}", fmt::join(names, ", ")));
  }
  sim::Sketch& sk = sketch_of(next);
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
  if (fresh.empty()) return fail("That is already there");
  const auto implied = sketch::implied_last(pieces, sk, values, fresh);
  std::size_t removed = 0;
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
  const std::size_t count = fresh.size() - std::min(removed, fresh.size());
  if (count == 0)
    return fail(any_constraint ? "That already holds: the other constraints say so"
                               : "That is already set by the other constraints and dimensions");
  const editor::EditFacts was = editor::facts_of(this->settled().vehicle);
  commit(std::move(next));
  note_losses(was);
  return count;
}

std::string EditorState::dimension_text(double metres) const {
  if (!scope.is_hull()) return fmt::format("{} mm", expr::format_number(metres * 1000.0, 2));
  return fmt::format("{} m", expr::format_number(metres, 4));
}

}  // namespace client

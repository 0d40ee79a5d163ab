// The editor's sketch operations: re-solving an edited design's sketch and
// keeping the selected corners on their pieces while the drawing moves.
#include <cmath>

#include "client/editor/editor_state.hpp"
#include "client/editor/scope_drawing.hpp"
#include "client/sketch/settling.hpp"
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

}  // namespace client

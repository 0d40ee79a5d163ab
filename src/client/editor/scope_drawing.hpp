#pragma once
// The drawing of one scope of a design (its lines, arcs and paint, and a
// turret's guns), changeable through a design and read-only through a const
// one; and the mirror image that symmetry draws.

#include <optional>
#include <type_traits>
#include <vector>

#include "client/editor/scope.hpp"
#include "sim/design/design.hpp"

namespace client {

template <class Design>
struct ScopeDrawing {
  template <class T>
  using Ref = std::conditional_t<std::is_const_v<Design>, const T*, T*>;
  Ref<std::vector<sim::StructLine>> lines = nullptr;
  Ref<std::vector<sim::StructArc>> arcs = nullptr;
  Ref<std::vector<sim::PaintMark>> paints = nullptr;
  Ref<std::vector<sim::GunSlot>> guns = nullptr;  // none for the hull
};

// None for a turret the design does not hold.
template <class Design>
std::optional<ScopeDrawing<Design>> drawing_in(Design& d, Scope scope) {
  if (scope.is_hull()) return ScopeDrawing<Design>{&d.lines, &d.arcs, &d.paints, nullptr};
  if (*scope.turret >= d.turrets.size()) return std::nullopt;
  auto& t = d.turrets[*scope.turret];
  return ScopeDrawing<Design>{&t.lines, &t.arcs, &t.paints, &t.guns};
}

class EditorState;
namespace sketch {
struct ScopePieces;
}
// The lines and arcs of the editor's scope as the sketch reads them; none
// for a turret the design does not hold.
sketch::ScopePieces scope_pieces(const EditorState& e);

// The mirror image about y = 0, where symmetry puts a twin.
inline sim::Vec2 mirrored(sim::Vec2 p) { return {p.x, -p.y}; }

}  // namespace client

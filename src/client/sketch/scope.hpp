#pragma once
// What the designer is editing: the scope (the hull, or one turret design
// seen through the mount it is shown on); the drawing of one scope of a
// design (its lines, arcs and paint, and a turret's guns), changeable
// through a design and read-only through a const one; and the mirror image
// that symmetry draws.

#include <cstddef>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "sim/design/design.hpp"

namespace client {

// The hull, or turret design `turret` (an index into the design's turrets).
struct Scope {
  std::optional<std::size_t> turret;  // none: the hull

  static Scope hull() { return {}; }
  static Scope of_turret(std::size_t index) { return {index}; }
  bool is_hull() const { return !turret.has_value(); }

  // "Hull", or "Turret(2)".
  std::string text() const;

  bool operator==(const Scope&) const = default;
};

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

// The mirror image about y = 0, where symmetry puts a twin.
inline sim::Vec2 mirrored(sim::Vec2 p) { return {p.x, -p.y}; }

}  // namespace client

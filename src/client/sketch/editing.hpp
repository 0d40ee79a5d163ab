#pragma once
// The words of sketch editing that the editor, the canvas and the sketch
// panel share: the twelve kinds of constraint offered for a selection, with
// their button names, hints and keys; what the Dimension tool picks under
// the pointer.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "sim/design/sketch.hpp"

namespace client {

enum class ConstraintKind : std::uint8_t {
  Horizontal,
  Vertical,
  Parallel,
  Perpendicular,
  Equal,
  Coincident,
  Midpoint,
  Tangent,
  Concentric,
  Fix,
  Symmetric,
  OnAxis,
};

inline constexpr std::array<ConstraintKind, 12> all_constraint_kinds{
    ConstraintKind::Horizontal, ConstraintKind::Vertical,  ConstraintKind::Parallel, ConstraintKind::Perpendicular,
    ConstraintKind::Equal,      ConstraintKind::Coincident, ConstraintKind::Midpoint, ConstraintKind::Tangent,
    ConstraintKind::Concentric, ConstraintKind::Fix,        ConstraintKind::Symmetric, ConstraintKind::OnAxis};

// "Horizontal", ..., "On axis": the button's name and the name in messages.
std::string_view kind_name(ConstraintKind kind);
// What to select for it: "Two lines: square to each other".
std::string_view kind_hint(ConstraintKind kind);
// The letter of the key that applies it, or 0 for none.
char kind_letter(ConstraintKind kind);
// The constraint a letter key applies ('H' Horizontal, ...), none for a
// letter that applies none.
std::optional<ConstraintKind> kind_of_letter(char letter);

// What the Dimension tool found under the pointer: a point of the sketch
// (the origin, or an end or centre of a piece), a line, an arc, or the x axis.
struct SketchPick {
  enum class Kind : std::uint8_t { Point, Line, Arc, Axis };
  Kind kind = Kind::Point;
  sim::PointRef point;  // Point
  std::uint32_t id = 0; // Line, Arc

  static SketchPick of_point(sim::PointRef p) { return {Kind::Point, p, 0}; }
  static SketchPick line(std::uint32_t id) { return {Kind::Line, {}, id}; }
  static SketchPick arc(std::uint32_t id) { return {Kind::Arc, {}, id}; }
  static SketchPick axis() { return {Kind::Axis, {}, 0}; }
  // The same pick: the same kind and piece (the origin and the axis are one each).
  bool same_as(const SketchPick& other) const;
  // "the origin", "a corner", "a centre", "a line", "an arc", "the axis".
  std::string_view word() const;

  bool operator==(const SketchPick&) const = default;
};

}  // namespace client

/*
 * Gives the sketch's constraint kinds their names, hints and key letters, and compares and
 * describes picked items. One table, indexed by the value of ConstraintKind, answers the lookups
 * by kind, and kind_of_letter searches the same table the other way.
 */
#include "client/sketch/editing.hpp"

namespace client {

namespace {

struct KindWords {
  std::string_view name, hint;
  // 0 when the kind has no letter.
  char letter;
};

// Rows must stand in the order of the ConstraintKind values, since the lookups cast the kind to an
// index without a bounds check.
constexpr std::array<KindWords, 12> kind_words{{
    {"Horizontal", "Lines, or two or more corners: made level", 'H'},
    {"Vertical", "Lines, or two or more corners: one above the other", 'I'},
    {"Parallel", "Two or more lines", 'P'},
    {"Perpendicular", "Two lines: square to each other", 'L'},
    {"Equal", "Two or more lines (same length) or arcs (same radius)", 'E'},
    {"Coincident", "Two or more corners (made one), or corners and a line or arc (put on it)", 'O'},
    {"Midpoint", "A corner and a line: the corner goes to the middle of the line", 0},
    {"Tangent", "A line and an arc, or two arcs: they touch without crossing", 'T'},
    {"Concentric", "Two or more arcs or circles: one centre", 0},
    {"Fix", "Corners, lines or arcs: locked where they are", 'K'},
    {"Symmetric",
     "Two corners, lines or arcs, mirror images across the axis (or across a third line selected last)", 'S'},
    {"On axis", "Corners or lines: put on the symmetry axis", 'A'},
}};

}  // namespace

std::string_view kind_name(ConstraintKind kind) { return kind_words[static_cast<std::size_t>(kind)].name; }
std::string_view kind_hint(ConstraintKind kind) { return kind_words[static_cast<std::size_t>(kind)].hint; }
char kind_letter(ConstraintKind kind) { return kind_words[static_cast<std::size_t>(kind)].letter; }

std::optional<ConstraintKind> kind_of_letter(char letter) {
  // The test for 0 keeps a missing letter from finding "Midpoint", the first row without one. Case
  // counts: 'h' finds nothing.
  for (std::size_t i = 0; i < kind_words.size(); ++i)
    if (letter != 0 && kind_words[i].letter == letter) return static_cast<ConstraintKind>(i);
  return std::nullopt;
}

// Compares only the field that belongs to the kind, so differences in the others do not matter.
bool SketchPick::same_as(const SketchPick& other) const {
  if (kind != other.kind) return false;
  switch (kind) {
    case Kind::Axis: return true;
    case Kind::Point: return point == other.point;
    case Kind::Line:
    case Kind::Arc: return id == other.id;
  }
  return false;
}

std::string_view SketchPick::word() const {
  switch (kind) {
    case Kind::Point:
      // Asked first, so that the origin is not described as a centre or a corner.
      if (point.is_origin()) return "the origin";
      if (std::holds_alternative<sim::PointRef::Centre>(point.value)) return "a centre";
      return "a corner";
    case Kind::Line: return "a line";
    case Kind::Arc: return "an arc";
    case Kind::Axis: return "the axis";
  }
  return "a corner";
}

}  // namespace client
